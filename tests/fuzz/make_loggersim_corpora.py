#!/usr/bin/env python3
"""Writes the seed corpus of the simulated logger's settings-block fuzz target (run from this
folder). The first byte picks the logger (0: type 52, 1: type 3, 2: type 56, 3: type 60); the
rest is the data of a write: settings blocks as an upload sends them."""
import os
import struct

FOLDER = os.path.join('corpus', 'loggersim_blocks_fuzz')


def write(name, data):
    os.makedirs(FOLDER, exist_ok=True)
    with open(os.path.join(FOLDER, name), 'wb') as f:
        f.write(bytes(data))


def le16(v):
    return struct.pack('<h', v)


def telephones(half, wide):
    b = bytes([4])
    for k in range(8):
        b += bytes([8 * half + k + 1]) + ('ATD0170%d\r' % k).ljust(16).encode()
        if wide:
            b += bytes([0])
    return b + bytes([255])


def levels(channels):
    b = bytes([5])
    for c in range(channels):
        b += bytes([c + 1]) + le16(300 + c) + le16(100 + c) + le16(150 + c)
    return b + bytes([255])


def entries(pairs):
    b = bytes([6])
    for i in range(16):
        channel = (i % 2) + 1
        if pairs:
            channel |= ((i % 3) + 1) << 3 | (0x40 if i % 4 == 0 else 0)
        b += bytes([(i + 1) | (0x80 if i < 4 else 0), channel, 0x10 | (i % 6 + 1), 2, 3])
    return b + bytes([255])


def comment(block, text, size):
    return bytes([block]) + text.encode().ljust(size, b'\0')


write('type52_levels_entries', bytes([0]) + levels(2) + entries(False))
frame = comment(7, 'SHORT', 16) + comment(8, 'LONG', 128) + telephones(0, True) + telephones(1, True) + levels(4)
frame += b''.join(bytes([0x90, c]) + le16(5 + c) for c in range(4))
frame += entries(True) + b''.join(bytes([0x77, i]) + le16(i) for i in range(16)) + b'_'
write('type56_settings_frame', bytes([2]) + frame)
packet = bytes([113, 2, 0x05]) + b''.join(le16(v) for v in range(48))
write('type56_profile_packets', bytes([2]) + packet + packet[:1] + bytes([3, 0x7F]) + packet[3:] + b'_')
quarter = bytes([1, 2, 3, 0, 0, 0, 0, 0, 0]) + b''.join(le16(v) for v in range(96))
write('type3_comment_profile', bytes([1]) + comment(7, 'RESERVOIR', 16) + telephones(0, False) + quarter +
      bytes([2, 1, 10, 15, 1, 0, 1, 0, 255]))
write('type60_refused_levels', bytes([3]) + bytes([5, 1, 1, 0, 2, 0, 3, 0]))
