#!/usr/bin/env python3
"""A loopback HTTP(S) server for the delivery tests.

Answers each path with the status and body of its route (default 404, "no route"), logs every
request as one JSON line (method, path, headers, body) and prints "PORT <n>" once listening.
Usage: http_server.py LOG ROUTES_JSON [CERT KEY]
ROUTES_JSON maps a path to [status, body]; status 0 never answers.
"""
import http.server
import json
import ssl
import sys
import time


def main():
    log_path, routes = sys.argv[1], json.loads(sys.argv[2])
    cert = sys.argv[3] if len(sys.argv) > 4 else None
    key = sys.argv[4] if len(sys.argv) > 4 else None

    class Handler(http.server.BaseHTTPRequestHandler):
        def answer(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length).decode("latin-1") if length else ""
            with open(log_path, "a") as log:
                log.write(json.dumps({"method": self.command, "path": self.path,
                                      "headers": dict(self.headers), "body": body}) + "\n")
            status, text = routes.get(self.path, [404, "no route"])
            if status == 0:  # never answers: the client's time-out must end the wait
                time.sleep(30)
                return
            data = text.encode("latin-1")
            self.send_response(status)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        do_POST = answer
        do_GET = answer

        def log_message(self, *args):
            pass

    http.server.ThreadingHTTPServer.daemon_threads = True
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    if cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
