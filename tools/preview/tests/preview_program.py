"""surface-preview run as the checks run it: through the platform's runner (wine for the Windows
build) and, when PREVIEW_RUNNER is set, under that command prefix (e.g. "valgrind
--error-exitcode=99 -q"); and the lines it prints."""

import os
import re
import shlex
import shutil
import subprocess
import sys


PROGRAM_ENVIRONMENT = dict(os.environ, WINEDEBUG="-all")
# A command that every run of a program goes through, e.g. a memory checker.
RUNNER_PREFIX = shlex.split(os.environ.get("PREVIEW_RUNNER", ""))


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


class Program:
    """A program of the checks: `path`, through `runner` (None: run directly)."""

    def __init__(self, path, runner):
        self.path = os.path.abspath(path)
        self.runner = runner

    def command(self, arguments):
        return RUNNER_PREFIX + ([self.runner] if self.runner else []) + [self.path] + arguments

    def run(self, arguments, folder, binary=False, stdout=subprocess.PIPE, stdin=None):
        done = subprocess.run(self.command(arguments), cwd=folder, env=PROGRAM_ENVIRONMENT,
                              stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, timeout=240)
        out = done.stdout if binary or done.stdout is None else text(done.stdout)
        return done.returncode, out, text(done.stderr)


def text(output):
    """A program's output as text, its line ends as Python's text mode reads them."""
    return output.decode().replace("\r\n", "\n")


def fresh_folder(root, name):
    folder = os.path.join(root, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def expect(label, done, status, out, err):
    """`out` and `err` are patterns for re.fullmatch; `out` None when standard output goes
    elsewhere."""
    code, seen_out, seen_err = done
    if (code != status or (out is not None and not re.fullmatch(out, seen_out or ""))
            or not re.fullmatch(err, seen_err)):
        fail("%s: exit status %d (not %d), stdout %r, stderr %r (not %r)"
             % (label, code, status, seen_out, seen_err, err))
    print("ok   %s: %s" % (label, (seen_err or seen_out or "").strip()))


def expect_files(label, folder, names):
    left = sorted(os.listdir(folder))
    if left != sorted(names):
        fail("%s: the folder holds %s, not %s" % (label, left, sorted(names)))


SUMMARY = (r"surface-preview: wrote %s: %d x %d, z = %s, (values %s to %s|no surface drawn), "
           r"z-scale %s, [0-9]+\.[0-9]{2} s\n")


def summary(output, size, function, low, high, scale):
    """The line of a written picture, for re.fullmatch."""
    return SUMMARY % (re.escape(output), size[0], size[1], re.escape(function), low, high, scale)


FITTED = r"[0-9.e+-]+ \(fitted\)"


def wrote(output, size=(64, 48)):
    """The line of a picture of the default function written to `output`, for re.fullmatch."""
    return summary(output, size, "peaks", ".*", ".*", FITTED)
