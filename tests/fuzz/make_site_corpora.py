#!/usr/bin/env python3
"""Writes the seed corpus of the site-record fuzz target (run from this folder).

Each seed is the start of a logger database record: the type code at 0, baud code at 60,
connection type at 61, telephone at 78, dial mode at 109, pager at 316 and the logger's own
number at 12418 (texts of 31 bytes)."""
import os

FOLDER = os.path.join('corpus', 'site_record_fuzz')


def write(name, data):
    os.makedirs(FOLDER, exist_ok=True)
    with open(os.path.join(FOLDER, name), 'wb') as f:
        f.write(bytes(data))


r = bytearray(350)
r[0], r[60], r[61], r[109] = 1, 5, 0, 1
r[78:88] = b'0123456789'
r[316:324] = b'555 1234'
write('type1_modem', r)

# Texts without their NUL, with more text behind them.
r = bytearray(12476)
r[0], r[60], r[61], r[109] = 12, 9, 6, 2
r[78:109] = b'7' * 31
r[316:348] = b'8' * 32
r[12418:12458] = b'+' + b'9' * 39
write('unterminated_texts', r)

write('unknown_type', [200])
