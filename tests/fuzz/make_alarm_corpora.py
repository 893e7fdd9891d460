#!/usr/bin/env python3
"""Writes the seed corpus of the alarm-reply fuzz target (run from this folder)."""
import os
import struct

FOLDER = 'corpus/alarm_replies_fuzz'


def write(name, data):
    os.makedirs(FOLDER, exist_ok=True)
    with open(os.path.join(FOLDER, name), 'wb') as f:
        f.write(data)


def replies(phone=b'ATD0123\r' + b' ' * 8):
    phones = phone + b' ' * (256 - len(phone))
    levels = b''.join(struct.pack('<hhhhhh', 100 + c, -5, 7, 3, 0, 0) for c in range(4))
    comments = b'short comment'.ljust(16, b'\0') + b'long\rcomment'.ljust(128, b'\0')
    table = b''.join(bytes([0x80 | (i % 8), (i << 4) | (1 + i % 12), i % 40, 1 + i]) for i in range(16))
    diff = b''.join(struct.pack('<h', -i * 9) for i in range(16))
    quarter = b''.join(struct.pack('<h', i - 300) for i in range(672))
    hourly = b''.join(struct.pack('<h', (i * 37) % 5000 - 2500) for i in range(4 * 336))
    return phones + levels + comments + table + diff + quarter + hourly


def memory_areas():
    setup = bytearray(2048)
    for i in range(6):
        rec = bytearray(32)
        rec[0] = 0x11 * (i % 4)
        rec[1] = i % 3
        rec[2:4] = struct.pack('<H', [0x0001, 0x0103, 0x0100, 0x0003, 0x0200, 0x00FF][i])
        rec[4:24] = struct.pack('<5f', 1.5, 9.5, 0.5, 2.0, 3.0)
        rec[28] = 0x21
        setup[768 + 32 * i:768 + 32 * (i + 1)] = rec
    setup[1574] = 0x03
    setup[1575] = 0
    area = bytearray(b'\xff' * 3360)
    for block in range(2):
        for d in range(7):
            for k in range(8):
                at = block * 560 + d * 80 + k * 10
                code = [0, 5400, 10800, 20000, 30000, 48599, 48600, 0xFFFF][k]
                area[at:at + 10] = struct.pack('<Hff', code, -k - d, k + d)
    return bytes(setup) + bytes(area)


write('empty', b'')
write('type1', bytes([0]) + replies())
write('type12_binary_pairs', bytes([0x81]) + replies(b'ATX9\r' + b' ' * 11))
write('type14_memory', bytes([2]) + replies() + memory_areas())
write('type15_memory_short', bytes([3]) + replies()[:300])
write('type58_bad_phone', bytes([5]) + replies(b'ATD12;H\r' + b'x' * 8))
