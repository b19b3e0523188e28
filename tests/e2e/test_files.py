"""Old recordings removed at start, and the log file options."""

import os
import time

import pytest

WEEK_S = 604800


def make_file(path, age_s):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"RIFF")
    stamp = time.time() - age_s
    os.utime(path, (stamp, stamp))


def test_old_wav_files_are_removed_at_start(start_engine, home):
    folder = os.path.join(home, ".config", "Tembrel")
    cases = {
        # Ages in whole seconds are truncated: a file a week old (give or take the start-up
        # time) stays, one that is a week and two seconds old goes.
        "at-the-limit.wav": (WEEK_S - 1, True),
        "older.wav": (WEEK_S + 2, False),
        "month.wav": (30 * 86400, False),
        "fresh.wav": (60, True),
        "future.wav": (-86400, True),
        "old.txt": (30 * 86400, True),
        "old.wav.bak": (30 * 86400, True),
        os.path.join("sub", "old.wav"): (30 * 86400, True),
    }
    for name, (age, _) in cases.items():
        make_file(os.path.join(folder, name), age)

    start_engine().wait_ready()

    for name, (_, kept) in cases.items():
        assert os.path.exists(os.path.join(folder, name)) == kept, name


def test_no_data_folder_is_no_error(start_engine):
    engine = start_engine().wait_ready()
    assert engine.request('{"cmd":"echo"}') == '{"cmd":"echo"}'


@pytest.mark.parametrize("form", ["long", "short", "relative"])
def test_log_file_options_write_the_log(start_engine, home, form):
    log_file = os.path.join(home, "logs", "engine.log")
    os.makedirs(os.path.dirname(log_file))
    args = {
        "long": ["--log-file=" + log_file],
        "short": ["-l", log_file],
        "relative": ["-l", os.path.join("logs", "engine.log")],
    }[form]
    engine = start_engine(args, cwd=home).wait_ready()
    engine.request('{"cmd":"Quit"}')
    engine.stop()
    with open(log_file) as log:
        text = log.read()
    assert "Tembrel 0.6.4" in text
    assert "Binding remote poker" in text
    assert 'unknownCmd  ("Quit")' in text


@pytest.mark.parametrize("args", [["-l", "-f", "0"], ["--log-file", "engine.log"]])
def test_log_file_options_without_a_value_give_no_log(start_engine, home, args):
    start_engine(args, cwd=home).wait_ready().stop()
    assert not os.path.exists(os.path.join(home, "engine.log"))
    assert not os.path.exists(os.path.join(home, "-f"))
