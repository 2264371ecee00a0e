#!/usr/bin/env python3
"""Runs surface-preview as a user would and checks what it does.

  errors   every kind of bad input: one line on standard error, the exit status, and no file
           written or changed
  picture  the PNG of a known surface: its size, and the surface's colours, the plate and the
           axes and letters where the camera puts them
  output   where the picture goes: standard output, devices, FIFOs and links written in place,
           and no temporary file left behind by a signal
  agree    the Linux and the Windows program draw the same picture of an expression
  accuracy --accuracy, --tolerance and --error-map on functions whose error is known
  grid     --grid tables: the same picture as the function they sample, and every bad table

The pictures are read with Python's own zlib, not with the encoders that wrote them. The
program runs directly, or through --runner (wine for the Windows build).
"""
import argparse
import math
import os
import re
import shlex
import shutil
import signal
import stat
import struct
import subprocess
import tempfile
import sys
import threading
import time
import zlib

SKIPPED = 77  # CTest's SKIP_RETURN_CODE for these tests
PROGRAM_ENVIRONMENT = dict(os.environ, WINEDEBUG="-all")


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


class Program:
    def __init__(self, path, runner):
        self.path = os.path.abspath(path)
        self.runner = runner

    def command(self, arguments):
        return ([self.runner] if self.runner else []) + [self.path] + arguments

    def run(self, arguments, folder, binary=False, stdout=subprocess.PIPE, stdin=None):
        done = subprocess.run(self.command(arguments), cwd=folder, env=PROGRAM_ENVIRONMENT,
                              stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, timeout=240)
        out = done.stdout if binary or done.stdout is None else text(done.stdout)
        return done.returncode, out, text(done.stderr)


def text(output):
    """A program's output as text, its line ends as Python's text mode reads them."""
    return output.decode().replace("\r\n", "\n")


def fresh_folder(root, name):
    folder = os.path.join(root, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


# --- PNG reading -------------------------------------------------------------------------------

def read_png(path):
    """(width, height, rows): 8-bit RGB, rows of bytes, the top row first."""
    with open(path, "rb") as f:
        return read_png_data(f.read(), path)


def read_png_data(data, path):
    """read_png of the file's bytes; `path` names it in the messages."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail(path + " is not a PNG file")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            fail("%s: bad CRC in chunk %s" % (path, kind))
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 2, 0):
        fail("%s: not 8-bit RGB without interlace: %s" % (path, header))
    raw = zlib.decompress(idat)  # checks the Adler-32 sum too
    stride = width * 3
    if len(raw) != height * (stride + 1):
        fail("%s: %d bytes of image data for %d x %d" % (path, len(raw), width, height))
    rows, previous = [], bytearray(stride)
    for r in range(height):
        kind = raw[r * (stride + 1)]
        line = bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = previous[i]
            c = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            elif kind != 0:
                fail("%s: unknown filter %d" % (path, kind))
        rows.append(line)
        previous = line
    return width, height, rows


def png_texts(path):
    """The file's tEXt chunks as a dict, and whether its image data is stored uncompressed (the
    stored encoder's files, which carry no texts)."""
    with open(path, "rb") as f:
        data = f.read()
    at, texts, stored = 8, {}, None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"tEXt":
            key, text = body.split(b"\0", 1)
            texts[key.decode("latin-1")] = text.decode("latin-1")
        elif kind == b"IDAT" and stored is None:
            stored = (body[2] >> 1) & 3 == 0  # the first deflate block's type
        at += 12 + length
    return texts, stored


def pixel(rows, column, row):
    line = rows[row]
    return tuple(line[column * 3:column * 3 + 3])


# --- errors ------------------------------------------------------------------------------------

def check_errors(arguments):
    program = Program(arguments.program, arguments.runner)
    partial = Program(arguments.partial, arguments.runner)
    cases = [
        # (name, program, arguments, exit status, the line after "surface-preview: ")
        ("unknown option", program, ["--frob"], 2,
         r'unknown option "--frob" \(see --help\)'),
        ("stray argument", program, ["sin(x)"], 2,
         r'unexpected argument "sin\(x\)" \(see --help\)'),
        ("missing value", program, ["--azimuth"], 2, r"--azimuth needs a value \(see --help\)"),
        ("not a number", program, ["--x-min", "abc"], 2, r'--x-min: "abc" is not a number'),
        ("not whole", program, ["--samples-x", "2.5"], 2,
         r'--samples-x: "2\.5" is not a whole number'),
        ("too few samples", program, ["--samples-y", "1"], 2,
         r"--samples-y must be from 2 to 2000, not 1"),
        ("not a PNG name", program, ["-o", "picture.jpg"], 2,
         r'--output "picture\.jpg": surface-preview writes PNG files only; give a name that '
         r"ends in \.png"),
        ("too many refined points", program, ["--samples-x", "2000"], 2,
         r"--samples-x 2000 with the default --subdivisions-x 4 gives 7997 refined points along "
         r"x; the limit is 2001: use --subdivisions-x 1 or --samples-x 501"),
        ("missing folder", program, ["-o", "missing/out.png"], 1,
         r'cannot write "missing/out\.png": (No such file or directory|Path not found)'),
        ("output is a folder", program, ["-o", "folder"], 1,
         r'cannot write "folder": it is a folder'),
        ("missing plug-in", program, ["--plugin", "nowhere/mydll.so"], 1,
         r'cannot load the plug-in "nowhere/mydll\.so": .+'),
        # Windows' message names the file through an insert, which must be filled in.
        ("not a module", program, ["--plugin", "keep.png"], 1,
         r'cannot load the plug-in "keep\.png": (file too short|[^%]*"keep\.png"[^%]*)'),
        ("not the plug-in", program, ["--plugin", arguments.not_plugin], 1,
         r'the plug-in "%s" has no drawSplineFunction' % re.escape(arguments.not_plugin)),
        ("plug-in refuses to bind", partial, [], 1,
         r'the plug-in ".*mydll\.(so|dll)" could not bind to this program and '
         r"(drew nothing|refused to load): Error Loading DLL: Velquin could not load a dll "
         r"module correctly because some velquin functions could not be bound; "
         r"Unsuccessful Bindings: frac, drawcube"),
    ]
    # An existing file and a new one, each named two ways.
    for picture, error_map in [("keep.png", "folder/../keep.png"), ("./new.png", "new.png")]:
        cases.append(("the picture and the error map are one file", program,
                      ["-o", picture, "--error-map", error_map], 2,
                      r'--output "%s" and --error-map "%s" are one file: give the error map a '
                      r"name of its own" % (re.escape(picture), re.escape(error_map))))
    if arguments.runner:  # the Windows build, a 32-bit process
        cases.append(("the picture and the error map are one file", program,
                      ["-o", "keep.png", "--error-map", "KEEP.PNG"], 2,
                      r'--output "keep\.png" and --error-map "KEEP\.PNG" are one file: give the '
                      r"error map a name of its own"))
        cases.append(("picture too large", program, ["--size", "5000x5000"], 2,
                      r"a picture of 5000 x 5000 has 25000000 pixels; the Windows build draws at "
                      r"most 16777216 \(4096 x 4096 or 8192 x 2048\), as a 32-bit process has no "
                      r"room for a larger framebuffer: use a smaller --size"))
    cases += [
        ("expression", program, ["-f", "sin(3*x"], 2,
         r'--function "sin\(3\*x": missing parenthesis at the end'),
        ("expression", program, ["--function", "x+z"], 2,
         r'--function "x\+z": unknown function or variable "z" at character 3'),
    ]

    old = b"the picture from before"
    for number, (name, which, extra, status, line) in enumerate(cases):
        folder = fresh_folder(arguments.work, "error-%02d" % number)
        os.makedirs(os.path.join(folder, "folder"))
        with open(os.path.join(folder, "keep.png"), "wb") as f:
            f.write(old)
        given = extra if "-o" in extra else ["-o", "keep.png"] + extra
        code, out, err = which.run(given, folder)
        label = "%s (%s)" % (name, " ".join(given))
        if code != status:
            fail("%s: exit status %d, not %d; stderr: %r" % (label, code, status, err))
        if out != "":
            fail("%s: wrote to standard output: %r" % (label, out))
        if not re.fullmatch("surface-preview: " + line + "\n", err):
            fail("%s: standard error is not the one line expected:\n  %r\n  %r"
                 % (label, err, line))
        left = sorted(os.listdir(folder))
        if left != ["folder", "keep.png"] or os.listdir(os.path.join(folder, "folder")):
            fail("%s: left files behind: %s" % (label, left))
        with open(os.path.join(folder, "keep.png"), "rb") as f:
            if f.read() != old:
                fail("%s: changed the existing output file" % label)
        print("ok   %s: %s" % (label, err.strip()))

    folder = fresh_folder(arguments.work, "help")
    code, out, err = program.run(["--help"], folder)
    limits = ["LIMITS", "at most 2001", "16777216 pixels", "greater than 0"]
    if (code != 0 or err != "" or "--function" not in out or "saddle" not in out
            or not all(limit in out for limit in limits)):
        fail("--help: exit status %d, stderr %r, stdout %r" % (code, err, out[:200]))
    if os.listdir(folder):
        fail("--help wrote a file")
    print("ok   --help")


# --- the picture -------------------------------------------------------------------------------

def plot_outline():
    """The plate's corners and the ends of the axes' and the letters' strokes, from the renderer's
    own table, which the preview's view frames too (plot/surface_geometry.h)."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
    with open(os.path.join(root, "plot", "surface_geometry.h")) as f:
        table = f.read()
    number = r"\s*(-?[0-9.e-]+)\s*"
    points = [tuple(float(v) for v in m)
              for m in re.findall("{%s,%s,%s}" % (number, number, number), table)]
    if len(points) != 24:
        fail("not the 4 corners and 10 segments in plot/surface_geometry.h: %s" % points)
    return points


def fitted_z_scale(low, high):
    """The preview's fitted scale: what is drawn, the surface with the plate, axes and letters,
    stands 1.3 plate sides high, as high as the axes and letters alone."""
    zs = [p[2] for p in FIXED_POINTS] + [low, high]
    return 1.3 / (max(zs) - min(zs))


FIXED_POINTS = plot_outline()


def camera(azimuth, elevation, z_scale, width, height, surface):
    """The picture position of plot-model points, as the preview's camera is described: it looks
    from the azimuth and elevation at the middle of what is drawn, from a distance at which a 30
    degree view takes it all in, and the picture is then panned and zoomed until the drawing's
    extent fills 90 % of it, centred. The plug-in puts model (x, y, z) at (x, z, 1 - y), and the
    frame scales that vertical axis."""
    def world(p):
        return (p[0], z_scale * p[2], 1.0 - p[1])

    def sub(a, b):
        return tuple(x - y for x, y in zip(a, b))

    def dot(a, b):
        return sum(x * y for x, y in zip(a, b))

    def cross(a, b):
        return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])

    def unit(a):
        n = math.sqrt(dot(a, a))
        return tuple(x / n for x in a)

    points = [world(p) for p in FIXED_POINTS + surface]
    low = [min(p[k] for p in points) for k in range(3)]
    high = [max(p[k] for p in points) for k in range(3)]
    centre = tuple((a + b) / 2 for a, b in zip(low, high))
    radius = max(math.sqrt(dot(sub(p, centre), sub(p, centre))) for p in points)
    az, el = math.radians(azimuth), math.radians(elevation)
    back = (math.sin(az) * math.cos(el), math.sin(el), math.cos(az) * math.cos(el))
    forward = tuple(-x for x in back)
    up0 = (-math.sin(az), 0.0, -math.cos(az)) if abs(back[1]) > 0.99999 else (0.0, 1.0, 0.0)
    right = unit(cross(forward, up0))
    up = cross(right, forward)
    half = math.radians(15.0)
    eye = tuple(c + radius / math.sin(half) * b for c, b in zip(centre, back))
    f, aspect = 1.0 / math.tan(half), width / height

    def plane(p):
        q = sub(p, eye)
        depth = dot(q, forward)
        return f / aspect * dot(q, right) / depth, f * dot(q, up) / depth

    flat = [plane(p) for p in points]
    xs, ys = [p[0] for p in flat], [p[1] for p in flat]
    zoom = 1.8 / max(max(xs) - min(xs), max(ys) - min(ys))
    pan = ((max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2)

    def project(model):
        x, y = plane(world(model))
        return ((zoom * (x - pan[0]) + 1) * 0.5 * width,
                (1 - zoom * (y - pan[1])) * 0.5 * height)
    return project


def is_line_grey(p):  # the axes and letters: (0.4, 0.4, 0.4), unlit
    return max(p) - min(p) <= 10 and 75 <= p[0] <= 130


def near(rows, width, height, spot, accept, reach=2):
    """Whether some pixel within `reach` of the picture position `spot` passes `accept`."""
    column, row = int(spot[0]), int(spot[1])
    for r in range(max(0, row - reach), min(height, row + reach + 1)):
        for c in range(max(0, column - reach), min(width, column + reach + 1)):
            if accept(pixel(rows, c, r)):
                return True
    return False


def saddle_arguments(function, z_scale, output):
    return ["-f", function, "--size", "400x300", "--samples-x", "13", "--samples-y", "13",
            "--subdivisions-x", "1", "--subdivisions-y", "1", "--z-scale", str(z_scale),
            "--no-legend", "-o", output]


SUMMARY = (r"surface-preview: wrote %s: %d x %d, z = %s, (values %s to %s|no surface drawn), "
           r"z-scale %s, [0-9]+\.[0-9]{2} s\n")


def summary(output, size, function, low, high, scale):
    """The line of a written picture, for re.fullmatch."""
    return SUMMARY % (re.escape(output), size[0], size[1], re.escape(function), low, high, scale)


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
    if code != 0:
        fail("expression: exit status %d, stderr %r" % (code, err))
    compare(saddle, os.path.join(folder, "expression.png"), 0.05, 8)
    print("ok   the expression (x*x - y*y)/18 draws the built-in saddle")


# --- where the picture goes --------------------------------------------------------------------

SMALL = ["--size", "64x48"]


def wrote(output, size=(64, 48)):
    """The line of a picture of the default function written to `output`, for re.fullmatch."""
    return summary(output, size, "peaks", ".*", ".*", FITTED)


def expect(label, done, status, out, err):
    """`out` and `err` are patterns for re.fullmatch; `out` None when standard output goes
    elsewhere."""
    code, seen_out, seen_err = done
    if (code != status or (out is not None and not re.fullmatch(out, seen_out or ""))
            or not re.fullmatch(err, seen_err)):
        fail("%s: exit status %d (not %d), stdout %r, stderr %r (not %r)"
             % (label, code, status, seen_out, seen_err, err))
    print("ok   %s: %s" % (label, (seen_err or seen_out or "").strip()))


def expect_files(label, folder, names):
    left = sorted(os.listdir(folder))
    if left != sorted(names):
        fail("%s: the folder holds %s, not %s" % (label, left, sorted(names)))


def check_png(label, data, size=(64, 48)):
    w, h, _ = read_png_data(data, label)
    if (w, h) != size:
        fail("%s: a picture of %d x %d" % (label, w, h))


def check_standard_output(program, folder):
    code, out, err = program.run(["-o", "-"] + SMALL, folder, binary=True)
    if code != 0 or not re.fullmatch(wrote("standard output"), err):
        fail("-o -: exit status %d, stderr %r" % (code, err))
    check_png("-o -", out)
    expect_files("-o -", folder, [])
    print("ok   -o - writes the PNG to standard output, the report to standard error")


def check_devices(program, folder):
    """Linux: devices, a FIFO and a symbolic link are written in place, never replaced."""
    for device, status, out, err in [
            ("/dev/null", 0, wrote("/dev/null", (800, 600)), ""),
            ("/dev/full", 1, "",
             r'surface-preview: cannot write "/dev/full": No space left on device\n')]:
        expect("-o " + device, program.run(["-o", device], folder), status, out, err)
        if not stat.S_ISCHR(os.lstat(device).st_mode):
            fail("-o %s: replaced the device with a file" % device)
    with open("/dev/full", "wb") as full:
        expect("-o - into a full device", program.run(["-o", "-"] + SMALL, folder, stdout=full),
               1, None, r"surface-preview: cannot write to standard output: No space left on "
               r"device\n")
    expect_files("devices", folder, [])

    target = os.path.join(folder, "target.png")
    with open(target, "wb") as f:
        f.write(b"an older and longer file than the picture" * 1000)
    os.symlink("target.png", os.path.join(folder, "link.png"))
    expect("-o link.png", program.run(["-o", "link.png"] + SMALL, folder), 0,
           wrote("link.png"), "")
    if not os.path.islink(os.path.join(folder, "link.png")):
        fail("-o link.png: replaced the link")
    with open(target, "rb") as f:
        check_png("link.png's target", f.read())
    expect_files("-o link.png", folder, ["link.png", "target.png"])

    fifo = os.path.join(folder, "fifo.png")
    os.mkfifo(fifo)
    received = []
    reader = threading.Thread(target=lambda: received.append(open(fifo, "rb").read()))
    reader.start()
    expect("-o fifo.png", program.run(["-o", "fifo.png"] + SMALL, folder), 0,
           wrote("fifo.png"), "")
    reader.join(60)
    if not stat.S_ISFIFO(os.lstat(fifo).st_mode):
        fail("-o fifo.png: replaced the FIFO")
    check_png("what the FIFO carried", received[0] if received else b"")
    expect_files("-o fifo.png", folder, ["fifo.png", "link.png", "target.png"])


def check_signals(program, folder, numbers):
    """A signal in the middle of a long run removes the temporary file: SIGTERM and SIGINT on
    Linux, and under Wine SIGINT, which Wine hands the program as Ctrl-C."""
    long_run = ["--size", "2000x2000", "--samples-x", "2000", "--samples-y", "2000",
                "--subdivisions-x", "1", "--subdivisions-y", "1", "-o", "long.png"]
    for number in numbers:
        # Standard output goes to a file, not a pipe: the processes that Wine starts for a
        # console program's Ctrl-C may hold a pipe open after the program has ended.
        with tempfile.TemporaryFile() as out_file:
            running = subprocess.Popen(program.command(long_run), cwd=folder,
                                       env=PROGRAM_ENVIRONMENT, stdout=out_file,
                                       stderr=subprocess.DEVNULL)
            # The temporary file appears before the plug-in is loaded; the run lasts seconds more.
            for _ in range(6000):
                if os.listdir(folder) or running.poll() is not None:
                    break
                time.sleep(0.01)
            made = os.listdir(folder)
            if running.poll() is not None or not made:
                fail("%s: no temporary file to remove (folder %s, exit %s)"
                     % (number.name, made, running.poll()))
            # Sent again while the program runs on: a Ctrl-C that reaches Wine before its
            # console is set up is lost.
            for _ in range(24):
                running.send_signal(number)
                try:
                    running.wait(timeout=5)
                    break
                except subprocess.TimeoutExpired:
                    continue
            if running.poll() is None:
                running.kill()
                running.wait()
                fail("%s: the program did not end within two minutes" % number.name)
            out_file.seek(0)
            out = out_file.read()
        # Ended by the signal, as the default action ends a program; Wine's Ctrl-C ends it with
        # an exit status of its own.
        if (running.returncode != -number and not program.runner) or out:
            fail("%s: exit status %d, stdout %r" % (number.name, running.returncode, out))
        expect_files(number.name, folder, [])
        print("ok   %s during a long run removes %s" % (number.name, made[0]))


def check_beyond_ascii(program, folder):
    """Windows: names and expressions beyond ASCII reach the program as they were typed, in
    -o, --grid, --plugin, --error-map and -f, and the files are made under those names."""
    plugin = "plug-\u03c0.dll"
    shutil.copy(os.path.join(os.path.dirname(program.path), "mydll.dll"),
                os.path.join(folder, plugin))
    with open(os.path.join(folder, "\u00fc-\u03c0.csv"), "w") as f:
        f.write("0,1\n2,3\n")
    expect("a table, a picture and a plug-in named beyond ASCII",
           program.run(["--grid", "\u00fc-\u03c0.csv", "-o", "\u00e9-\u03c0.png", "--plugin",
                        plugin] + SMALL, folder), 0,
           summary("\u00e9-\u03c0.png", (64, 48), "grid \u00fc-\u03c0.csv", "0", "3",
                   FITTED), "")
    expect("an error map named beyond ASCII",
           program.run(["-f", "x*y", "--error-map", "\u03c0-map.png", "-o", "\u20ac.png"] + SMALL,
                       folder), 0, r"(?s).*", "")
    expect_files("the files named beyond ASCII", folder, [plugin, "\u00fc-\u03c0.csv",
                 "\u00e9-\u03c0.png", "\u03c0-map.png", "\u20ac.png"])
    # The expression as typed, not as a code page would turn it (p for \u03c0).
    expect("an expression beyond ASCII", program.run(["-f", "2*\u03c0"] + SMALL, folder), 2, "",
           'surface-preview: --function "2\\*\u03c0": [^\n]*"\u03c0[^\n]*\n')


def check_output(arguments):
    program = Program(arguments.program, arguments.runner)
    check_standard_output(program, fresh_folder(arguments.work, "standard-output"))
    if arguments.runner:
        check_beyond_ascii(program, fresh_folder(arguments.work, "beyond-ascii"))
        folder = fresh_folder(arguments.work, "nul")
        expect("-o NUL", program.run(["-o", "NUL"] + SMALL, folder), 0,
               wrote("NUL"), "")
        expect_files("-o NUL", folder, [])
        check_signals(program, fresh_folder(arguments.work, "signals"), [signal.SIGINT])
    else:
        check_devices(program, fresh_folder(arguments.work, "devices"))
        check_signals(program, fresh_folder(arguments.work, "signals"),
                      [signal.SIGTERM, signal.SIGINT])


# --- the cases of ordinary inputs -------------------------------------------------------------

def is_surface(p):  # lit (0, t^2, t) of the plug-in's ramp, or its dark end
    return p[0] <= 60 and (p[2] - p[0] >= 25 or max(p) <= 40)


def is_plate(p):  # the plate's grey, half over the background
    return max(p) - min(p) <= 3 and abs(p[0] - 173) <= 4


def surface_box(rows, width, height):
    """(surface pixels, their bounding box, surface pixels on the border rows and columns), left
    of the colour bar."""
    count, border, box = 0, 0, [width, height, -1, -1]
    _, bar = colour_bar(rows, width, height)
    for r in range(height):
        for c in range(bar - 4):
            if is_surface(pixel(rows, c, r)):
                count += 1
                border += r in (0, height - 1) or c in (0, width - 1)
                box = [min(box[0], c), min(box[1], r), max(box[2], c), max(box[3], r)]
    return count, box, border


FITTED = r"[0-9.e+-]+ \(fitted\)"
CASES = [
    ("a built-in function", ["-f", "waves"], 0, (r"-0\.2[0-9]*", r"0\.2[0-9]*"), [], "surface"),
    # (what, options, exit status, values (low, high) or None for no surface, the warnings
    # after "surface-preview: warning: ", the picture: "surface" or "plate")
    ("a saddle of +-9 over the unit plate stands as high as the axes, not as a needle",
     ["-f", "x^2-y^2"], 0, ("-9", "9"), [], "surface"),
    ("values of 1e4 are scaled down, not drawn as an invisible needle",
     ["-f", "1e4*peaks(x,y)"], 0, (r"-654[0-9]", r"809[0-9]"), [], "surface"),
    ("values of 1e8 lean along y on a GL of single-precision matrices, and are framed so",
     ["-f", "1e8*peaks(x,y)"], 0, (r"-6\.543e\+07", r"8\.098e\+07"),
     [r"the surface leans along y by up to [0-9.]+ plate sides: this OpenGL keeps its matrices "
      r"in single precision, where the plug-in's turn of its frame by -90 degrees moves each "
      r"point by -?[0-9.e-]+ times its value"], "surface"),
    ("peaks times 10, fitted", ["-f", "peaks(x,y)*10"], 0, (r"-6\.5[0-9]*", r"8\.[0-9]*"), [],
     "surface"),
    ("a scale by hand", ["-f", "peaks(x,y)*10", "--z-scale", "0.1"], 0,
     (r"-6\.5[0-9]*", r"8\.[0-9]*"), [], "surface"),
    ("the refined surface overshoots the samples and is framed whole", ["-f", "atan2(y,x)"], 0,
     (r"-3\.6[0-9]*", r"3\.8[0-9]*"), [], "surface"),
    ("values beyond single precision: nothing can be drawn", ["-f", "1e300"], 3, None,
     ["the plug-in drew no surface: every cell of the refined grid has a corner that is "
      r"beyond \+-3\.4e38, the float range in which OpenGL places vertices"], "plate"),
    ("a pole: the refinement spreads it over the grid", ["-f", "1/x"], 3, None,
     [r"f\(x, y\) is not a finite number at 25 of 625 samples, the first at x = 0, y = -3 "
      r"\(inf\); refining the grid spreads that to 9312 of its 9409 points \(--subdivisions-x 1 "
      r"--subdivisions-y 1 draws the 528 cells whose samples are finite\)",
      "the plug-in drew no surface: every cell of the refined grid has a corner that is not a "
      "finite number"], "plate"),
    ("the first sample not a number: the cells beside them left out, one colour",
     ["-f", "sqrt(x)", "--subdivisions-x", "1", "--subdivisions-y", "1"], 0, ("0", r"1\.732"),
     [r"f\(x, y\) is not a finite number at 300 of 625 samples, the first at x = -3, y = -3 "
      r"\(nan\)",
      "the plug-in leaves out 288 of 576 cells: each has a corner that is not a finite number",
      "the grid's first value is not a number: the renderer's colour scale starts there and a "
      "NaN is never replaced, so the whole surface has one colour"], "surface"),
]


def is_ink(p):  # the legend's text
    return max(p) <= 100 and max(p) - min(p) <= 12


def colour_bar(rows, width, height):
    """The length of the longest run down a column of the right quarter that is the renderer's
    ramp (0, t^2, t), cyan above black (0 when there is none), and the first column of the bar
    (the width when there is none)."""
    best, left = 0, width
    for c in range(width * 3 // 4, width):
        run, top = 0, None
        for r in range(height):
            p = pixel(rows, c, r)
            if p[0] <= 12 and p[2] + 12 >= p[1] and (top is None or p[2] <= top[2] + 4):
                run += 1
                top = top or p
                if top[2] > 220 and p[2] < 40:
                    best = max(best, run)
                    left = min(left, c) if run >= height // 2 else left
            else:
                run, top = 0, None
    return best, left


def check_legend(label, rows, width, height, bar):
    """The caption's ink at the top left, and the colour bar when the surface has a scale."""
    ink = sum(is_ink(pixel(rows, c, r)) for r in range(height // 12) for c in range(width // 3))
    length, _ = colour_bar(rows, width, height)
    if ink < 30 or (length < height // 2) == bar:
        fail("%s: the legend: %d ink pixels in the caption, a colour bar of %d rows"
             % (label, ink, length))
    return "caption, %s" % ("colour bar of %d rows" % length if bar else "no colour bar")


def check_text_chunk(label, path, given, program, folder):
    """The command line in the file, which makes the same picture again (run here on Linux)."""
    texts, stored = png_texts(path)
    if stored:
        return "no text chunk (the stored encoder)"
    line = texts.get("Command line")
    if line is None or shlex.split(line) != ["surface-preview"] + given:
        fail("%s: the text chunk %r, not the command line %r" % (label, texts, given))
    if program.runner:
        return "text chunk " + line
    again = fresh_folder(folder, "again")
    code, _, _ = program.run(shlex.split(line)[1:], again)
    if read_png(os.path.join(again, "out.png")) != read_png(path):
        fail("%s: %s (exit status %d) makes another picture" % (label, line, code))
    return "text chunk " + line + ", which makes the same picture"


def check_cases(arguments):
    """The ordinary inputs that once gave bad pictures: each case's exit status, its lines, and
    its picture: the surface inside the frame and standing up, or the plate framed alone."""
    program = Program(arguments.program, arguments.runner)
    width, height = 400, 300
    for number, (name, options, status, values, warnings, shows) in enumerate(CASES):
        folder = fresh_folder(arguments.work, "case-%02d" % number)
        given = options + ["--size", "%dx%d" % (width, height), "-o", "out.png"]
        code, out, err = program.run(given, folder)
        label = "%s (%s)" % (name, " ".join(options))
        low, high = values if values else ("", "")
        line = summary("out.png", (width, height), options[1], low, high,
                       re.escape(options[-1]) if "--z-scale" in options else FITTED)
        lines = "".join("surface-preview: warning: %s\n" % w for w in warnings)
        if code != status or not re.fullmatch(line, out) or not re.fullmatch(lines, err):
            fail("%s: exit status %d (not %d), stdout %r, stderr %r" % (label, code, status, out,
                                                                      err))
        if values is None and "no surface drawn" not in out:
            fail("%s: the line does not say that no surface was drawn: %r" % (label, out))
        w, h, rows = read_png(os.path.join(folder, "out.png"))
        count, box, border = surface_box(rows, w, h)
        scale = values is not None and not any("one colour" in w for w in warnings)
        legend = check_legend(label, rows, w, h, scale)
        chunk = check_text_chunk(label, os.path.join(folder, "out.png"), given, program, folder)
        if shows == "surface":
            tall, wide = box[3] - box[1], box[2] - box[0]
            if count < 2000 or border > 0 or tall > 2.5 * wide:
                fail("%s: %d surface pixels, %d on the border, in %s" % (label, count, border,
                                                                          box))
        else:
            plate = sum(is_plate(pixel(rows, c, r)) for r in range(h) for c in range(w))
            if count > 0 or plate < w * h // 10:
                fail("%s: %d surface pixels and %d of the plate" % (label, count, plate))
        print("ok   %s: exit status %d, %s%s\n       %s; %s" % (label, code, out.strip(), "".join(
            "\n       " + l for l in err.splitlines()), legend, chunk))


# --- accuracy ------------------------------------------------------------------------------------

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

    # The counts found, checked by running the printed command line and one sample fewer.
    folder = fresh_folder(arguments.work, "tolerance")
    code, out, err = program.run(["-f", "waves", "--tolerance", "1e-3"] + size, folder)
    found = re.search(TOLERANCE, out)
    if code != 0 or not found:
        fail("--tolerance: exit status %d, stdout %r, stderr %r" % (code, out, err))
    nx, ny, command = int(found.group(2)), int(found.group(3)), shlex.split(found.group(7))
    if command[1:] != ["-f", "waves"] + size + ["--samples-x", str(nx), "--samples-y", str(ny)]:
        fail("--tolerance: the command line %r" % command)
    for counts, below in [((nx, ny), True), ((nx - 1, ny), False), ((nx, ny - 1), False)]:
        given = ["-f", "waves", "--accuracy", "--samples-x", str(counts[0]), "--samples-y",
                 str(counts[1])] + size
        _, out2, _ = program.run(given, folder)
        largest = accuracy_of(out2)["largest"]
        if (largest <= 1e-3) != below:
            fail("--tolerance: %s samples give a largest error of %g" % (counts, largest))
    print("ok   --tolerance 1e-3: %d x %d samples, one fewer either way is not enough" % (nx, ny))
    code, out, err = program.run(["-f", "x > 0", "--samples-x", "21", "--subdivisions-x", "100",
                                  "--tolerance", "1e-3"]
                                 + size, folder)
    if code != 0 or "tolerance 0.001: not reached within the limits: the most samples, 21 x " \
                    "501 at these subdivisions" not in out:
        fail("--tolerance out of reach: exit status %d, stdout %r" % (code, out))
    print("ok   --tolerance out of reach: " + out.splitlines()[-1])

    # 25 x 9 refined points, 16 pixels each (the longer side at least 400), and the scale's strip.
    folder = fresh_folder(arguments.work, "error-map")
    code, out, err = program.run(["-f", "x^2", "--error-map", "map.png", "--samples-x", "9",
                                  "--samples-y", "5", "--subdivisions-x", "3",
                                  "--subdivisions-y", "2"] + size, folder)
    width, height = 25 * 16 + 130, max(9 * 16, 120) + 34
    line = r"surface-preview: wrote map\.png: %d x %d, the error map, \|error\| 0 to (\S+)\n" % (
        width, height)
    if code != 0 or not re.search(line, out):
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


# --- grid files ----------------------------------------------------------------------------------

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


# --- the two platforms -------------------------------------------------------------------------

def compare(first, second, mean_limit, most):
    """Fails unless the two pictures have the same size, their mean channel difference is at most
    `mean_limit` and no more than 0.1 % of the channels differ by more than `most`."""
    w1, h1, a = read_png(first)
    w2, h2, b = read_png(second)
    if (w1, h1) != (w2, h2):
        fail("%s is %d x %d, %s is %d x %d" % (first, w1, h1, second, w2, h2))
    total, far, largest = 0, 0, 0
    for line1, line2 in zip(a, b):
        for x, y in zip(line1, line2):
            d = abs(x - y)
            total += d
            far += d > most
            largest = max(largest, d)
    channels = w1 * h1 * 3
    print("     %s / %s: mean difference %.4f, %d channels over %d, largest %d"
          % (os.path.basename(first), os.path.basename(second), total / channels, far, most,
             largest))
    if total / channels > mean_limit or far > channels // 1000:
        fail("the pictures differ")


def check_agree(arguments):
    if not os.path.exists(arguments.linux):
        print("skipped: no Linux build of surface-preview at " + arguments.linux)
        sys.exit(SKIPPED)
    folder = fresh_folder(arguments.work, "agree")
    # An expression that calls a built-in: muparser's arithmetic must round alike on both.
    given = ["-f", "peaks(x,y) + sin(2*x)*cos(3*y)/5", "--size", "320x240"]
    for name, program in [("linux", Program(arguments.linux, None)),
                          ("windows", Program(arguments.windows, arguments.runner))]:
        code, out, err = program.run(given + ["-o", name + ".png"], folder)
        if code != 0:
            fail("%s: exit status %d, stderr %r" % (name, code, err))
    compare(os.path.join(folder, "linux.png"), os.path.join(folder, "windows.png"), 0.5, 24)
    print("ok   Linux and Windows agree")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("check", choices=["errors", "picture", "output", "cases", "agree",
                                          "accuracy", "grid"])
    parser.add_argument("--program", help="surface-preview")
    parser.add_argument("--partial", help="surface-preview without two host exports")
    parser.add_argument("--not-plugin", help="a module without drawSplineFunction")
    parser.add_argument("--linux", help="the Linux surface-preview (agree)")
    parser.add_argument("--windows", help="the Windows surface-preview.exe (agree)")
    parser.add_argument("--runner", help="runs the program, e.g. wine")
    parser.add_argument("--work", required=True, help="a folder for the runs' files")
    arguments = parser.parse_args()
    os.makedirs(arguments.work, exist_ok=True)
    {"errors": check_errors, "picture": check_picture, "output": check_output,
     "cases": check_cases,
     "agree": check_agree, "accuracy": check_accuracy,
     "grid": check_grid}[arguments.check](arguments)


if __name__ == "__main__":
    main()
