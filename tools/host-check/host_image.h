// What the platform's loader finds of the host function table in a host executable, read from
// the file without running it: a 32-bit Windows program (PE32) or an ELF program.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/host-check/byte_source.h"

enum class HostFormat { pe32, elf32, elf64 };

// The loader's answer for one row's name.
struct RowLookup {
    bool found = false;
    std::string forwardedTo;  // a found Windows export that forwards: its "MODULE.name" target
    std::string whyMissing;   // a row missing for a reason other than its absence: that reason
};

struct HostImage {
    HostFormat format;
    std::vector<RowLookup> rows;        // one per row of the host function table, in table order
    std::vector<std::string> warnings;  // one line each: an unsorted table, a static program
};

// Why a file cannot be checked: not an executable of either kind, truncated, or corrupt. One line.
struct HostFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Looks up every row in the executable of `source`, reading only the headers and the tables that
// the loader reads. Throws HostFileError, and nothing else, when the file is not a complete PE32 or
// ELF program (or, with `anyModule`, a library), or its tables lie outside it.
HostImage readHostImage(const ByteSource &source, bool anyModule = false);

// "PE32", "ELF32" or "ELF64".
const char *hostFormatName(HostFormat format);
