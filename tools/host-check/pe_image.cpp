// Reads a PE32 file as the Windows loader maps it: the DOS and NT headers, the section table
// (each section's data must lie in the file), then the export directory and its tables at their
// RVAs. Never reads a section's data beyond those tables, nor anything after the sections.
#include "tools/host-check/pe_image.h"

#include <cstring>
#include <set>

#include "tools/host-check/checked_rows.h"
#include "tools/host-check/loader_rules.h"

namespace {

const uint32_t namesRead = uint32_t{1} << 24;  // more names than any real program has

uint16_t fileU16(const uint8_t *bytes) {
    return static_cast<uint16_t>(decodeUnsigned(bytes, 2, true));
}

uint32_t fileU32(const uint8_t *bytes) {
    return static_cast<uint32_t>(decodeUnsigned(bytes, 4, true));
}

void readOrThrow(FileSpans &file, uint64_t offset, void *out, size_t count, const char *what) {
    if (!file.read(offset, out, count)) throwBeyondFile(what);
}

bool withinFile(uint64_t offset, uint64_t size, uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

// Every row's lookup, and a warning when the name table is out of order: then the loader's
// binary search misses names that the table holds, and the warning counts the host functions
// among them. Each name of the table is read once, cut to the compared length.
void lookUpRows(ImageSpans &image, const PeExports &exports, HostImage &host) {
    std::set<std::string> held;
    bool sorted = true;
    std::string previous;
    for (uint32_t i = 0; i < exports.nameCount; ++i) {
        std::string name = peExportName(image, exports, i);
        if (i > 0 && std::strcmp(previous.c_str(), name.c_str()) > 0) sorted = false;
        if (name.size() < comparedNameLength) held.insert(name);
        previous = std::move(name);
    }
    int heldRows = 0;
    int missedRows = 0;
    for (int i = 0; i < hostRowCount; ++i) {
        const char *name = checkedRows[i].windowsName;
        const PeExportResult result = peFindExport(image, exports, name);
        RowLookup &row = host.rows[static_cast<size_t>(i)];
        row.found = result.lookup == PeLookup::found;
        row.forwardedTo = result.forwardedTo;
        if (result.lookup == PeLookup::badOrdinal)
            row.whyMissing = "its entry gives ordinal " + std::to_string(result.ordinal) +
                             ", beyond the " + std::to_string(exports.functionCount) +
                             " entries of the export address table";
        if (result.lookup == PeLookup::noAddress)
            row.whyMissing = "its entry's ordinal " + std::to_string(result.ordinal) +
                             " has no address in the export address table";
        if (!row.whyMissing.empty())
            host.warnings.push_back(std::string(name) + ": " + row.whyMissing);
        const bool inTable = held.count(name) != 0;
        heldRows += inTable ? 1 : 0;
        if (inTable && result.lookup == PeLookup::notReached) {
            ++missedRows;
            row.whyMissing =
                "in the export name table, but out of order: the loader's binary "
                "search does not reach it";
        }
    }
    if (!sorted)
        host.warnings.push_back(
            "the export name table is not sorted, so the loader's binary search misses " +
            std::to_string(missedRows) + " of the " + std::to_string(heldRows) +
            " host functions that it holds");
}

// The loader maps neither the COFF symbol table nor its string table, but a file that ends
// before them has been cut short. The string table starts with its own size.
void checkSymbolTable(FileSpans &file, uint32_t symbolTableAt, uint32_t symbolCount) {
    if (symbolTableAt == 0) return;
    const uint64_t fileSize = file.size();
    const uint64_t stringsAt = symbolTableAt + uint64_t{symbolCount} * 18;
    uint8_t stringsSize[4];
    if (!withinFile(symbolTableAt, stringsAt - symbolTableAt, fileSize) ||
        (stringsAt < fileSize && (!file.read(stringsAt, stringsSize, 4) ||
                                  !withinFile(stringsAt, fileU32(stringsSize), fileSize))))
        throwBeyondFile("the end of its symbol table");
}

// The image as the loader maps it: the headers, then each section at its address, cut to the
// image's size.
std::vector<ImageRegion> imageRegions(const std::vector<uint8_t> &sections, size_t sectionCount,
                                      uint32_t headersSize, uint32_t imageSize, uint64_t fileSize) {
    std::vector<ImageRegion> regions;
    regions.push_back({0, std::min(headersSize, imageSize), 0, headersSize});
    for (size_t i = 0; i < sectionCount; ++i) {
        const uint8_t *section = &sections[i * 40];
        const uint32_t virtualSize = fileU32(section + 8);
        const uint32_t address = fileU32(section + 12);
        const uint32_t rawSize = fileU32(section + 16);
        const uint32_t rawAt = fileU32(section + 20);
        if (rawSize != 0 && !withinFile(rawAt, rawSize, fileSize))
            throwBeyondFile("the end of a section's data");
        const uint32_t memorySize = virtualSize != 0 ? virtualSize : rawSize;
        if (address >= imageSize) continue;  // the loader maps nothing beyond the image's size
        const uint64_t mapped = std::min<uint64_t>(memorySize, imageSize - address);
        regions.push_back({address, mapped, rawAt, std::min<uint64_t>(rawSize, mapped)});
    }
    return regions;
}

}  // namespace

HostImage readPe(FileSpans &file, bool anyModule) {
    uint8_t dos[64];
    readOrThrow(file, 0, dos, sizeof dos, "the end of its MS-DOS header");
    const uint32_t ntAt = fileU32(dos + 0x3c);
    uint8_t nt[24];
    readOrThrow(file, ntAt, nt, sizeof nt, "its Windows (PE) header");
    if (std::memcmp(nt, "PE\0\0", 4) != 0)
        throw HostFileError("not a Windows program: an MS-DOS program or a corrupt header");
    const uint16_t sectionCount = fileU16(nt + 6);
    const uint32_t symbolTableAt = fileU32(nt + 12);
    const uint32_t symbolCount = fileU32(nt + 16);
    const uint16_t optionalSize = fileU16(nt + 20);
    const uint16_t characteristics = fileU16(nt + 22);

    uint8_t magic[2];
    readOrThrow(file, uint64_t{ntAt} + 24, magic, 2, "its optional header");
    if (fileU16(magic) == 0x20b)
        throw HostFileError("a 64-bit Windows program (PE32+): it cannot load the 32-bit plug-in");
    const size_t fixedOptional = 96;  // the PE32 optional header before its data directories
    if (fileU16(magic) != 0x10b || optionalSize < fixedOptional)
        throw HostFileError("corrupt: its optional header is not a PE32 one");
    std::vector<uint8_t> optional(optionalSize);
    readOrThrow(file, uint64_t{ntAt} + 24, optional.data(), optional.size(),
                "the end of its optional header");
    const uint32_t imageSize = fileU32(&optional[56]);
    const uint32_t headersSize = fileU32(&optional[60]);
    const uint32_t directoryCount = std::min<uint32_t>(
        fileU32(&optional[92]), static_cast<uint32_t>((optionalSize - fixedOptional) / 8));

    const uint64_t fileSize = file.size();
    if (!withinFile(0, headersSize, fileSize)) throwBeyondFile("the end of its headers");
    const uint64_t sectionsAt = uint64_t{ntAt} + 24 + optionalSize;
    std::vector<uint8_t> sections(size_t{sectionCount} * 40);
    readOrThrow(file, sectionsAt, sections.data(), sections.size(), "the end of its section table");
    const uint16_t dllFile = 0x2000;
    const uint16_t executableImage = 0x0002;
    if (!anyModule &&
        ((characteristics & dllFile) != 0 || (characteristics & executableImage) == 0))
        throw HostFileError("not a program: a Windows library or object file");
    checkSymbolTable(file, symbolTableAt, symbolCount);
    std::vector<ImageRegion> regions =
        imageRegions(sections, sectionCount, headersSize, imageSize, fileSize);

    HostImage host{HostFormat::pe32, std::vector<RowLookup>(hostRowCount), {}};
    uint32_t directoryRva = 0;
    uint32_t directorySize = 0;
    if (directoryCount > 0) {
        directoryRva = fileU32(&optional[fixedOptional]);
        directorySize = fileU32(&optional[fixedOptional + 4]);
    }
    if (directoryRva == 0) return host;  // exports nothing

    ImageSpans image(file, std::move(regions), true);
    uint8_t directory[40];
    const SpanResult read = image.read(directoryRva, directory, sizeof directory);
    if (read == SpanResult::outsideImage) throwOutsideImage("the export directory");
    if (read == SpanResult::beyondFile) throwBeyondFile("the export directory");
    PeExports exports{directoryRva,
                      directorySize,
                      fileU32(directory + 20),
                      fileU32(directory + 24),
                      fileU32(directory + 28),
                      fileU32(directory + 32),
                      fileU32(directory + 36)};
    if (!image.contains(exports.functionsRva, uint64_t{exports.functionCount} * 4))
        throwOutsideImage("the export address table");
    if (!image.contains(exports.namesRva, uint64_t{exports.nameCount} * 4))
        throwOutsideImage("the export name pointer table");
    if (!image.contains(exports.ordinalsRva, uint64_t{exports.nameCount} * 2))
        throwOutsideImage("the export ordinal table");
    if (exports.nameCount > namesRead)
        throw HostFileError("its export name table holds " + std::to_string(exports.nameCount) +
                            " names, more than host-check reads (" + std::to_string(namesRead) +
                            ")");
    lookUpRows(image, exports, host);
    return host;
}
