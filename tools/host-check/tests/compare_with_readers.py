#!/usr/bin/env python3
"""host-check's verdicts on real files beside those of independent readers: pefile for Windows
files, pyelftools for ELF files. For each file of a bounded sample of the given folders, the rows
that the reader says a loader finds are worked out from the reader's own view of the tables
(pefile's export list; pyelftools' .dynsym section and its version section, never the hash
tables that host-check walks) and compared with `host-check --json`'s missing rows, file by file.
Programs are checked as they are; libraries with --any-module.

  compare_with_readers.py HOST_CHECK TABLE.def FAMILIES FILES_PER_FOLDER PATH...

FAMILIES: PE, ELF or PE,ELF, the readers that must each have compared some file. A PATH that is a
folder gives a sample of its files (missing folders are passed over); a file is compared as it
is.

Fails when a file's verdicts differ, or when a family named found nothing to compare."""
import json
import os
import subprocess
import sys

import pefile
from elftools.elf.elffile import ELFFile
from elftools.elf.enums import ENUM_ST_INFO_BIND, ENUM_ST_INFO_TYPE, ENUM_ST_SHNDX

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_rows import host_rows  # noqa: E402

LARGEST = 64 << 20  # pyelftools and pefile are slow beyond this


def table_rows(path):
    """The rows in table order: (Windows name, ELF name)."""
    return [(windows, elf) for windows, elf, _ in host_rows(path)]


def pe_expected(path):
    """('skip', why), or (is_program, set of names that GetProcAddress finds)."""
    pe = pefile.PE(path, fast_load=True)
    if pe.OPTIONAL_HEADER.Magic != 0x10B:
        return None
    pe.parse_data_directories(
        directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_EXPORT"]])
    found = set()
    exports = getattr(pe, "DIRECTORY_ENTRY_EXPORT", None)
    if exports is not None:
        names = [s.name for s in exports.symbols if s.name]
        assert names == sorted(names), "an unsorted export name table: " + path
        for symbol in exports.symbols:
            if symbol.name and symbol.address:
                found.add(symbol.name.decode("latin-1"))
    characteristics = pe.FILE_HEADER.Characteristics
    is_program = (characteristics & 0x2000) == 0 and (characteristics & 0x0002) != 0
    return is_program, found


ALLOWED_TYPES = {ENUM_ST_INFO_TYPE[t] for t in
                 ("STT_NOTYPE", "STT_OBJECT", "STT_FUNC", "STT_COMMON", "STT_TLS")} | {10}
DEFINED_TYPES = {ENUM_ST_INFO_TYPE[t] for t in ("STT_NOTYPE", "STT_OBJECT", "STT_FUNC",
                                                "STT_COMMON")}
BINDINGS = {ENUM_ST_INFO_BIND["STB_GLOBAL"], ENUM_ST_INFO_BIND["STB_WEAK"], 10}


def number(value, enum):
    return enum[value] if isinstance(value, str) else value


def version_index(versions, index):
    if versions is None:
        return 1
    ndx = versions.get_symbol(index).entry["ndx"]
    return {"VER_NDX_LOCAL": 0, "VER_NDX_GLOBAL": 1}.get(ndx, ndx) if isinstance(ndx, str) else ndx


def elf_expected(path):
    """None for a file without dynamic symbols, else (is_program, names that dlsym finds in the
    program and the library accepts)."""
    elf = ELFFile(open(path, "rb"))
    kind = elf.header["e_type"]
    interpreter = any(s["p_type"] == "PT_INTERP" for s in elf.iter_segments())
    symbols = elf.get_section_by_name(".dynsym")
    if kind not in ("ET_EXEC", "ET_DYN") or symbols is None or not any(
            s["p_type"] == "PT_DYNAMIC" for s in elf.iter_segments()):
        return None
    versions = elf.get_section_by_name(".gnu.version")
    loaded = [(s["p_vaddr"], s["p_memsz"]) for s in elf.iter_segments() if s["p_type"] == "PT_LOAD"]
    # dlsym takes the first definition of a name with a value and an allowed type that is
    # unversioned, or else the one non-hidden versioned one.
    chosen = {}
    versioned = {}
    for index, symbol in enumerate(symbols.iter_symbols()):
        if index == 0 or not symbol.name:
            continue
        section = number(symbol["st_shndx"], ENUM_ST_SHNDX)
        kind_of = number(symbol["st_info"]["type"], ENUM_ST_INFO_TYPE)
        if (symbol["st_value"] == 0 and section != ENUM_ST_SHNDX["SHN_ABS"]
                and kind_of != ENUM_ST_INFO_TYPE["STT_TLS"]) or kind_of not in ALLOWED_TYPES:
            continue
        ndx = version_index(versions, index)
        if (ndx & 0x7FFF) >= 2:
            if ndx & 0x8000 == 0:
                versioned.setdefault(symbol.name, []).append(symbol)
            continue
        chosen.setdefault(symbol.name, symbol)
    for name, symbols_of in versioned.items():
        if name not in chosen and len(symbols_of) == 1:
            chosen[name] = symbols_of[0]
    found = set()
    for name, symbol in chosen.items():
        section = number(symbol["st_shndx"], ENUM_ST_SHNDX)
        value = symbol["st_value"]
        if (number(symbol["st_info"]["bind"], ENUM_ST_INFO_BIND) in BINDINGS
                and number(symbol["st_info"]["type"], ENUM_ST_INFO_TYPE) in DEFINED_TYPES
                and section not in (0, ENUM_ST_SHNDX["SHN_ABS"]) and value != 0
                and any(0 <= value - a < size for a, size in loaded)):
            found.add(name)
    return interpreter, found


def sample(folder, count):
    names = sorted(n for n in os.listdir(folder) if not n.startswith("."))
    files = []
    for name in names:
        path = os.path.join(folder, name)
        if os.path.isfile(path) and not os.path.islink(path) and 64 <= os.path.getsize(path) <= LARGEST:
            with open(path, "rb") as f:
                magic = f.read(4)
            if magic == b"\x7fELF" or magic[:2] == b"MZ":
                files.append(path)
    step = max(1, len(files) // count)
    return files[::step][:count]


def main():
    host_check, table, families, count = sys.argv[1], sys.argv[2], sys.argv[3].split(","), int(sys.argv[4])
    rows = table_rows(table)
    compared = {"PE": 0, "ELF": 0}
    present = {"PE": 0, "ELF": 0}  # rows found, summed over the files
    failures = []
    paths = []
    for given in sys.argv[5:]:
        if os.path.isdir(given):
            paths += sample(given, count)
        elif os.path.isfile(given):
            paths.append(given)
    for path in paths:
        if True:
            with open(path, "rb") as f:
                is_pe = f.read(2) == b"MZ"
            try:
                expected = pe_expected(path) if is_pe else elf_expected(path)
            except (pefile.PEFormatError, Exception) as error:  # the reader cannot read it
                print(f"skipped {path}: the reader fails: {type(error).__name__}")
                continue
            if expected is None:
                continue
            is_program, found = expected
            command = [host_check, "--json"] + ([] if is_program else ["--any-module"]) + [path]
            run = subprocess.run(command, capture_output=True, text=True, timeout=60)
            if run.returncode not in (0, 1):
                failures.append(f"{path}: host-check exit {run.returncode}: {run.stderr.strip()}")
                continue
            verdict = json.loads(run.stdout)
            names = [w if is_pe else e for w, e in rows]
            want = [n for n in names if n not in found]
            got = [m["name"] for m in verdict["missing"]]
            if want != got or run.returncode != (1 if want else 0):
                failures.append(f"{path}: host-check misses {len(got)} rows, the reader "
                                f"{len(want)}: only host-check {sorted(set(got) - set(want))[:5]}, "
                                f"only the reader {sorted(set(want) - set(got))[:5]}")
            compared["PE" if is_pe else "ELF"] += 1
            present["PE" if is_pe else "ELF"] += verdict["present"]
    for family, n in compared.items():
        print(f"{family}: {n} files compared, {present[family]} rows found in them")
    for failure in failures:
        print(failure)
    if failures or not all(compared[f] for f in families):
        sys.exit(1)


if __name__ == "__main__":
    main()
