#!/usr/bin/env python3
"""A TCP relay on 127.0.0.1 that plays a slow link, for tests and by-hand measurements.

It listens on a free port of 127.0.0.1 and connects each client to --to PORT on 127.0.0.1. Every
chunk it reads leaves --delay-ms later, each direction at most --rate bytes a second; it reads a
direction only while that direction holds less than twice its bandwidth-delay product and four
chunks, so the peers feel its pace as a link's. Signals steer it:
  SIGUSR1  stall: forward nothing more in either direction and close nothing, as a link that
           drops every packet; reads stop too, so the senders' buffers fill up;
  SIGUSR2  cut: close every connection it holds at once, both sides; later connections are
           served as usual;
  SIGHUP   stall as SIGUSR1 once a client has sent a chunk of at least --burst bytes: the chunk
           reaches the server, the server's answer never comes back. During a download a
           client sends only small requests, so this stalls the link right after the client's
           part of the next key re-exchange.
It writes one line to standard output for each event: "listening PORT" once it takes
connections, "connection N" for the N-th connection, "armed", "stalled" and "cut N" (the
connections closed) after a signal. It ends on SIGTERM, or once the process --exit-with names is
gone.
"""
import argparse
import asyncio
import itertools
import os
import signal
import sys

CHUNK = 16384


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Link:
    """The state every connection shares: the pace and whether anything moves."""

    def __init__(self, delay, rate, burst):
        self.delay = delay
        self.rate = rate
        self.burst = burst
        self.stall_after_burst = False
        self.flowing = asyncio.Event()
        self.flowing.set()
        self.held_limit = 2 * int(rate * delay) + 4 * CHUNK if rate else 1 << 20
        self.connections = set()


class Direction:
    """One direction of a connection: chunks read, held until due, then written at the rate."""

    def __init__(self, link, reader, writer, from_client):
        self.link = link
        self.from_client = from_client
        self.reader = reader
        self.writer = writer
        self.chunks = asyncio.Queue()
        self.held = 0
        self.room = asyncio.Event()
        self.room.set()

    async def receive(self):
        loop = asyncio.get_running_loop()
        while True:
            await self.room.wait()
            await self.link.flowing.wait()
            data = await self.reader.read(CHUNK)
            if not data:
                await self.chunks.put(None)
                return
            self.held += len(data)
            if self.held >= self.link.held_limit:
                self.room.clear()
            await self.chunks.put((loop.time() + self.link.delay, data))

    async def send(self):
        loop = asyncio.get_running_loop()
        free_at = 0.0  # when the link has sent what went before
        while True:
            item = await self.chunks.get()
            if item is None:
                if self.writer.can_write_eof():
                    self.writer.write_eof()
                return
            due, data = item
            start = max(due, free_at)
            if start > loop.time():
                await asyncio.sleep(start - loop.time())
            await self.link.flowing.wait()
            self.writer.write(data)
            await self.writer.drain()
            if self.from_client and self.link.stall_after_burst and len(data) >= self.link.burst:
                self.link.stall_after_burst = False
                stall(self.link)
            self.held -= len(data)
            if self.held < self.link.held_limit:
                self.room.set()
            free_at = start + (len(data) / self.link.rate if self.link.rate else 0)


async def serve(link, target, number, client_reader, client_writer):
    say("connection %d" % number)
    try:
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target)
    except OSError:
        client_writer.close()
        return
    writers = (client_writer, server_writer)
    link.connections.add(writers)
    tasks = []
    for reader, writer, from_client in ((client_reader, server_writer, True), (server_reader, client_writer, False)):
        direction = Direction(link, reader, writer, from_client)
        tasks += [asyncio.ensure_future(direction.receive()), asyncio.ensure_future(direction.send())]
    try:
        await asyncio.gather(*tasks)
    except (ConnectionError, OSError):
        pass
    finally:
        for task in tasks:
            task.cancel()
        link.connections.discard(writers)
        for writer in writers:
            writer.transport.abort()


def stall(link):
    link.flowing.clear()
    say("stalled")


def arm_stall(link):
    link.stall_after_burst = True
    say("armed")


def cut(link):
    held = list(link.connections)
    for writers in held:
        for writer in writers:
            writer.transport.abort()
    say("cut %d" % len(held))


async def watch(pid):
    while True:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return
        await asyncio.sleep(1)


async def main():
    parser = argparse.ArgumentParser(description="A TCP relay that plays a slow link.")
    parser.add_argument("--to", type=int, required=True, help="the port on 127.0.0.1 to relay to")
    parser.add_argument("--delay-ms", type=float, default=50, help="the delay of every chunk, each way")
    parser.add_argument("--rate", type=float, default=2 << 20, help="bytes a second each way; 0 unlimited")
    parser.add_argument("--burst", type=int, default=640, help="the chunk size that SIGHUP's stall waits for")
    parser.add_argument("--exit-with", type=int, help="end once this process is gone")
    options = parser.parse_args()

    link = Link(options.delay_ms / 1000.0, options.rate, options.burst)
    counter = itertools.count(1)
    server = await asyncio.start_server(
        lambda r, w: serve(link, options.to, next(counter), r, w), "127.0.0.1", 0)
    loop = asyncio.get_running_loop()
    loop.add_signal_handler(signal.SIGUSR1, stall, link)
    loop.add_signal_handler(signal.SIGUSR2, cut, link)
    loop.add_signal_handler(signal.SIGHUP, arm_stall, link)
    done = asyncio.Event()
    loop.add_signal_handler(signal.SIGTERM, done.set)
    say("listening %d" % server.sockets[0].getsockname()[1])
    waits = [asyncio.ensure_future(done.wait())]
    if options.exit_with:
        waits.append(asyncio.ensure_future(watch(options.exit_with)))
    await asyncio.wait(waits, return_when=asyncio.FIRST_COMPLETED)
    server.close()


if __name__ == "__main__":
    asyncio.run(main())
