"""The rows of the host function table, read from hostlink/host_functions.def, for the checks
that make hosts or models of them: (Windows name, ELF name, listed name) of each row, in table
order."""

import re

_ROW = re.compile(r'HOST_ROW\("([^"]+)"\)')
_ROW_AS = re.compile(r'HOST_ROW_AS\("([^"]+)", *"([^"]+)"\)')
_ROW_DECORATED = re.compile(r'HOST_ROW_DECORATED\("([^"]+)", *"([^"]+)", *"([^"]+)"\)')


def host_rows(table):
    rows = []
    for line in open(table, encoding="ascii"):
        if m := _ROW.match(line):
            rows.append((m.group(1), m.group(1), m.group(1)))
        elif m := _ROW_AS.match(line):
            rows.append((m.group(1), m.group(1), m.group(2)))
        elif m := _ROW_DECORATED.match(line):
            rows.append(m.groups())
    assert len(rows) == 977, len(rows)
    return rows
