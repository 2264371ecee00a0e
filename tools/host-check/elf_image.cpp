// Reads an ELF file as the dynamic loader maps it: the file header, the program headers, the
// loaded segments at their addresses, and from the dynamic segment the symbol, string, version
// and hash tables that a lookup by name reads. Section contents are never read.
#include "tools/host-check/elf_image.h"

#include "tools/host-check/checked_rows.h"
#include "tools/host-check/loader_rules.h"

namespace {

// Turns an ELF file into a HostImage that says, row by row, whether a lookup of the row's ELF name
// would succeed. readElf drives the steps in a fixed order: readElfHeader and readSegments work
// with file offsets, and their segments build the ImageSpans through which readDynamic and the
// symbol lookups then read by address. Sizes and offsets from the headers are checked against the
// file's size before anything is allocated or read from them. A program that the loader would give
// no plug-in leaves early through staticProgram, with a warning in place of lookups.
enum : uint32_t { segmentLoad = 1, segmentDynamic = 2, segmentInterpreter = 3 };
enum : uint16_t { typeExecutable = 2, typeShared = 3 };
enum : uint64_t {
    tagNull = 0,
    tagHash = 4,
    tagStrtab = 5,
    tagSymtab = 6,
    tagGnuHash = 0x6ffffef5,
    tagVersym = 0x6ffffff0,
    tagFlags1 = 0x6ffffffb
};
const uint64_t positionIndependentProgram = 0x08000000;  // DF_1_PIE
// Bounds the loop in readDynamic, whose entry count otherwise comes from a segment size that the
// file merely claims.
const uint64_t dynamicEntriesRead = 1u << 16;            // real programs have a few dozen
// One ChainBudget of this many steps is made per file and handed to every row's lookup, not a
// fresh one for each row.
const uint64_t chainStepsFollowed = uint64_t{1} << 23;   // real lookups take a few thousand

// The offset is compared first so that the subtraction cannot wrap, and no sum is formed that
// could overflow. In a file of 100 bytes, offset 90 with size 10 passes and size 11 fails; offset
// 100 passes only with size 0.
bool withinFile(uint64_t offset, uint64_t size, uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

// Holds a reference, so the vector must outlive it. There is no bounds check in at(): callers must
// have sized the buffer for every offset that they ask for.
struct Reader {
    const std::vector<uint8_t> &bytes;
    bool little;
    [[nodiscard]] uint64_t at(size_t offset, size_t size) const {
        return decodeUnsigned(&bytes[offset], size, little);
    }
};

HostImage staticProgram(HostFormat format) {
    HostImage host{format, std::vector<RowLookup>(hostRowCount), {}};
    host.warnings.push_back("a static program: it loads no plug-in, so none of the " +
                            std::to_string(hostRowCount) + " host functions binds");
    return host;
}

// What the file header says, checked against the file's size.
struct ElfHeader {
    bool is64;
    bool little;
    uint16_t type;
    uint64_t programHeadersAt;
    size_t programHeaderSize;
    uint64_t programHeaderCount;
};

ElfHeader readElfHeader(FileSpans &file) {
    std::vector<uint8_t> header(64);
    // The class byte that tells the header's length lies inside the header, so the 52 bytes of the
    // 32-bit form are read first. Asking for 64 at once would reject a 32-bit file shorter than
    // that; the 64-bit form is read again in full below.
    if (!file.read(0, header.data(), 52)) throwBeyondFile("the end of its ELF header");
    const uint8_t elfClass = header[4];
    const uint8_t data = header[5];
    if ((elfClass != 1 && elfClass != 2) || (data != 1 && data != 2))
        throw HostFileError("corrupt: its ELF header gives no known class or byte order");
    const bool is64 = elfClass == 2;
    if (is64 && !file.read(0, header.data(), 64)) throwBeyondFile("the end of its ELF header");
    const bool little = data == 1;
    const Reader h{header, little};
    const auto type = static_cast<uint16_t>(h.at(16, 2));
    // From here the offsets differ by class, because the address and offset fields are 8 bytes
    // wide in one and 4 in the other.
    const uint64_t programHeadersAt = is64 ? h.at(32, 8) : h.at(28, 4);
    const uint64_t sectionHeadersAt = is64 ? h.at(40, 8) : h.at(32, 4);
    const auto programHeaderSize = static_cast<size_t>(h.at(is64 ? 54 : 42, 2));
    const uint64_t programHeaderCount = h.at(is64 ? 56 : 44, 2);
    const uint64_t sectionHeaderSize = h.at(is64 ? 58 : 46, 2);
    const uint64_t sectionHeaderCount = h.at(is64 ? 60 : 48, 2);

    if (type != typeExecutable && type != typeShared)
        throw HostFileError("not a program: an ELF object or core file");
    // Only the extent of the section headers is checked, as a sign of a file cut short; an offset
    // of 0 means that there are none. Both factors are 16-bit fields, so the product cannot
    // overflow.
    if (sectionHeadersAt != 0 &&
        !withinFile(sectionHeadersAt, sectionHeaderCount * sectionHeaderSize, file.size()))
        throwBeyondFile("the end of its section headers");
    // The smallest entry that holds all the fields readSegments reads. A larger size is accepted,
    // since that size is also the step from one entry to the next.
    const size_t entrySize = is64 ? 56 : 32;
    if (programHeaderCount > 0 && programHeaderSize < entrySize)
        throw HostFileError("corrupt: its program headers are too small");
    return {is64, little, type, programHeadersAt, programHeaderSize, programHeaderCount};
}

// The program headers' segments: the loaded ones as image regions, whether there is an
// interpreter, and the first dynamic segment.
struct ElfSegments {
    std::vector<ImageRegion> regions;
    std::vector<ElfLoadedSegment> loaded;
    bool interpreter = false;
    bool dynamicSegment = false;
    uint64_t dynamicAt = 0;
    uint64_t dynamicSize = 0;
};

ElfSegments readSegments(FileSpans &file, const ElfHeader &header) {
    const uint64_t fileSize = file.size();
    const uint64_t programHeaderBytes = header.programHeaderCount * header.programHeaderSize;
    // Checked before the vector is made, so that the allocation is never larger than the file.
    if (!withinFile(header.programHeadersAt, programHeaderBytes, fileSize))
        throwBeyondFile("the end of its program headers");
    std::vector<uint8_t> programHeaders(static_cast<size_t>(programHeaderBytes));
    if (!file.read(header.programHeadersAt, programHeaders.data(), programHeaders.size()))
        throwBeyondFile("the end of its program headers");

    ElfSegments segments;
    const bool is64 = header.is64;
    const Reader p{programHeaders, header.little};
    for (uint64_t i = 0; i < header.programHeaderCount; ++i) {
        const size_t at = static_cast<size_t>(i) * header.programHeaderSize;
        const auto segmentType = static_cast<uint32_t>(p.at(at, 4));
        // The field offsets are not simply doubled between the classes: the 64-bit entry has its
        // flags right after the type, which moves the file offset to 8.
        const uint64_t offset = is64 ? p.at(at + 8, 8) : p.at(at + 4, 4);
        const uint64_t address = is64 ? p.at(at + 16, 8) : p.at(at + 8, 4);
        const uint64_t fileBytes = is64 ? p.at(at + 32, 8) : p.at(at + 16, 4);
        const uint64_t memoryBytes = is64 ? p.at(at + 40, 8) : p.at(at + 20, 4);
        // Only some segments are mapped, but one that claims bytes beyond the file's end tells
        // of a file cut short.
        if (!withinFile(offset, fileBytes, fileSize)) throwBeyondFile("the end of a segment");
        if (segmentType == segmentLoad) {
            // File bytes beyond the memory size are not mapped, so the region's file part is cut
            // to fit within it.
            segments.regions.push_back(
                {address, memoryBytes, offset, std::min(fileBytes, memoryBytes)});
            // A separate list of the address ranges, because readElf moves the regions into
            // ImageSpans and still needs these for the lookups.
            segments.loaded.push_back({address, memoryBytes});
        } else if (segmentType == segmentInterpreter) {
            segments.interpreter = true;
        } else if (segmentType == segmentDynamic && !segments.dynamicSegment) {
            segments.dynamicSegment = true;
            // The address is kept, not the file offset: readDynamic goes through the image, so the
            // dynamic section has to lie in a loaded segment.
            segments.dynamicAt = address;
            segments.dynamicSize = memoryBytes;
        }
    }
    return segments;
}

// The dynamic section's tables, up to its end marker or dynamicEntriesRead entries; `flags1`
// gets its DT_FLAGS_1.
ElfDynamic readDynamic(ImageSpans &image, bool is64, const ElfSegments &segments,
                       uint64_t &flags1) {
    ElfDynamic dynamic{is64};
    const uint64_t tagSize = is64 ? 8 : 4;
    // An entry is a tag and a value of tagSize bytes each. A 64-bit segment of 496 bytes gives 496
    // / 16 = 31 entries; the division drops a partial entry at the end.
    const uint64_t entries = std::min(segments.dynamicSize / (2 * tagSize), dynamicEntriesRead);
    for (uint64_t i = 0; i < entries; ++i) {
        const uint64_t at = segments.dynamicAt + i * 2 * tagSize;
        const char *what = "the dynamic section";
        const uint64_t tag = is64 ? image.u64(at, what) : image.u32(at, what);
        const uint64_t value = is64 ? image.u64(at + 8, what) : image.u32(at + 4, what);
        if (tag == tagNull) break;
        // A tag that occurs twice keeps its last value. One that never occurs leaves its field as
        // it was, which readElf relies on when it tests the hash tables against 0.
        if (tag == tagHash) dynamic.hash = value;
        if (tag == tagStrtab) dynamic.strtab = value;
        if (tag == tagSymtab) dynamic.symtab = value;
        if (tag == tagGnuHash) dynamic.gnuHash = value;
        if (tag == tagVersym) dynamic.versym = value;
        if (tag == tagFlags1) flags1 = value;
    }
    return dynamic;
}

}  // namespace

HostImage readElf(FileSpans &file, bool anyModule) {
    const ElfHeader header = readElfHeader(file);
    const HostFormat format = header.is64 ? HostFormat::elf64 : HostFormat::elf32;
    ElfSegments segments = readSegments(file, header);
    if (!segments.dynamicSegment) {
        // Without a dynamic segment an executable counts as static even under anyModule; only a
        // shared object read as a module is an error.
        if (header.type == typeExecutable || !anyModule) return staticProgram(format);
        throw HostFileError("corrupt: a shared object without a dynamic segment");
    }
    // segments.regions is moved from here and must not be used afterwards; the other members of
    // segments stay valid.
    ImageSpans image(file, std::move(segments.regions), header.little);
    uint64_t flags1 = 0;
    const ElfDynamic dynamic = readDynamic(image, header.is64, segments, flags1);
    // A position-independent program is a shared object too; a dynamic program names its
    // interpreter, a static one (static-pie) does not and is marked a program.
    if (!segments.interpreter && !anyModule) {
        if (header.type == typeExecutable || (flags1 & positionIndependentProgram) != 0)
            return staticProgram(format);
        throw HostFileError("not a program: an ELF library");
    }

    HostImage host{format, std::vector<RowLookup>(hostRowCount), {}};
    // Only a warning: the lookups below still run.
    if (dynamic.gnuHash == 0 && dynamic.hash == 0)
        host.warnings.emplace_back(
            "its dynamic section has no symbol hash table: the dynamic "
            "loader finds none of its symbols by name");
    ChainBudget budget{chainStepsFollowed};
    // Row i of the result belongs to checkedRows[i]; the static_assert beside that table keeps the
    // two counts equal.
    for (int i = 0; i < hostRowCount; ++i)
        host.rows[static_cast<size_t>(i)].found =
            elfProgramExports(image, dynamic, segments.loaded, checkedRows[i].elfName, budget);
    return host;
}
