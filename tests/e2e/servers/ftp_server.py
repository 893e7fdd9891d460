#!/usr/bin/env python3
"""A loopback FTP server for the delivery tests, on pyftpdlib, with scripted faults.

Usage: ftp_server.py ROOT USER PASSWORD PERM [--drop-after BYTES --drops N [--drop-log FILE]]
PERM is pyftpdlib's permission string (without "m" folder creation is refused). With
--drop-after the first N uploads are cut off after that many bytes, leaving a partial file; each drop
is noted as one line of the drop log.
Prints "PORT <n>" once listening.
"""
import argparse
import logging

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("user")
    parser.add_argument("password")
    parser.add_argument("perm")
    parser.add_argument("--drop-after", type=int, default=-1)
    parser.add_argument("--drops", type=int, default=0)
    parser.add_argument("--drop-log", default="")
    args = parser.parse_args()
    logging.basicConfig(level=logging.CRITICAL)

    drops = {"left": args.drops}

    class DroppingDTP(DTPHandler):
        def handle_read(self):
            super().handle_read()
            if not self.receive or args.drop_after < 0 or drops["left"] <= 0:
                return
            if self.tot_bytes_received >= args.drop_after:
                drops["left"] -= 1
                if args.drop_log:
                    with open(args.drop_log, "a") as log:
                        log.write("dropped after %d bytes\n" % self.tot_bytes_received)
                self.file_obj.flush()
                # Both connections go, as when the line breaks mid-upload.
                cmd = self.cmd_channel
                self.close()
                cmd.close()

        handle_read_event = handle_read

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm=args.perm)
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.dtp_handler = DroppingDTP
    handler.passive_ports = None
    handler.masquerade_address = None
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(timeout=0.5)


if __name__ == "__main__":
    main()
