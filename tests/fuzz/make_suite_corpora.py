#!/usr/bin/env python3
"""Writes the small seed corpora of the word, language, Farsi date and bitmap fuzz targets."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def signed_sum(b):
    return sum(x - 256 if x > 127 else x for x in b) & 0xFFFF


def word_file(records, spoil_header=0):
    head = bytearray(b"Tolvex Binary Word File\0" + bytes(276))
    head += struct.pack("<H", (signed_sum(head) + spoil_header) & 0xFFFF)
    for key, text in records:
        head += struct.pack("<hBxhBx", len(key), sum(key) & 0xFF, len(text), sum(text) & 0xFF)
        head += key + text
    return bytes(head)


def language(name, ext):
    rec = bytearray(206)
    rec[100:100 + len(name)] = name
    rec[200:200 + len(ext)] = ext
    rec[204:206] = struct.pack("<H", signed_sum(rec[:204]))
    return bytes(rec)


def bmp(width, height, bits, table, pixels, compression=0, clr_used=0):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 0, 0, clr_used, 0)
    body = info + b"".join(struct.pack("<I", t) for t in table) + pixels
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, 14 + 40 + 4 * len(table)) + body


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


write("word_file_fuzz", "good", word_file([(b"k1", b"&Open"), (b"", b"x<TAB>y<CR>z"), (b"k3", b"a\\tb")]))
write("word_file_fuzz", "bad_check", word_file([(b"k", b"one")])[:-1] + b"X")
write("word_file_fuzz", "cut_record", word_file([(b"k", b"one"), (b"k", b"two")])[:-2])
write("word_file_fuzz", "header_sum", word_file([(b"k", b"one")], 1))

write("default_lan_fuzz", "english", language(b"English", b"eng"))
write("default_lan_fuzz", "long_name", language(b"N" * 100, b"fra"))
write("default_lan_fuzz", "slash_ext", language(b"x", b"../a"))

write("farsi_csv_fuzz", "dates", b"14/03/2024,1402/12/24\r\n 15/03/2024 , 1402/12/25\r\nno comma\n")
write("farsi_csv_fuzz", "long_line", b"x" * 260 + b",y\nk,v")

write("bitmap_header_fuzz", "pal8", bmp(3, 2, 8, [i * 0x010101 for i in range(256)], bytes([1, 2, 3, 0, 4, 5, 6, 0])))
write("bitmap_header_fuzz", "mono_topdown", bmp(9, -1, 1, [0, 0xFFFFFF], bytes([0xA5, 0x80, 0, 0])))
write("bitmap_header_fuzz", "rgb24", bmp(1, 1, 24, [], bytes([1, 2, 3, 0])))
write("bitmap_header_fuzz", "bitfields16", bmp(1, 1, 16, [0xF800, 0x07E0, 0x001F], bytes([0xE0, 0x07, 0, 0]), 3))


def tagged(records):
    ident = b"WENDRIX FOR WINDOWS V1.0"
    body = bytearray(struct.pack("<BBHI", 0x81, 0, 8 + len(ident), 0) + ident)
    for rtype, tag, data in records:
        body += struct.pack("<BBH", rtype, tag, len(data) + 4) + data
    image = bytearray(4) + body
    image[8:12] = struct.pack("<I", len(image))
    image[0:4] = struct.pack("<I", sum(image[4:]) & 0xFFFFFFFF)
    return bytes(image)


def office(entries):
    out = bytearray()
    for short, long in entries:
        e = bytearray(60)
        e[0:len(short)] = short
        e[10:10 + len(long)] = long
        out += e
    return bytes(out)


def phone(entries):
    out = bytearray()
    for name, value, text in entries:
        e = bytearray(90)
        e[0:len(name)] = name
        e[28:30] = struct.pack("<h", value)
        e[30:30 + len(text)] = text
        out += e
    return bytes(out)


write("office_names_fuzz", "two", tagged([(65, 0, office([(b"N1", b"North"), (b"X" * 10, b"y" * 50)]))]))
write("office_names_fuzz", "too_big_then_fit", tagged([(65, 0, bytes(6001)), (65, 0, office([(b"A", b"B")]))]))
write("phone_book_fuzz", "both", tagged([(84, 0, phone([(b"Alice", 7, b"0123"), (b"N" * 28, -2, b"9" * 60)])),
                                         (84, 1, b"second".ljust(60, b"\0") + b"s" * 60)]))
write("phone_book_fuzz", "tag0_only", tagged([(84, 0, phone([(b"Bob", 1, b"555")]))]))
