// The names that a host executable exports as its platform's loader finds them, read from the
// file without running it: a 32-bit Windows program (PE32) or an ELF program.
#pragma once

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

enum class HostFormat { pe32, elf32, elf64 };

struct HostImage {
    HostFormat format;
    std::set<std::string> exports;  // exact names, letter case kept
};

// Why a file cannot be checked: not an executable of either kind, truncated, or corrupt.
struct HostFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the exports of the executable in `bytes`. Throws HostFileError, and nothing else, when the
// bytes are not a complete PE32 or ELF program.
HostImage readHostImage(const std::vector<uint8_t> &bytes);

// "PE32", "ELF32" or "ELF64".
const char *hostFormatName(HostFormat format);
