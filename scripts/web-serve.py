#!/usr/bin/python3
"""web-serve.py -- serves a folder on localhost with the headers the browser build needs, gzipped.

Usage: web-serve.py DIR [PORT] [--log]

The program's threads share memory (SharedArrayBuffer), which browsers allow only to pages that
are cross-origin isolated: every response carries the two headers below. The program, its data and
its scripts go gzipped to a browser that takes gzip (about a third of their size). With --log, one
line a response on stdout: 'sent PATH BYTES' (the body's bytes as they went), for measurements.
"""
import email.utils
import errno
import functools
import gzip
import http.server
import os
import sys
import threading

# What gains from compression; the PNGs are compressed already.
COMPRESSED_TYPES = (".html", ".js", ".css", ".wasm", ".data", ".webmanifest", ".json")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
    }
    log_bytes = False
    log_lock = threading.Lock()
    # (path, modification time, size) -> gzipped bytes: each file is compressed once a version.
    gzipped = {}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?")[0].endswith("/"):
                return super().do_GET()  # the redirect to the folder's address with its slash
            path = os.path.join(path, "index.html")
        accepts_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
        if not accepts_gzip or not path.endswith(COMPRESSED_TYPES) or not os.path.isfile(path):
            return super().do_GET()
        stat = os.stat(path)
        # The pages ask again each time (no-cache); an unchanged file is answered in a line.
        since = self.headers.get("If-Modified-Since")
        try:
            unchanged = since is not None and email.utils.parsedate_to_datetime(since).timestamp() >= int(stat.st_mtime)
        except (TypeError, ValueError):
            unchanged = False
        if unchanged:
            self.send_response(304)
            self.end_headers()
            return
        key = (path, stat.st_mtime_ns, stat.st_size)
        body = self.gzipped.get(key)
        if body is None:
            with open(path, "rb") as file:
                body = gzip.compress(file.read(), 9, mtime=0)
            self.gzipped[key] = body
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Last-Modified", self.date_time_string(int(stat.st_mtime)))
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.note_sent(len(body))

    def copyfile(self, source, outputfile):
        start = source.tell()
        super().copyfile(source, outputfile)
        self.note_sent(source.tell() - start)

    def note_sent(self, count):
        if self.log_bytes:
            # Responses finish on threads of their own: one line is one write, under the lock.
            with self.log_lock:
                sys.stdout.write(f"sent {self.path.split('?')[0]} {count}\n")
                sys.stdout.flush()

    def log_message(self, format, *args):
        pass


def fail(text):
    print(f"web-serve.py: {text}", file=sys.stderr)
    sys.exit(2)


def main():
    args = [arg for arg in sys.argv[1:] if arg != "--log"]
    if len(args) not in (1, 2):
        fail("usage: web-serve.py DIR [PORT] [--log]")
    folder, port_text = args[0], args[1] if len(args) == 2 else "8080"
    if not port_text.isdigit() or int(port_text) > 65535:
        fail(f"'{port_text}' is not a port number (0 to 65535)")
    port = int(port_text)
    handler = functools.partial(Handler, directory=folder)
    Handler.log_bytes = "--log" in sys.argv[1:]
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            fail(f"port {port} is in use by another program; give another, e.g. scripts/web.sh --serve {port + 1}")
        if error.errno == errno.EACCES:
            fail(f"port {port} needs privileges this user lacks; give one from 1024 up")
        fail(f"cannot listen on port {port}: {error.strerror}")
    print(f"serving {folder} on http://localhost:{server.server_port}/ (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
