"""Run inside a network namespace of its own: starts one engine, waits for its {"msg":"started"},
asks it to quit and exits with 0 when both happened (1 otherwise, with the reason on stderr).
Usage: startup_probe.py BINARY HOME"""

import os
import subprocess
import sys
import time

import zmq

binary, home = sys.argv[1], sys.argv[2]
context = zmq.Context()
subscriber = context.socket(zmq.SUB)
subscriber.setsockopt(zmq.SUBSCRIBE, b"")
subscriber.setsockopt(zmq.RCVTIMEO, 120000)
subscriber.setsockopt(zmq.LINGER, 0)
# Connected before the engine binds: ZeroMQ reconnects every 100 ms, well within the 250 ms the
# engine waits after binding before it publishes "started".
subscriber.connect("tcp://127.0.0.1:5561")

env = dict(os.environ, HOME=home, TMPDIR=home)
engine = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
status = 1
try:
    lines = [engine.stdout.readline().strip() for _ in range(2)]
    message = subscriber.recv().decode()
    if message != '{"msg":"started"}':
        print(f"first notification: {message}, output {lines}", file=sys.stderr)
    else:
        requester = context.socket(zmq.REQ)
        requester.setsockopt(zmq.RCVTIMEO, 30000)
        requester.setsockopt(zmq.LINGER, 0)
        requester.connect("tcp://127.0.0.1:5562")
        time.sleep(0.15)   # past the responder's discard window
        requester.send(b'{"cmd":"quit"}')
        requester.recv()
        code = engine.wait(timeout=60)
        status = 0 if code == 0 else 1
        if code != 0:
            print(f"exit code {code}", file=sys.stderr)
except Exception as error:
    print(f"engine {engine.pid}: {error!r}, exit {engine.poll()}", file=sys.stderr)
finally:
    if engine.poll() is None:
        engine.kill()
        engine.wait()
    context.destroy(linger=0)
sys.exit(status)
