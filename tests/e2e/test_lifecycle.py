"""Start-up lines, the discard window, quitting, exit codes and the parent watch."""

import os
import socket
import subprocess
import time

import pytest
import zmq

from conftest import PUBLISH_PORT, REQUEST_PORT, receive_notification


def test_prints_its_process_id_and_initialization_finished(start_engine):
    engine = start_engine()
    assert engine.read_startup_lines() == [f"PID {engine.process.pid}", "Initialization finished"]


def test_quit_publishes_quitting_and_exits_with_0(engine):
    subscriber = engine.subscriber()
    assert engine.request('{"cmd":"quit"}') == '{"result": "ok"}'
    assert receive_notification(subscriber) == '{"msg":"quitting"}'
    assert engine.wait(timeout=10) == 0


def test_started_is_published_after_the_bind(start_engine):
    context = zmq.Context()
    subscriber = context.socket(zmq.SUB)
    subscriber.setsockopt(zmq.SUBSCRIBE, b"")
    subscriber.setsockopt(zmq.RCVTIMEO, 5000)
    subscriber.setsockopt(zmq.RECONNECT_IVL, 10)
    subscriber.setsockopt(zmq.LINGER, 0)
    subscriber.connect(f"tcp://127.0.0.1:{PUBLISH_PORT}")
    try:
        engine = start_engine()
        # The engine waits 250 ms after binding, long enough for a waiting subscriber to join.
        assert receive_notification(subscriber) == '{"msg":"started"}'
        engine.wait_ready()
    finally:
        context.destroy(linger=0)


def test_requests_queued_before_the_start_are_discarded(start_engine):
    context = zmq.Context()
    early = []
    for _ in range(3):
        s = context.socket(zmq.REQ)
        s.setsockopt(zmq.LINGER, 0)
        s.setsockopt(zmq.RCVTIMEO, 10000)
        s.setsockopt(zmq.RECONNECT_IVL, 5)
        s.connect(f"tcp://127.0.0.1:{REQUEST_PORT}")
        s.send(b'{"cmd":"publish","early":true}')
        early.append(s)
    try:
        engine = start_engine()
        subscriber = None
        for s in early:
            assert s.recv().decode() == '{"result": "discarded"}'
        engine.wait_ready()
        subscriber = engine.subscriber()
        assert engine.request('{"cmd":"publish","early":false}') == '{"result": "ok"}'
        # Only the request after the window was executed.
        assert receive_notification(subscriber) == '{"cmd":"publish","early":false}'
        subscriber.setsockopt(zmq.RCVTIMEO, 300)
        with pytest.raises(zmq.Again):
            receive_notification(subscriber)
    finally:
        context.destroy(linger=0)


@pytest.mark.parametrize("port", [PUBLISH_PORT, REQUEST_PORT])
def test_exit_code_3_when_a_port_is_taken(start_engine, port):
    holder = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    # Connections of earlier engines may still linger on the port in TIME_WAIT.
    holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    holder.bind(("0.0.0.0", port))
    holder.listen(1)
    try:
        engine = start_engine()
        assert engine.read_startup_lines()[1] == "Initialization finished"
        assert engine.wait(timeout=10) == 3
    finally:
        holder.close()


def test_the_engine_ends_when_its_parent_ends(start_engine, home):
    parent = subprocess.Popen(["sleep", "60"])
    log_file = os.path.join(home, "engine.log")
    try:
        engine = start_engine(["-f", str(parent.pid), "-l", log_file]).wait_ready()
        time.sleep(0.2)
        assert engine.process.poll() is None
        parent.kill()
        parent.wait()
        ended_at = time.monotonic()
        # The watch looks every 5 s.
        assert engine.wait(timeout=7) == 0
        assert time.monotonic() - ended_at < 6.5
        with open(log_file) as log:
            assert f"juce::Process parent ({parent.pid}) seems to have terminated, quitting" in log.read()
    finally:
        if parent.poll() is None:
            parent.kill()
            parent.wait()


def test_a_parent_that_does_not_exist_gives_no_watch(start_engine, home):
    gone = subprocess.Popen(["true"])
    gone.wait()
    log_file = os.path.join(home, "engine.log")
    engine = start_engine(["-f", str(gone.pid), "-l", log_file]).wait_ready()
    assert engine.request('{"cmd":"echo"}') == '{"cmd":"echo"}'
    with open(log_file) as log:
        assert f"Could not get process {gone.pid}, error 3" in log.read()


def test_a_request_waiting_for_the_window_at_quit_does_not_hang_the_shutdown(engine):
    # "hide" needs the message thread, which stops serving once "quit" has been taken.
    late = engine.request_socket()
    late.setsockopt(zmq.RCVTIMEO, 3000)
    assert engine.request('{"cmd":"quit"}') == '{"result": "ok"}'
    late.send(b'{"cmd":"hide"}')
    assert engine.wait(timeout=10) == 0
    try:
        # The reply may be dropped with the socket at the very end; if it arrives, it is one of these.
        assert late.recv().decode() in ('{"result": "ok"}', '{"result": "error", "error":"shuttingDown"}')
    except zmq.Again:
        pass
