"""SIGTERM and SIGHUP end the engine the way "quit" and SIGINT do."""

import os
import signal
import threading
import time

import pytest
import zmq

from conftest import receive_notification

SHUTDOWN_REPLIES = ('{"result": "ok"}', '{"result": "error", "error":"shuttingDown"}')


@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGHUP, signal.SIGINT])
def test_a_termination_signal_publishes_quitting_and_exits_with_0(start_engine, home, sig):
    log_file = os.path.join(home, "engine.log")
    engine = start_engine(["-l", log_file]).wait_ready()
    subscriber = engine.subscriber()
    engine.process.send_signal(sig)
    assert receive_notification(subscriber) == '{"msg":"quitting"}'
    assert engine.wait(timeout=10) == 0


@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGHUP])
def test_a_request_in_flight_at_a_signal_is_answered(start_engine, sig):
    engine = start_engine().wait_ready()
    subscriber = engine.subscriber()

    # Requests that need the message thread keep arriving from two clients while the signal lands.
    replies, stop = [], threading.Event()

    def keep_asking():
        client = engine.request_socket()
        client.setsockopt(zmq.RCVTIMEO, 5000)
        while not stop.is_set():
            client.send(b'{"cmd":"hide"}')
            try:
                replies.append(client.recv().decode())
            except zmq.Again:
                replies.append(None)   # unanswered
                return

    askers = [threading.Thread(target=keep_asking) for _ in range(2)]
    for asker in askers:
        asker.start()
    time.sleep(0.3)
    engine.process.send_signal(sig)
    try:
        assert receive_notification(subscriber) == '{"msg":"quitting"}'
        assert engine.wait(timeout=10) == 0
    finally:
        stop.set()
        for asker in askers:
            asker.join(timeout=10)

    answered = [r for r in replies if r is not None]
    assert len(answered) > 2
    assert set(answered) <= set(SHUTDOWN_REPLIES)
    # A request sent as the sockets closed may find nobody to answer it; one per client at most,
    # and only as the last thing that client sent.
    assert replies.count(None) <= len(askers)
