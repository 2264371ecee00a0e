// Tells the two formats apart by their first bytes and hands the file to the matching reader.
#include "tools/host-check/host_image.h"

#include <cstring>
#include <new>

#include "tools/host-check/elf_image.h"
#include "tools/host-check/pe_image.h"

HostImage readHostImage(const ByteSource &source, bool anyModule) {
    FileSpans file(source);
    uint8_t magic[4] = {};
    const bool four = file.read(0, magic, 4);
    try {
        const uint8_t elfMagic[4] = {0x7f, 'E', 'L', 'F'};
        if (four && std::memcmp(magic, elfMagic, 4) == 0) return readElf(file, anyModule);
        // Read again on its own because a file of two or three bytes fails the four-byte read; one
        // that starts with MZ still reaches readPe, which reports the cut-off MS-DOS header.
        if (file.size() >= 2 && file.read(0, magic, 2) && magic[0] == 'M' && magic[1] == 'Z')
            return readPe(file, anyModule);
    } catch (const std::bad_alloc &) {
        // Callers are promised HostFileError alone, so a failed allocation in either reader is
        // turned into one here.
        throw HostFileError("not enough memory to read the file");
    }
    throw HostFileError("not an executable: neither a Windows (PE) nor an ELF program");
}

const char *hostFormatName(HostFormat format) {
    switch (format) {
        case HostFormat::pe32:
            return "PE32";
        case HostFormat::elf32:
            return "ELF32";
        case HostFormat::elf64:
            return "ELF64";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "";
}
