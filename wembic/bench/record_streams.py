#!/usr/bin/env python3
"""Records the benchmark's terminal streams into DIR (run by hand before wembic_bench):

    record_streams.py DIR

ls_lR_usr      `ls -lR /usr`, plain (at most 16 MB)
coloured       `ls -lR --color=always /usr/share` and `grep --color=always` (at most 8 MB)
editor         vim in an 80 x 24 pseudo-terminal paging through a file, as the terminal sees it
synthetic      a mix of colours, cursor moves, scroll regions, line and character edits
"""
import os
import pty
import random
import select
import struct
import fcntl
import subprocess
import sys
import termios
import time


def capture(command, limit):
    data = subprocess.run(command, shell=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return data[:limit].replace(b"\n", b"\r\n")


def editor_session(path):
    with open("/tmp/wembic_bench_file.txt", "w") as text:
        for i in range(20000):
            text.write("line %d: the quick brown fox jumps over the lazy dog %d\n" % (i, i * 7))
    pid, master = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm"
        os.execvp("vim", ["vim", "-u", "NONE", "-N", "+syntax on", "/tmp/wembic_bench_file.txt"])
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    out = bytearray()

    def drain(seconds):
        end = time.time() + seconds
        while time.time() < end:
            ready, _, _ = select.select([master], [], [], 0.05)
            if ready:
                try:
                    out.extend(os.read(master, 65536))
                except OSError:
                    return

    drain(1.0)
    for i in range(300):
        os.write(master, b"\x06" if i % 3 else b"\x04")  # page and half-page down
        drain(0.02)
    os.write(master, b":q!\r")
    drain(1.0)
    os.waitpid(pid, 0)
    return bytes(out)


def synthetic(size):
    r = random.Random(7)
    out = bytearray()
    words = [b"alpha", b"beta", b"gamma", b"delta", b"\xc3\xa9t\xc3\xa9", b"\xe2\x94\x80\xe2\x94\x80"]
    while len(out) < size:
        k = r.randrange(10)
        if k < 3:
            out += b"\x1b[%d;%dm" % (30 + r.randrange(8), 40 + r.randrange(8))
        elif k < 5:
            out += b"\x1b[%d;%dH" % (1 + r.randrange(24), 1 + r.randrange(80))
        elif k == 5:
            top = 1 + r.randrange(12)
            out += b"\x1b[%d;%dr\x1b[%d;1H\n\n\x1b[r" % (top, top + 8, top + 8)
        elif k == 6:
            out += r.choice([b"\x1b[2L", b"\x1b[M", b"\x1b[3@", b"\x1b[2P", b"\x1b[K", b"\x1b[5X"])
        else:
            out += b" ".join(r.choice(words) for _ in range(r.randrange(1, 8))) + b"\x1b[0m\r\n"
    return bytes(out)


def main():
    target = sys.argv[1]
    os.makedirs(target, exist_ok=True)
    streams = {
        "ls_lR_usr": capture("ls -lR /usr", 16 << 20),
        "coloured": capture("ls -lR --color=always /usr/share; grep -r --color=always -n the /usr/share/doc", 8 << 20),
        "editor": editor_session(target),
        "synthetic": synthetic(8 << 20),
    }
    for name, data in streams.items():
        with open(os.path.join(target, name), "wb") as f:
            f.write(data)
        print("%s: %d bytes" % (name, len(data)))


if __name__ == "__main__":
    main()
