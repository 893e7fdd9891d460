#!/usr/bin/env python3
"""The demo's web receiver of command files, on 127.0.0.1.

Takes the POST of a command file to a path ending in "/httpmessagereceiver.ashx": the form field
"command" holds the file's name part, a comma and the file's text. Keeps the text as
"Upload<name part>.txt" in FOLDER, notes it on standard error and answers "ok". Any other
request is answered 404 and keeps nothing.
Prints "PORT <n>" once it listens (PORT 0 or none: a free port).
Usage: http_receiver.py FOLDER [PORT]
"""
import http.server
import os
import re
import sys
import urllib.parse

RECEIVER = "/httpmessagereceiver.ashx"
# The longest form a command file can make, with room: a 5000-byte buffer as hex, escaped.
LONGEST_BODY = 64 * 1024


def file_name(name_part):
    # Only characters a file name can take safely; anything else becomes "_".
    return "Upload" + re.sub(r"[^A-Za-z0-9_+-]", "_", name_part)[:64] + ".txt"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) == 3 else 0
    os.makedirs(folder, exist_ok=True)

    class Handler(http.server.BaseHTTPRequestHandler):
        def reply(self, status, text):
            data = text.encode("ascii")
            self.send_response(status)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_POST(self):
            length = int(self.headers.get("Content-Length") or 0)
            if not urllib.parse.urlsplit(self.path).path.endswith(RECEIVER) or not 0 < length <= LONGEST_BODY:
                return self.reply(404, "no receiver here")
            form = urllib.parse.parse_qs(self.rfile.read(length).decode("latin-1"), keep_blank_values=True)
            value = form.get("command", [""])[0]
            if "," not in value:
                return self.reply(400, "no command")
            name_part, text = value.split(",", 1)
            path = os.path.join(folder, file_name(name_part))
            with open(path, "w", encoding="latin-1") as out:
                out.write(text)
            print("kept %s (%d characters)" % (path, len(text)), file=sys.stderr, flush=True)
            self.reply(200, "ok")

        def do_GET(self):
            self.reply(404, "no receiver here")

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(("127.0.0.1", port), Handler)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
