"""A data folder that cannot be made or written is reported in the log at start, and the engine
serves all the same."""

import os
import stat
import subprocess

import pytest

import conftest


def data_folder(home):
    return os.path.join(home, ".config", "Tembrel")


def make_file(path):
    with open(path, "w") as f:
        f.write("not a folder")


def make_dangling_link(path):
    os.symlink(os.path.join(os.path.dirname(path), "gone", "Tembrel"), path)


def make_loop(path):
    os.symlink(path, path)


def make_read_only(path):
    os.makedirs(path)
    os.chmod(path, stat.S_IRUSR | stat.S_IXUSR)


@pytest.fixture
def read_only_mount(tmp_path, monkeypatch):
    """Root writes into read-only folders, so for root the engine runs in a mount namespace of its
    own in which its data folder is a read-only bind mount."""
    if os.geteuid() != 0:
        return
    if subprocess.run(["unshare", "-m", "true"], stderr=subprocess.DEVNULL).returncode != 0:
        pytest.skip("no mount namespace available")
    wrapper = tmp_path / "read-only-data-folder"
    wrapper.write_text('#!/bin/sh\n'
                       'folder="$HOME/.config/Tembrel"\n'
                       'exec unshare -m --propagation private sh -c \'mount --bind "$0" "$0" && '
                       'mount -o remount,bind,ro "$0" && exec "$@"\' "$folder" ' + conftest.BINARY + ' "$@"\n')
    wrapper.chmod(0o755)
    monkeypatch.setattr(conftest, "BINARY", str(wrapper))


CASES = {
    "file": (make_file, "is a file, not a folder"),
    "dangling symlink": (make_dangling_link, "is a dangling symbolic link"),
    "symlink loop": (make_loop, "is a symbolic link that loops"),
    "read-only": (make_read_only, "cannot be written ("),
}


@pytest.mark.parametrize("case", CASES)
def test_a_data_folder_that_cannot_be_used_is_logged_at_start(request, start_engine, home, case):
    arrange, reason = CASES[case]
    folder = data_folder(home)
    os.makedirs(os.path.dirname(folder), exist_ok=True)
    arrange(folder)
    if case == "read-only":
        request.getfixturevalue("read_only_mount")

    log_file = os.path.join(home, "engine.log")
    engine = start_engine(["-l", log_file]).wait_ready()
    assert engine.request('{"cmd":"echo"}') == '{"cmd":"echo"}'
    engine.stop()

    with open(log_file) as log:
        lines = [line for line in log.read().splitlines() if line.startswith("prepareDataFolder ")]
    assert lines, "no prepareDataFolder line"
    assert lines[0].startswith("prepareDataFolder " + folder + " " + reason), lines[0]

    if os.path.isdir(folder) and not os.path.islink(folder):
        os.chmod(folder, stat.S_IRWXU)


def test_a_usable_data_folder_is_made_and_nothing_is_logged(start_engine, home):
    log_file = os.path.join(home, "engine.log")
    engine = start_engine(["-l", log_file]).wait_ready()
    engine.stop()
    assert os.path.isdir(data_folder(home))
    with open(log_file) as log:
        assert "prepareDataFolder" not in log.read()
