"""export: --export-grid writes the grid that the plug-in draws in the layout that --grid reads,
and that table drawn unrefined gives the identical picture."""

import os
import re

from png_reader import read_png
from preview_program import FITTED, Program, fail, fresh_folder, summary

# (what, the function, its samples and subdivisions, the warnings of both runs)
ROUND_TRIPS = [
    ("a refined grid", ["-f", "peaks(x,y) + sin(5*x)/7", "--samples-x", "7", "--samples-y", "5",
                        "--subdivisions-x", "3", "--subdivisions-y", "4",
                        "--x-range", "-2.5,1.3", "--y-range", "0.1,0.7"], (19, 17), ""),
    ("values that are not numbers", ["-f", "sqrt(x)*y", "--samples-x", "9", "--samples-y", "6",
                                     "--subdivisions-x", "1", "--subdivisions-y", "1"], (9, 6),
     r"(surface-preview: warning: .*\n)+"),
]


def check_export(arguments):
    program = Program(arguments.program, arguments.runner)
    for number, (name, given, shape, warnings) in enumerate(ROUND_TRIPS):
        folder = fresh_folder(arguments.work, "export-%d" % number)
        common = ["--size", "320x240", "--no-legend"]
        code, out, err = program.run(given + common + ["-o", "drawn.png", "--export-grid",
                                                       "grid.csv"], folder)
        if code != 0 or not re.fullmatch(warnings, err):
            fail("%s: exit status %d, stderr %r" % (name, code, err))
        with open(os.path.join(folder, "grid.csv")) as f:
            lines = f.read().splitlines()
        columns, rows = shape
        if (len(lines) != rows + 1 or not lines[0].startswith("y\\x,")
                or any(len(line.split(",")) != columns + 1 for line in lines)):
            fail("%s: the table is %d lines, the first %r" % (name, len(lines), lines[0][:40]))
        code, out, err = program.run(["--grid", "grid.csv", "--subdivisions-x", "1",
                                      "--subdivisions-y", "1"] + common + ["-o", "again.png"],
                                     folder)
        if code != 0 or not re.fullmatch(warnings, err) or not re.fullmatch(
                summary("again.png", (320, 240), "grid grid.csv", ".*", ".*", FITTED), out):
            fail("%s, read back: exit status %d, stdout %r, stderr %r" % (name, code, out, err))
        if read_png(os.path.join(folder, "drawn.png")) != read_png(os.path.join(folder,
                                                                              "again.png")):
            fail("%s: the exported table draws another picture" % name)
        print("ok   %s: %d x %d exported, read back unrefined, the identical picture"
              % (name, columns, rows))
    # The export never replaces the table that it is drawn from.
    folder = fresh_folder(arguments.work, "export-over-its-table")
    with open(os.path.join(folder, "table.csv"), "wb") as f:
        f.write(b"1,2\n3,4\n")
    code, out, err = program.run(["--grid", "table.csv", "--export-grid", "./table.csv",
                                  "-o", "out.png"], folder)
    with open(os.path.join(folder, "table.csv"), "rb") as f:
        kept = f.read() == b"1,2\n3,4\n"
    expected = ('surface-preview: --export-grid "./table.csv" is the --grid file: write the grid '
                "to another file\n")
    if code != 2 or out != "" or err != expected or not kept or os.listdir(folder) != [
            "table.csv"]:
        fail("--export-grid over the --grid file: exit status %d, stdout %r, stderr %r"
             % (code, out, err))
    print("ok   --export-grid over the --grid file: exit status 2, the table kept")
