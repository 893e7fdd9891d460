#!/usr/bin/env python3
"""Writes the seed corpora of the polling program's request and queue file fuzz targets.
Run from the repository root: tests/fuzz/make_pollex_corpora.py"""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def request(rtype, label=b"", telephone=b"", text=b"", payload=b"", count=0, length=None):
    r = bytearray(364)
    r[0] = rtype
    r[1:1 + len(label[:7])] = label[:7]
    r[14:14 + len(telephone)] = telephone
    r[45:45 + len(text)] = text
    r[206:206 + len(payload)] = payload
    struct.pack_into("<H", r, 346, len(payload) if length is None else length)
    struct.pack_into("<iiiHh", r, 348, 0x12345678, -1, -1, 0xFFFF, count)
    return bytes(r)


def keyed(records):
    return b"".join(struct.pack("<HI", kind, len(data)) + data for kind, data in records)


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


SMS = request(ord("S"), b"Command", b"+447700900123", payload=b"\x02AB\x03", count=3)
write("pollex_request_fuzz", "match_last_nine", bytes([9]) + keyed([
    (0, request(ord("A"), b"Alarm")),
    (0, request(ord("S"), b"Command", b"0031447700900123"[-12:], payload=b"\x02AB\x03", count=7)),
]))
write("pollex_request_fuzz", "free_record", bytes([9]) + keyed([(1, b"\xee" * 364), (0, SMS)]))
write("pollex_request_fuzz", "unterminated_fields", bytes([30]) + keyed([
    (0, bytes([ord("S")]) + b"9" * 345 + struct.pack("<H", 0xFFFF) + b"\0" * 16),
    (0, bytes([ord("T")]) + b"x" * 363),
    (0, bytes([ord("a")]) + b"y" * 363),
]))
write("pollex_request_fuzz", "cut_record", bytes([9]) + keyed([(0, SMS)])[:200])
write("pollex_request_fuzz", "other_lengths", bytes([9]) + keyed([(0, b"abc"), (1, b""), (0, SMS)]))

header = bytearray(80)
struct.pack_into("<ih", header, 24, 1234, 9)
write("pollex_queue_fuzz", "watched_short_body", bytes(header) + b"\x5a" * 100)
struct.pack_into("<ih", header, 24, 7, 2)
write("pollex_queue_fuzz", "state_2_whole", bytes(header) + b"\0" * 0x4C00)
write("pollex_queue_fuzz", "short_header", bytes(header[:40]))
