#!/usr/bin/env python3
"""The test peer of wembic: listens on 127.0.0.1, starts wembic with its command line, and bridges a
pseudo-terminal running COMMAND to the link: the child's output goes to wembic as frames of the
default channel, key bytes from wembic are written to the pseudo-terminal, and window-change
requests set its size (the child gets SIGWINCH).

    wembic_peer.py RECORD WEMBIC DESCRIPTION COLUMNS ROWS BUFFER_ROWS STDERR -- COMMAND...

The record holds one JSON object a line: {"kind": "started", "pid": ...}, {"kind": "window-change",
"cols": ..., "rows": ...} for each request, {"kind": "child-exit"} and {"kind": "exit", "code": ...}
(wembic's exit value as a signed byte). The connection is closed once the child has ended.
"""
import fcntl
import json
import os
import pty
import select
import signal
import socket
import struct
import subprocess
import sys
import termios


def frame(channel, data, end=False):
    return struct.pack(">I", len(channel)) + channel + struct.pack(">I", len(data)) + data + (b"\xff" if end else b"\x00")


class Frames:
    """Incoming link frames, cut from a byte stream."""

    def __init__(self):
        self.buffer = b""

    def feed(self, data):
        self.buffer += data
        out = []
        while True:
            b = self.buffer
            if len(b) < 4:
                break
            n = struct.unpack(">I", b[:4])[0]
            if len(b) < 8 + n:
                break
            length = struct.unpack(">I", b[4 + n:8 + n])[0]
            if len(b) < 9 + n + length:
                break
            out.append((b[4:4 + n], b[8 + n:8 + n + length]))
            self.buffer = b[9 + n + length:]
        return out


class Recorder:
    def __init__(self, path):
        self.file = open(path, "w", buffering=1)

    def write(self, **entry):
        self.file.write(json.dumps(entry) + "\n")


def set_size(fd, cols, rows):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))


def main():
    record_path, wembic, description, cols, rows, buffer_rows, stderr_path = sys.argv[1:8]
    command = sys.argv[sys.argv.index("--") + 1:]
    record = Recorder(record_path)
    cols, rows = int(cols), int(rows)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    with open(stderr_path, "w") as errors:
        program = subprocess.Popen([wembic, str(port), description, "Wembic", str(cols), buffer_rows, str(cols), str(rows)],
                                   stderr=errors)
    record.write(kind="started", pid=program.pid)
    listener.settimeout(120)
    link, _ = listener.accept()
    listener.close()

    pid, master = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm"
        os.execvp(command[0], command)
    set_size(master, cols, rows)
    frames = Frames()
    child_done = False
    while not child_done:
        ready, _, _ = select.select([link, master], [], [], 1.0)
        if master in ready:
            try:
                data = os.read(master, 4096)
            except OSError:
                data = b""
            if not data:
                child_done = True
            else:
                link.sendall(frame(b"", data))
        if link in ready:
            data = link.recv(4096)
            if not data:
                break
            for channel, payload in frames.feed(data):
                if channel == b"":
                    os.write(master, payload)
                elif channel == b"channel-request" and payload[4:17] == b"window-change":
                    width, height = struct.unpack(">II", payload[18:26])
                    set_size(master, width, height)
                    os.kill(pid, signal.SIGWINCH)
                    record.write(kind="window-change", cols=width, rows=height)
    record.write(kind="child-exit")
    os.waitpid(pid, 0)
    link.close()
    code = program.wait()
    record.write(kind="exit", code=code - 256 if code > 127 else code)


if __name__ == "__main__":
    main()
