"""An HTTPS server on 127.0.0.1 for the SMS tests.

    https_server.py FOLDER NAME=CERT:KEY ... [NAME=mute ...]

Each NAME gets a free port: an HTTPS listener with that certificate, or,
for "mute", a TCP listener that accepts and never says a word. One line of
JSON, {"NAME": port, ...}, goes to standard output once all listen; the
server runs until standard input closes.

Every request's line and header lines are appended to FOLDER/requests.log
(a blank line after each request) before the answer goes out. The answer
follows FOLDER/script.json, read anew for each request:
    status    HTTP status (200)
    body      the body text (UTF-8)
    redirect  a path or a URL: requests for /api/0.2/ get a 302 to it, same
              query
    mode      "answer"; "silent": read the request, then wait for the
              client to leave; "stall": headers and half the body, then
              silence; "trickle": the answer in `pieces` parts, `delay`
              seconds apart
"""
import http.server
import json
import os
import select
import socket
import ssl
import sys
import threading
import time

folder = sys.argv[1]
log_lock = threading.Lock()


def wait_for_client_to_leave(sock, limit=60):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        ready, _, _ = select.select([sock], [], [], 0.2)
        if ready:
            try:
                if not sock.recv(4096):
                    return
            except (OSError, ssl.SSLError):
                return


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        self.request.do_handshake()
        super().setup()

    def log_message(self, *args):
        pass

    def do_GET(self):
        with log_lock, open(os.path.join(folder, "requests.log"), "a", encoding="latin-1") as log:
            log.write(self.raw_requestline.decode("latin-1").rstrip("\r\n") + "\n")
            for key, value in self.headers.items():
                log.write(f"{key}: {value}\n")
            log.write("\n")
        with open(os.path.join(folder, "script.json"), encoding="utf-8") as f:
            script = json.load(f)
        mode = script.get("mode", "answer")
        if mode == "silent":
            wait_for_client_to_leave(self.request)
            self.close_connection = True
            return
        path, _, query = self.path.partition("?")
        if "redirect" in script and path.startswith("/api/0.2/"):
            target = script["redirect"]
            if target.startswith("/"):
                target = f"https://127.0.0.1:{self.server.server_address[1]}{target}"
            head = (f"HTTP/1.1 302 Found\r\nLocation: {target}?{query}\r\n"
                    "Content-Length: 0\r\nConnection: close\r\n\r\n").encode()
            self.wfile.write(head)
            self.close_connection = True
            return
        body = script.get("body", "").encode("utf-8")
        status = script.get("status", 200)
        head = (f"HTTP/1.1 {status} Whatever\r\nContent-Type: application/json\r\n"
                f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n").encode()
        answer = head + body
        if mode == "stall":
            self.wfile.write(head + body[: len(body) // 2])
            self.wfile.flush()
            wait_for_client_to_leave(self.request)
        elif mode == "trickle":
            pieces = max(1, script.get("pieces", 4))
            size = -(-len(answer) // pieces)
            for start in range(0, len(answer), size):
                if start:
                    time.sleep(script.get("delay", 0.1))
                self.wfile.write(answer[start:start + size])
                self.wfile.flush()
        else:
            self.wfile.write(answer)
        self.close_connection = True


class TlsServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, cert, key):
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(cert, key)
        super().__init__(("127.0.0.1", 0), Handler)

    def get_request(self):
        sock, address = self.socket.accept()
        return self.context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False), address

    def handle_error(self, request, client_address):
        pass  # failed handshakes are what some tests are about


def mute_listener():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    held = []

    def accept():
        while True:
            held.append(listener.accept()[0])

    threading.Thread(target=accept, daemon=True).start()
    return listener.getsockname()[1]


ports = {}
for spec in sys.argv[2:]:
    name, _, what = spec.partition("=")
    if what == "mute":
        ports[name] = mute_listener()
        continue
    cert, _, key = what.partition(":")
    server = TlsServer(cert, key)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    ports[name] = server.server_address[1]

print(json.dumps(ports), flush=True)
sys.stdin.read()
os._exit(0)
