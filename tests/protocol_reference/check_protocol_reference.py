#!/usr/bin/python3
"""Fails when docs/protocol.md and the code disagree on what the protocol holds.

Compared, each as a set of names:
- the commands: the rows of the tables headed "command" against the dispatcher's command table
  (server/CommandDispatcher.cpp);
- the error codes: the rows of the table headed "code" against the ErrorCode enum
  (protocol/ErrorCodes.h), whose texts (protocol/ErrorCodes.cpp) must be the names themselves;
- the "details" texts of badParam: the rows of the table headed "details" against the texts the
  server passes to badParamReply;
- the notification kinds: the rows of the table headed "msg" against the "msg" values written in
  protocol/. A notification text written anywhere else is refused as well, so that each has one home.

Usage: check_protocol_reference.py <source root>
"""

import pathlib
import re
import sys

DOC = "docs/protocol.md"
DISPATCHER = "server/CommandDispatcher.cpp"
ERROR_ENUM = "protocol/ErrorCodes.h"
ERROR_TEXTS = "protocol/ErrorCodes.cpp"
NOTIFICATION_HOME = "protocol"
CODE_FOLDERS = ("app", "server", "engine", "protocol", "daw", "platform")

# "msg" as written inside an ordinary string literal (\"msg\":\"time\") or a raw one ("msg":"time").
MSG_LITERALS = (re.compile(r'\\"msg\\"\s*:\s*\\"(\w+)\\"'), re.compile(r'"msg"\s*:\s*"(\w+)"'))


def doc_tables(text):
    """Every markdown table of the text as (header cells, rows of cells)."""
    tables, current = [], None
    for line in text.splitlines():
        stripped = line.strip()
        if not stripped.startswith("|"):
            current = None
            continue
        cells = [cell.strip() for cell in stripped.strip("|").split("|")]
        if current is None:
            current = (cells, [])
            tables.append(current)
        elif not all(re.fullmatch(r":?-+:?", cell) for cell in cells):
            current[1].append(cells)
    return tables


def documented(text, heading):
    """The names in the first cell of the rows of every table whose first heading is `heading`;
    a name is written in backticks."""
    names = set()
    for header, rows in doc_tables(text):
        if header and header[0] == heading:
            for cells in rows:
                match = re.fullmatch(r"`([^`]+)`", cells[0])
                if match is None:
                    raise ValueError(f"{DOC}: a row of the '{heading}' table does not start with a name in backticks: {cells[0]}")
                names.add(match.group(1))
    return names


def without_comments(source):
    source = re.sub(r"/\*.*?\*/", "", source, flags=re.DOTALL)
    return re.sub(r"//[^\n]*", "", source)


def dispatched_commands(root):
    source = without_comments((root / DISPATCHER).read_text())
    table = re.search(r"commands\s*\[\]\s*=\s*\{(.*?)\};", source, re.DOTALL)
    if table is None:
        raise ValueError(f"{DISPATCHER}: no command table")
    return set(re.findall(r'\{\s*"([^"]+)"\s*,\s*\w+\s*\}', table.group(1)))


def error_enum(root):
    source = without_comments((root / ERROR_ENUM).read_text())
    body = re.search(r"enum\s+class\s+ErrorCode\s*\{(.*?)\}", source, re.DOTALL)
    if body is None:
        raise ValueError(f"{ERROR_ENUM}: no ErrorCode enum")
    return {name.strip() for name in body.group(1).split(",") if name.strip()}


def error_texts(root):
    source = without_comments((root / ERROR_TEXTS).read_text())
    return dict(re.findall(r'case\s+ErrorCode::(\w+)\s*:\s*return\s+"([^"]*)"', source))


def bad_param_details(root):
    details = set()
    for source in sorted((root / "server").rglob("*.cpp")):
        text = without_comments(source.read_text())
        details.update(re.findall(r'badParamReply\s*\(\s*[^,()]+,\s*[^,()]+,\s*"([^"]*)"\s*\)', text))
    return details


def notification_literals(root):
    """(file, kind) for every "msg" member written as a literal in the code."""
    for folder in CODE_FOLDERS:
        for source in sorted((root / folder).rglob("*")):
            if source.suffix in (".h", ".cpp") and source.is_file():
                text = without_comments(source.read_text(errors="replace"))
                for pattern in MSG_LITERALS:
                    for kind in pattern.findall(text):
                        yield source.relative_to(root).as_posix(), kind


def compare(what, in_doc, in_code, code_place):
    for name in sorted(in_code - in_doc):
        yield f"{what} {name!r} is in {code_place} but not in {DOC}"
    for name in sorted(in_doc - in_code):
        yield f"{what} {name!r} is in {DOC} but not in {code_place}"


def problems(root):
    doc = (root / DOC).read_text()

    yield from compare("command", documented(doc, "command"), dispatched_commands(root), DISPATCHER)

    codes = error_enum(root)
    yield from compare("error code", documented(doc, "code"), codes, ERROR_ENUM)
    texts = error_texts(root)
    for code in sorted(codes):
        if texts.get(code) != code:
            yield f"error code {code!r} is written as {texts.get(code)!r} by {ERROR_TEXTS}"
    for code in sorted(set(texts) - codes):
        yield f"error code {code!r} has a text in {ERROR_TEXTS} but is not in {ERROR_ENUM}"

    yield from compare("badParam details", documented(doc, "details"), bad_param_details(root), "server/")

    kinds = set()
    for place, kind in notification_literals(root):
        if place.split("/")[0] == NOTIFICATION_HOME:
            kinds.add(kind)
        else:
            yield f"{place} writes the notification {kind!r}; notification texts are written in {NOTIFICATION_HOME}/"
    yield from compare("notification", documented(doc, "msg"), kinds, NOTIFICATION_HOME + "/")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(problems(root))
    for line in found:
        print(line)
    print(f"{len(found)} difference(s) between {DOC} and the code")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
