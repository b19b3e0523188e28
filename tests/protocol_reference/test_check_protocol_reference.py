"""The reference check agrees with the source tree as it is, and fails for each kind of drift: a
command, an error code, a badParam details text or a notification added on one side only, and a
notification text written outside protocol/."""

import pathlib
import shutil
import subprocess
import sys

import pytest

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parents[1]
CHECK = HERE / "check_protocol_reference.py"
COPIED = ("docs", "app", "server", "engine", "protocol", "daw", "platform")


def run_check(root):
    done = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout


@pytest.fixture
def tree(tmp_path):
    """A copy of the parts of the source tree that the check reads."""
    for folder in COPIED:
        shutil.copytree(ROOT / folder, tmp_path / folder,
                        ignore=lambda folder, names: [n for n in names if n.endswith((".o", ".a"))])
    return tmp_path


def edit(path, old, new):
    text = path.read_text()
    assert old in text, (path, old)
    path.write_text(text.replace(old, new, 1))


def test_the_tree_as_it_is_agrees():
    code, output = run_check(ROOT)
    assert code == 0, output


# Each case: the edits (file, old text, new text) and the lines the check must then print.
DRIFTS = {
    "a command added to the dispatcher only": (
        [("server/CommandDispatcher.cpp", '{ "dump",', '{ "dumpAll",          dumpCommand },\n        { "dump",')],
        ["command 'dumpAll' is in server/CommandDispatcher.cpp but not in docs/protocol.md"]),
    "a command documented only": (
        [("docs/protocol.md", "| `dump` |", "| `dumpAll` | | ok |\n| `dump` |")],
        ["command 'dumpAll' is in docs/protocol.md but not in server/CommandDispatcher.cpp"]),
    "an error code added to the enum only": (
        [("protocol/ErrorCodes.h", "    badUnit,", "    badUnit,\n    badColour,"),
         ("protocol/ErrorCodes.cpp", "case ErrorCode::badUnit:",
          'case ErrorCode::badColour:               return "badColour";\n        case ErrorCode::badUnit:')],
        ["error code 'badColour' is in protocol/ErrorCodes.h but not in docs/protocol.md"]),
    "an error code documented only, another spelt otherwise": (
        [("docs/protocol.md", "| `badUnit` |", "| `badColour` | | |\n| `badUnit` |"),
         ("protocol/ErrorCodes.cpp", 'return "badUnit";', 'return "BadUnit";')],
        ["error code 'badColour' is in docs/protocol.md but not in protocol/ErrorCodes.h",
         "error code 'badUnit' is written as 'BadUnit' by protocol/ErrorCodes.cpp"]),
    "a details text changed on one side": (
        [("server/commands/RenderCommands.cpp", '"fileExists"', '"fileIsThere"')],
        ["badParam details 'fileIsThere' is in server/ but not in docs/protocol.md",
         "badParam details 'fileExists' is in docs/protocol.md but not in server/"]),
    "a notification changed on one side": (
        [("protocol/Notifications.cpp", '"{\\"msg\\":\\"finishedRendering\\"}"', '"{\\"msg\\":\\"renderingCancelled\\"}"')],
        ["notification 'renderingCancelled' is in protocol/ but not in docs/protocol.md",
         "notification 'finishedRendering' is in docs/protocol.md but not in protocol/"]),
}


@pytest.mark.parametrize("edits, expected", DRIFTS.values(), ids=DRIFTS.keys())
def test_drift_on_one_side_fails_the_check(tree, edits, expected):
    for path, old, new in edits:
        edit(tree / path, old, new)
    code, output = run_check(tree)
    assert code == 1
    for line in expected:
        assert line in output


def test_a_notification_text_written_outside_protocol(tree):
    (tree / "app/Extra.cpp").write_text('const char* text = R"({"msg":"started"})";\n')
    code, output = run_check(tree)
    assert code == 1
    assert "app/Extra.cpp writes the notification 'started'" in output
