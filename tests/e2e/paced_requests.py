"""Requests sent at a steady pace from a thread of their own, each on a socket of its own from a
pool, without waiting for the answers to earlier ones. A stall of the engine then delays every
request sent during it, so that its length shows as a number of slow answers; a hiccup of this
process (not scheduled for a while on a busy machine) delays only the answers in flight at that
moment, one or two, since the sender does not catch up on the requests it missed meanwhile.
Each socket of the pool has had one request answered (its connection made) before the pace
starts: connecting is no part of answering."""

import threading
import time
from collections import namedtuple

import zmq

Answer = namedtuple("Answer", "sent seconds request reply")


class PacedRequests:
    def __init__(self, engine, payload_of, interval_s=0.005, pool_size=64):
        """Starts sending payload_of(0), payload_of(1), ... every interval_s seconds; returns once
        the pool is connected and the pace has started."""
        self.engine = engine
        self.payload_of = payload_of
        self.interval_s = interval_s
        self.pool_size = pool_size
        self.answers = []
        self.unanswered = []   # the times requests were sent that got no answer
        self._stop = threading.Event()
        self._pacing = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()
        assert self._pacing.wait(timeout=30), "the pool of request sockets could not connect"

    def stop(self, wait_s=5.0):
        """Stops sending and waits up to wait_s seconds for the answers still due."""
        self._wait_s = wait_s
        self._stop.set()
        self._thread.join(timeout=wait_s + 5.0)

    def _run(self):
        sockets = [self.engine.request_socket() for _ in range(self.pool_size)]
        poller = zmq.Poller()
        for socket in sockets:
            poller.register(socket, zmq.POLLIN)
        free = []
        sent_at = {}
        sent_text = {}
        count = 0
        try:
            for socket in sockets:
                socket.send_string(self.payload_of(0))
                sent_at[socket] = time.monotonic()
            deadline = time.monotonic() + 30
            while sent_at and time.monotonic() < deadline:
                self._receive(poller, sent_at, sent_text, free, deadline - time.monotonic(), keep=False)
            if sent_at:
                return
            self._pacing.set()
            next_send = time.monotonic()
            while not self._stop.is_set():
                now = time.monotonic()
                if now >= next_send:
                    if free:
                        socket = free.pop()
                        sent_text[socket] = self.payload_of(count)
                        socket.send_string(sent_text[socket])
                        sent_at[socket] = time.monotonic()
                        count += 1
                    next_send = max(next_send + self.interval_s, now)
                self._receive(poller, sent_at, sent_text, free, max(0.0, next_send - time.monotonic()))
            deadline = time.monotonic() + self._wait_s
            while sent_at and time.monotonic() < deadline:
                self._receive(poller, sent_at, sent_text, free, deadline - time.monotonic())
            self.unanswered = sorted(sent_at.values())
        finally:
            for socket in sockets:
                socket.close(linger=0)

    def _receive(self, poller, sent_at, sent_text, free, timeout_s, keep=True):
        for socket, _ in poller.poll(timeout_s * 1000):
            reply = socket.recv().decode("utf-8", errors="surrogateescape")
            arrived = time.monotonic()
            sent = sent_at.pop(socket)
            if keep:
                self.answers.append(Answer(sent, arrived - sent, sent_text.pop(socket), reply))
            free.append(socket)
