// Each lookup follows its loader step by step, including what the loader does with tables that
// break the format's rules: an unsorted name table is searched as it stands, a name entry with a
// bad ordinal costs that name alone, a hash chain is walked as far as its end marker.
#include "tools/host-check/loader_rules.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tools/host-check/checked_rows.h"

namespace {

// Worked out by the compiler, so that comparedNameLength is a constant.
constexpr size_t longestRowName() noexcept {
    size_t longest = 0;
    for (const CheckedRow &row : checkedRows)
        longest = std::max({longest, std::char_traits<char>::length(row.windowsName),
                            std::char_traits<char>::length(row.elfName)});
    return longest;
}

// A string of the image, cut to comparedNameLength; throws naming `what` when it lies outside.
std::string imageName(ImageSpans &image, uint64_t address, const char *what) {
    std::string text;
    bool complete = false;
    const SpanResult result = image.readString(address, comparedNameLength, text, complete);
    if (result == SpanResult::outsideImage) throwOutsideImage(what);
    if (result == SpanResult::beyondFile) throwBeyondFile(what);
    return text;
}

}  // namespace

constexpr size_t comparedNameLength = longestRowName() + 1;

std::string peExportName(ImageSpans &image, const PeExports &exports, uint32_t index) {
    const uint32_t rva = image.u32(uint64_t{exports.namesRva} + 4 * uint64_t{index},
                                   "the export name pointer table");
    return imageName(image, rva, "an export name");
}

PeExportResult peFindExport(ImageSpans &image, const PeExports &exports, const char *name) {
    PeExportResult result;
    // The loader's search, with its signed bounds: a table of more than 2^31 names is never
    // searched (the readers refuse such counts before).
    int64_t low = 0;
    int64_t high = int64_t{exports.nameCount} - 1;
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        const std::string entry = peExportName(image, exports, static_cast<uint32_t>(middle));
        const int order = std::strcmp(entry.c_str(), name);
        if (order > 0) {
            high = middle - 1;
        } else if (order < 0) {
            low = middle + 1;
        } else {
            const uint16_t ordinal = image.u16(uint64_t{exports.ordinalsRva} + 2 * uint64_t(middle),
                                               "the export ordinal table");
            result.ordinal = ordinal;
            if (ordinal >= exports.functionCount) {
                result.lookup = PeLookup::badOrdinal;
                return result;
            }
            const uint32_t address = image.u32(
                uint64_t{exports.functionsRva} + 4 * uint64_t{ordinal}, "the export address table");
            if (address == 0) {
                result.lookup = PeLookup::noAddress;
                return result;
            }
            result.lookup = PeLookup::found;
            if (address - exports.directoryRva < exports.directorySize)
                result.forwardedTo = imageName(image, address, "an export's forwarder");
            return result;
        }
    }
    return result;
}

namespace {

const uint16_t undefinedSection = 0;      // SHN_UNDEF
const uint16_t absoluteSection = 0xfff1;  // SHN_ABS

enum : uint8_t {
    typeNone = 0,
    typeObject = 1,
    typeFunction = 2,
    typeCommon = 5,
    typeTls = 6,
    typeIndirect = 10
};
enum : uint8_t { bindGlobal = 1, bindWeak = 2, bindUnique = 10 };

struct ElfSymbol {
    uint32_t name;
    uint8_t info;
    uint16_t section;
    uint64_t value;
};

ElfSymbol symbolAt(ImageSpans &image, const ElfDynamic &dynamic, uint64_t index) {
    const char *what = "the dynamic symbol table";
    ElfSymbol symbol{};
    if (dynamic.is64) {
        const uint64_t at = dynamic.symtab + 24 * index;
        symbol.name = image.u32(at, what);
        uint8_t info = 0;
        if (image.read(at + 4, &info, 1) != SpanResult::ok) throwOutsideImage(what);
        symbol.info = info;
        symbol.section = image.u16(at + 6, what);
        symbol.value = image.u64(at + 8, what);
    } else {
        const uint64_t at = dynamic.symtab + 16 * index;
        symbol.name = image.u32(at, what);
        symbol.value = image.u32(at + 4, what);
        uint8_t info = 0;
        if (image.read(at + 12, &info, 1) != SpanResult::ok) throwOutsideImage(what);
        symbol.info = info;
        symbol.section = image.u16(at + 14, what);
    }
    return symbol;
}

// One lookup in one object, as the dynamic loader's do_lookup_x with check_match, for dlsym
// (no version asked for, the newest wanted).
struct ObjectLookup {
    ImageSpans &image;
    const ElfDynamic &dynamic;
    const char *name;
    int versionedSeen = 0;
    ElfSymbol versioned{};

    // Whether the symbol at `index` is the one the loader takes for the name (true), or whether
    // the walk goes on (false).
    bool matches(uint64_t index, ElfSymbol &symbol) {
        symbol = symbolAt(image, dynamic, index);
        const uint8_t type = symbol.info & 0xf;
        if (symbol.value == 0 && symbol.section != absoluteSection && type != typeTls) return false;
        const unsigned allowedTypes = 1u << typeNone | 1u << typeObject | 1u << typeFunction |
                                      1u << typeCommon | 1u << typeTls | 1u << typeIndirect;
        if (((1u << type) & allowedTypes) == 0) return false;
        if (imageName(image, dynamic.strtab + symbol.name, "a dynamic symbol's name") != name)
            return false;
        if (dynamic.versym != 0) {
            const uint16_t version =
                image.u16(dynamic.versym + 2 * index, "the symbol version table");
            if ((version & 0x7fff) >= 2) {
                // A versioned definition: taken only if it is the one default version of the
                // name and no unversioned definition follows. A hidden version is never taken.
                if ((version & 0x8000) == 0 && versionedSeen++ == 0) versioned = symbol;
                return false;
            }
        }
        return true;
    }

    bool finish(bool matched, ElfSymbol &symbol) const {
        if (matched) return true;
        if (versionedSeen == 1) {
            symbol = versioned;
            return true;
        }
        return false;
    }
};

void spend(ChainBudget &budget) {
    if (budget.steps == 0)
        throw HostFileError(
            "corrupt: its symbol hash chains do not end (or are longer than "
            "host-check follows)");
    --budget.steps;
}

uint32_t gnuHash(const char *name) {
    uint32_t hash = 5381;
    for (const auto *c = reinterpret_cast<const unsigned char *>(name); *c != 0; ++c)
        hash = hash * 33 + *c;
    return hash;
}

uint32_t sysvHash(const char *name) {
    uint32_t hash = 0;
    for (const auto *c = reinterpret_cast<const unsigned char *>(name); *c != 0; ++c) {
        hash = (hash << 4) + *c;
        const uint32_t high = hash & 0xf0000000;
        if (high != 0) hash ^= high >> 24;
        hash &= ~high;
    }
    return hash;
}

bool lookUpGnu(ObjectLookup &lookup, ElfSymbol &symbol, ChainBudget &budget) {
    ImageSpans &image = lookup.image;
    const uint64_t table = lookup.dynamic.gnuHash;
    const char *what = "the GNU hash table";
    const uint32_t bucketCount = image.u32(table, what);
    const uint32_t symbolOffset = image.u32(table + 4, what);
    const uint32_t filterWords = image.u32(table + 8, what);
    const uint32_t filterShift = image.u32(table + 12, what);
    if (bucketCount == 0) return false;  // the loader skips an object without buckets
    if (filterWords == 0 || (filterWords & (filterWords - 1)) != 0)
        throw HostFileError("corrupt: the GNU hash table's filter size is not a power of two");
    const uint32_t hash = gnuHash(lookup.name);
    const unsigned wordBits = lookup.dynamic.is64 ? 64 : 32;
    const uint64_t filter = table + 16;
    const uint64_t wordAt =
        filter + uint64_t{(hash / wordBits) & (filterWords - 1)} * (wordBits / 8);
    const uint64_t word = lookup.dynamic.is64 ? image.u64(wordAt, what) : image.u32(wordAt, what);
    // The shift as the loader's machine does it: the count taken modulo the word's width.
    const uint64_t wideHash = hash;
    const auto secondBit =
        static_cast<unsigned>((wideHash >> (filterShift & (wordBits - 1))) & (wordBits - 1));
    if (((word >> (hash & (wordBits - 1))) & (word >> secondBit) & 1) == 0) return false;

    const uint64_t buckets = filter + uint64_t{filterWords} * (wordBits / 8);
    const uint32_t first = image.u32(buckets + 4 * uint64_t{hash % bucketCount}, what);
    if (first == 0) return false;
    const uint64_t chain = buckets + 4 * uint64_t{bucketCount};
    for (uint64_t index = first;; ++index) {
        spend(budget);
        const uint32_t entry = image.u32(chain + 4 * (index - symbolOffset), what);
        if (((entry ^ hash) >> 1) == 0 && lookup.matches(index, symbol)) return true;
        if ((entry & 1) != 0) return false;
    }
}

bool lookUpSysv(ObjectLookup &lookup, ElfSymbol &symbol, ChainBudget &budget) {
    ImageSpans &image = lookup.image;
    const uint64_t table = lookup.dynamic.hash;
    const char *what = "the symbol hash table";
    const uint32_t bucketCount = image.u32(table, what);
    if (bucketCount == 0) return false;
    const uint64_t chain = table + 8 + 4 * uint64_t{bucketCount};
    for (uint64_t index =
             image.u32(table + 8 + 4 * uint64_t{sysvHash(lookup.name) % bucketCount}, what);
         index != 0; index = image.u32(chain + 4 * index, what)) {
        spend(budget);
        if (lookup.matches(index, symbol)) return true;
    }
    return false;
}

}  // namespace

bool elfProgramExports(ImageSpans &image, const ElfDynamic &dynamic,
                       const std::vector<ElfLoadedSegment> &segments, const char *name,
                       ChainBudget &budget) {
    if (dynamic.symtab == 0 || dynamic.strtab == 0) return false;
    ObjectLookup lookup{image, dynamic, name};
    ElfSymbol symbol{};
    bool matched = false;
    if (dynamic.gnuHash != 0) {
        matched = lookUpGnu(lookup, symbol, budget);
    } else if (dynamic.hash != 0) {
        matched = lookUpSysv(lookup, symbol, budget);
    }
    if (!lookup.finish(matched, symbol)) return false;

    const uint8_t binding = symbol.info >> 4;
    if (binding != bindGlobal && binding != bindWeak && binding != bindUnique) return false;
    const uint8_t type = symbol.info & 0xf;
    if (symbol.section == undefinedSection || symbol.section == absoluteSection ||
        type == typeTls || type == typeIndirect || symbol.value == 0)
        return false;
    return std::any_of(segments.begin(), segments.end(), [&](const ElfLoadedSegment &segment) {
        return symbol.value - segment.address < segment.memorySize;
    });
}
