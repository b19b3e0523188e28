#!/usr/bin/python3
"""Fails when a second configure of a build folder gives any object another compile command than
the first: the build would then compile those objects again, as script/run did after script/test.
Both scripts configure with `cmake -S . -B build -G Ninja`; so does this check, twice, in a folder
of its own, and compares the compile commands of every object.

Usage: check_configure_is_stable.py <source root>
"""

import json
import pathlib
import subprocess
import sys
import tempfile


def configure(source, build):
    subprocess.run(["cmake", "-S", str(source), "-B", str(build), "-G", "Ninja"], check=True,
                   stdout=subprocess.DEVNULL)
    entries = json.loads((build / "compile_commands.json").read_text())
    return {object_of(entry["command"]): entry["command"] for entry in entries}


def object_of(command):
    """The object file a compile command writes (the word after -o)."""
    words = command.split()
    return words[words.index("-o") + 1]


def main():
    source = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    with tempfile.TemporaryDirectory(prefix="tembrel-configure-") as folder:
        build = pathlib.Path(folder) / "build"
        first = configure(source, build)
        second = configure(source, build)

    changed = sorted(output for output in first.keys() & second.keys() if first[output] != second[output])
    for output in changed[:10]:
        print(f"{output}:\n  first:  {first[output]}\n  second: {second[output]}")
    only = sorted(first.keys() ^ second.keys())
    for output in only[:10]:
        print(f"{output}: compiled after one configure only")
    print(f"{len(changed) + len(only)} object(s) of {len(first)} compiled otherwise after a second configure")
    return 1 if changed or only else 0


if __name__ == "__main__":
    sys.exit(main())
