#!/usr/bin/env python3
"""The test peer of gorvat: listens on 127.0.0.1, starts gorvat with its command line, plays a
script of screen packets carried in link frames and records every packet that comes back.

    gorvat_peer.py SCRIPT RECORD GORVAT TITLE BUFFER_W BUFFER_H WINDOW_W WINDOW_H [--stderr FILE]

The script is a JSON list of steps:
    ["send", FRAMING, [PACKET, ...]]   FRAMING "whole": one frame; "bytes": a frame per byte;
                                       "packets": a frame per packet. A frame for another channel
                                       goes first; gorvat must drop it.
    ["wait", KIND, COUNT]              until COUNT packets of KIND have come back (120 s at most)
    ["close"] / ["reset"]              ends the connection (a reset sends RST)
PACKET is one of
    ["resize", cols, rows]
    ["write", left, top, width, height, text, attributes]    text holds width * height characters;
                                                             attributes one number, or one a cell
    ["fill", left, top, width, height, char, attributes]
    ["move", dx, dy, sx, sy, width, height]
    ["commit", serial, left, top, right, bottom, cursor_size, visible, column, row]
    ["error", text]
    ["raw", hex]                                             body bytes as they are
The record holds one JSON object a line: {"kind": "started", "pid": ...}, each packet received
("key", "buffer-size", "window-size", "control", "unknown"), and {"kind": "exit", "code": ...}
(the exit value as a signed byte; "signal" instead when a signal ended it).
"""
import json
import socket
import struct
import subprocess
import sys
import threading
import time


def string_field(text):
    data = text.encode("utf-16-le")
    return struct.pack("<H", len(data)) + data


def body_of(packet):
    kind, args = packet[0], packet[1:]
    if kind == "resize":
        return struct.pack("<BHH", 1, *args)
    if kind == "commit":
        serial, left, top, right, bottom, size, visible, column, row = args
        return struct.pack("<BIhhhhIBHH", 2, serial, left, top, right, bottom, size, visible, column, row)
    if kind == "write":
        left, top, width, height, text, attributes = args
        if isinstance(attributes, int):
            attributes = [attributes] * len(text)
        cells = b"".join(struct.pack("<HH", ord(c), a) for c, a in zip(text, attributes))
        return struct.pack("<BHHHH", 3, left, top, width, height) + cells
    if kind == "fill":
        left, top, width, height, char, attributes = args
        return struct.pack("<BHHHHHH", 4, left, top, width, height, ord(char), attributes)
    if kind == "move":
        return struct.pack("<BHHHHHH", 5, *args)
    if kind == "error":
        return b"\x00" + string_field(args[0])
    if kind == "raw":
        return bytes.fromhex(args[0])
    raise ValueError("unknown packet " + kind)


def packet_bytes(packet):
    body = body_of(packet)
    return struct.pack("<I", len(body))[:3] + body


def frame(channel, data, end=False):
    return struct.pack(">I", len(channel)) + channel + struct.pack(">I", len(data)) + data + (b"\xff" if end else b"\x00")


INCOMING = {
    0x80: ("key", "<?BHHI", ("down", "repeat", "vk", "ch", "state")),
    0x81: ("buffer-size", "<HH", ("cols", "rows")),
    0x82: ("window-size", "<IHH", ("serial", "width", "height")),
    0x83: ("control", "<B", ("event",)),
}


class Recorder:
    def __init__(self, path):
        self.file = open(path, "w", buffering=1)
        self.counts = {}
        self.changed = threading.Condition()

    def add(self, entry):
        with self.changed:
            self.file.write(json.dumps(entry) + "\n")
            self.counts[entry["kind"]] = self.counts.get(entry["kind"], 0) + 1
            self.changed.notify_all()

    def wait(self, kind, count, seconds=120):
        with self.changed:
            return self.changed.wait_for(lambda: self.counts.get(kind, 0) >= count, seconds)


def describe(body):
    if body and body[0] in INCOMING:
        kind, layout, names = INCOMING[body[0]]
        if len(body) - 1 >= struct.calcsize(layout):
            values = struct.unpack_from(layout, body, 1)
            return dict(kind=kind, **{n: int(v) for n, v in zip(names, values)})
    return {"kind": "unknown", "hex": body.hex()}


def receive(connection, recorder):
    """Frames to the default channel's stream, the stream to packets."""
    buffer, stream = b"", b""
    while True:
        try:
            data = connection.recv(65536)
        except OSError:
            return
        if not data:
            return
        buffer += data
        while len(buffer) >= 4:
            n = struct.unpack(">I", buffer[:4])[0]
            if len(buffer) < 8 + n:
                break
            length = struct.unpack(">I", buffer[4 + n:8 + n])[0]
            if len(buffer) < 9 + n + length:
                break
            if n == 0:
                stream += buffer[8 + n:8 + n + length]
            buffer = buffer[9 + n + length:]
        while len(stream) >= 3:
            length = int.from_bytes(stream[:3], "little")
            if len(stream) < 3 + length:
                break
            recorder.add(describe(stream[3:3 + length]))
            stream = stream[3 + length:]


def send(connection, framing, packets):
    data = b"".join(packet_bytes(p) for p in packets)
    out = frame(b"other", b"not for gorvat", True)
    if framing == "whole":
        out += frame(b"", data)
    elif framing == "bytes":
        out += b"".join(frame(b"", data[i:i + 1]) for i in range(len(data)))
    else:
        out += b"".join(frame(b"", packet_bytes(p), True) for p in packets)
    connection.sendall(out)


def main():
    script_path, record_path, gorvat, *arguments = sys.argv[1:9]
    stderr = open(sys.argv[10], "w") if len(sys.argv) > 10 and sys.argv[9] == "--stderr" else None
    with open(script_path) as f:
        script = json.load(f)
    recorder = Recorder(record_path)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(120)
    port = listener.getsockname()[1]
    process = subprocess.Popen([gorvat, str(port)] + arguments, stderr=stderr)
    recorder.add({"kind": "started", "pid": process.pid})
    connection, _ = listener.accept()
    connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    reader = threading.Thread(target=receive, args=(connection, recorder), daemon=True)
    reader.start()
    for step in script:
        if step[0] == "send":
            send(connection, step[1], step[2])
        elif step[0] == "wait":
            if not recorder.wait(step[1], step[2]):
                recorder.add({"kind": "timeout", "waiting-for": step[1]})
        elif step[0] == "close":
            connection.shutdown(socket.SHUT_WR)
        elif step[0] == "reset":
            # The reader must leave recv first, or the close would not reach the socket.
            connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            connection.shutdown(socket.SHUT_RD)
            reader.join()
            connection.close()
        time.sleep(0.05)
    try:
        code = process.wait(timeout=120)
    except subprocess.TimeoutExpired:
        process.kill()
        code = "killed"
    if code == "killed" or code < 0:
        recorder.add({"kind": "exit", "signal": code})
    else:
        recorder.add({"kind": "exit", "code": code if code < 128 else code - 256})


if __name__ == "__main__":
    main()
