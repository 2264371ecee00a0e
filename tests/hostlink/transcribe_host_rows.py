#!/usr/bin/env python3
"""Transcribes the host's published table of exports into published_host_rows.txt.

Run once, by hand, on the published document (a markdown text), never on host_functions.def:
    tests/hostlink/transcribe_host_rows.py DOCUMENT > tests/hostlink/published_host_rows.txt

It reads two parts of the document: the rows in table order, group by group, as lines
"N. Rows A to B (C): `name`, "decorated name", ..."; and the table of the rows whose listed name
differs from the name looked up, as lines "| row | `name` or "name" | `listed` |". It writes one
line per row, "row<TAB>name looked up<TAB>listed name", rows 1 to 977 in order; decorated names as
the Windows host exports them. Every count the document states is checked on the way.
"""
import re
import sys

ROWS = 977

group_line = re.compile(r"^(\d+)\. Rows (\d+) to (\d+) \((\d+)\): (.*)$")
name_token = re.compile(r'`([^`]+)`|"([^"]+)"')
differing_line = re.compile(r'^\| (\d+) \| (?:`([^`]+)`|"([^"]+)") \| `([^`]+)` \|$')


def names_in(text):
    return [plain or decorated for plain, decorated in name_token.findall(text)]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: transcribe_host_rows.py DOCUMENT")
    with open(sys.argv[1], encoding="utf-8") as document:
        lines = document.read().splitlines()

    names = []
    groups = 0
    for line in lines:
        match = group_line.match(line)
        if not match:
            continue
        number, first, last, count, rest = match.groups()
        groups += 1
        if int(number) != groups or int(first) != len(names) + 1:
            sys.exit(f"transcribe: group {number} does not follow row {len(names)}")
        group = names_in(rest)
        if len(group) != int(count) or int(last) - int(first) + 1 != int(count):
            sys.exit(f"transcribe: group {number} has {len(group)} names, not {count}")
        names.extend(group)
    if len(names) != ROWS:
        sys.exit(f"transcribe: {len(names)} rows, not {ROWS}")

    listed = list(names)
    differing = {}
    for line in lines:
        match = differing_line.match(line)
        if not match:
            continue
        row, plain, decorated, other = match.groups()
        row = int(row)
        if row in differing:
            sys.exit(f"transcribe: row {row} is given twice a listed name of its own")
        if names[row - 1] != (plain or decorated):
            sys.exit(f"transcribe: row {row} is {names[row - 1]}, not {plain or decorated}")
        differing[row] = other
        listed[row - 1] = other
    if len(differing) != 42:
        sys.exit(f"transcribe: {len(differing)} rows with a listed name of their own, not 42")
    if len(set(names)) != ROWS or len(set(listed)) != ROWS:
        sys.exit("transcribe: a name appears twice")

    for row, (name, listed_name) in enumerate(zip(names, listed), start=1):
        print(f"{row}\t{name}\t{listed_name}")


if __name__ == "__main__":
    main()
