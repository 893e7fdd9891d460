#!/usr/bin/env python3
"""Writes the small seed corpora of the logger record, password file, rights file, database
list and FTP site list fuzz targets."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
IDENTITY = b"WENDRIX FOR WINDOWS V1.0"


def record(kind, tag, data):
    return struct.pack("<BBH", kind, tag, len(data) + 4) + data


def tagged_file(records):
    body = struct.pack("<BBH", 0x81, 0, 8 + len(IDENTITY)) + b"\0\0\0\0" + IDENTITY + b"".join(records)
    body = body[:4] + struct.pack("<I", len(body) + 4) + body[8:]
    return struct.pack("<I", sum(body) & 0xFFFFFFFF) + body


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# Logger records: the first byte picks the version 100, 120, 200, 210, 220, 230, 240, 250,
# 300, 310 or an unknown one.
SIZES = [844, 1810, 1820, 1840, 3180, 6144, 6536, 6946, 10996, 12476]
v100 = bytearray(SIZES[0])
v100[61] = 1
v100[74:74 + 40] = b"9" * 40  # unterminated telephone
for c, kind in enumerate([2, 0, 3, 0, 0, 7, 4]):
    v100[214 + c * 90 + 10] = kind
write("logger_record_fuzz", "v100_phone", bytes([0]) + bytes(v100))
v220 = bytearray(SIZES[4])
v220[61] = 1
v220[70:74] = struct.pack("<i", 25)
v220[240 + 90 + 10] = 3
write("logger_record_fuzz", "v220_value", bytes([4]) + bytes(v220))
v230 = bytearray(SIZES[5])
v230[61], v230[109] = 0, 1
write("logger_record_fuzz", "v230_dial", bytes([5]) + bytes(v230))
v310 = bytearray(SIZES[9])
v310[0], v310[60], v310[61] = 49, 5, 0
v310[348 + 10] = 1
v310[10340:10340 + 41] = b"t" * 41
write("logger_record_fuzz", "v310_fixup", bytes([9]) + bytes(v310))
write("logger_record_fuzz", "unknown_short", bytes([10]) + b"\x01" * 20)

# Password files: title, logon flag, 206-byte records.
def header(flag=1, title=b"Wendrix For Windows"):
    return title + bytes(50 - len(title)) + struct.pack("<i", flag)


def user(name, number, kind=0):
    r = bytearray(206)
    r[0] = kind
    at = 7 if kind == 2 else 8
    r[at:at + len(name)] = name
    r[51:51 + 5] = b"text1"
    r[153:153 + 49] = b"$p2$AAAAAAAAAAAAAAAAAAAAAA$" + b"B" * 22
    r[204] = number
    return bytes(r)


def old_user(name, number):
    r = bytearray(206)
    r[1:1 + len(name)] = name
    r[52:52 + 3] = b"old"
    r[205] = number
    return bytes(r)


write("password_file_fuzz", "users", header() + user(b"alice", 5) + user(b"alice", 0, 2) + old_user(b"alice", 6)
      + user(b"x", 9, 9))
write("password_file_fuzz", "no_logon", header(0))
write("password_file_fuzz", "wrong_title", header(1, b"Wendrix"))
write("password_file_fuzz", "cut_record", header() + user(b"alice", 5)[:100])

# Rights files: first byte = 1 | user number << 1 wraps the records as a good file; an even
# first byte takes the rest as the file itself.
rights = bytearray(1200)
rights[:5] = b"admin"
rights[200:204] = b"\1\1\0\1"
write("rights_file_fuzz", "user5_wrapped", bytes([1 | 5 << 1]) + record(82, 5, bytes(rights)) + record(82, 6, b"\1" * 30))
write("rights_file_fuzz", "user5_file", bytes([5 << 1]) + tagged_file([record(82, 5, bytes(rights))]))
write("rights_file_fuzz", "long_text", bytes([1 | 2 << 1]) + record(82, 2, b"T" * 1200))

# Database lists.
write("database_list_fuzz", "wrapped", bytes([1]) + record(87, 1, bytes(range(256)) * 2) + record(87, 2, b"x"))
write("database_list_fuzz", "file", bytes([0]) + tagged_file([record(87, 1, b"db" * 50)]))

# FTP site lists: 20 rows of 557 bytes.
rows = bytearray(20 * 557)
rows[0:15] = b"ftp.example.org"
rows[201:209] = b"incoming"
rows[303:309] = b"secret"
rows[354] = 1
rows[557 * 19:557 * 20] = b"h" * 557
write("ftp_site_list_fuzz", "wrapped", bytes([1]) + record(84, 2, bytes(rows)))
write("ftp_site_list_fuzz", "file", bytes([0]) + tagged_file([record(84, 2, bytes(rows[:600]))]))
