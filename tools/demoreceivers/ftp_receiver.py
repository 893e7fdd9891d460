#!/usr/bin/env python3
"""The demo's FTP receiver of command files, on 127.0.0.1, on pyftpdlib.

One user, whose home is ROOT; the program makes the folders it puts its files in. Notes every
file received on standard error.
Prints "PORT <n>" once it listens (PORT 0 or none: a free port).
Usage: ftp_receiver.py ROOT USER PASSWORD [PORT]
"""
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    root, user, password = sys.argv[1:4]
    port = int(sys.argv[4]) if len(sys.argv) == 5 else 0
    os.makedirs(root, exist_ok=True)
    logging.basicConfig(level=logging.CRITICAL)

    class Handler(FTPHandler):
        def on_file_received(self, file):
            print("kept %s (%d bytes)" % (file, os.path.getsize(file)), file=sys.stderr, flush=True)

    authorizer = DummyAuthorizer()
    # List, change folder, read, make folders and write; never delete or rename.
    authorizer.add_user(user, password, root, perm="elrmw")
    Handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", port), Handler)
    print("PORT %d" % server.address[1], flush=True)
    try:
        server.serve_forever(timeout=0.5)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
