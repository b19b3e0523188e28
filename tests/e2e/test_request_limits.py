"""Requests the engine refuses before they cost it much: invalid escapes, numbers beyond a
double, oversized and over-deep requests. Each gets a clear error and changes nothing."""

import json
import pytest
import zmq

ERROR = '{"result": "error", "error":'
PARSING = ERROR + '"parsingError","msg":'
SIZE_LIMIT = 64 * 1024 * 1024


def engine_rss_kb(engine):
    with open(f"/proc/{engine.process.pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM")


@pytest.mark.parametrize("request_text, reply", [
    ('{"cmd":"echo","s":"\\udc00"}', PARSING + '"The surrogate pair in string is invalid."}'),
    ('{"cmd":"echo","s":"a\\udfffb"}', PARSING + '"The surrogate pair in string is invalid."}'),
    ('{"cmd":"echo","\\udc00":1}', PARSING + '"The surrogate pair in string is invalid."}'),
    ('{"cmd":"echo","s":"\\ud800"}', PARSING + '"The surrogate pair in string is invalid."}'),
    ('{"cmd":"publish","s":"\\udc00"}', PARSING + '"The surrogate pair in string is invalid."}'),
    ('{"cmd":"echo","n":1.7976931348623159e308}', PARSING + '"Number too big to be stored in double."}'),
    ('{"cmd":"echo","n":-1e309}', PARSING + '"Number too big to be stored in double."}'),
    ('{"cmd":"songPlay","start":1e400}', PARSING + '"Number too big to be stored in double."}'),
    ('{"cmd":"echo","n":' + '[' * 64 + ']' * 64 + '}', PARSING + '"The request nests deeper than 64 levels."}'),
    ('{"cmd":"echo","n":' + '[' * 5000000 + '}', PARSING + '"The request nests deeper than 64 levels."}'),
], ids=lambda text: text[:40] if isinstance(text, str) else None)
def test_refused_requests_get_the_parse_error_and_the_engine_keeps_serving(engine, request_text, reply):
    assert engine.request(request_text) == reply
    assert engine.request('{"cmd":"echo","still":"serving"}') == '{"cmd":"echo","still":"serving"}'


def test_what_stays_allowed_is_echoed_as_valid_json(engine):
    reply = engine.request('{"cmd":"echo","s":"\\ud83d\\ude00","n":1.7976931348623157e308}')
    parsed = json.loads(reply)   # valid JSON: no inf, no lone surrogate
    assert parsed["s"] == "\U0001F600"
    assert parsed["n"] == 1.7976931348623157e308
    reply.encode("utf-8")


def test_a_refused_publish_sends_nothing(engine):
    subscriber = engine.subscriber()
    subscriber.setsockopt(zmq.RCVTIMEO, 500)
    assert engine.request('{"cmd":"publish","s":"\\udc00"}').startswith(PARSING)
    assert engine.request('{"cmd":"publish","n":1e999}').startswith(PARSING)
    seen = []
    try:
        while True:
            seen.append(subscriber.recv().decode())
    except zmq.Again:
        pass
    assert not [text for text in seen if '"cmd":"publish"' in text]


def test_requests_above_the_size_limit_are_refused_unparsed_and_memory_stays_bounded(engine):
    # Tens of megabytes each way take a while on a busy machine.
    engine.request('{"cmd":"echo"}')
    engine._request.setsockopt(zmq.RCVTIMEO, 60000)
    filler = "a" * (SIZE_LIMIT - len('{"cmd":"echo","s":""}'))
    at_limit = '{"cmd":"echo","s":"' + filler + '"}'
    assert len(at_limit) == SIZE_LIMIT
    assert engine.request(at_limit) == '{"s":"' + filler + '","cmd":"echo"}'
    del at_limit, filler

    before = engine_rss_kb(engine)
    over = '{"cmd":"echo","z":[' + "0," * (SIZE_LIMIT // 2) + '0]}'
    assert engine.request(over) == ERROR + '"requestTooLarge","msg":"A request may hold at most 67108864 bytes."}'
    # Refused before parsing: the peak grows by about the request's copies, not by a parse tree.
    assert engine_rss_kb(engine) - before < 4 * SIZE_LIMIT // 1024

    # Far above the socket's own limit the sender loses its connection instead of filling memory;
    # other clients are served throughout.
    other = engine.request_socket()
    giant = engine.context.socket(zmq.REQ)
    giant.setsockopt(zmq.LINGER, 0)
    giant.setsockopt(zmq.RCVTIMEO, 2000)
    giant.connect("tcp://127.0.0.1:5562")
    giant.send(b"x" * (2 * SIZE_LIMIT + 1))
    with pytest.raises(zmq.Again):
        giant.recv()
    giant.close()
    other.send(b'{"cmd":"echo"}')
    assert other.recv().decode() == '{"cmd":"echo"}'
    assert engine_rss_kb(engine) - before < 8 * SIZE_LIMIT // 1024


def test_many_values_within_the_size_limit_are_refused_before_they_fill_memory(engine):
    before = engine_rss_kb(engine)
    zeros = '{"cmd":"echo","z":[' + "0," * (5 * 1024 * 1024) + '0]}'
    assert engine.request(zeros) == PARSING + '"The request holds more than 4194304 values."}'
    # A parse tree of 4 Mi values is 64 MiB; the request text (10 MiB) is held three times at most.
    assert engine_rss_kb(engine) - before < 4 * SIZE_LIMIT // 1024
    assert engine.request('{"cmd":"echo"}') == '{"cmd":"echo"}'
