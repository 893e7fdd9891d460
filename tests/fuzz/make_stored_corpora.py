#!/usr/bin/env python3
"""Writes the seed corpora of the stored-configuration and site data set fuzz targets. Run from
the repository root: tests/fuzz/make_stored_corpora.py"""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def records(recs):
    """Records after a form byte of 1: the fuzz target wraps them as a well-formed file."""
    out = b"\x01"
    for rtype, tag, data in recs:
        out += bytes([rtype, tag]) + struct.pack("<H", len(data) + 4) + data
    return out


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


S = ord("S")
comment = b"stored one".ljust(50, b"\0")
phones = (b"0123456\0" + b" " * 24) + b"\0" * 32 * 31
levels = struct.pack("<3f", 10.0, 1.0, 2.0) * 16 + b"\0" * 12 * 24
alarms = bytes([1, 2, 3, 4, 5, 6, 0, 99, 0, 17, 0, 40]) + b"\0" * (384 - 12)
rates = struct.pack("<f", 0.5) * 40
quarter = struct.pack("<f", 1.5) * (40 * 96)
hourly = struct.pack("<f", -3.0) * (80 * 24)
eight = struct.pack("<f", 7.0) * (80 * 8) + struct.pack("<8I", *range(10800, 86401, 10800)) * 40

for choice in (0, 1, 2, 3, 12, 13):
    write("stored_config_fuzz", f"whole_{choice}", bytes([choice]) + records(
        [(S, 0, comment), (S, 1, b"short".ljust(256, b"\0")), (S, 2, b"long".ljust(1024, b"\0")),
         (S, 3, phones), (S, 4, levels), (S, 5, alarms), (S, 6, quarter), (S, 13, bytes(range(80))),
         (S, 14, hourly), (S, 21, rates), (S, 22, eight)]))
write("stored_config_fuzz", "short_records", bytes([9]) + records(
    [(S, 0, b"x" * 50), (S, 1, b"s" * 10), (S, 3, b"9" * 40), (S, 5, b"\x01\x07\x0c\x0f\x20\x21"), (S, 4, b"\1\2\3")]))
write("stored_config_fuzz", "raw_file", bytes([3, 0]) + b"not a record file")


def header(interval=(0, 15, 0), code=None, hint=None, channel=None, start=b"\0\0\0\1\1\x18"):
    recs = [(ord("A"), 31, bytes(interval)), (ord("B"), 0, start)]
    if hint is not None:
        recs.append((ord("A"), 199, bytes([hint])))
    if channel is not None:
        recs.append((ord("C"), 1, channel))
    if code is not None:
        recs.append((ord("A"), 64, bytes([code])))
    return records(recs)


def site(choice, offset, head, series):
    return bytes([choice]) + struct.pack("<iH", offset, len(head)) + head + series


write("site_data_file_fuzz", "int16", site(0, 0, header(hint=1), records([(34, 4, struct.pack("<96h", *range(96)))])))
write("site_data_file_fuzz", "float_continued", site(1, 3600, header(code=113),
      records([(34, 113, struct.pack("<48f", *range(48))), (34, 113, struct.pack("<48f", *range(48)))])))
write("site_data_file_fuzz", "int32_hourly", site(2, -900, header(interval=(0, 0, 1), code=85),
      records([(34, 85, struct.pack("<24i", *range(100000, 100024)))])))
write("site_data_file_fuzz", "channel_record", site(4, 0, header(hint=3, channel=bytes([1, 0]) + struct.pack("<f", 2.0) + b"\0" * 84, code=84),
      records([(34, 84, struct.pack("<10h", *range(10))), (34, 255, bytes([84, 0]) + struct.pack("<I", 5))])))
# 975 s: neither a divisor nor a multiple of any profile spacing.
write("site_data_file_fuzz", "interval_975", site(0, 0, header(interval=(15, 16, 0)),
      records([(34, 4, struct.pack("<200h", *range(0, 2000, 10)))])))
write("site_data_file_fuzz", "zero_interval", site(0, 0, header(interval=(0, 0, 0)), records([(34, 4, b"\1\0\2\0")])))
