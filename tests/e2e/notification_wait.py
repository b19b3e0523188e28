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
