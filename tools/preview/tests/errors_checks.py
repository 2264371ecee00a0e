"""errors: every kind of bad input gives one line on standard error, its exit status, and no file
written or changed."""

import os
import re

from preview_program import Program, fail, fresh_folder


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
        ("not a picture's name", program, ["-o", "picture.jpg"], 2,
         r'--output "picture\.jpg": surface-preview writes PNG, SVG, PDF and EPS files; give a '
         r"name that ends in \.png, \.svg, \.pdf or \.eps"),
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
