#!/usr/bin/env python3
"""A scripted SFTP server for tests, speaking on stdin and stdout.

Written from the public SFTP protocol drafts (versions 1 to 4). It serves the files below
--root, announces min(--version, client's version) unless --announce forces a version, and can
break the protocol on purpose (--fault) to show how a client copes with a hostile server.
A file opened with the text flag (version 4) is streamed, its offsets ignored, unless
--ignore-text-flag makes it a binary file as some version-4 servers do. READ replies can be cut
short (--max-read, --short-reads), READ and WRITE replies sent out of order (--reorder), a READ past
the end refused (--refuse-read-past-end), and the output ended after some of them (--end-after).
--log names a file that receives one line per request: the type name and its main fields.
"""
import argparse
import os
import select
import stat
import struct
import sys

INIT, VERSION, OPEN, CLOSE, READ, WRITE, LSTAT, FSTAT, SETSTAT, FSETSTAT = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10
OPENDIR, READDIR, REMOVE, MKDIR, RMDIR, REALPATH, STAT, RENAME, READLINK, SYMLINK = range(11, 21)
STATUS, HANDLE, DATA, NAME, ATTRS = 101, 102, 103, 104, 105
EXTENDED, EXTENDED_REPLY = 200, 201

OK, EOF_, NO_SUCH_FILE, PERMISSION_DENIED, FAILURE, BAD_MESSAGE, OP_UNSUPPORTED = 0, 1, 2, 3, 4, 5, 8

F_READ, F_WRITE, F_APPEND, F_CREAT, F_TRUNC, F_EXCL, F_TEXT = 1, 2, 4, 8, 0x10, 0x20, 0x40

A_SIZE, A_UIDGID, A_PERMISSIONS, A_ACMODTIME = 1, 2, 4, 8
A_ACCESSTIME, A_CREATETIME, A_MODIFYTIME, A_ACL, A_OWNERGROUP, A_SUBSECOND = 8, 0x10, 0x20, 0x40, 0x80, 0x100
A_EXTENDED = 0x80000000

NAMES = {v: k for k, v in dict(INIT=1, OPEN=3, CLOSE=4, READ=5, WRITE=6, LSTAT=7, FSTAT=8, SETSTAT=9,
                                 FSETSTAT=10, OPENDIR=11, READDIR=12, REMOVE=13, MKDIR=14, RMDIR=15,
                                 REALPATH=16, STAT=17, RENAME=18, READLINK=19, SYMLINK=20,
                                 EXTENDED=200).items()}


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("short packet")
        part = self.data[self.pos:self.pos + n]
        self.pos += n
        return part

    def u8(self):
        return self.take(1)[0]

    def u32(self):
        return struct.unpack(">I", self.take(4))[0]

    def u64(self):
        return struct.unpack(">Q", self.take(8))[0]

    def string(self):
        return self.take(self.u32())

    def rest(self):
        return self.take(len(self.data) - self.pos)


def u32(v):
    return struct.pack(">I", v)


def u64(v):
    return struct.pack(">Q", v)


def string(b):
    if isinstance(b, str):
        b = b.encode("utf-8")
    return u32(len(b)) + b


class Input:
    """The packets on standard input, and whether another one is waiting."""

    def __init__(self):
        self.buffer = bytearray()

    def waiting(self):
        return len(self.buffer) > 0 or bool(select.select([0], [], [], 0)[0])

    def take(self, n):
        while len(self.buffer) < n:
            chunk = os.read(0, 65536)
            if not chunk:
                return None
            self.buffer += chunk
        part = bytes(self.buffer[:n])
        del self.buffer[:n]
        return part

    def packet(self):
        head = self.take(4)
        return None if head is None else self.take(struct.unpack(">I", head)[0])


class Peer:
    def __init__(self, args):
        self.args = args
        self.root = os.path.abspath(args.root)
        self.version = 0
        self.handles = {}
        self.next_handle = 0
        self.held = None  # a delayed reply, sent before the next one
        self.faulted = False
        self.log = open(args.log, "a", buffering=1) if args.log else None
        self.out = sys.stdout.buffer
        self.input = Input()
        self.captured = None  # the replies of the request being served, when they may be held back
        self.reordered = None  # a READ or WRITE reply held back until the next one has gone
        self.reads = 0
        self.transfer_replies = 0

    # -- framing --------------------------------------------------------------------------
    def send(self, body):
        if self.captured is not None:
            self.captured.append(u32(len(body)) + body)
            return
        self.out.write(u32(len(body)) + body)
        self.out.flush()

    def send_reordered(self):
        """Sends the reply held back by --reorder."""
        if self.reordered is not None:
            self.send_raw(self.reordered)
            self.reordered = None

    def send_raw(self, raw):
        self.out.write(raw)
        self.out.flush()

    def status(self, rid, code, message="", body_extra=b""):
        body = bytes([STATUS]) + u32(rid) + u32(code)
        if self.version >= 3:
            body += string(message) + string("en")
        self.send(body + body_extra)

    def note(self, text):
        if self.log:
            self.log.write(text + "\n")

    # -- paths and attributes -------------------------------------------------------------
    def local(self, path):
        path = path.decode("utf-8", "surrogateescape")
        full = os.path.normpath(os.path.join(self.root, path.lstrip("/")))
        if full != self.root and not full.startswith(self.root + os.sep):
            full = self.root
        return full

    def encode_attrs(self, st, size=None):
        if st is None:
            return u32(0) + (bytes([5]) if self.version >= 4 else b"")
        if size is None:
            size = st.st_size
        if self.version < 4:
            flags = A_SIZE | A_UIDGID | A_PERMISSIONS | A_ACMODTIME
            return (u32(flags) + u64(size) + u32(st.st_uid) + u32(st.st_gid) + u32(st.st_mode) +
                    u32(int(st.st_atime)) + u32(int(st.st_mtime)))
        kind = 1 if stat.S_ISREG(st.st_mode) else 2 if stat.S_ISDIR(st.st_mode) else \
            3 if stat.S_ISLNK(st.st_mode) else 4
        flags = (A_SIZE | A_OWNERGROUP | A_PERMISSIONS | A_ACCESSTIME | A_CREATETIME | A_MODIFYTIME |
                 A_SUBSECOND | A_ACL | A_EXTENDED)
        acl = u32(1) + u32(0) + u32(0) + u32(0x1F) + string("OWNER@")
        return (u32(flags) + bytes([kind]) + u64(size) + string("owner%d" % st.st_uid) +
                string("group%d" % st.st_gid) + u32(st.st_mode) +
                u64(int(st.st_atime)) + u32(st.st_atime_ns % 1000000000) +
                u64(int(st.st_ctime)) + u32(st.st_ctime_ns % 1000000000) +
                u64(int(st.st_mtime)) + u32(st.st_mtime_ns % 1000000000) +
                string(acl) + u32(1) + string("peer@test") + string("1"))

    def decode_attrs(self, r):
        flags = r.u32()
        a = {}
        if self.version >= 4:
            a["type"] = r.u8()
        if flags & A_SIZE:
            a["size"] = r.u64()
        if self.version < 4 and flags & A_UIDGID:
            a["uid"], a["gid"] = r.u32(), r.u32()
        if self.version >= 4 and flags & A_OWNERGROUP:
            a["owner"], a["group"] = r.string(), r.string()
        if flags & A_PERMISSIONS:
            a["permissions"] = r.u32()
        if self.version < 4:
            if flags & A_ACMODTIME:
                a["atime"], a["mtime"] = r.u32(), r.u32()
        else:
            sub = flags & A_SUBSECOND
            for bit, name in ((A_ACCESSTIME, "atime"), (A_CREATETIME, "ctime"), (A_MODIFYTIME, "mtime")):
                if flags & bit:
                    a[name] = r.u64()
                    if sub:
                        r.u32()
            if flags & A_ACL:
                r.string()
        if flags & A_EXTENDED:
            for _ in range(r.u32()):
                r.string(), r.string()
        return a

    def apply_attrs(self, path, a, fd=None):
        if "size" in a:
            os.truncate(fd if fd is not None else path, a["size"])
        if "permissions" in a:
            os.chmod(path, a["permissions"] & 0o7777)
        if "mtime" in a:
            st = os.stat(path)
            os.utime(path, (a.get("atime", st.st_atime), a["mtime"]))

    # -- requests -------------------------------------------------------------------------
    def handle(self, rid, kind, payload):
        """Registers an open file or directory under a new handle name."""
        h = "h%d" % self.next_handle
        self.next_handle += 1
        self.handles[h] = payload
        return h

    def fail(self, rid, error):
        code = {2: NO_SUCH_FILE, 13: PERMISSION_DENIED, 1: PERMISSION_DENIED}.get(getattr(error, "errno", 0), FAILURE)
        self.status(rid, code, os.strerror(error.errno) if getattr(error, "errno", None) else str(error))

    def fault_reply(self, kind, rid):
        """Answers the request in the way --fault asks; True when it did."""
        fault = self.args.fault
        if not fault or self.faulted:
            return False
        if fault == "unknown-id":
            self.faulted = True
            self.status(rid + 1000, OK)
        elif fault == "wrong-type" and kind == OPEN:
            self.faulted = True
            self.send(bytes([DATA]) + u32(rid) + string(b"x"))
        elif fault == "name-empty" and kind == REALPATH:
            self.faulted = True
            self.send(bytes([NAME]) + u32(rid) + u32(0))
        elif fault == "realpath-fails" and kind == REALPATH:
            self.faulted = True
            self.status(rid, NO_SUCH_FILE, "no such path")
        elif fault == "name-two" and kind == REALPATH:
            self.faulted = True
            entry = string("/a") + (string("/a") if self.version < 4 else b"") + self.encode_attrs(None)
            self.send(bytes([NAME]) + u32(rid) + u32(2) + entry + entry)
        elif fault == "name-count" and kind == REALPATH:
            self.faulted = True
            entry = string("/a") + (string("/a") if self.version < 4 else b"") + self.encode_attrs(None)
            self.send(bytes([NAME]) + u32(rid) + u32(0x7FFFFFFF) + entry)
        elif fault in ("acl-count", "ext-count") and kind == STAT:
            self.faulted = True
            if fault == "acl-count":
                attrs = u32(A_ACL) + bytes([1]) + string(u32(0x40000000) + u32(0) * 4)
            else:
                attrs = u32(A_EXTENDED) + (bytes([1]) if self.version >= 4 else b"") + u32(0x40000000) + u32(0) * 2
            self.send(bytes([ATTRS]) + u32(rid) + attrs)
        elif fault == "extra-bytes":
            self.faulted = True
            self.status(rid, OK, body_extra=b"\0\0\0")
        elif fault == "string-overrun":
            self.faulted = True
            self.send(bytes([STATUS]) + u32(rid) + u32(OK) + u32(1000) + b"abc")
        elif fault == "status-short":
            self.faulted = True
            self.send(bytes([STATUS]) + u32(rid) + u32(OK))
        elif fault == "huge-length":
            self.faulted = True
            self.send_raw(u32(0xFFFFFFF0) + bytes([STATUS]) + u32(rid))
        elif fault == "eof":
            self.faulted = True
            sys.exit(0)
        elif fault == "stall-read" and kind == READ:
            self.note("READ held")
            return True  # never answered
        elif fault == "delayed-handle" and kind == OPENDIR:
            self.faulted = True
            h = self.handle(rid, "dir", None)
            self.held = bytes([HANDLE]) + u32(rid) + string(h)
        else:
            return False
        return True

    def dispatch(self, kind, r):
        rid = r.u32()
        if self.held is not None:
            self.send(self.held)
            self.held = None
        if self.fault_reply(kind, rid):
            return
        transfer = kind in (READ, WRITE)
        if transfer and self.args.reorder:
            self.captured = []
        try:
            self.serve(kind, rid, r)
        except OSError as error:
            self.fail(rid, error)
        if self.captured is not None:
            replies, self.captured = b"".join(self.captured), None
            # Held back while another request waits, and sent after that one's reply.
            if self.reordered is None and self.input.waiting():
                self.reordered = replies
            else:
                self.send_raw(replies)
                self.send_reordered()
        if transfer:
            self.transfer_replies += 1
            if self.args.end_after is not None and self.transfer_replies >= self.args.end_after:
                self.send_reordered()
                sys.exit(0)

    def read_length(self, fd, offset, length, text):
        """The bytes a READ of length at offset gets: --max-read and --short-reads cut it."""
        self.reads += 1
        if self.args.max_read:
            length = min(length, self.args.max_read)
        shape = self.args.short_reads
        remaining = os.fstat(fd).st_size - (os.lseek(fd, 0, os.SEEK_CUR) if text else offset)
        if shape == "every" or (shape == "some" and self.reads % 3 == 0):
            length = max(1, length // 2)
        elif shape == "last" and length >= remaining > 1:
            length = remaining // 2  # the end is reached by later READs
        return length

    def serve(self, kind, rid, r):
        v = self.version
        if kind == OPEN:
            path = self.local(r.string())
            pflags = r.u32()
            attrs = self.decode_attrs(r)
            self.note("OPEN %s %#x" % (os.path.relpath(path, self.root), pflags))
            mode = os.O_RDWR if pflags & F_READ and pflags & F_WRITE else os.O_WRONLY if pflags & F_WRITE \
                else os.O_RDONLY
            for bit, flag in ((F_APPEND, os.O_APPEND), (F_CREAT, os.O_CREAT), (F_TRUNC, os.O_TRUNC),
                              (F_EXCL, os.O_EXCL)):
                if pflags & bit:
                    mode |= flag
            fd = os.open(path, mode, attrs.get("permissions", 0o644) & 0o7777)
            text = v >= 4 and bool(pflags & F_TEXT) and not self.args.ignore_text_flag
            self.send(bytes([HANDLE]) + u32(rid) + string(self.handle(rid, "file", [fd, path, text])))
        elif kind == CLOSE:
            h = r.string().decode()
            self.note("CLOSE %s" % h)
            entry = self.handles.pop(h, None)
            if entry is None:
                return self.status(rid, FAILURE, "invalid handle")
            if isinstance(entry, list) and isinstance(entry[0], int):
                os.close(entry[0])
            self.status(rid, OK)
        elif kind == READ:
            h, offset, length = r.string().decode(), r.u64(), r.u32()
            fd, path, text = self.handles[h]
            self.note("READ %d %d" % (offset, length))
            if not text and self.args.refuse_read_past_end and offset > os.fstat(fd).st_size:
                return self.status(rid, FAILURE, "offset out of range")
            if not text:
                os.lseek(fd, offset, os.SEEK_SET)
            data = os.read(fd, self.read_length(fd, offset, length, text))
            if not data:
                return self.status(rid, EOF_, "end of file")
            self.send(bytes([DATA]) + u32(rid) + string(data))
        elif kind == WRITE:
            h, offset, data = r.string().decode(), r.u64(), r.string()
            fd, path, text = self.handles[h]
            self.note("WRITE %d %d" % (offset, len(data)))
            if self.args.refuse_write_at is not None and offset >= self.args.refuse_write_at:
                return self.status(rid, FAILURE, "refused")
            if not text:
                os.lseek(fd, offset, os.SEEK_SET)
            os.write(fd, data)
            self.status(rid, OK)
        elif kind in (STAT, LSTAT, FSTAT):
            target = r.string()
            flags = r.u32() if v >= 4 else None
            self.note("%s %s" % (NAMES[kind], "" if flags is None else "%#x" % flags))
            if kind == FSTAT:
                st = os.fstat(self.handles[target.decode()][0])
            else:
                path = self.local(target)
                st = os.stat(path) if kind == STAT else os.lstat(path)
            size = st.st_size + self.args.stat_size_extra if kind == STAT and stat.S_ISREG(st.st_mode) else None
            self.send(bytes([ATTRS]) + u32(rid) + self.encode_attrs(st, size))
        elif kind in (SETSTAT, FSETSTAT):
            target = r.string()
            attrs = self.decode_attrs(r)
            self.note("%s %s" % (NAMES[kind], " ".join("%s=%s" % i for i in sorted(attrs.items()))))
            if kind == FSETSTAT:
                fd, path, text = self.handles[target.decode()]
                self.apply_attrs(path, attrs, fd)
            else:
                self.apply_attrs(self.local(target), attrs)
            self.status(rid, OK)
        elif kind == OPENDIR:
            path = self.local(r.string())
            if self.args.deny_opendir and os.path.basename(path) == self.args.deny_opendir:
                return self.status(rid, PERMISSION_DENIED, "denied")
            names = [".", ".."] + sorted(os.listdir(path))
            if path == self.root:
                names += self.args.inject_name
            self.send(bytes([HANDLE]) + u32(rid) + string(self.handle(rid, "dir", [path, names])))
        elif kind == READDIR:
            h = r.string().decode()
            path, names = self.handles[h]
            if not names:
                return self.status(rid, EOF_, "end of directory")
            batch, self.handles[h][1] = names[:50], names[50:]
            body = bytes([NAME]) + u32(rid) + u32(len(batch))
            for name in batch:
                injected = name in self.args.inject_name
                st = os.lstat(self.root if injected else os.path.join(path, name))
                if injected:
                    st = os.stat_result((stat.S_IFREG | 0o644,) + tuple(st)[1:])
                body += string(name)
                if v < 4:
                    body += string(("d" if stat.S_ISDIR(st.st_mode) else "-") + "rw-r--r-- 1 peer peer 0 " + name)
                body += self.encode_attrs(st)
            self.send(body)
        elif kind == REMOVE:
            os.remove(self.local(r.string()))
            self.status(rid, OK)
        elif kind == MKDIR:
            path = self.local(r.string())
            self.decode_attrs(r)
            os.mkdir(path)
            self.status(rid, OK)
        elif kind == RMDIR:
            os.rmdir(self.local(r.string()))
            self.status(rid, OK)
        elif kind == REALPATH:
            path = r.string().decode("utf-8", "surrogateescape")
            full = os.path.normpath("/" + path)
            body = bytes([NAME]) + u32(rid) + u32(1) + string(full)
            if v < 4:
                body += string(full)
            self.send(body + self.encode_attrs(None))
        elif kind == RENAME and v >= 2:
            os.rename(self.local(r.string()), self.local(r.string()))
            self.status(rid, OK)
        elif kind == SYMLINK and v >= 3:
            link, target = r.string(), r.string()
            os.symlink(target, self.local(link))
            self.status(rid, OK)
        elif kind == READLINK and v >= 3:
            target = os.readlink(self.local(r.string()))
            body = bytes([NAME]) + u32(rid) + u32(1) + string(target)
            self.send(body + (string(target) if v < 4 else b"") + self.encode_attrs(None))
        else:
            self.status(rid, OP_UNSUPPORTED, "unsupported")

    def run(self):
        while True:
            if not self.input.waiting():
                self.send_reordered()
            body = self.input.packet()
            if body is None:
                return
            r = Reader(body)
            kind = r.u8()
            if kind == INIT:
                client = r.u32()
                self.note("INIT %d" % client)
                self.version = min(client, self.args.version)
                announced = self.args.announce if self.args.announce is not None else self.version
                reply = bytes([VERSION]) + u32(announced)
                for ext in self.args.ext:
                    name, _, data = ext.partition("=")
                    reply += string(name) + string(bytes.fromhex(data))
                self.send(reply)
                if self.args.exit_after_version:
                    return
                continue
            if self.log and kind not in (READ, WRITE, OPEN, CLOSE, STAT, LSTAT, FSTAT, SETSTAT, FSETSTAT):
                self.note(NAMES.get(kind, str(kind)))
            self.dispatch(kind, r)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=".")
    parser.add_argument("--version", type=int, default=4)
    parser.add_argument("--announce", type=int)
    parser.add_argument("--ext", action="append", default=[], help="NAME=HEXDATA extension pair")
    parser.add_argument("--fault")
    parser.add_argument("--max-read", type=int, default=0)
    parser.add_argument("--short-reads", choices=["every", "some", "last"],
                        help="DATA replies carry half the bytes asked: for every READ, every third, or the "
                             "READs that would reach the end of the file (half of what remains)")
    parser.add_argument("--reorder", action="store_true",
                        help="a READ or WRITE reply is held back while another request waits, and sent after "
                             "that one's reply")
    parser.add_argument("--refuse-read-past-end", action="store_true",
                        help="a READ past the end of a file read at offsets is answered with a failure, not EOF")
    parser.add_argument("--end-after", type=int,
                        help="the output ends once this many READ and WRITE requests are answered")
    parser.add_argument("--refuse-write-at", type=int)
    parser.add_argument("--ignore-text-flag", action="store_true",
                        help="files opened with the text flag are read and written at the offsets asked for")
    parser.add_argument("--stat-size-extra", type=int, default=0,
                        help="bytes added to the size of a regular file that STAT reports")
    parser.add_argument("--deny-opendir", help="directory name whose OPENDIR is refused")
    parser.add_argument("--exit-after-version", action="store_true", help="end the output after VERSION")
    parser.add_argument("--inject-name", action="append", default=[],
                        help="a regular file entry the root listing shows without it existing")
    parser.add_argument("--log")
    Peer(parser.parse_args()).run()


if __name__ == "__main__":
    main()
