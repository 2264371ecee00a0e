"""picture: the PNG of a known surface: its size, and the surface's colours, the plate and the axes
and letters where the camera puts them."""

import math
import os
import re

from camera_model import camera, fitted_z_scale
from picture_measures import check_legend, compare, is_line_grey, near
from png_reader import pixel, read_png
from preview_program import Program, fail, fresh_folder, summary


def saddle_arguments(function, z_scale, output):
    return ["-f", function, "--size", "400x300", "--samples-x", "13", "--samples-y", "13",
            "--subdivisions-x", "1", "--subdivisions-y", "1", "--z-scale", str(z_scale),
            "--no-legend", "-o", output]


def check_saddle(program, folder, z_scale):
    """The saddle (x^2 - y^2) / 18 over -3..3, 13 samples each way, from the default angles: the
    background, the axes and letters, the surface's lit colour and the plate where the camera
    puts them. Returns the picture's file."""
    width, height, samples = 400, 300, 13
    output = "saddle-%s.png" % z_scale
    code, out, err = program.run(saddle_arguments("saddle", z_scale, output), folder)
    if z_scale == "auto":
        z_scale = fitted_z_scale(-0.5, 0.5)
        shown = "%.4g (fitted)" % z_scale
    else:
        shown = "%g" % z_scale
    if code != 0 or err != "" or not re.fullmatch(
            summary(output, (400, 300), "saddle", "-0.5", "0.5", re.escape(shown)), out):
        fail("saddle: exit status %d, stdout %r, stderr %r" % (code, out, err))
    if any(name.startswith(".") for name in os.listdir(folder)):
        fail("saddle: the folder holds %s" % os.listdir(folder))
    w, h, rows = read_png(os.path.join(folder, output))
    if (w, h) != (width, height):
        fail("saddle.png is %d x %d" % (w, h))

    def saddle(x, y):
        return (x * x - y * y) / 18.0
    surface = []
    for i in range(samples):
        v = i / (samples - 1)
        for j in range(samples):
            u = j / (samples - 1)
            surface.append((u, v, saddle(-3.0 + u * 6.0, -3.0 + v * 6.0)))
    project = camera(-35.0, 30.0, z_scale, width, height, surface)

    def at(model):
        spot = project(model)
        return spot, pixel(rows, int(spot[0]), int(spot[1]))

    checks = []
    for corner in [(0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1)]:
        p = pixel(rows, *corner)
        checks.append(("background at %s" % (corner,), max(abs(c - 245) for c in p) <= 1, p))
    for name, model in [("letter X", (1.175, 0, 0)), ("letter Y", (0, 1.2, 0)),
                        ("letter Z", (0, 0, 1.2)), ("x axis", (0.5, 0, 0)),
                        ("y axis", (0, 0.6, 0)), ("z axis", (0, 0, 0.6))]:
        spot = project(model)
        checks.append((name + " is grey", near(rows, width, height, spot, is_line_grey), spot))
    # The Z readable: its bars apart by more than twice the lines' width.
    top, bottom = project((0, 0, 1.3)), project((0, 0, 1.1))
    checks.append(("letter Z upright", bottom[1] - top[1] > 8 and all(
        near(rows, width, height, project((x, 0, z)), is_line_grey)
        for x in (-0.05, 0.05) for z in (1.1, 1.3)), (top, bottom)))

    # On the surface above the plate, at x = 2.4, y = 0: colour (0, t^2, t) with t = (0.32 + 0.5)
    # / 1.0, lit by the ambient 0.35 and the diffuse 0.7 of a light from (0.3, 1, 0.6) on a
    # surface whose normals point nearly straight up (so green / blue = t as well).
    spot, p = at((0.9, 0.5, saddle(2.4, 0.0)))
    t = (saddle(2.4, 0.0) + 0.5) / 1.0
    blue = 255 * t * (0.35 + 0.7 / math.sqrt(0.3 ** 2 + 1 + 0.6 ** 2))
    checks.append(("surface colour at x 2.4, y 0", p[0] <= 12 and abs(p[2] - blue) <= 15
                   and abs(p[1] / p[2] - t) <= 0.08, (spot, p, "t %.2f, blue %.0f" % (t, blue))))
    # The plate where the surface dips below it (x = 0.6, y = 2.4): half the plate's grey (0.4) over
    # what lies behind, either the surface, which has no red, or the background.
    spot, p = at((0.6, 0.9, 0.0))
    over_surface = abs(p[0] - 51) <= 8 and p[2] > p[0] + 5
    over_background = max(p) - min(p) <= 3 and abs(p[0] - 173) <= 3
    checks.append(("plate blended", over_surface or over_background, (spot, p)))
    bad = [c for c in checks if not c[1]]
    for name, good, seen in checks:
        print("%s %s (z scale %g): %s" % ("ok  " if good else "BAD ", name, z_scale, seen))
    if bad:
        fail("%s: %s" % (output, ", ".join(c[0] for c in bad)))
    return os.path.join(folder, output)


def check_picture(arguments):
    program = Program(arguments.program, arguments.runner)
    folder = fresh_folder(arguments.work, "picture")

    # As the values are, with the vertical axis halved (the light stays where it is), and fitted.
    saddle = check_saddle(program, folder, 1.0)
    check_saddle(program, folder, 0.5)
    check_saddle(program, folder, "auto")

    # With no options at all: the default surface into surface.png.
    folder = fresh_folder(arguments.work, "default")
    code, out, err = program.run([], folder)
    if code != 0 or err != "" or not re.fullmatch(
            summary("surface.png", (800, 600), "peaks", r"-0\.65[0-9]*", r"0\.8[0-9]*",
                    re.escape("%.4g (fitted)" % fitted_z_scale(-0.6543, 0.8098))), out):
        fail("no options: exit status %d, stdout %r, stderr %r" % (code, out, err))
    w, h, rows = read_png(os.path.join(folder, "surface.png"))
    counts = {"cyan": 0, "dark": 0, "grey": 0, "plate": 0}
    for r in range(0, h, 2):
        for c in range(0, w, 2):
            p = pixel(rows, c, r)
            counts["cyan"] += p[0] < 20 and p[1] > 190 and p[2] > 200
            counts["dark"] += p[0] < 10 and p[2] < 50
            counts["grey"] += is_line_grey(p)
            counts["plate"] += abs(p[0] - 51) <= 8 and p[2] > p[0] + 10
    print("     surface.png: %d x %d, pixels (every 4th) %s, %s"
          % (w, h, counts, check_legend("no options", rows, w, h, True)))
    if (w, h) != (800, 600) or min(counts.values()) < 100:
        fail("the default surface.png does not show a peak, a hollow, axes and the plate")

    folder = fresh_folder(arguments.work, "expression")
    code, out, err = program.run(saddle_arguments("(x*x - y*y)/18", 1.0, "expression.png"),
                                 folder)
    if code != 0 or err != "":
        fail("expression: exit status %d, stderr %r" % (code, err))
    compare(saddle, os.path.join(folder, "expression.png"), 0.05, 8)
    print("ok   the expression (x*x - y*y)/18 draws the built-in saddle")
