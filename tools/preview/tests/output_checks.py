"""output: where the picture goes: standard output, devices, FIFOs and links written in place, and
no temporary file left behind by a signal."""

import os
import re
import shlex
import shutil
import signal
import stat
import subprocess
import tempfile
import threading
import time

from png_reader import png_texts, read_png_data
from preview_program import (FITTED, PROGRAM_ENVIRONMENT, Program, expect, expect_files, fail,
                             fresh_folder, summary, wrote)


SMALL = ["--size", "64x48"]
WINE_CTRL_C_STATUS = 0xC000013A & 0xFF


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
        # The picture is written, but its report is lost: a failed run all the same.
        expect("the report into a full device",
               program.run(["-o", "/dev/null"] + SMALL, folder, stdout=full), 1, None,
               r"surface-preview: cannot write the report to standard output: No space left on "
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
        with tempfile.TemporaryFile() as out_file, tempfile.TemporaryFile() as err_file:
            running = subprocess.Popen(program.command(long_run), cwd=folder,
                                       env=PROGRAM_ENVIRONMENT, stdout=out_file,
                                       stderr=err_file)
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
            err_file.seek(0)
            err = err_file.read()
        # Ended by the signal, as the default action ends a program; on Windows the program
        # ends itself on Ctrl-C with STATUS_CONTROL_C_EXIT, of which Wine's exit status keeps the
        # low byte (Wine's own handler would end it with 0).
        ended = WINE_CTRL_C_STATUS if program.runner else -number
        if running.returncode != ended or out or err:
            fail("%s: exit status %d (not %d), stdout %r, stderr %r"
                 % (number.name, running.returncode, ended, out, err))
        expect_files(number.name, folder, [])
        print("ok   %s during a long run removes %s" % (number.name, made[0]))


def check_text_beyond_ascii(program, folder):
    """A command line beyond ASCII goes into the file as UTF-8 (an iTXt chunk) and reads back."""
    name = "\u00e9t\u00e9 \u03c0.png"
    expect("-o " + name, program.run(["-o", name] + SMALL, folder), 0, wrote(name), "")
    line = png_texts(os.path.join(folder, name)).get("Command line")
    if line is None or shlex.split(line) != ["surface-preview", "-o", name] + SMALL:
        fail("-o %s: the text chunk holds %r" % (name, line))
    print("ok   -o %s: its command line reads back from the file" % name)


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
    check_text_beyond_ascii(program, fresh_folder(arguments.work, "text-beyond-ascii"))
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
