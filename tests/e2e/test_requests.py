"""The request frame and the first commands, against the running engine."""

import json
import tempfile

import pytest

from conftest import Engine, receive_notification


@pytest.fixture(scope="module")
def engine(display):
    """One engine serves the whole module: these requests change nothing that another one reads."""
    with tempfile.TemporaryDirectory(prefix="tembrel-home-") as home:
        shared = Engine(display, home).wait_ready()
        yield shared
        shared.stop()

ERROR = '{"result": "error", "error":'


@pytest.mark.parametrize("request_text, reply", [
    ('', ERROR + '"parsingError","msg":"The document is empty."}'),
    ('{', ERROR + '"parsingError","msg":"Missing a name for object member."}'),
    ('[1,2]', ERROR + '"badJson"}'),
    ('{}', ERROR + '"noCmd"}'),
    ('{"cmd":5}', ERROR + '"noCmd"}'),
    ('"cmd"', ERROR + '"parsingError","msg":"The document root must be an object or an array."}'),
    ('{"cmd":"Quit"}', ERROR + '"unknownCmd","cmd":"Quit"}'),
    ('{"cmd":["quit"]}', ERROR + '"noCmd"}'),
    ('{"cmd":"' + "q" * 120 + '"}', ERROR + '"unknownCmd","cmd":"' + "q" * 30 + ' ..."}'),
    ('{"cmd":"echo","b":[1,2.5]}', '{"b":[1,2.500000],"cmd":"echo"}'),
    ('{"cmd":"echo","zz":{"y":null,"x":true},"a":-3,"s":"a\\"b"}',
     '{"a":-3,"s":"a\\"b","zz":{"x":true,"y":null},"cmd":"echo"}'),
    ('{"cmd":"echo\\u0000x"}', '{"cmd":"echo\x00x"}'),
    ('{"cmd":"hide"}', '{"result": "ok"}'),
    ('{"cmd":"bringToFront"}', '{"result": "ok"}'),
    ('{"cmd":"hide"}', '{"result": "ok"}'),
], ids=lambda v: v[:40] if isinstance(v, str) else None)
def test_replies(engine, request_text, reply):
    assert engine.request(request_text) == reply


@pytest.mark.parametrize("payload, reply", [
    (b'{"cmd":"echo","s":"\xff"}', ERROR + '"parsingError","msg":"Invalid encoding in string."}'),
    (b'{"cmd":"echo","s":"\xc3"}', ERROR + '"parsingError","msg":"Invalid encoding in string."}'),
    (b'{"cmd":"echo"}\x00trailing', '{"cmd":"echo"}'),
    (b'\x00{"cmd":"echo"}', ERROR + '"parsingError","msg":"The document is empty."}'),
    (b'[' * 100000 + b']' * 100000, ERROR + '"parsingError","msg":"The request nests deeper than 64 levels."}'),
    (b'{"a":' * 100000, ERROR + '"parsingError","msg":"The request nests deeper than 64 levels."}'),
    ([b'{"cmd":"echo"}', b'second frame'], ERROR + '"multipartRequest"}'),
    ([b'{"cmd":"quit"}', b'', b'third'], ERROR + '"multipartRequest"}'),
], ids=["invalid-utf8", "truncated-utf8", "nul-ends-text", "leading-nul", "deep-arrays",
        "deep-unfinished-objects", "two-frames", "three-frames"])
def test_malformed_requests_get_error_replies_and_the_engine_keeps_serving(engine, payload, reply):
    assert engine.request(payload) == reply
    assert engine.request('{"cmd":"echo","still":"serving"}') == '{"cmd":"echo","still":"serving"}'


def test_nested_requests_up_to_the_limit_and_huge_requests_are_echoed(engine):
    depth = 63   # the root object is the 64th level
    nested = '{"cmd":"echo","n":' + '[' * depth + ']' * depth + '}'
    assert engine.request(nested) == '{"n":' + '[' * depth + ']' * depth + ',"cmd":"echo"}'

    huge = "x" * (8 * 1024 * 1024)
    reply = engine.request(json.dumps({"cmd": "echo", "s": huge}))
    assert reply == '{"s":"' + huge + '","cmd":"echo"}'


def test_bad_parameter_short_text_in_unknown_command(engine):
    reply = engine.request('{"cmd":"' + "é" * 60 + '"}')
    # 30 bytes of a two-byte character are fifteen characters.
    assert reply == ERROR + '"unknownCmd","cmd":"' + "é" * 15 + ' ..."}'


def test_publish_sends_the_request_as_a_notification(engine):
    subscriber = engine.subscriber()
    assert engine.request('{"cmd":"publish","x":1,"msg":"custom"}') == '{"result": "ok"}'
    assert receive_notification(subscriber) == '{"x":1,"cmd":"publish","msg":"custom"}'
