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


def test_a_command_added_to_the_dispatcher_only(tree):
    edit(tree / "server/CommandDispatcher.cpp", '{ "dump",', '{ "dumpAll",          dumpCommand },\n        { "dump",')
    code, output = run_check(tree)
    assert code == 1
    assert "command 'dumpAll' is in server/CommandDispatcher.cpp but not in docs/protocol.md" in output


def test_a_command_documented_only(tree):
    edit(tree / "docs/protocol.md", "| `dump` |", "| `dumpAll` | | ok |\n| `dump` |")
    code, output = run_check(tree)
    assert code == 1
    assert "command 'dumpAll' is in docs/protocol.md but not in server/CommandDispatcher.cpp" in output


def test_an_error_code_added_to_the_enum_only(tree):
    edit(tree / "protocol/ErrorCodes.h", "    badUnit,", "    badUnit,\n    badColour,")
    edit(tree / "protocol/ErrorCodes.cpp", "case ErrorCode::badUnit:",
         'case ErrorCode::badColour:               return "badColour";\n        case ErrorCode::badUnit:')
    code, output = run_check(tree)
    assert code == 1
    assert "error code 'badColour' is in protocol/ErrorCodes.h but not in docs/protocol.md" in output


def test_an_error_code_documented_only_or_spelt_otherwise(tree):
    edit(tree / "docs/protocol.md", "| `badUnit` |", "| `badColour` | | |\n| `badUnit` |")
    edit(tree / "protocol/ErrorCodes.cpp", 'return "badUnit";', 'return "BadUnit";')
    code, output = run_check(tree)
    assert code == 1
    assert "error code 'badColour' is in docs/protocol.md but not in protocol/ErrorCodes.h" in output
    assert "error code 'badUnit' is written as 'BadUnit' by protocol/ErrorCodes.cpp" in output


def test_a_details_text_added_on_one_side_only(tree):
    edit(tree / "server/commands/RenderCommands.cpp", '"fileExists"', '"fileIsThere"')
    code, output = run_check(tree)
    assert code == 1
    assert "badParam details 'fileIsThere' is in server/ but not in docs/protocol.md" in output
    assert "badParam details 'fileExists' is in docs/protocol.md but not in server/" in output


def test_a_notification_added_on_one_side_only(tree):
    edit(tree / "protocol/Notifications.cpp", '"{\\"msg\\":\\"finishedRendering\\"}"',
         '"{\\"msg\\":\\"renderingCancelled\\"}"')
    code, output = run_check(tree)
    assert code == 1
    assert "notification 'renderingCancelled' is in protocol/ but not in docs/protocol.md" in output
    assert "notification 'finishedRendering' is in docs/protocol.md but not in protocol/" in output


def test_a_notification_text_written_outside_protocol(tree):
    (tree / "app/Extra.cpp").write_text('const char* text = R"({"msg":"started"})";\n')
    code, output = run_check(tree)
    assert code == 1
    assert "app/Extra.cpp writes the notification 'started'" in output
