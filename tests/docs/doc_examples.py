#!/usr/bin/env python3
"""Runs the shell examples of the project's documents and compares what they print with what the
documents show.

An example is a fenced block of a document:

  ```console   commands after "$ " (a line ending in a backslash goes on on the next line), each
               followed by the lines that it prints, standard output and standard error as a
               terminal shows them: the shown lines must be the two streams' lines, each stream
               in its own order. A line "..." stands for any number of lines. Times (a number
               followed by " s" or " ms") and the folders of the run are set aside. A command
               may end with "# exit status N"; without it its status is not compared.
  ```sh        commands only, one a line: each must end with status 0, its output is not shown.

A "text" block that starts with "$ " is refused: such an example would not be run. Every command
either runs here or matches one of NOT_RUN_HERE, which says where it is run instead; a command
whose program the test does not know fails it. Commands run with bash in a fresh folder per
block, with the build's programs first on PATH (Windows programs through the Windows build's
runner), the build tree linked as build/ or build-win32/ and the files given with --file; a
program may also be named by its path in the build tree (a Windows one is then run through the
runner). A command that needs the other platform's build (build-win32/, --windows or an .exe in
a Linux build, build/ in the Windows build) is left to that build's run of this test. "cat FILE"
of a file that the block has not made writes the shown lines to FILE first: the block's input,
shown to the reader.

--made-file NAME=PATH: a file that an example makes must be the committed PATH, byte for byte (a
picture that a document shows and says how it was made).

With --update, each command that ran and whose lines differ gets its shown lines replaced by what
it printed (standard output, then standard error) in the document itself, and each made file that
differs is copied over its committed one: review with git diff.
"""
import argparse
import filecmp
import functools
import os
import re
import shlex
import shutil
import subprocess
import sys

COMMAND_TIMEOUT = 240  # seconds

# Commands that this test does not run, by pattern, and where they are run instead.
NOT_RUN_HERE = [
    (r"^\./test\.sh\b", "CI runs it (.ci/newcomer); it runs this test"),
    (r"^(cmake --(preset|build|workflow)|ctest)\b|^tools/wine-session\.sh \S+ (cmake|ctest)\b",
     "the build and the tests that this test is part of"),
    (r"^cmake --install\b|^cd \S+ && cpack\b|^cpack\b", "the release tests (ctest -L release)"),
    (r"(^|\s)--window(\s|$)", "the window tests (preview_window) drive the window"),
    (r"^git clone\b|^tools/install-deps\.sh$|^cmp build-release/",
     "reproducible_build_check (ctest -L release) builds a commit twice and compares the bytes"),
]

# Programs of the build machine that examples run besides the build's own.
SYSTEM_PROGRAMS = {"cat", "gdb", "i686-w64-mingw32-addr2line"}

TIME = re.compile(r"\b\d+(\.\d+)? m?s\b")
EXIT_STATUS = re.compile(r"\s+# exit status (\d+)$")


class Fail(Exception):
    pass


class Example:
    """One command of a block: where it stands in the document, and what it is shown to print."""

    def __init__(self, document, block, line, command, shown, shows_output):
        self.document = document
        self.block = block  # index of its block in the document
        self.line = line  # 0-based index of its first line in the document
        self.command = command
        self.shown = shown  # the lines shown after it
        self.shows_output = shows_output  # a console block's command
        self.status = None
        found = EXIT_STATUS.search(command)
        if found:
            self.status = int(found.group(1))
            self.command = command[: found.start()]

    def where(self):
        return f"{self.document}:{self.line + 1}"


def read_examples(document, lines):
    """The examples of one document, block by block."""
    examples = []
    block = -1
    i = 0
    while i < len(lines):
        fence = re.match(r"^( *)```(\S*)\s*$", lines[i])
        if not fence:
            i += 1
            continue
        indent, language = fence.groups()
        start = i + 1
        end = start
        while end < len(lines) and lines[end].rstrip() != indent + "```":
            end += 1
        if end == len(lines):
            raise Fail(f"{document}:{i + 1}: a fenced block that never ends")
        # A block in a list item is indented with the item.
        body = [line[len(indent):] if line.startswith(indent) else line
                for line in lines[start:end]]
        i = end + 1
        if language == "text" and body and body[0].startswith("$ "):
            raise Fail(f"{document}:{start + 1}: an example in a text block: make it a console "
                       "block, which this test runs")
        if language not in ("console", "sh"):
            continue
        block += 1
        if language == "console":
            for example in read_console_block(document, block, start, body):
                example.indent = indent
                examples.append(example)
        else:
            for k, line in enumerate(body):
                if line.strip() and not line.lstrip().startswith("#"):
                    examples.append(Example(document, block, start + k, line.strip(), [], False))
    return examples


def read_console_block(document, block, start, body):
    examples = []
    k = 0
    if body and not body[0].startswith("$ "):
        raise Fail(f"{document}:{start + 1}: a console block that does not start with a command")
    while k < len(body):
        first = k
        command = body[k][2:]
        while command.endswith("\\") and k + 1 < len(body):
            k += 1
            command = command[:-1] + body[k]
        k += 1
        shown_start = k
        while k < len(body) and not body[k].startswith("$ "):
            k += 1
        examples.append(Example(document, block, start + first, command, body[shown_start:k], True))
        examples[-1].shown_lines = (start + shown_start, start + k)
    return examples


def masked(line, folders):
    for folder, name in folders:
        line = line.replace(folder, name)
    return line.rstrip("\r")


def interleaves(shown, out, err):
    """Whether the shown lines are out's and err's lines, each stream in order, "..." standing for
    any number of lines of either."""

    @functools.lru_cache(maxsize=None)
    def match(i, a, b):
        if i == len(shown):
            return a == len(out) and b == len(err)
        if shown[i] == "...":
            return (match(i + 1, a, b) or (a < len(out) and match(i, a + 1, b))
                    or (b < len(err) and match(i, a, b + 1)))
        return ((a < len(out) and out[a] == shown[i] and match(i + 1, a + 1, b))
                or (b < len(err) and err[b] == shown[i] and match(i + 1, a, b + 1)))

    return match(0, 0, 0)


class Runner:
    def __init__(self, options):
        self.platform = options.platform
        self.work = os.path.abspath(options.work)
        self.programs = dict(item.split("=", 1) for item in options.program)
        self.tree = os.path.abspath(options.tree)
        self.tree_name = "build" if self.platform == "linux" else "build-win32"
        self.runner = options.runner
        self.files = dict(item.split("=", 1) for item in options.file)
        self.bin = os.path.join(self.work, "bin")
        shutil.rmtree(self.work, ignore_errors=True)
        os.makedirs(self.bin)
        for name, path in self.programs.items():
            self.write_wrapper(name, os.path.abspath(path))
        self.environment = dict(os.environ, WINEDEBUG="-all",
                                PATH=self.bin + os.pathsep + os.environ.get("PATH", ""))

    def write_wrapper(self, name, path):
        runner = [self.runner] if self.runner and path.endswith(".exe") else []
        wrapper = os.path.join(self.bin, name)
        with open(wrapper, "w") as f:
            f.write("#!/usr/bin/env bash\nexec " + shlex.join(runner + [path]) + ' "$@"\n')
        os.chmod(wrapper, 0o755)

    def not_run_here(self, command):
        for pattern, reason in NOT_RUN_HERE:
            if re.search(pattern, command):
                return reason
        windows = re.search(r"(^|\s)build-win32/|(^|\s)--windows(\s|$)|\.exe(\s|$)", command)
        linux = re.search(r"(^|\s)build/", command)
        if self.platform == "linux" and windows:
            return "the Windows build's run of this test"
        if self.platform == "windows" and (linux or command.startswith("./run.sh") and not windows):
            return "the Linux build's run of this test"
        return None

    def folder(self, example):
        name = re.sub(r"\W", "_", os.path.basename(example.document)) + f"_{example.block}"
        return os.path.join(self.work, name)

    def prepare(self, example, folder):
        if not os.path.isdir(folder):
            os.makedirs(folder)
            os.symlink(self.tree, os.path.join(folder, self.tree_name))
            for name, path in self.files.items():
                os.symlink(os.path.abspath(path), os.path.join(folder, name))
            # run.sh builds surface-preview and hands it its options, --windows choosing the
            # Windows build: the build is this one's, and done.
            with open(os.path.join(folder, "run.sh"), "w") as f:
                f.write('#!/usr/bin/env bash\noptions=()\nfor a in "$@"; do\n'
                        '  [ "$a" = --windows ] || options+=("$a")\ndone\n'
                        'exec surface-preview "${options[@]}"\n')
            os.chmod(os.path.join(folder, "run.sh"), 0o755)
        words = shlex.split(example.command, comments=True)
        if not words:
            raise Fail(f"{example.where()}: an empty command")
        program = words[0]
        known = set(self.programs) | {"./run.sh"} | SYSTEM_PROGRAMS
        in_tree = program.startswith(self.tree_name + "/") and os.access(
            os.path.join(folder, program), os.X_OK)
        if program not in known and not in_tree:
            raise Fail(f"{example.where()}: {program} is no program that this test runs: add it "
                       "to the test's programs, or to NOT_RUN_HERE with where it is run instead")
        if program == "cat" and len(words) == 2 and not os.path.exists(
                os.path.join(folder, words[1])):
            with open(os.path.join(folder, words[1]), "w") as f:
                f.write("".join(line + "\n" for line in example.shown))

    def run(self, example):
        folder = self.folder(example)
        self.prepare(example, folder)
        command = example.command
        if self.runner and shlex.split(command)[0].endswith(".exe"):
            command = shlex.quote(self.runner) + " " + command  # a Windows program of the build
        try:
            done = subprocess.run(["bash", "-c", command], cwd=folder,
                                  env=self.environment, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=COMMAND_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Fail(f"{example.where()}: {example.command}: no end within "
                       f"{COMMAND_TIMEOUT} s")
        folders = [(folder + os.sep, ""), (folder, "."), (self.tree, self.tree_name)]
        out = [masked(line, folders) for line in done.stdout.decode().splitlines()]
        err = [masked(line, folders) for line in done.stderr.decode().splitlines()]
        return done.returncode, out, err


def check(example, status, out, err):
    """What is wrong with a run of an example, or None."""
    if example.status is not None and status != example.status:
        return f"exit status {status}, shown as {example.status}"
    if not example.shows_output:
        return None if status == 0 else f"exit status {status}"

    def untimed(lines):
        return tuple(TIME.sub("<time>", line) for line in lines)

    if interleaves(untimed(example.shown), untimed(out), untimed(err)):
        return None
    return ("prints other lines than shown\n  shown:\n"
            + "".join(f"    {line}\n" for line in example.shown)
            + "  standard output:\n" + "".join(f"    {line}\n" for line in out)
            + "  standard error:\n" + "".join(f"    {line}\n" for line in err))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--doc", action="append", required=True, help="a document to check")
    parser.add_argument("--platform", choices=("linux", "windows"), required=True)
    parser.add_argument("--tree", required=True, help="the build folder of the programs")
    parser.add_argument("--program", action="append", default=[], help="NAME=PATH")
    parser.add_argument("--file", action="append", default=[],
                        help="NAME=PATH: a file that the examples find as NAME in their folder")
    parser.add_argument("--runner", help="runs a Windows program (the Windows build's emulator)")
    parser.add_argument("--work", required=True)
    parser.add_argument("--made-file", action="append", default=[],
                        help="NAME=PATH: the file NAME that an example makes must be PATH, byte "
                             "for byte (a document's picture made by its own example)")
    parser.add_argument("--update", action="store_true",
                        help="write what each differing example prints into its document")
    options = parser.parse_args()
    runner = Runner(options)
    failures = 0
    ran = 0
    for document in options.doc:
        with open(document) as f:
            lines = f.read().split("\n")
        try:
            examples = read_examples(os.path.basename(document), lines)
        except Fail as failure:
            print(f"FAILED: {failure}")
            failures += 1
            continue
        replacements = []
        for example in examples:
            reason = runner.not_run_here(example.command)
            if reason:
                print(f"not run here: {example.where()}: {example.command}  ({reason})")
                continue
            try:
                status, out, err = runner.run(example)
            except Fail as failure:
                print(f"FAILED: {failure}")
                failures += 1
                continue
            ran += 1
            problem = check(example, status, out, err)
            if problem is None:
                print(f"ok: {example.where()}: {example.command}")
                continue
            if options.update and example.shows_output:
                replacements.append(
                    (example.shown_lines, [example.indent + line for line in out + err]))
                print(f"updated: {example.where()}: {example.command}")
                continue
            print(f"FAILED: {example.where()}: {example.command}: {problem}")
            failures += 1
        if replacements:
            for (start, end), printed in reversed(replacements):
                lines[start:end] = printed
            with open(document, "w") as f:
                f.write("\n".join(lines))
    for item in options.made_file:
        name, committed = item.split("=", 1)
        made = sorted(os.path.join(runner.work, folder, name) for folder in os.listdir(runner.work)
                      if os.path.isfile(os.path.join(runner.work, folder, name)))
        if not made:
            print(f"FAILED: no example made {name}")
            failures += 1
        for path in made:
            if filecmp.cmp(path, committed, shallow=False):
                print(f"ok: {name} as made by the examples is {committed}")
            elif options.update:
                shutil.copyfile(path, committed)
                print(f"updated: {committed}")
            else:
                print(f"FAILED: {name} as made by the examples is not {committed}")
                failures += 1
    print(f"{ran} examples run, {failures} failed")
    return 1 if failures or ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
