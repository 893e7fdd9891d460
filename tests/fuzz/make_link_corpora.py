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
write(d, 'memory_payloads', (b'\x01' + series * 2 + b'\xe1\xe2\xe3\xe4')[:505] * 3 + b'\x01' + series[:162] + b'\xe1' * 4)
