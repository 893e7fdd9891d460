#!/usr/bin/env python3
"""Writes the seed corpora of the record-file fuzz targets (small, valid inputs that reach
every branch of the readers). Run from the repository root: tests/fuzz/make_record_corpora.py"""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
IDENTITY = b"WENDRIX FOR WINDOWS V1.0"


def tagged(records):
    body = bytes([0x81, 0]) + struct.pack("<H", 8 + len(IDENTITY)) + b"\0\0\0\0" + IDENTITY
    for rtype, tag, data in records:
        body += bytes([rtype, tag]) + struct.pack("<H", len(data) + 4) + data
    body = body[:4] + struct.pack("<I", len(body) + 4) + body[8:]
    return struct.pack("<I", sum(body) & 0xFFFFFFFF) + body


def fill_run(series, count):
    return (34, 255, bytes([series, 0]) + struct.pack("<I", count))


def signed_sum(data):
    return struct.pack("<h", struct.unpack("<h", struct.pack("<H", sum(b - 256 if b > 127 else b for b in data) & 0xFFFF))[0])


def store_record(data, length=None):
    head = b"\xcc" * 4 + struct.pack("<i", len(data) if length is None else length) + b"\xcc" * 10 + signed_sum(data)
    return head + data


def index(version, entries, zone=5, location=4):
    idx = bytearray(132)
    idx[122], idx[123] = zone, location
    idx[124:128] = struct.pack("<f", version)
    for key, file_no, offset, deleted in entries:
        entry = bytearray(24)
        entry[: len(key)] = key
        entry[12:14] = struct.pack("<h", file_no)
        entry[14:18] = struct.pack("<i", offset)
        entry[22] = deleted
        idx += entry
    return bytes(idx)


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


write("record_file_fuzz", "new", tagged([]))
write("record_file_fuzz", "series", tagged([(34, 1, b"\x01\x02\x03\x04\x05\x06"), fill_run(1, 5), (34, 1, b"\x07\x08\x09")]))
write("record_file_fuzz", "continued", tagged([(34, 81, b"\x10" * 6), fill_run(81, 3), (0xFF, 81, b"old"), (34, 81, b"\x20" * 9)]))
write("record_file_fuzz", "keys", tagged([(6, 129, b"KEY\0abcd"), (6, 129, b"OTHER\0\0\0"), (34, 1, b"\x01\x02\x03\x04\x05")]))
write("record_file_fuzz", "zero_head", tagged([(34, 1, b"ab")]) + b"\x22\x01\x00\x00\x22\x01\x06\x00xy")
# A write cut short behind the end the header vouches for: a record begun, not finished.
write("record_file_fuzz", "cut_write", tagged([(5, 1, b"keep")]) + b"\x06\x02\x30\x01" + b"n" * 20)


def fnv1a(data, h=0xCBF29CE484222325):
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def journal(before, after):
    """The rollback journal of a write in place from `before` to `after`, as the writer puts it
    behind the new end: the old bytes of each run that changes, then the trailer."""
    runs, i = [], 0
    while i < len(before):
        if before[i] == after[i]:
            i += 1
            continue
        start = i
        while i < len(before) and before[i] != after[i]:
            i += 1
        runs.append((start, i - start))
    body = b"".join(struct.pack("<II", at, n) + before[at : at + n] for at, n in runs)
    numbers = struct.pack("<IIII", len(before), len(after), len(runs), len(body))
    return body + numbers + struct.pack("<Q", fnv1a(numbers, fnv1a(body))) + bytes([0x7F]) + b"JRNL" + b"\x00\x01\xfe"


# A write in place that died half-way: the new data of (6, 2) in place, the header still old, and
# the journal of the old bytes behind the new end; readers take the file as it was.
before = tagged([(5, 1, b"keep"), (6, 2, b"old")])
after = tagged([(5, 1, b"keep"), (6, 2, b"new"), (7, 3, b"added")])
half = after[:4] + before[4 : len(before) - 3] + b"new" + after[len(before) :]
write("record_file_fuzz", "journal", half + journal(before, after))

for name, nodes, records in [
    ("two_same", [(3, 1, 1, 8), (3, 1, 1, 8)], [(3, 1, b"first"), (3, 1, b"second")]),
    ("too_small", [(4, 0, 2, 2), (9, 9, 1, 1)], [(4, 0, b"toolongforit"), (4, 0, b"fits")]),
    ("many", [(1, i, 1, 4) for i in range(5)], [(1, i, bytes([i]) * (i + 1)) for i in range(5)]),
]:
    prefix = bytes([len(nodes) - 1]) + b"".join(bytes(n) for n in nodes)
    write("record_request_fuzz", name, prefix + tagged(records))


def keyed(records):
    return b"".join(struct.pack("<HI", kind, len(d)) + d for kind, d in records)


write("keyed_record_file_fuzz", "empty", bytes([4]))
write("keyed_record_file_fuzz", "free_and_used", bytes([4]) + keyed([(0, b"\x07abc"), (1, b"dddd"), (1, b"ccc"), (0, b"\x08xyz")]))
write("keyed_record_file_fuzz", "cut", bytes([3]) + keyed([(0, b"\x07ab")]) + b"\0\0\x0a\0\0\0xy")

write("record_store_index_fuzz", "current", index(3.10, [(b"AB12007", 0, 0, 1), (b"ab12007", 0, 0, 0), (b"XY00001", 0, 26, 0)]))
write("record_store_index_fuzz", "old_version", index(2.10, [(b"AB12007", 0, 26, 0)]))
write("record_store_index_fuzz", "full_key", index(3.10, [(b"ABCDEFGHIJKL", 0, 0, 0), (b"AB12007", 1, 0, 0)]))

first = store_record(b"record!")
write("record_store_data_fuzz", "two_records", first + store_record(b"another one"))
write("record_store_data_fuzz", "negative", store_record(b"abc", -1) + store_record(b"x" * 40))
write("record_store_data_fuzz", "offset_27", struct.pack("<i", 27) + b"pad" + store_record(b"\xff\x80\x7f"))
