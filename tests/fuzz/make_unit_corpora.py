#!/usr/bin/env python3
"""Writes the seed corpus of the units-file fuzz target: unit code, text length, units text file,
then the unit's record file (first byte odd: the records are wrapped as a well-formed file).
Run from the repository root: tests/fuzz/make_unit_corpora.py"""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "unit_file_fuzz")


def units(name, factor, offset):
    return name.ljust(30, b"\0")[:30] + struct.pack("<ff", factor, offset)


def records(recs):
    return b"\x01" + b"".join(bytes([6, tag]) + struct.pack("<H", len(d) + 4) + d for tag, d in recs)


def write(name, code, text, recs=b""):
    os.makedirs(ROOT, exist_ok=True)
    with open(os.path.join(ROOT, name), "wb") as f:
        f.write(bytes([code]) + struct.pack("<H", len(text)) + text + recs)


write("text_only", 3, b"Cubic_metres 0.001 2\r\nshort\r\nLitres 1,000 3\r\nGallons 0.22 3 1.5\r\n")
write("overlong_line", 3, b"Long " + b"x" * 260 + b" 9 3\nLitres 1 3 2.50\n")
write("confirmed", 3, b"Cubic_metres 1 3\nMega_litres 0.001 3\n",
      records([(130, units(b"Mega litres", 0.001, 0)), (129, units(b"Litres", 1, 0)), (131, bytes(range(70)))]))
write("base_fallback", 4, b"Litres 2 4\n", records([(130, units(b"Bar", 0.01, 0)), (129, units(b"Bar", 1, 0))]))
write("stored_quantity", 101, b"", records([(128, b"A quantity name".ljust(32, b"\0")), (130, units(b"kPa", 1, 0))]))
