"""A small HTTPS server for the Windows tests of the shipped TLS backend (https_test.sh).

Serves on 127.0.0.1 with each certificate given, on a port of its own, a version file under
/downloads/ and a JSON answer to POST requests, and writes the ports, one a line, to READY_FILE
once it listens.

    python3 https_server.py READY_FILE CERT_AND_KEY.pem...
"""
import http.server
import os
import ssl
import sys
import threading


class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self, status, body, kind):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/downloads/tessaly.version":
            self.answer(200, b"9.0.0\n", "text/plain")
        else:
            self.answer(404, b"", "text/plain")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        self.rfile.read(length)
        self.answer(200, b'{"answered":true}', "application/json")

    def log_message(self, *args):
        pass


def main():
    ready_file, certificates = sys.argv[1], sys.argv[2:]
    ports = []
    for certificate in certificates:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        ports.append(server.server_address[1])
    with open(ready_file + ".partial", "w") as ready:
        ready.write("".join(f"{port}\n" for port in ports))
    os.rename(ready_file + ".partial", ready_file)
    threading.Event().wait()


if __name__ == "__main__":
    main()
