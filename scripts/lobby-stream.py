#!/usr/bin/env python3
# lobby-stream.py -- creates a JetStream stream from a JSON file of its configuration, or updates
# the stream to it when one of that name exists, speaking the NATS text protocol on a socket (no
# client library: the lobby's server script needs nothing but Debian's python3).
# Usage: scripts/lobby-stream.py HOST PORT FILE; the user and password that may create the stream
# come from TARN_LOBBY_STEWARD_USER and TARN_LOBBY_STEWARD_PASSWORD.
# Exit status: 0 created or updated, 1 the server refused or did not answer, 2 bad command line.
import json
import os
import socket
import sys
import time

# The server's "stream name already in use" (with another configuration): an update is due.
STREAM_NAME_IN_USE = 10058
# Every read and the whole exchange are bounded: a server that stops answering fails the script.
TIMEOUT_S = 5
LINE_MAX = 64 * 1024
INBOX = "_INBOX.tarn_lobby_stream"


class Connection:
    def __init__(self, host, port):
        self.sock = socket.create_connection((host, port), timeout=TIMEOUT_S)
        self.buffer = b""
        self.deadline = time.monotonic() + 2 * TIMEOUT_S

    def receive(self):
        if time.monotonic() > self.deadline:
            raise RuntimeError("the server did not answer in time")
        chunk = self.sock.recv(4096)
        if not chunk:
            raise RuntimeError("the server closed the connection")
        self.buffer += chunk

    def line(self):
        while b"\r\n" not in self.buffer:
            if len(self.buffer) > LINE_MAX:
                raise RuntimeError("the server sent a line too long")
            self.receive()
        line, self.buffer = self.buffer.split(b"\r\n", 1)
        return line.decode("utf-8", "replace")

    def payload(self, size):
        if size > LINE_MAX:
            raise RuntimeError("the server sent a message too long")
        while len(self.buffer) < size + 2:
            self.receive()
        data, self.buffer = self.buffer[:size], self.buffer[size + 2 :]
        return data

    def send(self, text):
        self.sock.sendall(text.encode() if isinstance(text, str) else text)

    # The reply to one request: the first message on our inbox, answering the server's pings.
    def request(self, subject, body):
        self.send(f"PUB {subject} {INBOX} {len(body)}\r\n".encode() + body + b"\r\n")
        while True:
            line = self.line()
            if line == "PING":
                self.send("PONG\r\n")
            elif line.startswith("-ERR"):
                raise RuntimeError("the server refused: " + line[5:])
            elif line.startswith("MSG "):
                return json.loads(self.payload(int(line.split()[-1])))


def main():
    if len(sys.argv) != 4:
        print("usage: lobby-stream.py HOST PORT FILE", file=sys.stderr)
        return 2
    host, port, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(path, encoding="utf-8") as f:
        config = json.load(f)
    body = json.dumps(config).encode()
    name = config["name"]
    try:
        conn = Connection(host, port)
        if not conn.line().startswith("INFO "):
            raise RuntimeError("the server did not introduce itself as NATS")
        connect = {
            "verbose": False,
            "pedantic": False,
            "user": os.environ.get("TARN_LOBBY_STEWARD_USER", ""),
            "pass": os.environ.get("TARN_LOBBY_STEWARD_PASSWORD", ""),
            "name": "lobby-stream",
            "lang": "python",
            "version": "1",
            "protocol": 1,
        }
        conn.send(f"CONNECT {json.dumps(connect)}\r\nSUB {INBOX} 1\r\n")
        answer = conn.request(f"$JS.API.STREAM.CREATE.{name}", body)
        if answer.get("error", {}).get("err_code") == STREAM_NAME_IN_USE:
            answer = conn.request(f"$JS.API.STREAM.UPDATE.{name}", body)
        if "error" in answer:
            raise RuntimeError(answer["error"].get("description", "an unexplained error"))
    except (OSError, RuntimeError, ValueError) as e:
        print(f"lobby-stream: stream {name} at {host}:{port}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
