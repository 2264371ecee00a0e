#!/usr/bin/env python3
"""Runs surface-preview --window on an X display and drives it as a user would, with xdotool.

Waits for its window and checks that it shows what a headless run of the printed view draws;
drags over it, presses ] and Z and turns the wheel, and checks the printed view lines (turned
by the drag, subdivisions, z-scale and zoom up by one step) and that the window then shows another picture; presses
s and checks that the saved PNG equals, pixel for pixel, what a headless run with the command
line in the file's text chunk writes, and that the window shows that picture; presses q.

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
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "tests", "window"))
from x_session import (Program, SAFETY_NET, fail, read_xwd, stop,  # noqa: E402
                       window_test_setup, xdotool)
from png_reader import png_texts, read_png  # noqa: E402

WIDTH, HEIGHT = 240, 180
TIME_ROWS = 16  # the bottom rows that hold the time (preview_window.cpp: text 9 high, 4 up)
DRAG = (30, 20)
DEGREES_PER_PIXEL = 0.5  # window_controls.h
STEP = 1.25
VIEW = re.compile(r"view: azimuth (\S+), elevation (\S+), zoom (\S+), "
                  r"subdivisions (\d+) x (\d+), z-scale (\S+)$")


def view_of(line):
    match = VIEW.match(line)
    if not match:
        fail("not a view line: %r" % line)
    names = ("azimuth", "elevation", "zoom", "subdivisions_x", "subdivisions_y", "z_scale")
    return {name: float(value) for name, value in zip(names, match.groups())}


def expect_view(program, label, wanted):
    line = program.next_line()
    got = view_of(line)
    for name, value in wanted.items():
        if abs(got[name] - value) > 1e-12 * max(1.0, abs(value)):
            fail("%s: %r has %s %r, not %r" % (label, line, name, got[name], value))
    return got


def headless(args, env, arguments, output):
    """Runs the program without a window, writing `output`; returns its picture's rows."""
    command = ([args.runner] if args.runner else []) + [os.path.abspath(args.program)]
    command += [a for a in arguments if not a.startswith("--output=")] + ["--output=" + output]
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=240)
    if done.returncode != 0:
        fail("%s: status %d: %s" % (" ".join(command), done.returncode, done.stderr.strip()))
    return picture_rows(output)


def picture_rows(path):
    width, height, rows = read_png(path)
    if (width, height) != (WIDTH, HEIGHT):
        fail("%s is %d x %d, not %d x %d" % (path, width, height, WIDTH, HEIGHT))
    return [[tuple(row[i:i + 3]) for i in range(0, len(row), 3)] for row in rows]


def view_arguments(view):
    """The headless options of a printed view, the others at the window's."""
    return ["--size=%dx%d" % (WIDTH, HEIGHT), "--azimuth=%r" % view["azimuth"],
            "--elevation=%r" % view["elevation"], "--zoom=%r" % view["zoom"],
            "--subdivisions-x=%d" % view["subdivisions_x"],
            "--subdivisions-y=%d" % view["subdivisions_y"], "--z-scale=%r" % view["z_scale"]]


def shows(rows, picture):
    """Whether the screenshot `rows` holds `picture` somewhere (under Wine the window has a
    frame), the time's rows aside."""
    for top in range(len(rows) - HEIGHT + 1):
        for left in range(len(rows[0]) - WIDTH + 1):
            if all(rows[top + y][left:left + WIDTH] == picture[y]
                   for y in range(HEIGHT - TIME_ROWS)):
                return True
    return False


def wait_until_shown(env, window, path, picture, label):
    """Screenshots until the window shows `picture` (the last frame may be on its way)."""
    deadline = time.monotonic() + SAFETY_NET
    while True:
        subprocess.run(["xwd", "-silent", "-id", window, "-out", path], env=env, check=True,
                       timeout=SAFETY_NET)
        _, _, rows = read_xwd(path)
        if shows(rows, picture):
            return
        if time.monotonic() > deadline:
            fail("%s: the window (%s) never showed the headless picture" % (label, path))
        time.sleep(0.2)


def main():
    args, server, env = window_test_setup()
    args.program = os.path.abspath(args.program)
    os.chdir(args.work)  # relative names, which Wine takes as they are
    for name in os.listdir("."):
        if name.endswith(".png"):
            os.remove(name)

    command = ([args.runner] if args.runner else []) + [
        os.path.abspath(args.program), "--window", "--size", "%dx%d" % (WIDTH, HEIGHT),
        "-o", "saved.png"]
    program = None
    try:
        program = Program(command, env, "surface-preview --window")
        title = program.next_line()
        if not title.startswith("window: "):
            fail("the first line is not the window's title: %r" % title)
        title = title[len("window: "):]
        first = view_of(program.next_line())
        window = xdotool(env, "search", "--sync", "--onlyvisible", "--name",
                         "^" + re.sub(r"([][(){}.*+?^$|\\])", r"\\\1", title) + "$").split()[0]
        initial = headless(args, env, view_arguments(first), "initial.png")
        wait_until_shown(env, window, "initial.xwd", initial, "at the start")

        # A drag from the middle, the button down throughout: one view line, turned by it.
        _, _, rows = read_xwd("initial.xwd")
        left, top = len(rows[0]) - WIDTH, len(rows) - HEIGHT  # a frame, if any, lies above/left
        x, y = left + WIDTH // 2, top + HEIGHT // 2
        # One xdotool run, each move waited for and a pause after each step: on a busy machine a
        # press and release sent at once could reach the window before the move between them.
        xdotool(env, "mousemove", "--sync", "--window", window, x, y, "sleep", "0.2",
                "mousedown", 1, "sleep", "0.2",
                "mousemove", "--sync", "--window", window, x + DRAG[0], y + DRAG[1], "sleep", "0.2",
                "mouseup", 1)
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
        wait_until_shown(env, window, "saved.xwd", saved, "after the keys")

        xdotool(env, "key", "q")
        try:
            status = program.process.wait(timeout=SAFETY_NET)
        except subprocess.TimeoutExpired:
            fail("surface-preview --window did not end after the key q")
        # Under Wine the process may end killed (-9) after its exit (x_session, window_check).
        if status != 0 and not (args.runner and status == -signal.SIGKILL):
            fail("surface-preview --window ended with status %d after the key q" % status)
        program.expect_end()
        print("ok: %s" % "; ".join(program.printed))
    finally:
        if program:
            stop(program.process)
        if server:
            stop(server)


if __name__ == "__main__":
    main()
