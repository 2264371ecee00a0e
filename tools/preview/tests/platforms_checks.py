"""agree: the Linux and the Windows program draw the same picture of an expression."""

import os

from picture_measures import compare
from preview_program import Program, fail, fresh_folder


def check_agree(arguments):
    if not os.path.exists(arguments.linux):
        fail("no Linux build of surface-preview at %s: the build's linux_surface_preview makes it"
             % arguments.linux)
    folder = fresh_folder(arguments.work, "agree")
    # An expression that calls a built-in: muparser's arithmetic must round alike on both.
    given = ["-f", "peaks(x,y) + sin(2*x)*cos(3*y)/5", "--size", "320x240"]
    for name, program in [("linux", Program(arguments.linux, None)),
                          ("windows", Program(arguments.windows, arguments.runner))]:
        code, out, err = program.run(given + ["-o", name + ".png"], folder)
        if code != 0 or err != "":
            fail("%s: exit status %d, stderr %r" % (name, code, err))
    compare(os.path.join(folder, "linux.png"), os.path.join(folder, "windows.png"), 0.5, 24)
    print("ok   Linux and Windows agree")
