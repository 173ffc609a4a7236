#!/usr/bin/env python3
"""A small HTTPS server on 127.0.0.1 for the tablebase client's tests.

usage: https_test_server.py CERT KEY [ANSWER_FILE]

Prints the port it listens on as the first line of its standard output, then serves until its
standard input is closed (the test program ended) or 120 seconds have passed. Paths:
  /standard?fen=...  the answer file's content (JSON) with a length
  /keepalive         "ok" with a length, the connection kept
  /close             "closed" with a length, then the connection is closed
  /chunked           "hello chunked world" in three chunks
  /cut               announces 100 bytes, sends 10 and closes
  /slow              answers after 3 seconds
  /big               2 MiB of body
  /missing           status 404
  /connections       the number of connections accepted so far
"""
import http.server
import os
import ssl
import sys
import threading
import time

connections = 0
connections_lock = threading.Lock()
answer = b'{"dtm":null,"category":"draw","moves":[]}'


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        global connections
        with connections_lock:
            connections += 1
        super().setup()

    def log_message(self, format, *args):
        pass

    def reply(self, body, status=200, close=False):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        if close:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = self.path
        if path.startswith("/standard?fen="):
            self.reply(answer)
        elif path == "/keepalive":
            self.reply(b"ok")
        elif path == "/close":
            self.reply(b"closed", close=True)
        elif path == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for piece in (b"hello ", b"chunked ", b"world"):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        elif path == "/cut":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.close_connection = True
        elif path == "/slow":
            time.sleep(3)
            self.reply(b"late")
        elif path == "/big":
            self.reply(b"x" * (2 << 20))
        elif path == "/connections":
            with connections_lock:
                count = connections
            self.reply(str(count).encode())
        else:
            self.reply(b"missing", status=404)


def main():
    global answer
    cert, key = sys.argv[1], sys.argv[2]
    if len(sys.argv) > 3:
        with open(sys.argv[3], "rb") as f:
            answer = f.read()
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)

    def watch_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    threading.Timer(120, lambda: os._exit(0)).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
