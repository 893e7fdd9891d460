#!/usr/bin/env python3
"""Writes the seed corpus of the modem result fuzz target: the command (0 dial 0123456, 1 dial
9 then 51, 2 reset, 3 hang-up), the length of the pieces, then the modem's bytes.
Run from the repository root: tests/fuzz/make_modem_corpora.py"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "modem_result_fuzz")


def write(name, data):
    os.makedirs(ROOT, exist_ok=True)
    with open(os.path.join(ROOT, name), "wb") as f:
        f.write(data)


# One piece of the modem's bytes comes every 20 ms from the moment the command's first byte goes
# out (the link sends one every 10 ms): so the seeds below end with the result they name.
write("echo_then_no_carrier", b"\x00\x00ATDT0123456\r3\r")
write("nul_after_each_echoed_byte", b"\x01\x01" + b"".join(bytes([c, 0]) for c in b"ATDT951\r") + b"3\r")
write("ring_among_the_echo", b"\x00\x01ATDT01\r\nRING\r\n23456\r\r\nNO CARRIER\r\n")
write("three_digit_codes", b"\x00\x00ATDT0123456\r151\r77\r165\r")
write("late_tail_then_connect", b"\x01\x00ATDT\r\n951\r\r\nCONNECT 9600\r\n")
write("dial_reports_then_connect", b"\x00\x00ATDT0123456\r45\r55\r65\r1\r")
write("dial_reports_in_words", b"\x00\x00ATDT0123456\r\r\nPROTOCOL: LAPM\r\n\r\nCOMPRESSION: V.42BIS\r\n\r\nCONNECT 9600\r\n")
write("reset_answered_with_a_report", b"\x02\x00ATZ\r45\r0\r")
write("reset_in_words", b"\x02\x00ATZ\r\r\nOK\r\n")
write("hang_up_no_carrier", b"\x03\x00ATH0\r3\r")
