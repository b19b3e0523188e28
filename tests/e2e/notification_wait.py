"""Waiting for one particular notification on a subscriber socket."""

import json
import time

# Generous: notifications come from the message thread, which may be busy on a loaded machine.
NOTIFICATION_TIMEOUT_S = 10.0


def next_notification(subscriber, wanted, timeout=NOTIFICATION_TIMEOUT_S):
    """The first notification for which wanted(parsed object) holds; the texts seen on the way
    are returned as well."""
    seen = []
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            text = subscriber.recv().decode()
        except Exception:
            continue
        seen.append(text)
        if wanted(json.loads(text)):
            return text, seen
    raise AssertionError(f"no wanted notification within {timeout} s; seen: {seen[-10:]}")


def await_notification(subscriber, kind, context=None, timeout=NOTIFICATION_TIMEOUT_S):
    """The next notification of the kind (and of the context, when given), parsed. The subscriber
    must have been connected before the request that causes it was sent."""
    text, _ = next_notification(
        subscriber, lambda m: m.get("msg") == kind and (context is None or m.get("context") == context), timeout)
    return json.loads(text)
