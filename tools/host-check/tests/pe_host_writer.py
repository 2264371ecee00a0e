"""Writes small PE32 programs with an export table made to order, as hand-made hosts for
host-check and for the loader: names in any order, an entry with a bad ordinal, forwarders, a
table of 65,536 ordinals, tables outside the image, a long overlay. Each file is a complete image
that Windows (or Wine) can map at 0x10000000 without relocating it: headers, a code section whose
one function returns 1 (a harmless entry point, called or not), and an export section.

Used as a module by handmade_hosts.py (Linux) and, through its command line, by the Windows
build's loader comparison:
  pe_host_writer.py TABLE.def FOLDER     writes the hosts that the loader is asked about
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from host_rows import host_rows  # noqa: E402

IMAGE_BASE = 0x10000000
FILE_ALIGN = 0x200
SECTION_ALIGN = 0x1000
TEXT_RVA = 0x1000
EXPORT_RVA = 0x2000
CODE = bytes([0xB8, 1, 0, 0, 0, 0xC2, 0x0C, 0x00])  # mov eax, 1; ret 12


def windows_names(table):
    return [windows for windows, _, _ in host_rows(table)]


def align(value, to):
    return (value + to - 1) // to * to


def write_pe(path, names, *, order="sorted", function_count=None, ordinal_of=None,
             bad_ordinal=(), forwards=None, outside=None, overlay=0, module=b"handmade.exe"):
    """names: the exported names. order: "sorted" (byte order, as the format requires) or "as
    given". function_count: entries of the address table (default: one per name). ordinal_of:
    name -> index into the address table (default: its place in `names`). bad_ordinal: names whose
    entry gets ordinal 0xFFFF. forwards: name -> b"MODULE.name". outside: one of "directory",
    "functions", "names", "ordinals", "a name", which is moved beyond the image. overlay: bytes
    appended after the image (a sparse tail)."""
    forwards = forwards or {}
    encoded = [n.encode("latin-1") if isinstance(n, str) else n for n in names]
    entries = sorted(encoded) if order == "sorted" else list(encoded)
    position = {n: i for i, n in enumerate(encoded)}
    functions = function_count if function_count is not None else len(encoded)

    # The export section: directory, address table, name pointers, ordinals, strings.
    directory_at = 0
    functions_at = 40
    names_at = functions_at + 4 * functions
    ordinals_at = names_at + 4 * len(entries)
    strings_at = align(ordinals_at + 2 * len(entries), 4)
    strings = bytearray(module + b"\0")
    name_rvas = []
    for n in entries:
        name_rvas.append(EXPORT_RVA + strings_at + len(strings))
        strings += n + b"\0"
    forward_rvas = {}
    for n, target in forwards.items():
        forward_rvas[n.encode("latin-1")] = EXPORT_RVA + strings_at + len(strings)
        strings += target + b"\0"
    section = bytearray(strings_at) + strings
    directory_size = len(section)

    addresses = [TEXT_RVA] * functions
    for n in encoded:
        ordinal = ordinal_of(n) if ordinal_of else position[n]
        if n in forward_rvas:
            addresses[ordinal] = forward_rvas[n]
    struct.pack_into(f"<{functions}I", section, functions_at, *addresses)
    bad = {b.encode("latin-1") for b in bad_ordinal}
    for i, n in enumerate(entries):
        struct.pack_into("<I", section, names_at + 4 * i, name_rvas[i])
        ordinal = 0xFFFF if n in bad else (ordinal_of(n) if ordinal_of else position[n])
        struct.pack_into("<H", section, ordinals_at + 2 * i, ordinal)

    export_virtual = align(len(section), SECTION_ALIGN)
    image_size = EXPORT_RVA + export_virtual
    beyond = image_size + 0x100000
    fields = {"functions": functions_at, "names": names_at, "ordinals": ordinals_at}
    struct.pack_into("<IIHHIIIIIII", section, directory_at, 0, 0, 0, 0, EXPORT_RVA + strings_at,
                     1, functions, len(entries), EXPORT_RVA + functions_at,
                     EXPORT_RVA + names_at, EXPORT_RVA + ordinals_at)
    if outside in fields:
        offset = {"functions": 28, "names": 32, "ordinals": 36}[outside]
        struct.pack_into("<I", section, offset, beyond)
    if outside == "a name":
        struct.pack_into("<I", section, names_at + 4 * (len(entries) // 2), beyond)
    directory_rva = beyond if outside == "directory" else EXPORT_RVA

    text_raw = align(len(CODE), FILE_ALIGN)
    export_raw = align(len(section), FILE_ALIGN)
    headers = bytearray(FILE_ALIGN)
    headers[0:2] = b"MZ"
    struct.pack_into("<I", headers, 0x3C, 0x40)
    headers[0x40:0x44] = b"PE\0\0"
    # COFF: i386, two sections, no symbols, a PE32 optional header; an executable image whose
    # relocations were stripped, for 32-bit machines.
    struct.pack_into("<HHIIIHH", headers, 0x44, 0x14C, 2, 0, 0, 0, 224, 0x0103)
    optional = struct.pack(
        "<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII", 0x10B, 2, 30, text_raw, export_raw, 0, TEXT_RVA,
        TEXT_RVA, EXPORT_RVA, IMAGE_BASE, SECTION_ALIGN, FILE_ALIGN, 4, 0, 0, 0, 4, 0, 0,
        image_size, FILE_ALIGN, 0, 3, 0, 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
    directories = bytearray(16 * 8)
    struct.pack_into("<II", directories, 0, directory_rva, directory_size)
    headers[0x58:0x58 + 96] = optional
    headers[0x58 + 96:0x58 + 224] = directories
    sections_at = 0x58 + 224
    struct.pack_into("<8sIIIIIIHHI", headers, sections_at, b".text", len(CODE), TEXT_RVA, text_raw,
                     FILE_ALIGN, 0, 0, 0, 0, 0x60000020)
    struct.pack_into("<8sIIIIIIHHI", headers, sections_at + 40, b".edata", len(section),
                     EXPORT_RVA, export_raw, FILE_ALIGN + text_raw, 0, 0, 0, 0, 0x40000040)
    with open(path, "wb") as f:
        f.write(headers)
        f.write(CODE + bytes(text_raw - len(CODE)))
        f.write(section + bytes(export_raw - len(section)))
        if overlay:
            f.truncate(f.tell() + overlay)  # a sparse tail: no disk, but the file's size


def loader_cases(table, folder):
    """The hosts whose lookups the Windows loader is asked about, by file name: the rows that
    only host-check finds (forwarded to a module that is not there) beside each."""
    rows = windows_names(table)
    cases = {}
    write_pe(os.path.join(folder, "sorted.exe"), rows)
    cases["sorted.exe"] = []
    # The table's own order, which is not byte order ("OnClick" before "alignbottommargin" ...).
    write_pe(os.path.join(folder, "unsorted.exe"), rows, order="as given")
    cases["unsorted.exe"] = []
    write_pe(os.path.join(folder, "bad_ordinal.exe"), rows, bad_ordinal=["round"])
    cases["bad_ordinal.exe"] = []
    write_pe(os.path.join(folder, "forwarders.exe"), rows,
             forwards={"diffsign": b"KERNEL32.GetTickCount", "wordwrap": b"KERNEL32.#1",
                       "round": b"nosuchmodule.round"})
    cases["forwarders.exe"] = ["round"]
    fillers = [f"filler{i:05d}" for i in range(65536 - len(rows))]
    # 65,536 functions, the rows at the top of the ordinal range.
    ordinals = {n.encode("latin-1"): 65535 - i for i, n in enumerate(rows)}
    ordinals.update({n.encode("latin-1"): i for i, n in enumerate(fillers)})
    write_pe(os.path.join(folder, "ordinals65536.exe"), rows + fillers, ordinal_of=ordinals.get)
    cases["ordinals65536.exe"] = []
    return cases


if __name__ == "__main__":
    os.makedirs(sys.argv[2], exist_ok=True)
    for name, only_host_check in loader_cases(sys.argv[1], sys.argv[2]).items():
        print(name, " ".join(only_host_check))
