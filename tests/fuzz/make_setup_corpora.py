#!/usr/bin/env python3
"""Writes the seed corpus of the setup-layout fuzz target (run from this folder).

Each seed is: type, flag, mode selector, then the setup block (or the whole information block)."""
import os
import random
import struct

FOLDER = os.path.join('corpus', 'setup_layout_fuzz')


def write(name, head, block):
    os.makedirs(FOLDER, exist_ok=True)
    with open(os.path.join(FOLDER, name), 'wb') as f:
        f.write(bytes(head) + bytes(block))


rng = random.Random(102)

# A binary-protocol logger with its extension valid and counting channels.
b = bytearray(536)
b[46:52] = bytes([30, 20, 10, 14, 3, 26])
b[56:64] = bytes([0x83, 0, 0xA3, 0, 0xC3, 0, 0x13, 0])
b[282:286] = bytes([1, 5, 6, 5])
b[426] = 1
b[535] = 0x08
write('type12_extension', [12, 0, 1], b)

# Type 59 reaches far past the setup block: its whole information block.
b = bytearray(rng.randrange(256) for _ in range(7928))
write('type59_whole_block', [59, 1, 2], b)

# Type 59 with only its setup block: the alternative set lies outside.
write('type59_setup_only', [59, 1, 1], b[:426])

# A pipe logger with a diameter of 100 and one of 0.
b = bytearray(64)
b[0:4] = struct.pack('<f', 2.25)
b[21:25] = struct.pack('<f', 100.0)
write('type55_pipe', [55, 0, 0], b)
b[21:25] = struct.pack('<f', 0.0)
write('type55_zero_pipe', [55, 0, 0], b)

# Channel groups of a type 10 logger and a short block of a default type.
b = bytearray(400)
b[256:258] = bytes([1, 2])
b[288:290] = bytes([0, 3])
b[258:260] = bytes([0x05, 0xFF])
write('type10_groups', [10, 0, 0], b)
write('type1_short', [1, 1, 0], bytes([0x01, 0x01, 0x01, 0x40]))
