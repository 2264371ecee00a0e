#!/usr/bin/env python3
"""host-check.exe, the Windows program, beside the Linux host-check built from the same sources:
for every file, as it is, with --json and with --any-module, both must write the same standard
output and standard error and end with the same status, byte for byte.

The files: the ones given; a sample of the regular files of the folders given (Linux and Windows
programs and libraries, and whatever else lies there); the hand-made PE32 hosts of
pe_host_writer.py, one per rule of the Windows loader; and files that cannot be checked (empty,
text, the first given file cut short at a few lengths, a folder, a name that does not exist),
and a copy of the first given file under a name beyond ASCII.
And the command line: no file, an unknown option, --help.

  windows_agrees.py LINUX_HOST_CHECK TABLE.def WORK_DIR SAMPLE FILE_OR_FOLDER... -- WINDOWS...

WINDOWS is the command that runs host-check.exe (the Windows build's emulator and the program).
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_host_writer  # noqa: E402


def sampled(folder, count):
    """Up to `count` regular files of `folder`, spread over its sorted names."""
    names = sorted(name for name in os.listdir(folder)
                   if os.path.isfile(os.path.join(folder, name))
                   and not os.path.islink(os.path.join(folder, name)))
    step = max(1, len(names) // count)
    return [os.path.join(folder, name) for name in names[::step][:count]]


def bad_files(folder, host):
    """Files that host-check cannot check, made in `folder`, and two names that are no files."""
    os.makedirs(folder)
    empty = os.path.join(folder, "empty.exe")
    text = os.path.join(folder, "text.exe")
    with open(empty, "wb"):
        pass
    with open(text, "w") as f:
        f.write("This is not a program.\n")
    files = [empty, text, folder, os.path.join(folder, "missing.exe")]
    with open(host, "rb") as f:
        data = f.read()
    for length in (2, 64, 400, len(data) // 2, len(data) - 1):
        cut = os.path.join(folder, f"{os.path.basename(host)}.{length}")
        with open(cut, "wb") as f:
            f.write(data[:length])
        files.append(cut)
    return files


def main():
    split = sys.argv.index("--")
    linux, table, work, sample = sys.argv[1:5]
    given = sys.argv[5:split]
    windows = sys.argv[split + 1:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    files = []
    for item in given:
        files += sampled(item, int(sample)) if os.path.isdir(item) else [item]
    handmade = os.path.join(work, "handmade")
    os.makedirs(handmade)
    files += [os.path.join(handmade, name)
              for name in pe_host_writer.loader_cases(table, handmade)]
    first_host = next(item for item in given if os.path.isfile(item))
    files += bad_files(os.path.join(work, "bad"), first_host)
    # A name beyond ASCII and beyond any one code page reaches the program as it was typed.
    beyond_ascii = os.path.join(work, "h\u00f4te-\u03c0-\u0436.exe")
    shutil.copy(first_host, beyond_ascii)
    files.append(beyond_ascii)

    commands = [[], ["--bogus", first_host], ["--help"]]
    for path in files:
        commands += [[path], ["--json", path], ["--any-module", path]]

    environment = dict(os.environ, WINEDEBUG="-all")
    failures = []
    statuses = [0, 0, 0]
    for arguments in commands:
        linux_run, windows_run = (
            subprocess.run(program + arguments, capture_output=True, env=environment,
                           timeout=120)
            for program in ([linux], windows))
        if linux_run.returncode in (0, 1, 2):
            statuses[linux_run.returncode] += 1
        if ((linux_run.returncode, linux_run.stdout, linux_run.stderr)
                != (windows_run.returncode, windows_run.stdout, windows_run.stderr)):
            failures.append(
                f"host-check {' '.join(arguments)}:\n"
                f"  Linux:   exit {linux_run.returncode}, output {linux_run.stdout[:300]!r}, "
                f"errors {linux_run.stderr[:300]!r}\n"
                f"  Windows: exit {windows_run.returncode}, output {windows_run.stdout[:300]!r}, "
                f"errors {windows_run.stderr[:300]!r}")
    print(f"{len(commands)} command lines on {len(files)} files ({statuses[0]} all present, "
          f"{statuses[1]} some missing, {statuses[2]} not checked, by the Linux program): "
          f"{len(commands) - len(failures)} alike, {len(failures)} differ")
    for failure in failures:
        print(failure)
    if 0 in statuses:
        print("the files do not give every verdict (all present, some missing, not checked)")
        return 1
    if failures:
        return 1
    shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
