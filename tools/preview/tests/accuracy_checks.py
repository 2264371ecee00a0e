"""accuracy: --accuracy, --tolerance and --error-map on functions whose error is known."""

import os
import re
import shlex

from png_reader import pixel, read_png
from preview_program import Program, fail, fresh_folder


ACCURACY = (r"surface-preview: accuracy of the (\d+) x (\d+) refined points: largest error (\S+) "
            r"at x = (\S+), y = (\S+) \(refined column (\d+), row (\d+)\), rms (\S+)"
            r"(?:; (\S+) of the samples' range)?\n"
            r"surface-preview: overshoot: (\S+) above the samples' largest value (\S+), (\S+) "
            r"below their smallest (\S+)\n")


def accuracy_of(output):
    """The numbers of the accuracy lines: largest, x, y, rms, relative, above, below."""
    found = re.search(ACCURACY, output)
    if not found:
        fail("no accuracy lines in %r" % output)
    g = found.groups()
    relative = float(g[8]) if g[8] is not None else None
    return dict(largest=float(g[2]), x=float(g[3]), y=float(g[4]), rms=float(g[7]),
                relative=relative, above=float(g[9]), below=float(g[11]))


ACCURACY_CASES = [
    # (name, function, what must hold of the numbers)
    ("a plane is reproduced to rounding", "2*x - y/2 + 1",
     lambda a: a["relative"] < 1e-12 and a["above"] < 1e-12 and a["below"] < 1e-12),
    # The natural end condition sets f'' to 0 where x^2 has 2: the first or last of the 24
    # intervals of 0.25 along x errs most.
    ("a quadratic errs most at the ends", "x^2",
     lambda a: a["largest"] > 1e-3 and abs(a["x"]) > 2.75 and a["rms"] < a["largest"]),
    ("a step overshoots above 1 and below 0", "x > 0 ? 1 : 0",
     lambda a: a["above"] > 0.01 and a["below"] > 0.01 and a["largest"] > 0.3),
]


TOLERANCE = (r"surface-preview: tolerance (\S+): (\d+) x (\d+) samples give a largest error of "
             r"(\S+) \(one fewer along x: (\S+), along y: (\S+)\): (surface-preview .*)\n")


def check_accuracy(arguments):
    program = Program(arguments.program, arguments.runner)
    size = ["--size", "160x120", "-o", "out.png"]
    for number, (name, function, holds) in enumerate(ACCURACY_CASES):
        folder = fresh_folder(arguments.work, "accuracy-%02d" % number)
        code, out, err = program.run(["-f", function, "--accuracy"] + size, folder)
        if code != 0 or err != "":
            fail("%s: exit status %d, stderr %r" % (name, code, err))
        numbers = accuracy_of(out)
        if not holds(numbers):
            fail("%s: %s" % (name, numbers))
        print("ok   %s: %s" % (name, out.splitlines()[1:]))

    # The hemisphere is finite only inside the unit circle, and refining spreads the NaNs of the
    # samples outside it over every refined point: nothing to compare, no figures, no map.
    folder = fresh_folder(arguments.work, "nothing-to-compare")
    code, out, err = program.run(["-f", "sqrt(1-x^2-y^2)", "--accuracy", "--error-map",
                                  "map.png"] + size, folder)
    nothing = ("surface-preview: accuracy: nothing to compare: f(x, y) or its spline is not a "
               "finite number at every one of the 97 x 97 refined points\n")
    if (code != 3 or not out.endswith(nothing) or len(out.splitlines()) != 2
            or not re.fullmatch(r"(surface-preview: warning: [^\n]+\n){2}", err)
            or sorted(os.listdir(folder)) != ["out.png"]):
        fail("nothing to compare: exit status %d, stdout %r, stderr %r, files %s"
             % (code, out, err, os.listdir(folder)))
    print("ok   nothing to compare: exit status 3, " + out.splitlines()[1])

    # The counts found, checked by running the printed command line and one sample fewer.
    folder = fresh_folder(arguments.work, "tolerance")
    code, out, err = program.run(["-f", "waves", "--tolerance", "1e-3"] + size, folder)
    found = re.search(TOLERANCE, out)
    if code != 0 or err != "" or not found:
        fail("--tolerance: exit status %d, stdout %r, stderr %r" % (code, out, err))
    nx, ny, command = int(found.group(2)), int(found.group(3)), shlex.split(found.group(7))
    if command[1:] != ["-f", "waves"] + size + ["--samples-x", str(nx), "--samples-y", str(ny)]:
        fail("--tolerance: the command line %r" % command)
    for counts, below in [((nx, ny), True), ((nx - 1, ny), False), ((nx, ny - 1), False)]:
        given = ["-f", "waves", "--accuracy", "--samples-x", str(counts[0]), "--samples-y",
                 str(counts[1])] + size
        code, out2, err = program.run(given, folder)
        if code != 0 or err != "":
            fail("--tolerance: %s samples: exit status %d, stderr %r" % (counts, code, err))
        largest = accuracy_of(out2)["largest"]
        if (largest <= 1e-3) != below:
            fail("--tolerance: %s samples give a largest error of %g" % (counts, largest))
    print("ok   --tolerance 1e-3: %d x %d samples, one fewer either way is not enough" % (nx, ny))
    code, out, err = program.run(["-f", "x > 0", "--samples-x", "21", "--subdivisions-x", "100",
                                  "--tolerance", "1e-3"]
                                 + size, folder)
    if code != 0 or err != "" or "tolerance 0.001: not reached within the limits: the most " \
                                 "samples, 21 x 501 at these subdivisions" not in out:
        fail("--tolerance out of reach: exit status %d, stdout %r, stderr %r" % (code, out, err))
    print("ok   --tolerance out of reach: " + out.splitlines()[-1])

    # 25 x 9 refined points, 16 pixels each (the longer side at least 400), and the scale's strip.
    folder = fresh_folder(arguments.work, "error-map")
    code, out, err = program.run(["-f", "x^2", "--error-map", "map.png", "--samples-x", "9",
                                  "--samples-y", "5", "--subdivisions-x", "3",
                                  "--subdivisions-y", "2"] + size, folder)
    width, height = 25 * 16 + 130, max(9 * 16, 120) + 34
    line = r"surface-preview: wrote map\.png: %d x %d, the error map, \|error\| 0 to (\S+)\n" % (
        width, height)
    if code != 0 or err != "" or not re.search(line, out):
        fail("--error-map: exit status %d, stdout %r, stderr %r" % (code, out, err))
    w, h, rows = read_png(os.path.join(folder, "map.png"))
    if (w, h) != (width, height):
        fail("map.png is %d x %d, not %d x %d" % (w, h, width, height))
    # The largest errors (white, yellow) lie in the first and last columns' intervals.
    top_row = 24 + 8  # the middle of the map's first row of cells, which is the last grid row
    hot = [c for c in range(10, 10 + 25 * 16) if pixel(rows, c, top_row)[1] > 200]
    if not hot or not all(c < 10 + 3 * 16 or c >= 10 + 22 * 16 for c in hot):
        fail("map.png: the hot columns %s are not at the ends" % hot)
    print("ok   --error-map: %d x %d, the hottest cells at the ends" % (w, h))
