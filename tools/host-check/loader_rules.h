// The loaders' lookups by name, written once: how GetProcAddress finds a name in a Windows
// module's export directory, and how the ELF dynamic loader's dlsym finds one in a program's
// dynamic symbols, with what the library then accepts. The readers (pe_image.cpp,
// elf_image.cpp) find the tables; these functions read them as the loaders do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/host-check/file_spans.h"
#include "tools/host-check/host_image.h"

// Names are compared up to this length: a name longer than every row's cannot equal one, and
// its order against a row's name is settled within the row's length plus one.
extern const size_t comparedNameLength;

// PE32: the export directory's fields, addresses as RVAs.
struct PeExports {
    uint32_t directoryRva;
    uint32_t directorySize;
    uint32_t functionCount;
    uint32_t nameCount;
    uint32_t functionsRva;
    uint32_t namesRva;
    uint32_t ordinalsRva;
};

enum class PeLookup { notReached, badOrdinal, noAddress, found };

struct PeExportResult {
    PeLookup lookup = PeLookup::notReached;
    uint32_t ordinal = 0;     // for badOrdinal and noAddress
    std::string forwardedTo;  // a found entry whose address lies in the export directory
};

// The name of entry `index` of the name pointer table, cut to comparedNameLength bytes.
// Throws HostFileError when the entry or its name lies outside the image.
std::string peExportName(ImageSpans &image, const PeExports &exports, uint32_t index);

// GetProcAddress by name: a binary search of the name pointer table as it is stored (which the
// format requires to be sorted), then the entry's ordinal, which must index the address table,
// whose entry must not be 0; an address within the export directory is a forwarder string.
PeExportResult peFindExport(ImageSpans &image, const PeExports &exports, const char *name);

// ELF: what the dynamic section gives the loader, addresses as the file's virtual addresses.
struct ElfDynamic {
    bool is64;
    uint64_t symtab = 0;
    uint64_t strtab = 0;
    uint64_t versym = 0;   // 0: no version table
    uint64_t hash = 0;     // DT_HASH, 0: none
    uint64_t gnuHash = 0;  // DT_GNU_HASH, 0: none; the loader prefers it
};

struct ElfLoadedSegment {
    uint64_t address;
    uint64_t memorySize;
};

// Bounds the steps of every hash chain walked for one file, together.
struct ChainBudget {
    uint64_t steps;
};

// Whether the row's name binds in this program: dlsym's lookup in the program's own hash table
// (the first symbol of the name's chain that has a value, an allowed type, the name and, among
// versioned definitions, the one default version), of global, weak or unique binding; and the
// library's own test that the address is a definition in the program: not undefined (the address
// of a PLT entry), not absolute, not thread-local or an indirect function, and within a loaded
// segment. Throws HostFileError when a table lies outside the image or the chains do not end
// within the budget.
bool elfProgramExports(ImageSpans &image, const ElfDynamic &dynamic,
                       const std::vector<ElfLoadedSegment> &segments, const char *name,
                       ChainBudget &budget);
