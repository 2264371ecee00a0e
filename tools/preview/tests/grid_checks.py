"""grid: --grid tables draw the same picture as the function they sample, and every bad table is
one line."""

import os
import re
import subprocess

from png_reader import read_png
from preview_program import FITTED, Program, fail, fresh_folder, summary


GRID_ERRORS = [
    # (name, the file's bytes, None for none or a size for a sparse file of that many bytes,
    # extra arguments, the line after the program's name)
    ("cannot be read", None, [], r'--grid "data\.csv": cannot read it: No such file or directory'),
    ("a folder", "folder", [], r'--grid "data\.csv": is a folder, not a file'),
    ("ragged", b"1,2,3\n4,5\n", [], r'--grid "data\.csv": row 2 has 2 cells, row 1 has 3'),
    ("not a number", b"1,2\n3,four\n", [],
     r'--grid "data\.csv": row 2, column 2: "four" is not a number'),
    ("a NUL byte", b"1,2\r\n3,4\x005\r\n", [],
     r'--grid "data\.csv": row 2, column 2: a NUL byte, which no text table holds'),
    ("a stray quote", b'1,2\n3,"4"5\n', [],
     r'--grid "data\.csv": row 2, column 2: a stray quote \(a quoted cell ends at its closing '
     r"quote, and a quote inside it is doubled\)"),
    ("too few", b"1,2,3\n", [],
     r'--grid "data\.csv": 3 x 1 values \(columns x rows\); at least 2 x 2 are needed'),
    ("too many", b"\n".join([b",".join([b"1"] * 2001)] * 2) + b"\n", [],
     r'--grid "data\.csv": row 1 has more than 2000 columns of values; the limit is 2000 samples '
     r"along x"),
    ("too large", 256256065, [],
     r'--grid "data\.csv": larger than 256256064 bytes, more than the largest table takes; it '
     r"was not read"),
    ("too many refined", b"\n".join([b"1,2"] * 600) + b"\n", [],
     r'--grid "data\.csv": 600 rows of values with --subdivisions-y 4 give 2397 refined points '
     r"along y; the limit is 2001: use --subdivisions-y 3"),
    ("uneven coordinates", b",0,1,3\n0,1,2,3\n1,4,5,6\n", [],
     r'--grid "data\.csv": the x coordinates are not equally spaced from the first to the last '
     r"\(the plug-in samples at equal steps\)"),
    ("an infinite coordinate", b",0,1\n0,1,2\n-inf,3,4\n", [],
     r'--grid "data\.csv": row 3, column 1: the y coordinate -inf is not a finite number'),
    ("coordinates wider than a double", b",-1e308,1e308\n0,1,2\n1,3,4\n", [],
     r'--grid "data\.csv": the x range -1e\+308 to 1e\+308 is wider than a double holds: the '
     r"plug-in's sample points would not be finite"),
    ("a range wider than a double", b"1,2\n3,4\n", ["--y-range", "-1e308,1e308"],
     r'--grid "data\.csv": the y range -1e\+308 to 1e\+308 is wider than a double holds: the '
     r"plug-in's sample points would not be finite"),
    ("coordinates and a range", b",0,1\n0,1,2\n1,3,4\n", ["--x-range", "0,1"],
     r'--grid "data\.csv": the file gives its coordinates; leave out the x and y ranges'),
    ("with --samples-x", b"1,2\n3,4\n", ["--samples-x", "5"],
     r"--samples-x cannot be used together with --grid \(see --help\)"),
    ("with --function", b"1,2\n3,4\n", ["-f", "x"],
     r"--function cannot be used together with --grid \(see --help\)"),
    ("with --accuracy", b"1,2\n3,4\n", ["--accuracy"],
     r"--accuracy needs a function: a --grid table has no true values to compare the "
     r"refinement with"),
]


def check_grid(arguments):
    program = Program(arguments.program, arguments.runner)
    folder = fresh_folder(arguments.work, "grid")
    # The values of x + 3*y at x = 0, 1, 2 and y = 0, 1, in the forms that spreadsheets write.
    tables = {"plain.csv": b"0, 1, 2\n3, 4, 5\n",
              "coordinates.csv": b"y\\x,0,1,2\n0,0,1,2\n1,3,4,5\n",
              "semicolons.csv": b'\xef\xbb\xbf"y\\x";0;1,0;2\r\n0;"0,0";1;2\r\n1;3;4;"5,0"\r\n',
              "tabs.csv": b'"y\tx"\t0\t1\t2\r0\t0\t1,0\t2\r1\t3\t"4"\t5\r'}
    for name, table in tables.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(table)
    common = ["--size", "200x150", "--no-legend"]
    runs = [("function", ["-f", "x + 3*y", "--samples-x", "3", "--samples-y", "2",
                          "--x-range", "0,2", "--y-range", "0,1"], "x + 3*y"),
            ("plain", ["--grid", "plain.csv", "--x-range", "0,2", "--y-range", "0,1"],
             "grid plain.csv")]
    runs += [(name[:-4], ["--grid", name], "grid " + name) for name in list(tables)[1:]]
    pictures = []
    for name, given, shown in runs:
        code, out, err = program.run(given + common + ["-o", name + ".png"], folder)
        if code != 0 or err != "" or not re.fullmatch(
                summary(name + ".png", (200, 150), shown, "0", "5", FITTED), out):
            fail("%s: exit status %d, stdout %r, stderr %r" % (name, code, out, err))
        pictures.append(read_png(os.path.join(folder, name + ".png")))
        print("ok   %s: %s" % (name, out.strip()))
    if any(picture != pictures[0] for picture in pictures[1:]):
        fail("the tables do not draw the picture of the function that they sample")
    print("ok   every table draws the very picture of x + 3*y")

    for number, (name, table, extra, line) in enumerate(GRID_ERRORS):
        folder = fresh_folder(arguments.work, "grid-error-%02d" % number)
        data = os.path.join(folder, "data.csv")
        if table == "folder":
            os.mkdir(data)
        elif isinstance(table, int):
            with open(data, "wb") as f:
                f.truncate(table)  # sparse: no disk space
        elif table is not None:
            with open(data, "wb") as f:
                f.write(table)
        code, out, err = program.run(["--grid", "data.csv", "-o", "out.png"] + extra, folder)
        if code != 2 or out != "" or not re.fullmatch("surface-preview: " + line + "\n", err):
            fail("%s: exit status %d, stdout %r, stderr %r" % (name, code, out, err))
        if os.path.exists(os.path.join(folder, "out.png")):
            fail("%s: wrote a picture" % name)
        print("ok   %s: exit status 2, %s" % (name, err.strip()))

    # A picture written over its own table would lose the data: refused, the table kept.
    folder = fresh_folder(arguments.work, "grid-over-itself")
    with open(os.path.join(folder, "table"), "wb") as f:
        f.write(b"1,2\n3,4\n")
    code, out, err = program.run(["--grid", "table", "-o", "./table"], folder)
    expected = 'surface-preview: "./table" is the --grid file "table": write the picture to ' \
        "another file\n"
    with open(os.path.join(folder, "table"), "rb") as f:
        kept = f.read() == b"1,2\n3,4\n"
    if code != 2 or out != "" or err != expected or not kept:
        fail("-o over the --grid file: exit status %d, stdout %r, stderr %r" % (code, out, err))
    print("ok   -o over the --grid file: exit status 2, the table kept")

    if not arguments.runner:
        # An endless stream is refused at the first row past the limits, as it comes.
        folder = fresh_folder(arguments.work, "grid-stream")
        endless = subprocess.Popen(["yes", "1,2"], stdout=subprocess.PIPE)
        try:
            code, out, err = program.run(["--grid", "/dev/stdin", "-o", "out.png"], folder,
                                         stdin=endless.stdout)
        finally:
            endless.kill()
            endless.wait()
        expected = ('surface-preview: --grid "/dev/stdin": row 2001: more than 2000 rows of '
                    "values; the limit is 2000 samples along y\n")
        if code != 2 or out != "" or err != expected:
            fail("an endless stream: exit status %d, stdout %r, stderr %r" % (code, out, err))
        print("ok   an endless stream: exit status 2, %s" % err.strip())
