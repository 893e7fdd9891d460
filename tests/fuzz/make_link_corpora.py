#!/usr/bin/env python3
"""Writes the seed corpora of the link's fuzz targets (run from this folder)."""
import os
import struct


def hex_record(address, rtype, data, spoil=0):
    body = bytes([len(data), address >> 8 & 0xFF, address & 0xFF, rtype]) + bytes(data)
    check = (-sum(body) + spoil) & 0xFF
    return (':' + (body + bytes([check])).hex().upper()).encode()


def block_frame(kind, address, data, spoil=0):
    nlen = 2 if kind == 64 else 3 if kind == 128 else 1
    body = bytes([kind]) + address.to_bytes(3, 'little') + len(data).to_bytes(nlen, 'little') + bytes(data)
    s = t = 0
    for b in body:
        s = (s + b) & 0xFF
        t = (t + s) & 0xFF
    body += bytes([(-(s + t) + spoil) & 0xFF, t])
    out = bytearray([0x16])
    for b in body:
        out += bytes([0x10, b + 0x20]) if b in (0x04, 0x0D, 0x10, 0x16) else bytes([b])
    return bytes(out)


def memory_reply(code, payload, spoil=0):
    check = (-(code + sum(payload)) + spoil) & 0xFF
    out = bytearray([0x0A, code])
    for b in bytes(payload) + bytes([check]):
        out += bytes([0x1B, b ^ 0xFF]) if b in (0x0A, 0x0D, 0x1B) else bytes([b])
    return bytes(out + b'\r')


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


series = bytes(range(256))
end = b':00000001FF'

d = 'corpus/hex_reply_fuzz'
write(d, 'plain', bytes([0, 16]) + hex_record(0, 0, series[:16]) + b'\r\n' + hex_record(16, 0, series[16:32]) + end)
write(d, 'plain_faults', bytes([0, 7]) + hex_record(0, 0, series[:16]) + hex_record(0, 0, series[:16]) +
      hex_record(16, 0, series[16:32], 1) + hex_record(0x40, 0, series[:8]) + b':0')
write(d, 'acked', bytes([1, 3]) + hex_record(0xFFFE, 0, b'\x01\x02') + hex_record(0, 0, series[:32]) +
      hex_record(0, 2, b'') + end)
write(d, 'requests', bytes([2, 50]) + hex_record(0, 0, series[:16]) + hex_record(15, 0, series[:16]) + end)
write(d, 'write_reply', bytes([3, 63]) + hex_record(0, 0, b'A\x08\x01') + hex_record(0, 0, b'H\x01\x02\x03'))

d = 'corpus/binary_block_fuzz'
write(d, 'download', bytes([0, 40]) + block_frame(0, 0, series[:100]) + block_frame(64, 100, series * 2) +
      block_frame(1, 612, b''))
write(d, 'faults', bytes([1, 5]) + b'xx\x16\x09\x10' + block_frame(0, 0, series[:10]) +
      block_frame(0, 0, series[:10]) + block_frame(0, 10, series[:10], 1) + block_frame(5, 0, b'\x01') +
      block_frame(0, 40, series[:10]) + block_frame(1, 50, b''))
write(d, 'single', bytes([2, 63]) + block_frame(0, 0, b'\x01\x02\x03\x04\x03') + block_frame(128, 0, series[:40]) +
      block_frame(1, 40, b''))

d = 'corpus/memory_frame_fuzz'
payload = b'\x01' + series[:20] + b'\xe1\xe2\xe3\xe4'
write(d, 'one_part', bytes([20, 0]) + memory_reply(0xA2, payload))
write(d, 'escaped_split', bytes([20, 6]) + b'\x0a\xa3junk' + memory_reply(0xA2, b'\x01' + bytes([0x0A, 0x0D, 0x1B] * 7) +
                                                                    b'\xe1\xe2\xe3\xe4'))
write(d, 'two_parts', bytes([0xF6, 0x01]) + memory_reply(0xA2, b'\x01' + series * 2)[:520] +
      memory_reply(0xA2, b'\x01' + series[:1] + b'\xe1\xe2\xe3\xe4', 1))
# 1129 bytes in parts of 500, 499 and 130; a late copy of the first reply before the second's.
first = memory_reply(0xA2, b'\x01' + (series * 2)[:500] + b'\xe1\xe2\xe3\xe4')
write(d, 'stray_copy', bytes([0x00, 0x3F]) + first + first +
      memory_reply(0xA2, b'\x01' + (series * 2)[500:999] + b'\xe1\xe2\xe3\xe4') +
      memory_reply(0xA2, b'\x01' + series[:130] + b'\xe1\xe2\xe3\xe4'))

d = 'corpus/capture_file_fuzz'


def hex_capture(length, address, rtype, data):
    rec = bytearray(42)
    rec[0] = length
    struct.pack_into('<hH', rec, 2, address, rtype)
    rec[6:6 + len(data)] = data
    return bytes(rec)


def block_record(kind, address, data):
    rec = bytearray(8201 if kind in (64, 128) else 264)
    rec[0] = kind
    struct.pack_into('<II', rec, 1, address, len(data))
    rec[9:9 + len(data)] = data
    return bytes(rec)


write(d, 'hex_records', hex_capture(16, 0, 0, series[:17]) * 2 + hex_capture(16, 16, 0, series[16:33]) +
      hex_capture(0, 0, 1, b'\xff'))
write(d, 'block_records', block_record(5, 0, b'\x01') + block_record(0, 0, series[:200]) +
      block_record(0, 0, series[:200]) + block_record(64, 200, series[:238]) + block_record(1, 438, b''))
# The 1662-byte status area as its parts leave it: 500, 499, 498 and 165 data bytes.
write(d, 'memory_payloads', b''.join(b'\x01' + (series * 2)[:n] + b'\xe1\xe2\xe3\xe4' for n in (500, 499, 498, 165)))

d = 'corpus/pad_line_fuzz'
write(d, 'connected', b'\x01\x07\r\nCOM\r\n')
write(d, 'clear_cause', b'\x01\x03\r\nCLR NP C:13\r\n')
write(d, 'grows_then_clears', b'\x00\x05NUI?\r\n' + bytes([0xC3, 0x4C, 0xD2]) + b' CONF\r')
write(d, 'error_and_prompt', b'\x01\x40ERR COM\r\n*\r\nCLR 999\r')


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def crc_chars(crc):
    out = b''
    for b in (crc >> 8 & 0x7F, crc & 0x7F):
        out += bytes([b + 0x40 if b < 0x20 else b])
    return out


def crc_frame(data, last, spoil=0):
    length = len(data) + 12
    head = bytes([0x01, 0x40 + (length & 0x3F), 0x50 | (0x20 if last else 0) | (length >> 6 & 1)]) + b'!AAAA'
    tail = bytearray(crc_chars(crc16(data)))
    tail[1] = (tail[1] + spoil) & 0xFF
    return head + crc_chars(crc16(head)) + bytes(data) + bytes(tail)


d = 'corpus/crc_frame_fuzz'
write(d, 'two_frames', b'\x20' + crc_frame(b'a\x01b', False) + crc_frame(series[32:132], True))
write(d, 'bad_and_oversized', b'\x05' + crc_frame(b'q', False, 1) + b'\x01\x41\x50!A' + crc_frame(b'ok', True))
write(d, 'size_codes', b'\x3f' + bytes([0x01, 0x4C, 0x71]) + crc_frame(series[:115], True))

d = 'corpus/text_reply_fuzz'
write(d, 'lines', b'\x00\x08first line\n\x00second line\r\n')
write(d, 'signal', b'\x01\x04\r\n+CSQ: 17,0\r\n\r\nOK\r\n')
write(d, 'cr_lines', b'\x02\x03ONE\rTWO\rTHREE\rFOUR\r' + b'n' * 300 + b'\r')
write(d, 'raw', b'\x03\x10' + series)
write(d, 'pager', b'\x04\x02noise\r\nID=\r\x1b[p\r\x06\r')
