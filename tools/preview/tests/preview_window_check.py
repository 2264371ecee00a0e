#!/usr/bin/env python3
"""Runs surface-preview --window on an X display and drives it as a user would, with xdotool.

Every wait is for a line that the program prints: its view lines come once a frame that shows
the view is on the screen, so a screenshot taken then must show it (no polling, no pauses).

Checks that the window shows what a headless run of the printed view draws; drags over it,
presses ] and Z and turns the wheel, and checks the printed view lines (turned by the drag,
subdivisions, z-scale and zoom up by one step) and that the window then shows another picture;
presses s and checks that the saved PNG equals, pixel for pixel, what a headless run with the
command line in the file's text chunk writes, and that the window shows that picture; resizes the
window and checks that the picture fills it at its new size; presses q. Then, at a refinement
whose frames take long, a burst of keys must be drawn in at most two frames, the last reflecting
every key. And --window -o - is refused with one line.

The window's picture must equal the headless one everywhere but the bottom rows, where the
window shows the time of the plug-in's last call.

  preview_window_check.py --program PATH [--runner wine] [--own-display] --work DIR
"""
import os
import re
import shlex
import signal
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tests", "window"))
from x_session import (Program, SAFETY_NET, fail, read_xwd, stop,  # noqa: E402
                       window_test_setup, xdotool)
from png_reader import png_texts, read_png  # noqa: E402

WIDTH, HEIGHT = 240, 180
RESIZED = (300, 150)
TIME_ROWS = 20  # the bottom rows that hold the time (preview_window.cpp: text 13 high, 4 up,
# on a box 2 beyond it)
DRAG = (30, 20)
DEGREES_PER_PIXEL = 0.5  # window_controls.h
STEP = 1.25
VIEW = re.compile(r"view: azimuth (\S+), elevation (\S+), zoom (\S+), "
                  r"subdivisions (\d+) x (\d+), z-scale (\S+), size (\d+) x (\d+)$")
# Subdivisions at which a frame takes long (a second or more), beside the keys of a burst.
SLOW_SUBDIVISIONS = 80
BURST = 4


def view_of(line):
    match = VIEW.match(line)
    if not match:
        fail("not a view line: %r" % line)
    names = ("azimuth", "elevation", "zoom", "subdivisions_x", "subdivisions_y", "z_scale",
             "width", "height")
    return {name: float(value) for name, value in zip(names, match.groups())}


def expect_view(program, label, wanted):
    line = program.next_line()
    got = view_of(line)
    for name, value in wanted.items():
        if abs(got[name] - value) > 1e-12 * max(1.0, abs(value)):
            fail("%s: %r has %s %r, not %r" % (label, line, name, got[name], value))
    return got


def headless(args, env, arguments, output, size=(WIDTH, HEIGHT)):
    """Runs the program without a window, writing `output`; returns its picture's rows."""
    command = ([args.runner] if args.runner else []) + [os.path.abspath(args.program)]
    command += [a for a in arguments if not a.startswith("--output=")] + ["--output=" + output]
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=240)
    if done.returncode != 0:
        fail("%s: status %d: %s" % (" ".join(command), done.returncode, done.stderr.strip()))
    return picture_rows(output, size)


def picture_rows(path, size=(WIDTH, HEIGHT)):
    width, height, rows = read_png(path)
    if (width, height) != size:
        fail("%s is %d x %d, not %d x %d" % ((path, width, height) + size))
    return [[tuple(row[i:i + 3]) for i in range(0, len(row), 3)] for row in rows]


def view_arguments(view):
    """The headless options of a printed view, the others at the window's."""
    return ["--size=%dx%d" % (view["width"], view["height"]), "--azimuth=%r" % view["azimuth"],
            "--elevation=%r" % view["elevation"], "--zoom=%r" % view["zoom"],
            "--subdivisions-x=%d" % view["subdivisions_x"],
            "--subdivisions-y=%d" % view["subdivisions_y"], "--z-scale=%r" % view["z_scale"]]


def shows(rows, picture):
    """Whether the screenshot `rows` holds `picture` somewhere (under Wine the window has a
    frame), the time's rows aside."""
    width, height = len(picture[0]), len(picture)
    for top in range(len(rows) - height + 1):
        for left in range(len(rows[0]) - width + 1):
            if all(rows[top + y][left:left + width] == picture[y]
                   for y in range(height - TIME_ROWS)):
                return True
    return False


def screenshot(env, window, path):
    subprocess.run(["xwd", "-silent", "-id", window, "-out", path], env=env, check=True,
                   timeout=SAFETY_NET)
    return read_xwd(path)


def check_shown(env, window, path, picture, label):
    """The window, whose view line has come, shows `picture`."""
    width, height, rows = screenshot(env, window, path)
    if not shows(rows, picture):
        fail("%s: the window (%s, %d x %d) does not show the headless picture (%d x %d)"
             % (label, path, width, height, len(picture[0]), len(picture)))
    return rows


def check_refused(args, env):
    """--window -o -: one line on standard error, exit 2, no window."""
    command = ([args.runner] if args.runner else []) + [args.program, "--window", "-o", "-"]
    done = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, timeout=SAFETY_NET)
    lines = done.stderr.splitlines()
    if done.returncode != 2 or len(lines) != 1 or "-o -" not in lines[0] or done.stdout:
        fail("--window -o -: status %d, standard error %r, standard output %r"
             % (done.returncode, done.stderr, done.stdout))


def quit_window(args, program):
    xdotool(program.env, "key", "q")
    try:
        status = program.process.wait(timeout=SAFETY_NET)
    except subprocess.TimeoutExpired:
        fail("surface-preview --window did not end after the key q")
    # Under Wine the process may end killed (-9) after its exit (x_session, window_check).
    if status != 0 and not (args.runner and status == -signal.SIGKILL):
        fail("surface-preview --window ended with status %d after the key q" % status)
    program.expect_end()


def open_window(args, env, options):
    """The program started with a window and `options`: (the program, its window's id, the
    first view, printed once the first frame was on the screen)."""
    command = ([args.runner] if args.runner else []) + [
        args.program, "--window", "--size", "%dx%d" % (WIDTH, HEIGHT)] + options
    program = Program(command, env, "surface-preview --window")
    program.env = env
    title = program.next_line()
    if not title.startswith("window: "):
        fail("the first line is not the window's title: %r" % title)
    title = title[len("window: "):]
    first = view_of(program.next_line())
    window = xdotool(env, "search", "--onlyvisible", "--name",
                     "^" + re.sub(r"([][(){}.*+?^$|\\])", r"\\\1", title) + "$").split()[0]
    return program, window, first


def main():
    args, server, env = window_test_setup()
    args.program = os.path.abspath(args.program)
    os.chdir(args.work)  # relative names, which Wine takes as they are
    for name in os.listdir("."):
        if name.endswith(".png"):
            os.remove(name)

    program = None
    try:
        check_refused(args, env)
        program, window, first = open_window(args, env, ["-o", "saved.png"])
        initial = headless(args, env, view_arguments(first), "initial.png")
        rows = check_shown(env, window, "initial.xwd", initial, "at the start")

        # A drag from the middle, the button down throughout: one view line, turned by it. The
        # program takes the cursor from its motion events, so the moves and the button need no
        # pause between them.
        left, top = len(rows[0]) - WIDTH, len(rows) - HEIGHT  # a frame, if any, lies above/left
        x, y = left + WIDTH // 2, top + HEIGHT // 2
        xdotool(env, "mousemove", "--sync", "--window", window, x, y, "mousedown", 1,
                "mousemove", "--sync", "--window", window, x + DRAG[0], y + DRAG[1], "mouseup", 1)
        view = expect_view(program, "the drag", {
            "azimuth": first["azimuth"] + DEGREES_PER_PIXEL * DRAG[0],
            "elevation": first["elevation"] + DEGREES_PER_PIXEL * DRAG[1],
            "subdivisions_x": first["subdivisions_x"], "z_scale": first["z_scale"]})
        xdotool(env, "key", "bracketright")
        view = expect_view(program, "the key ]", {
            "azimuth": view["azimuth"], "subdivisions_x": first["subdivisions_x"] + 1,
            "subdivisions_y": first["subdivisions_y"] + 1})  # the fitted z-scale follows
        xdotool(env, "key", "Z")
        view = expect_view(program, "the key Z", {
            "subdivisions_x": view["subdivisions_x"], "z_scale": view["z_scale"] * STEP})
        xdotool(env, "click", "--window", window, 4)  # the wheel, one step up
        view = expect_view(program, "the wheel", {
            "zoom": first["zoom"] * STEP, "z_scale": view["z_scale"]})

        # The saved picture is the headless one of its command line, and the window shows it.
        xdotool(env, "key", "s")
        if program.next_line() != "saved: saved.png":
            fail("the key s printed %r, not 'saved: saved.png'" % program.printed[-1])
        saved = picture_rows("saved.png")
        line = png_texts("saved.png").get("Command line", "")
        words = shlex.split(line)
        if not words or words[0] != "surface-preview" or "--output=saved.png" not in words:
            fail("saved.png's command line is %r" % line)
        if headless(args, env, words[1:], "headless.png") != saved:
            fail("saved.png differs from what its command line draws: %r" % line)
        if headless(args, env, view_arguments(view), "printed.png") != saved:
            fail("saved.png differs from a headless run of the printed view %r"
                 % program.printed[-2])
        if saved == initial:
            fail("the drag and the keys left the picture as it was")
        check_shown(env, window, "saved.xwd", saved, "after the keys")

        # A new size: the picture is drawn again at that size and fills the window (beside the
        # frame that the window has under Wine, as at the start).
        frame = (len(rows[0]) - WIDTH, len(rows) - HEIGHT)
        xdotool(env, "windowsize", window, *RESIZED)
        resized_view = view_of(program.next_line())
        size = (int(resized_view["width"]), int(resized_view["height"]))
        resized = headless(args, env, view_arguments(resized_view), "resized.png", size)
        shot = check_shown(env, window, "resized.xwd", resized, "at the new size")
        if (len(shot[0]) - size[0], len(shot) - size[1]) != frame or size == (WIDTH, HEIGHT):
            fail("after the window was resized to %d x %d its picture is %d x %d in a window of "
                 "%d x %d" % (RESIZED + size + (len(shot[0]), len(shot))))
        for name in ("azimuth", "zoom", "subdivisions_x", "z_scale"):
            if resized_view[name] != view[name]:
                fail("the new size changed the view: %r" % program.printed[-1])
        quit_window(args, program)
        printed = program.printed

        # Frames that take long: a burst of keys that comes during one waits for that frame
        # alone, and the next frame takes all of them.
        program, window, first = open_window(args, env, [
            "--subdivisions-x", str(SLOW_SUBDIVISIONS), "--subdivisions-y",
            str(SLOW_SUBDIVISIONS), "-o", "slow.png"])
        # Keys 10 ms apart: GLFW takes a second press of a key at the same server time for a
        # duplicate of the first, and drops it.
        xdotool(env, "key", "--delay", "10", *(["Z"] * BURST))
        wanted = first["z_scale"] * STEP ** BURST
        for frame in (1, 2):
            view = view_of(program.next_line())
            if abs(view["z_scale"] - wanted) <= 1e-12 * wanted:
                break
            if frame == 2:
                fail("%d keys Z were not all drawn within two frames: %r"
                     % (BURST, program.printed))
        quit_window(args, program)
        print("ok: %s; %s" % ("; ".join(printed), "; ".join(program.printed)))
    finally:
        if program:
            stop(program.process)
        if server:
            stop(server)


if __name__ == "__main__":
    main()
