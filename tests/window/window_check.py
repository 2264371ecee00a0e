#!/usr/bin/env python3
"""Opens window_events on an X display and drives it as a user would, with xdotool.

Waits for its window, takes a screenshot of it with xwd once the program said that its first
frame is on the screen (the window must be filled with the program's clear colour), drags the mouse over it with the left button down, presses s, then q,
and checks the events the program printed and that it ended on the q.

  window_check.py --program PATH [--runner wine [--session]] [--own-display] --work DIR

--own-display starts an Xvfb of its own on a free display number and stops it by its pid;
otherwise the test uses $DISPLAY (the Wine session's own Xvfb, for the Windows build).
--session runs the program in a Wine session of its own, as ./run.sh --windows does
(tools/wine-session.sh --user-display, its prefix in the work folder): its window must open on
the display of the test, $DISPLAY, not on an Xvfb of that session.
"""
import os
import signal
import subprocess

from x_session import Program, SAFETY_NET, fail, read_xwd, stop, window_test_setup, xdotool

WINE_SESSION = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                            "wine-session.sh")
WIDTH, HEIGHT = 320, 240
CLEAR_COLOUR = (204, 51, 102)  # window_events.cpp
DRAG = (40, -25)
# SAFETY_NET (x_session) bounds any single wait; the program itself gives up after 20 s.


def clear_colour_area(rows):
    """(count, left, top, right, bottom) of the pixels in the clear colour, or None."""
    points = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if p == CLEAR_COLOUR]
    if not points:
        return None
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    return len(points), min(xs), min(ys), max(xs) + 1, max(ys) + 1


def screenshot_client_area(env, window, path):
    """The window's client area (left, top) within it: a screenshot of the window, taken once
    the program said that its first frame is on the screen, must show exactly WIDTH x HEIGHT
    pixels of the clear colour, as one rectangle."""
    subprocess.run(["xwd", "-silent", "-id", window, "-out", path], env=env, check=True,
                   timeout=SAFETY_NET)
    width, height, rows = read_xwd(path)
    area = clear_colour_area(rows)
    if area:
        count, left, top, right, bottom = area
        if (right - left, bottom - top) == (WIDTH, HEIGHT) and count == WIDTH * HEIGHT:
            return left, top
    fail("%s (%dx%d): the clear colour %s is not one %dx%d rectangle; it is %s"
         % (path, width, height, CLEAR_COLOUR, WIDTH, HEIGHT,
            "nowhere" if area is None else "%d pixels within (%d, %d)-(%d, %d)" % area))


# --- The test ----------------------------------------------------------------------------------

def main():
    args, server, env = window_test_setup()
    # A title of this run's own: other windows may share the display.
    title = "window_events %d" % os.getpid()
    command = ([args.runner] if args.runner else []) + [os.path.abspath(args.program), title]
    if args.session:
        command = [WINE_SESSION, "--user-display", os.path.join(args.work, "wineprefix")] + command
    program = Program(command, env, "window_events")
    try:
        program.expect("ready")
        window = xdotool(env, "search", "--onlyvisible", "--name", "^%s$" % title)
        window = window.split()[0]
        left, top = screenshot_client_area(env, window, os.path.join(args.work, "window.xwd"))

        # A drag from the client area's middle, the button down throughout. The program takes the
        # cursor from its motion events, which come in order with the button's: no pauses.
        x, y = left + WIDTH // 2, top + HEIGHT // 2
        xdotool(env, "mousemove", "--sync", "--window", window, x, y, "mousedown", 1,
                "mousemove", "--sync", "--window", window, x + DRAG[0], y + DRAG[1], "mouseup", 1)
        program.expect("drag %d,%d" % DRAG)
        xdotool(env, "key", "s")
        program.expect("key s")
        xdotool(env, "key", "q")
        program.expect("key q")
        try:
            status = program.process.wait(timeout=SAFETY_NET)
        except subprocess.TimeoutExpired:
            fail("window_events did not end after the key q")
        # Under Wine the process may end killed (-9) after its exit: wineserver ends the threads
        # that Wine's window system still runs once the program has called ExitProcess (which
        # the session's shell gives as 128 + 9).
        killed = -signal.SIGKILL if not args.session else 128 + signal.SIGKILL
        if status != 0 and not (args.runner and status == killed):
            fail("window_events ended with status %d after the key q" % status)
        program.expect_end()
        print("ok: %s" % ", ".join(program.printed))
    finally:
        stop(program.process)
        if server:
            stop(server)


if __name__ == "__main__":
    main()
