#!/usr/bin/env python3
"""Draws the 16 x 16 pictures of the logger type image list, one per icon number.

The icon numbers are read from the image-code table in src/suite/shared_helpers.cpp. Each
picture is a small logger case in a colour of its own with the icon number written on it, so
that every number looks different. Writes res/icons/icon_<number>.png and the same bytes,
compiled into the program, as src/suite/type_image_list_icons.cpp. Deterministic: running it
again gives the same files.
"""
import colorsys
import os
import re
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

DIGITS = {  # 3 x 5 pixel digits, rows top to bottom
    "0": ["111", "101", "101", "101", "111"],
    "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"],
    "3": ["111", "001", "011", "001", "111"],
    "4": ["101", "101", "111", "001", "001"],
    "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"],
    "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"],
    "9": ["111", "101", "111", "001", "111"],
}


def icon_numbers():
    src = open(os.path.join(ROOT, "src/suite/shared_helpers.cpp")).read()
    body = src[src.index("kIconRuns[]"):]
    body = body[: body.index("};")]
    numbers = {int(re.search(r"kDefaultIcon = (\d+)", src).group(1))}
    for first, last, icon in re.findall(r"\{(\d+),\s*(\d+),\s*(\d+)\}", body):
        numbers.update(range(int(icon), int(icon) + int(last) - int(first) + 1))
    return sorted(numbers)


def picture(number):
    hue = (number * 47 % 360) / 360.0
    r, g, b = (int(c * 255) for c in colorsys.hsv_to_rgb(hue, 0.65, 0.85))
    dark = (r * 3 // 5, g * 3 // 5, b * 3 // 5)
    ink = (0, 0, 0) if (r * 299 + g * 587 + b * 114) // 1000 > 140 else (255, 255, 255)
    px = [[(0, 0, 0, 0)] * 16 for _ in range(16)]
    for y in range(1, 15):
        for x in range(16):
            corner = (x in (0, 15)) and (y in (1, 14))
            if corner:
                continue
            edge = x in (0, 15) or y in (1, 14)
            lid = y in (2, 3)
            colour = dark if edge or lid else (r, g, b)
            px[y][x] = colour + (255,)
    # A small connector on the lid, shifted by the number so neighbours differ at a glance.
    cx = 3 + number % 9
    px[0][cx] = dark + (255,)
    px[0][cx + 1] = dark + (255,)
    text = str(number)[-3:]
    x0 = 8 - (len(text) * 4 - 1) // 2
    for i, ch in enumerate(text):
        for row, bits in enumerate(DIGITS[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    px[6 + row][x0 + i * 4 + col] = ink + (255,)
    return px


def png(px):
    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in px)

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", 16, 16, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    numbers = icon_numbers()
    out = [
        "// Pictures of the logger type image list, one PNG per icon number.",
        "// Written by res/icons/make_icons.py from res/icons/icon_<number>.png; do not edit.",
        '#include "suite/type_image_list_icons.h"',
        "",
        "namespace {",
        "// clang-format off",
    ]
    for n in numbers:
        data = png(picture(n))
        with open(os.path.join(ROOT, "res/icons/icon_%d.png" % n), "wb") as f:
            f.write(data)
        out.append("constexpr std::uint8_t kIcon%d[] = {%s};" % (n, ",".join("%d" % b for b in data)))
    out.append("constexpr TypeIconPicture kPictures[] = {")
    out.extend("    {%d, kIcon%d}," % (n, n) for n in numbers)
    out += [
        "};",
        "// clang-format on",
        "}  // namespace",
        "",
        "std::span<const TypeIconPicture> TypeIconPictures() { return kPictures; }",
        "",
        "std::span<const std::uint8_t> FindTypeIconPicture(int icon) {",
        "    for (const TypeIconPicture& p : kPictures)",
        "        if (p.icon == icon) return p.png;",
        "    return {};",
        "}",
        "",
    ]
    with open(os.path.join(ROOT, "src/suite/type_image_list_icons.cpp"), "w") as f:
        f.write("\n".join(out))
    print("%d pictures" % len(numbers))


if __name__ == "__main__":
    main()
