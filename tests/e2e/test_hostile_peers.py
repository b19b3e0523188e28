"""Who may reach the sockets, and peers that misbehave: both sockets listen on loopback only, and
a broken peer never leaves another client's request unanswered."""

import random
import socket
import subprocess
import time

import pytest
import zmq

from conftest import PUBLISH_PORT, REQUEST_PORT

ECHO = b'{"cmd":"echo"}'
SECOND_V4 = "10.213.0.1"
SECOND_V6 = "fd00:213::1"


def run(*command):
    return subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


@pytest.fixture(scope="module")
def second_address():
    """A second interface of the private network namespace the tests run in, with an IPv4 and
    (where the namespace has IPv6) an IPv6 address. Never touches a shared namespace: the module
    only runs this where it has a loopback of its own to itself."""
    links = subprocess.run(["ip", "-o", "link", "show"], capture_output=True, text=True).stdout.splitlines()
    if [line for line in links if ": lo:" not in line]:
        pytest.skip("not in a private network namespace")
    # A dummy interface where the kernel has them, else one end of a veth pair, else lo itself.
    if run("ip", "link", "add", "tembrel0", "type", "dummy"):
        device = "tembrel0"
    elif run("ip", "link", "add", "tembrel0", "type", "veth", "peer", "name", "tembrel1"):
        device = "tembrel0"
        run("ip", "link", "set", "tembrel1", "up")
    else:
        device = "lo"
    if not run("ip", "addr", "add", SECOND_V4 + "/24", "dev", device):
        pytest.skip("cannot add an address here")
    has_v6 = run("ip", "-6", "addr", "add", SECOND_V6 + "/64", "dev", device, "nodad")
    run("ip", "link", "set", device, "up")
    yield has_v6
    if device != "lo":
        run("ip", "link", "del", device)


def connect_refused(family, address, port):
    with socket.socket(family, socket.SOCK_STREAM) as s:
        s.settimeout(2)
        try:
            s.connect((address, port))
        except ConnectionRefusedError:
            return True
        return False


def ipv6_loopback_up():
    try:
        with socket.socket(socket.AF_INET6, socket.SOCK_STREAM) as s:
            s.bind(("::1", 0))
        return True
    except OSError:
        return False


def test_a_second_address_is_refused_while_loopback_is_served(second_address, engine):
    for port in (REQUEST_PORT, PUBLISH_PORT):
        assert connect_refused(socket.AF_INET, SECOND_V4, port)
        if second_address:
            assert connect_refused(socket.AF_INET6, SECOND_V6, port)

    assert engine.request(ECHO) == ECHO.decode()

    if ipv6_loopback_up():
        client = engine.context.socket(zmq.REQ)
        client.setsockopt(zmq.LINGER, 0)
        client.setsockopt(zmq.IPV6, 1)
        client.setsockopt(zmq.RCVTIMEO, 5000)
        client.connect(f"tcp://[::1]:{REQUEST_PORT}")
        client.send(ECHO)
        assert client.recv() == ECHO
        client.close()

        subscriber = engine.context.socket(zmq.SUB)
        subscriber.setsockopt(zmq.LINGER, 0)
        subscriber.setsockopt(zmq.IPV6, 1)
        subscriber.setsockopt(zmq.RCVTIMEO, 3000)
        subscriber.setsockopt(zmq.SUBSCRIBE, b"")
        subscriber.connect(f"tcp://[::1]:{PUBLISH_PORT}")
        time.sleep(0.3)
        assert engine.request('{"cmd":"publish","over":"v6"}') == '{"result": "ok"}'
        texts = []
        while '"over":"v6"' not in "".join(texts):
            texts.append(subscriber.recv().decode())
        subscriber.close()


def garbage_streams():
    """Bytes a broken peer might send: random noise, a ZMTP 1.0-looking stream of frames with no
    delimiter, and a greeting followed by a frame that announces more than it brings."""
    rng = random.Random(17)
    noise = [bytes(rng.getrandbits(8) for _ in range(4096)) for _ in range(6)]
    unversioned = b"".join(bytes([0x10, 0x01]) + bytes(rng.getrandbits(8) for _ in range(15)) for _ in range(200))
    greeting = b"\xff" + b"\x00" * 8 + b"\x7f\x03\x00NULL" + b"\x00" * 16 + b"\x00" + b"\x00" * 31
    stalled = greeting + b"\x04\x1a\x05READY\x0bSocket-Type\x00\x00\x00\x03REQ" + b"\x03\xff" + b"\x01" * 10
    return noise + [unversioned, stalled, greeting * 3, b"\x00" * 4096]


@pytest.mark.parametrize("trial", range(3))
def test_a_garbage_peer_never_leaves_a_connected_client_unanswered(engine, trial):
    client = engine.request_socket()
    client.send(ECHO)
    assert client.recv() == ECHO

    for garbage in garbage_streams():
        peer = socket.create_connection(("127.0.0.1", REQUEST_PORT))
        try:
            peer.sendall(garbage)
        except OSError:
            pass   # the engine may drop the peer while it is still sending
        time.sleep(0.05)
        client.send(b'{"cmd":"echo","trial":%d}' % trial)
        assert client.recv() == b'{"cmd":"echo","trial":%d}' % trial
        peer.close()

    # A new client after all of it is served as well.
    late = engine.request_socket()
    late.send(ECHO)
    assert late.recv() == ECHO


def test_peers_that_break_the_envelope_cost_only_their_own_reply(engine):
    client = engine.request_socket()

    # A dealer without the empty delimiter, one with nothing after it, one with too many frames.
    for frames in ([ECHO], [b""], [b"route"] * 40 + [b"", ECHO]):
        dealer = engine.context.socket(zmq.DEALER)
        dealer.setsockopt(zmq.LINGER, 0)
        dealer.setsockopt(zmq.RCVTIMEO, 500)
        dealer.connect(f"tcp://127.0.0.1:{REQUEST_PORT}")
        dealer.send_multipart(frames)
        client.send(ECHO)
        assert client.recv() == ECHO
        with pytest.raises(zmq.Again):
            dealer.recv_multipart()
        dealer.close()

    # A dealer that speaks the envelope gets its replies, in order, one per request.
    dealer = engine.context.socket(zmq.DEALER)
    dealer.setsockopt(zmq.LINGER, 0)
    dealer.setsockopt(zmq.RCVTIMEO, 5000)
    dealer.connect(f"tcp://127.0.0.1:{REQUEST_PORT}")
    for n in range(20):
        dealer.send_multipart([b"", b'{"cmd":"echo","n":%d}' % n])
    for n in range(20):
        assert dealer.recv_multipart() == [b"", b'{"n":%d,"cmd":"echo"}' % n]
    dealer.send_multipart([b"hop", b"", ECHO])
    assert dealer.recv_multipart() == [b"hop", b"", ECHO]
