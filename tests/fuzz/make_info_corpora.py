#!/usr/bin/env python3
"""Writes the seed corpora of the information-block and memory-conversion fuzz targets (run
from this folder)."""
import os
import struct

TYPES = [1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 49, 50, 53, 56, 58, 66, 71, 75, 77, 84, 7, 0, 0x103, 255]


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def hex_capture(data, end=True):
    out = b''
    for pos in range(0, len(data), 32):
        chunk = data[pos:pos + 32]
        out += bytes([len(chunk), 0]) + struct.pack('<HH', pos, 0) + chunk + bytes(36 - len(chunk))
    if end:
        out += bytes([0, 0, 0, 0, 1, 0]) + bytes(36)
    return out


def block_capture(data):
    out = b''
    for pos in range(0, len(data), 255):
        chunk = data[pos:pos + 255]
        out += bytes([0]) + struct.pack('<II', pos, len(chunk)) + chunk + bytes(255 - len(chunk))
    return out + bytes([1]) + bytes(263)


def block(n, site_at=None, site=b'_AB12007'):
    b = bytearray((i * 7 + 3) & 0xFF for i in range(n))
    if site_at is not None:
        b[site_at:site_at + 8] = site
    return bytes(b)


def sel(t, flag=1):
    return bytes([TYPES.index(t), flag])


d = 'corpus/info_block_fuzz'
write(d, 'type1_records', sel(1) + hex_capture(block(74)))
write(d, 'type1_no_end', sel(1) + hex_capture(block(74), end=False))
write(d, 'type3_site', sel(3) + hex_capture(block(184, 14, b'_ab1c.23')))
write(d, 'type10_range', sel(10) + block_capture(bytes(12) + block(384, 44)))
write(d, 'type11_marks', sel(11) + block_capture(bytes(12) + block(426, 38, b'_a/..\x01b9')))
write(d, 'type12_extension', sel(12) + block_capture(bytes(12) + block(426 + 110, 38)))
write(d, 'type12_setup_only', sel(12, 0) + block_capture(bytes(12) + block(426)))
write(d, 'type75_wide', sel(75) + block_capture(bytes(12) + block(252, 2)))
write(d, 'type14_firmware', sel(14) + bytes([0x8A, 0x06, 2, 1, 0, 0]))
write(d, 'long_length_field', sel(58) + bytes([0]) + struct.pack('<II', 0, 0xFFFFFFFF) + bytes(255))

d = 'corpus/memory_conversion_fuzz'
sa = bytearray(2048)
sa[2:10] = b'AB12007_'
pairs = [(1, 9), (3, 10), (2, 1), (4, 66), (0, 0), (1, 5), (255, 70), (1, 83)]
for i, (h, k) in enumerate(pairs):
    sa[90 + 2 * i] = h
    sa[91 + 2 * i] = k
    sa[18 + 8 * i:26 + 8 * i] = struct.pack('<ff', 1.5 * i, float('nan') if i == 5 else 2.0 * i)
sa[224:232] = bytes([9, 10, 1, 66, ord('I'), 5, 70, 83])
sa[106:114] = struct.pack('<II', 60, 1000)
sa[754] = 0x80
rs = bytearray(234)
rs[0:20] = struct.pack('<IIIII', 1600, 500, 7, 3, 1_700_000_000)
rs[68] = 10
rs[70:72] = struct.pack('<H', 0x8032)
rs[76] = 2
status = bytearray(1662)
status[1088] = 1
write(d, 'paired', bytes(sa) + bytes(rs) + bytes(status))
sa_zero = bytearray(sa)
sa_zero[106:110] = bytes(4)
rs_zero = bytearray(rs)
rs_zero[8:12] = bytes(4)
write(d, 'zero_divisors', bytes(sa_zero) + bytes(rs_zero))
write(d, 'short', bytes(sa[:300]))
write(d, 'all_ff', bytes([0xFF]) * (2048 + 234 + 1662))
