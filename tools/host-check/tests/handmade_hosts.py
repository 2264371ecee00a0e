#!/usr/bin/env python3
"""host-check on hand-made hosts, one per rule of the loaders, each checked against the loader
where this machine has it:
- ELF programs, built here with the C compiler, into which the real plug-in is loaded: a program
  with a million exports besides the table, one without some rows, one with only the old hash
  table; host-check's verdict must equal what the plug-in reported. (The plug-in takes some
  seconds to bind in the million-export program: each of its lookups asks dladdr, which walks
  every symbol of the program.)
- static programs (static and static-pie), which load no plug-in: every row missing, and why.
- PE32 hosts written by pe_host_writer.py, whose verdicts are known by construction (the Windows
  build asks GetProcAddress about them under Wine): an unsorted name table, a bad ordinal,
  forwarders, 65,536 ordinals, tables outside the image, a 4 GiB overlay.
- hosts whose tables make the loader's lookups long: 16,777,216 names, all zeros, and one more
  than host-check reads; hash chains that never end.
- files that are not hosts at all: a directory, a pipe; and the command line.

  handmade_hosts.py HOST_CHECK PLUGIN TABLE.def WORK_DIR CC [FLAG...]

FLAGs are given to the compiler for the programs that load the plug-in: a sanitized plug-in
needs programs built with the same sanitizers.
"""
import itertools
import json
import os
import re
import shutil
import struct
import subprocess
import sys

from elftools.elf.elffile import ELFFile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_host_writer  # noqa: E402
from host_rows import host_rows  # noqa: E402

HOST_CHECK, PLUGIN, TABLE, WORK, CC = sys.argv[1:6]
HOST_FLAGS = sys.argv[6:]
CAPTION = "Error Loading DLL\n"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def host_check(*arguments):
    run = subprocess.run([HOST_CHECK, *arguments], capture_output=True, text=True, timeout=60)
    return run.returncode, run.stdout, run.stderr


def rows():
    """(ELF name, listed name) of every row, in table order."""
    return [(elf, listed) for _, elf, listed in host_rows(TABLE)]


LOADER = r"""
#include <dlfcn.h>
#include <stdio.h>
int main(int argc, char **argv) {
    if (argc > 1 && !dlopen(argv[1], RTLD_NOW | RTLD_LOCAL)) {
        fprintf(stderr, "cannot load: %s\n", dlerror());
        return 3;
    }
    return 0;
}
"""


def assemble(path, lines):
    """An object file of the assembler lines, with the stack not executable."""
    source = path + ".s"
    with open(source, "w") as f:
        f.writelines(lines)
        f.write('.section .note.GNU-stack,"",@progbits\n')
    subprocess.run([CC, "-c", "-o", path, source], check=True)
    return path


def million_fillers():
    """An object that defines a million more exports, filler0000000 ..., made once."""
    path = os.path.join(WORK, "fillers.o")
    if not os.path.exists(path):
        lines = (f".globl filler{i:07d}\n.set filler{i:07d}, fillerStub\n"
                 for i in range(1000000))
        assemble(path, itertools.chain([".text\nfillerStub: ret\n"], lines))
    return path


def elf_host(name, exported, objects=(), options=()):
    """A program that exports `exported` (and what `objects` define), all at one stub, under a
    version node of its own (so the C library's users keep their round and gamma), and that
    loads the plug-in named on its command line."""
    folder = os.path.join(WORK, name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "loader.c"), "w") as f:
        f.write(LOADER)
    exports = assemble(os.path.join(folder, "exports.o"),
                       [".text\n.globl hostStub\nhostStub: ret\n"] +
                       [f".globl {n}\n.set {n}, hostStub\n" for n in exported])
    with open(os.path.join(folder, "exports.map"), "w") as f:
        f.write("VELQUIN_HOST { global: *; };\n")
    program = os.path.join(folder, name)
    # gold links a million dynamic symbols in about a second, where ld takes ten.
    subprocess.run([CC, *HOST_FLAGS, "-o", program, "loader.c", exports, *objects, "-ldl",
                    "-rdynamic", "-s",
                    "-fuse-ld=gold", "-Wl,--version-script=exports.map", *options],
                   cwd=folder, check=True)
    return program


def plugin_report(program):
    run = subprocess.run([program, PLUGIN], capture_output=True, text=True, timeout=60)
    check(run.returncode == 0, f"{program} could not load the plug-in: {run.stderr}")
    return run.stderr


def agrees_with_plugin(program):
    """host-check's verdict on `program` is what the plug-in reported when loaded into it."""
    report = plugin_report(program)
    status, text, errors = host_check(program)
    if report == "":
        expected = (0, "all 977 host functions present\n")
    else:
        count = len(report.splitlines()) - 5  # caption and four lines of header
        expected = (1, report[len(CAPTION):] + f"{count} of 977 host functions missing\n")
    check((status, text, errors) == (*expected, ""),
          f"{program}: host-check exit {status}, printed\n{text}{errors}\nthe plug-in reported\n{report}")
    return report


def elf_cases():
    table = rows()
    names = [n for n, _ in table]
    million = elf_host("million_exports", names, [million_fillers()])
    check(agrees_with_plugin(million) == "", "the million-export host is incomplete")
    omitted = {"round", "OnClick", "_Z15insertproxytaskP10linkedlistjj"}
    # onclick differs from OnClick in letter case only.
    some = elf_host("some_missing", [n for n in names if n not in omitted] + ["onclick"])
    check(agrees_with_plugin(some).count("\n") == 5 + len(omitted),
          "the plug-in should miss the omitted rows")
    sysv = elf_host("sysv_hash", [n for n in names if n != "nodefunction"],
                    options=["-Wl,--hash-style=sysv"])
    check("importednodefunction" in agrees_with_plugin(sysv), "sysv host: nodefunction not missed")

    # Every chain entry leads back to itself: the loader would look for ever.
    with open(sysv, "rb") as f:
        at = ELFFile(f).get_section_by_name(".hash")["sh_offset"]
    image = bytearray(open(sysv, "rb").read())
    buckets, chain = struct.unpack_from("<II", image, at)
    for i in range(1, chain):
        struct.pack_into("<I", image, at + 8 + 4 * buckets + 4 * i, i)
    cycles = os.path.join(WORK, "endless_chains")
    with open(cycles, "wb") as f:
        f.write(image)
    status, text, errors = host_check(cycles)
    check(status == 2 and text == "" and errors == f"host-check: {cycles}: corrupt: its symbol "
          "hash chains do not end (or are longer than host-check follows)\n",
          f"endless chains: exit {status}: {errors}")

    for kind in ("-static", "-static-pie"):
        program = os.path.join(WORK, "static" + kind.replace("-static", ""))
        source = os.path.join(WORK, "static.c")
        with open(source, "w") as f:
            f.write("int main(void) { return 0; }\n")
        subprocess.run([CC, kind, "-o", program, source], check=True)
        status, text, errors = host_check(program)
        check(status == 1 and text.endswith("977 of 977 host functions missing\n")
              and len(text.splitlines()) == 4 + 977 + 1
              and errors == f"host-check: {program}: warning: a static program: it loads no "
                            "plug-in, so none of the 977 host functions binds\n",
              f"{kind} program: exit {status}, {errors}")


def pe_cases():
    folder = os.path.join(WORK, "pe")
    os.makedirs(folder, exist_ok=True)
    pe_host_writer.loader_cases(TABLE, folder)

    def verdict(name, *options):
        status, text, errors = host_check("--json", *options, os.path.join(folder, name))
        return status, (json.loads(text) if status in (0, 1) else None), errors

    status, data, _ = verdict("sorted.exe")
    check(status == 0 and data["warnings"] == [], f"sorted.exe: {status} {data}")
    status, data, _ = verdict("ordinals65536.exe")
    check(status == 0 and data["present"] == 977, f"ordinals65536.exe: {status} {data}")

    status, data, _ = verdict("bad_ordinal.exe")
    check(status == 1 and [m["name"] for m in data["missing"]] == ["round"]
          and "ordinal 65535, beyond the 977 entries" in data["missing"][0]["why"],
          f"bad_ordinal.exe: only round is missing: {status} {data}")

    status, data, _ = verdict("forwarders.exe")
    check(status == 0 and sorted(data["warnings"]) == sorted([
        "diffsign is forwarded to KERNEL32.GetTickCount: found only if that module provides it",
        "round is forwarded to nosuchmodule.round: found only if that module provides it",
        "wordwrap is forwarded to KERNEL32.#1: found only if that module provides it"]),
        f"forwarders.exe: {status} {data}")

    status, data, _ = verdict("unsorted.exe")
    missed = len(data["missing"]) if data else 0
    check(status == 1 and 0 < missed < 977 and data["warnings"] == [
        "the export name table is not sorted, so the loader's binary search misses "
        f"{missed} of the 977 host functions that it holds"]
        and all("does not reach it" in m["why"] for m in data["missing"]),
        f"unsorted.exe: {status} {data}")

    names = pe_host_writer.windows_names(TABLE)
    for outside, table in (("directory", "the export directory"),
                           ("functions", "the export address table"),
                           ("names", "the export name pointer table"),
                           ("ordinals", "the export ordinal table"),
                           ("a name", "an export name")):
        path = os.path.join(folder, f"outside_{outside.replace(' ', '_')}.exe")
        pe_host_writer.write_pe(path, names, outside=outside)
        status, text, errors = host_check(path)
        check(status == 2 and text == "" and errors == f"host-check: {path}: corrupt: {table} "
              "lies outside the image\n", f"{path}: exit {status}: {text[:200]}{errors}")

    # A name table of 2^24 entries in the zeros of a 256 MiB section: every name is the one at
    # RVA 0. One entry more is beyond what host-check reads.
    for count, expected in ((1 << 24, 1), ((1 << 24) + 1, 2)):
        path = os.path.join(folder, f"names_{count}.exe")
        pe_host_writer.write_pe(path, names)
        image = bytearray(open(path, "rb").read())
        export_section = 0x58 + 224 + 40
        size = 0x10000000
        struct.pack_into("<I", image, export_section + 8, size)
        struct.pack_into("<I", image, 0x58 + 56, pe_host_writer.EXPORT_RVA + size)
        directory = struct.unpack_from("<I", image, export_section + 20)[0]
        tables = pe_host_writer.EXPORT_RVA + 0x100000
        struct.pack_into("<I", image, directory + 24, count)
        struct.pack_into("<II", image, directory + 32, tables, tables + 4 * count)
        with open(path, "wb") as f:
            f.write(image)
        status, text, errors = host_check(path)
        check(status == expected and (expected == 1 or errors == f"host-check: {path}: its "
              f"export name table holds {count} names, more than host-check reads (16777216)\n"),
              f"{path}: exit {status}: {errors}")

    path = os.path.join(folder, "overlay.exe")
    pe_host_writer.write_pe(path, names, overlay=4 << 30)
    status, text, errors = host_check(path)
    check(status == 0 and errors == "", f"overlay.exe: exit {status} {errors}")
    os.remove(path)


def other_cases():
    status, text, errors = host_check(WORK)
    check(status == 2 and text == "" and re.fullmatch(r"host-check: [^\n]*: a directory[^\n]*\n",
                                                      errors), f"a directory: {status} {errors}")
    fifo = os.path.join(WORK, "pipe")
    os.mkfifo(fifo)
    status, text, errors = host_check(fifo)  # never opened for reading: nothing blocks
    check(status == 2 and text == "" and re.fullmatch(r"host-check: [^\n]*: not a regular file[^\n]*\n",
                                                      errors), f"a pipe: {status} {errors}")
    status, text, errors = host_check("--help")
    check(status == 0 and errors == "" and "Exit status" in text, f"--help: {status} {errors}")
    for arguments in ([], ["--frobnicate", "x"], ["a", "b"]):
        status, text, errors = host_check(*arguments)
        check(status == 2 and text == "" and errors.startswith("usage: host-check")
              and errors.count("\n") == 1, f"{arguments}: {status} {errors}")


shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
pe_cases()
other_cases()
elf_cases()
for failure in failures:
    print(failure)
if failures:
    sys.exit(1)
shutil.rmtree(WORK)  # the million-export program and its objects take some 90 MB
print("every hand-made host got the loader's verdict")
