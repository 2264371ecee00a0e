"""cases: the ordinary inputs that once gave bad pictures, each with its exit status, its lines and
its picture, and the command line that the picture carries."""

import os
import re
import shlex

from picture_measures import check_legend, is_plate, surface_box
from png_reader import pixel, png_texts, read_png
from preview_program import FITTED, Program, fail, fresh_folder, summary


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


def check_text_chunk(label, path, given, program, folder, status, err):
    """The command line in the file, which makes the same picture again (run here on Linux) with
    the same exit status `status` and standard error `err`."""
    texts = png_texts(path)
    line = texts.get("Command line")
    if line is None or shlex.split(line) != ["surface-preview"] + given:
        fail("%s: the text chunk %r, not the command line %r" % (label, texts, given))
    if program.runner:
        return "text chunk " + line
    again = fresh_folder(folder, "again")
    code, _, err_again = program.run(shlex.split(line)[1:], again)
    if code != status or err_again != err:
        fail("%s: %s: exit status %d, stderr %r" % (label, line, code, err_again))
    if read_png(os.path.join(again, "out.png")) != read_png(path):
        fail("%s: %s makes another picture" % (label, line))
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
        chunk = check_text_chunk(label, os.path.join(folder, "out.png"), given, program, folder,
                                 code, err)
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
