"""vector: -o F.svg, F.pdf and F.eps, read back to pixels by Debian's own readers (rsvg-convert,
pdftoppm, Ghostscript), look like the PNG of the same command; their legend's text is text, a
caption beyond ASCII is drawn as its characters, and a grid too large for a vector file is
refused before any work."""

import os
import re
import shutil
import subprocess

from png_reader import pixel, read_png
from preview_program import Program, expect, fail, fresh_folder, wrote

SIZE = (400, 300)

# Each reader turns the file into a PNG of the picture's size: one point a pixel.
READERS = {
    "svg": lambda src, png: ["rsvg-convert", "--dpi-x", "72", "--dpi-y", "72", "-o", png, src],
    "pdf": lambda src, png: ["pdftoppm", "-r", "72", "-png", "-singlefile", src, png[:-4]],
    "eps": lambda src, png: ["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                             "-r72", "-dEPSCrop", "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4",
                             "-sOutputFile=" + png, src],
}

# How alike a reader's pixels and GL's are. Edges fall a pixel apart (each anti-aliases in its
# own way), so a pixel is compared with the nearest match among the other picture's 3 x 3 around
# it; the text is set by the reader from the font's outlines, not from the PNG's coverage.
MEAN_LIMIT = 2.0      # the mean of those differences, of 255
FAR = 64              # a difference this large is a pixel drawn otherwise ...
FAR_FRACTION = 0.005  # ... and at most this many of them


def read_back(kind, path, folder):
    reader = READERS[kind](path, os.path.join(folder, kind + ".png"))
    if shutil.which(reader[0]) is None:
        fail("%s is not installed (tools/install-deps.sh installs it)" % reader[0])
    done = subprocess.run(reader, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=120)
    if done.returncode != 0 or done.stderr:
        fail("%s: exit status %d, stderr %r" % (reader[0], done.returncode, done.stderr))
    return os.path.join(folder, kind + ".png")


def compare_near(label, first, second):
    w1, h1, a = read_png(first)
    w2, h2, b = read_png(second)
    if (w1, h1) != (w2, h2):
        fail("%s: %d x %d, not %d x %d" % (label, w2, h2, w1, h1))
    total, far = 0, 0
    for r in range(h1):
        for c in range(w1):
            p = pixel(a, c, r)
            best = 255
            for rr in range(max(0, r - 1), min(h1, r + 2)):
                line = b[rr]
                for cc in range(max(0, c - 1), min(w1, c + 2)):
                    q = line[cc * 3:cc * 3 + 3]
                    best = min(best, max(abs(p[0] - q[0]), abs(p[1] - q[1]), abs(p[2] - q[2])))
            total += best
            far += best > FAR
    mean, fraction = total / (w1 * h1), far / (w1 * h1)
    summary = "mean difference %.3f, %.3f %% of the pixels over %d" % (mean, 100 * fraction, FAR)
    if mean > MEAN_LIMIT or fraction > FAR_FRACTION:
        fail("%s: %s (limits %.1f and %.1f %%)" % (label, summary, MEAN_LIMIT,
                                                    100 * FAR_FRACTION))
    return summary


def text_of(kind, path, folder):
    """What the file says as text: the SVG's own bytes, the EPS's strings unescaped, the PDF's
    through pdftotext (its streams are compressed)."""
    if kind == "pdf":
        done = subprocess.run(["pdftotext", path, "-"], cwd=folder, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60)
        if done.returncode != 0 or done.stderr:
            fail("pdftotext: exit status %d, stderr %r" % (done.returncode, done.stderr))
        return done.stdout.decode()
    with open(path, "rb") as f:
        said = f.read().decode("utf-8", "replace")
    return re.sub(r"\\([()\\])", r"\1", said) if kind == "eps" else said


def check_formats(program, folder):
    given = ["--size", "%dx%d" % SIZE, "-f", "peaks(x,y) + x/10"]
    expect("the PNG", program.run(given + ["-o", "out.png"], folder), 0,
           wrote("out.png", SIZE).replace("peaks", r"peaks\(x,y\) \+ x/10"), "")
    for kind in ["svg", "pdf", "eps"]:
        name = "out." + kind
        expect("the " + kind.upper(), program.run(given + ["-o", name], folder), 0,
               wrote(name, SIZE).replace("peaks", r"peaks\(x,y\) \+ x/10"), "")
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            head = f.read(8)
        if kind == "pdf" and b"/FlateDecode" not in open(path, "rb").read():
            fail("the PDF's streams are not compressed")
        if not head.startswith({"svg": b"<?xml", "pdf": b"%PDF", "eps": b"%!PS"}[kind]):
            fail("%s starts with %r" % (name, head))
        said = text_of(kind, path, folder)
        for line in ["z = peaks(x,y) + x/10", "x -3 to 3", "0.5"]:
            if line not in said:
                fail("%s: the legend's %r is not in the file as text" % (name, line))
        measured = compare_near(name, os.path.join(folder, "out.png"),
                                read_back(kind, path, folder))
        print("ok   %s read back like the PNG: %s, %d bytes, the legend as text"
              % (name, measured, os.path.getsize(path)))


def caption(program, folder, name, kind):
    """The picture's caption strip for a --grid table in a file of that name, and the file."""
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        f.write("1,2,3\n2,3,1\n3,1,2\n")
    output = "caption." + kind
    code, out, err = program.run(["--grid", name, "--size", "%dx%d" % SIZE, "-o", output], folder)
    if code != 0 or err != "":
        fail("--grid %s: exit status %d, stderr %r" % (name, code, err))
    if kind == "svg":
        return text_of("svg", os.path.join(folder, output), folder)
    _, _, rows = read_png(os.path.join(folder, output))
    return [bytes(rows[r][:SIZE[0] * 3 // 2 * 3]) for r in range(SIZE[1] // 12)]


def check_characters(program, folder):
    # π and é have glyphs; 中 has none in the font, and is drawn as the replacement character.
    pi = caption(program, folder, "\u03c0-\u00e9t\u00e9.csv", "png")
    ascii = caption(program, folder, "p-ete.csv", "png")
    missing = caption(program, folder, "\u4e2d.csv", "png")
    replacement = caption(program, folder, "\ufffd.csv", "png")
    if pi == ascii or missing != replacement:
        fail("the caption: %s drawn as ASCII, %s the missing glyph as U+FFFD"
             % (pi == ascii, missing == replacement))
    if "z = grid \u03c0-\u00e9t\u00e9.csv</text>" not in caption(program, folder,
                                                             "\u03c0-\u00e9t\u00e9.csv", "svg"):
        fail("the SVG's caption does not hold the characters")
    print("ok   a caption beyond ASCII is drawn as its characters, a glyph the font lacks as "
          "U+FFFD, and the SVG holds the characters")


def check_limit(program, folder):
    expect("a grid too large for a vector file",
           program.run(["--samples-x", "600", "--samples-y", "600", "--subdivisions-x", "1",
                        "--subdivisions-y", "1", "-o", "big.pdf"], folder), 2, "",
           r'surface-preview: --output "big\.pdf": the grid drawn has 599 x 599 = 358801 cells; '
           r"a vector picture \(PDF\) takes at most 250000, each cell a polygon of the file: use "
           r"fewer samples or subdivisions, or a PNG\n")
    if os.path.exists(os.path.join(folder, "big.pdf")):
        fail("the refused picture was written")


def check_vector(arguments):
    program = Program(arguments.program, arguments.runner)
    folder = fresh_folder(arguments.work, "vector")
    check_formats(program, folder)
    check_characters(program, folder)
    check_limit(program, folder)
