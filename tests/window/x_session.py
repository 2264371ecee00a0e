"""What the window tests share: an X display (an Xvfb of their own, on a free display number,
stopped by its pid), the program under test with its standard output read line by line as it
comes, xdotool to give it input, and xwd screenshots read in Python."""
import argparse
import os
import queue
import select
import struct
import subprocess
import sys
import threading

SAFETY_NET = 60  # seconds for any single wait



def window_test_setup():
    """The arguments that both window tests take (--program, --runner under Wine, --session for a
    Wine session of the program's own, --own-display for an Xvfb of their own, --work), and the X session: (arguments, the Xvfb started or None,
    the environment for the program). The work folder exists."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--runner")
    parser.add_argument("--session", action="store_true")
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
    return args, server, env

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
    """(the Xvfb process, its display name) on the first free number that it could take. Xvfb
    writes the number to the descriptor of -displayfd once it takes clients, and closes it
    without a word when it cannot start (the number was taken meanwhile: the next one)."""
    for n in range(91, 191):
        if display_taken(n):
            continue
        ready, ready_for_xvfb = os.pipe()
        server = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp", "-displayfd", str(ready_for_xvfb)],
                                  pass_fds=(ready_for_xvfb,), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        os.close(ready_for_xvfb)
        with os.fdopen(ready) as f:
            shown = f.readline().strip()
        if shown == str(n):
            return server, ":%d" % n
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
    """The program running, its standard output read line by line as it comes. Its output ends
    with its exit, not with the end of the pipe: under Wine, the desktop process that its window
    started keeps the pipe open."""

    def __init__(self, command, env, name):
        self.name = name
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE)
        self.lines = queue.Queue()
        self.printed = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        """Queues each line as it comes, then None once the program has ended: when it exits,
        all that it wrote is in the pipe, and is read before the None."""
        out = self.process.stdout.fileno()
        os.set_blocking(out, False)
        exited = os.pidfd_open(self.process.pid)
        pending = b""
        ended = False
        while not ended:
            readable, _, _ = select.select([out, exited], [], [])
            ended = exited in readable
            while True:
                try:
                    chunk = os.read(out, 65536)
                except BlockingIOError:
                    break
                if not chunk:
                    ended = True
                    break
                *lines, pending = (pending + chunk).split(b"\n")
                for line in lines:
                    self.lines.put(line.decode(errors="replace").rstrip("\r"))
        if pending:
            self.lines.put(pending.decode(errors="replace").rstrip("\r"))
        os.close(exited)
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
            fail("%s printed %r where %r was due; before it: %r"
                 % (self.name, line, wanted, self.printed[:-1]))

    def next_line(self):
        """The next line that the program prints, which must come within the safety net."""
        try:
            line = self.lines.get(timeout=SAFETY_NET)
        except queue.Empty:
            fail("%s printed nothing within %d s after %r" % (self.name, SAFETY_NET, self.printed))
        if line is None:
            fail("%s ended its output after %r" % (self.name, self.printed))
        self.printed.append(line)
        return line

    def expect_end(self):
        """The program has ended: nothing more may follow what it printed."""
        rest = []
        while True:
            try:
                line = self.lines.get(timeout=SAFETY_NET)
            except queue.Empty:
                fail("%s did not end within %d s after %r" % (self.name, SAFETY_NET, self.printed))
            if line is None:
                break
            rest.append(line)
        if rest:
            fail("%s printed more than it was asked to: %r" % (self.name, rest))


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
