#!/usr/bin/env python3
"""Opens window_events on an X display and drives it as a user would, with xdotool.

Waits for its window, takes a screenshot of it with xwd (the window must be filled with the
program's clear colour), drags the mouse over it with the left button down, presses s, then q,
and checks the events the program printed and that it ended on the q.

  window_check.py --program PATH [--runner wine] [--own-display] --work DIR

--own-display starts an Xvfb of its own on a free display number and stops it by its pid;
otherwise the test uses $DISPLAY (the Wine session's own Xvfb, for the Windows build).
"""
import argparse
import os
import queue
import signal
import struct
import subprocess
import sys
import threading
import time

WIDTH, HEIGHT = 320, 240
CLEAR_COLOUR = (204, 51, 102)  # window_events.cpp
DRAG = (40, -25)
SAFETY_NET = 60  # seconds for any single wait; the program itself gives up after 20


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


# --- The X display -----------------------------------------------------------------------------

def display_taken(n):
    # As tools/wine-session.sh: a socket or lock file, or the abstract socket of an X server of
    # another chroot on this machine.
    if os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
        return True
    try:
        with open("/proc/net/unix") as f:
            return any(line.rstrip().endswith("@/tmp/.X11-unix/X%d" % n) for line in f)
    except OSError:
        return False


def start_xvfb():
    """(the Xvfb process, its display name) on the first free number that it could take."""
    for n in range(91, 191):
        if display_taken(n):
            continue
        server = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + SAFETY_NET
        while server.poll() is None and time.monotonic() < deadline:
            if os.path.exists("/tmp/.X11-unix/X%d" % n):
                return server, ":%d" % n
            time.sleep(0.05)
        # Taken meanwhile by another server, which this one then left alone: the next number.
        stop(server)
    fail("no free X display for Xvfb")


def stop(process):
    if process.poll() is None:
        process.terminate()
    try:
        process.wait(timeout=SAFETY_NET)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


# --- The program and its output ----------------------------------------------------------------

class Program:
    """The program running, its standard output read line by line as it comes."""

    def __init__(self, command, env):
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        self.printed = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\r\n"))
        self.lines.put(None)

    def expect(self, wanted):
        """Waits for the next line, which must be `wanted`."""
        try:
            line = self.lines.get(timeout=SAFETY_NET)
        except queue.Empty:
            line = "(nothing within %d s)" % SAFETY_NET
        if line is None:
            line = "(the end of its output)"
        else:
            self.printed.append(line)
        if line != wanted:
            fail("window_events printed %r where %r was due; before it: %r"
                 % (line, wanted, self.printed[:-1]))


    def expect_end(self):
        """The program has ended: nothing more may follow what it printed. Its end is its exit,
        not the end of the pipe: under Wine, the desktop process that its window started keeps
        the pipe open."""
        try:
            self.process.wait(timeout=SAFETY_NET)
        except subprocess.TimeoutExpired:
            pass
        rest = []
        while True:
            try:
                line = self.lines.get(timeout=1)
            except queue.Empty:
                break
            if line is None:
                break
            rest.append(line)
        if rest:
            fail("window_events printed more than it was asked to: %r" % rest)


def xdotool(env, *arguments):
    done = subprocess.run(["xdotool"] + [str(a) for a in arguments], env=env,
                          capture_output=True, text=True, timeout=SAFETY_NET)
    if done.returncode != 0:
        fail("xdotool %s: %s" % (" ".join(map(str, arguments)), done.stderr.strip()))
    return done.stdout


# --- The screenshot ----------------------------------------------------------------------------

def read_xwd(path):
    """(width, height, pixels): an xwd file of a true-colour window, as rows of (r, g, b)."""
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    (header_size, version, pixmap_format, _depth, width, height, _xoffset, byte_order,
     _bitmap_unit, _bitmap_bit_order, _bitmap_pad, bits_per_pixel, bytes_per_line, _visual_class,
     red_mask, green_mask, blue_mask, _bits_per_rgb, _entries, colours) = fields[:20]
    if version != 7 or pixmap_format != 2 or bits_per_pixel not in (24, 32):
        fail("%s: an xwd file of another kind (version %d, format %d, %d bits per pixel)"
             % (path, version, pixmap_format, bits_per_pixel))
    at = header_size + 12 * colours
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return ((value & mask) >> shift) * 255 // (mask >> shift)

    rows = []
    for y in range(height):
        row = data[at + y * bytes_per_line:at + y * bytes_per_line + width * step]
        rows.append([tuple(channel(int.from_bytes(row[i:i + step], order), mask)
                           for mask in (red_mask, green_mask, blue_mask))
                     for i in range(0, len(row), step)])
    return width, height, rows


def clear_colour_area(rows):
    """(count, left, top, right, bottom) of the pixels in the clear colour, or None."""
    points = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if p == CLEAR_COLOUR]
    if not points:
        return None
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    return len(points), min(xs), min(ys), max(xs) + 1, max(ys) + 1


def screenshot_client_area(env, window, path):
    """The window's client area (left, top) within it: a screenshot of the window must show
    exactly WIDTH x HEIGHT pixels of the clear colour, as one rectangle. Taken again until then
    (the last frame may still be on its way to the server), within the safety net."""
    deadline = time.monotonic() + SAFETY_NET
    while True:
        subprocess.run(["xwd", "-silent", "-id", window, "-out", path], env=env, check=True,
                       timeout=SAFETY_NET)
        width, height, rows = read_xwd(path)
        area = clear_colour_area(rows)
        if area:
            count, left, top, right, bottom = area
            if (right - left, bottom - top) == (WIDTH, HEIGHT) and count == WIDTH * HEIGHT:
                return left, top
        if time.monotonic() > deadline:
            fail("%s (%dx%d): the clear colour %s is not one %dx%d rectangle; it is %s"
                 % (path, width, height, CLEAR_COLOUR, WIDTH, HEIGHT,
                    "nowhere" if area is None else
                    "%d pixels within (%d, %d)-(%d, %d)" % area))
        time.sleep(0.2)


# --- The test ----------------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--runner")
    parser.add_argument("--own-display", action="store_true")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)

    server = None
    env = dict(os.environ, WINEDEBUG="-all")
    if args.own_display:
        server, env["DISPLAY"] = start_xvfb()
    elif not env.get("DISPLAY"):
        fail("no X display: run the Windows build's tests in tools/wine-session.sh")
    # A title of this run's own: other windows may share the display.
    title = "window_events %d" % os.getpid()
    command = ([args.runner] if args.runner else []) + [os.path.abspath(args.program), title]
    program = Program(command, env)
    try:
        program.expect("ready")
        window = xdotool(env, "search", "--sync", "--onlyvisible", "--name", "^%s$" % title)
        window = window.split()[0]
        left, top = screenshot_client_area(env, window, os.path.join(args.work, "window.xwd"))

        # A drag from the client area's middle, the button down throughout.
        x, y = left + WIDTH // 2, top + HEIGHT // 2
        xdotool(env, "mousemove", "--window", window, x, y)
        xdotool(env, "mousedown", 1)
        xdotool(env, "mousemove", "--window", window, x + DRAG[0], y + DRAG[1])
        xdotool(env, "mouseup", 1)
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
        # that Wine's window system still runs once the program has called ExitProcess.
        if status != 0 and not (args.runner and status == -signal.SIGKILL):
            fail("window_events ended with status %d after the key q" % status)
        program.expect_end()
        print("ok: %s" % ", ".join(program.printed))
    finally:
        stop(program.process)
        if server:
            stop(server)


if __name__ == "__main__":
    main()
