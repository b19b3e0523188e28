#!/usr/bin/python3
"""Fails when a source file includes a folder above its own.

The program's folders, top to bottom: app, server, engine, then protocol and daw side by side,
then platform. Inside daw the same holds for its folders, top to bottom: render, playback, graph,
model, engine, devices, plugins, audiofiles, recording, tempo, and the base files directly in daw/. daw/daw.h,
the layer's one public face, may include all of them.

Usage: check_layers.py <source root>
"""

import pathlib
import re
import sys

# Higher numbers sit higher; a folder may include only folders with a lower number.
LAYERS = {"app": 5, "server": 4, "engine": 3, "protocol": 2, "daw": 2, "platform": 1}
DAW_FOLDERS = {"render": 11, "playback": 10, "graph": 9, "model": 8, "engine": 7, "devices": 6,
               "plugins": 5, "audiofiles": 4, "recording": 3, "tempo": 2, "": 1}
DAW_FACE = "daw/daw.h"

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def daw_folder(path):
    """The folder inside daw/ of a daw path ("" for the base files), or None for other paths."""
    parts = path.split("/")
    if parts[0] != "daw":
        return None
    return parts[1] if len(parts) > 2 else ""


def problems(root):
    for source in sorted(root.rglob("*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        relative = source.relative_to(root).as_posix()
        layer = relative.split("/")[0]
        if layer not in LAYERS:
            continue
        for included in INCLUDE.findall(source.read_text(errors="replace")):
            target = included.split("/")[0]
            if target in LAYERS and target != layer and LAYERS[target] >= LAYERS[layer]:
                yield f"{relative}: includes {included}, but {target}/ is not below {layer}/"
            if layer == "daw" and target == "daw" and relative != DAW_FACE:
                own, other = daw_folder(relative), daw_folder(included)
                if other is not None and other != own and DAW_FOLDERS.get(other, 0) >= DAW_FOLDERS.get(own, 0):
                    yield f"{relative}: includes {included}, but daw/{other} is not below daw/{own or '(base)'}"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(problems(root))
    for line in found:
        print(line)
    print(f"{len(found)} include(s) pointing upwards")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
