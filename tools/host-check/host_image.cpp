// Reads a host executable's export names with LIEF: the export directory of a PE32 program, the
// dynamic symbols that an ELF program itself defines. LIEF throws on malformed input and may build
// a partial binary from a truncated one, so every LIEF call stays inside readHostImage's catch and
// the file's extents are checked against what the headers describe.
#include "tools/host-check/host_image.h"

#include "tools/host-check/allocation_cap.h"

#include <LIEF/ELF.hpp>
#include <LIEF/PE.hpp>
#include <LIEF/logging.hpp>

namespace {

namespace ELF = LIEF::ELF;
namespace PE = LIEF::PE;

// Whether [offset, offset + size) lies within a file of `fileSize` bytes, without overflow.
bool withinFile(uint64_t offset, uint64_t size, uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

void requireWithinFile(uint64_t offset, uint64_t size, uint64_t fileSize, const char *what) {
    if (!withinFile(offset, size, fileSize))
        throw HostFileError(std::string("truncated or corrupt: the file ends before ") + what);
}

// GetProcAddress finds an export by its exact name and gives null for an entry without an
// address. A forwarded entry counts as found: it names a function of another library, which the
// loader reaches when that library is there.
HostImage readPe(const std::vector<uint8_t> &bytes) {
    std::unique_ptr<PE::Binary> binary = PE::Parser::parse(bytes);
    if (!binary) throw HostFileError("corrupt: not a readable Windows program");
    const PE::Header &header = binary->header();

    const uint64_t fileSize = bytes.size();
    requireWithinFile(0, binary->optional_header().sizeof_headers(), fileSize,
                      "the end of its headers");
    for (const PE::Section &section : binary->sections())
        requireWithinFile(section.pointerto_raw_data(), section.sizeof_raw_data(), fileSize,
                          "the end of a section");
    const uint64_t coffSymbolSize = 18;
    if (header.pointerto_symbol_table() != 0)
        requireWithinFile(header.pointerto_symbol_table(),
                          header.numberof_symbols() * coffSymbolSize, fileSize,
                          "the end of its symbol table");
    if (binary->type() != PE::PE_TYPE::PE32)
        throw HostFileError("a 64-bit Windows program (PE32+): it cannot load the 32-bit plug-in");
    if (header.has_characteristic(PE::HEADER_CHARACTERISTICS::IMAGE_FILE_DLL) ||
        !header.has_characteristic(PE::HEADER_CHARACTERISTICS::IMAGE_FILE_EXECUTABLE_IMAGE))
        throw HostFileError("not a program: a Windows library or object file");

    HostImage image{HostFormat::pe32, {}};
    if (!binary->has_exports()) return image;
    for (const PE::ExportEntry &entry : binary->get_export().entries())
        if (!entry.name().empty() && entry.address() != 0) image.exports.insert(entry.name());
    return image;
}

// Whether the address that the symbol gives lies in a part of the file that is loaded.
bool inLoadedSegment(const ELF::Binary &binary, uint64_t address) {
    for (const ELF::Segment &segment : binary.segments())
        if (segment.type() == ELF::SEGMENT_TYPES::PT_LOAD && address >= segment.virtual_address() &&
            address - segment.virtual_address() < segment.virtual_size())
            return true;
    return false;
}

// The library's lookup keeps an address only when the dynamic loader finds the name (dlsym: a
// global or weak symbol with a value, of a code or data type, not of a hidden version) and the
// address lies in the main program at a symbol that the program defines there. An undefined
// symbol may carry an address (the PLT entry of a function that the program imports and whose
// address it takes): it is refused. An absolute symbol lies at no address of the program. An
// indirect function's address is known only by running its resolver, and thread-local data has
// no address of the program: both are refused.
bool programDefines(const ELF::Binary &binary, const ELF::Symbol &symbol) {
    const uint16_t section = symbol.shndx();
    if (section == static_cast<uint16_t>(ELF::SYMBOL_SECTION_INDEX::SHN_UNDEF) ||
        section == static_cast<uint16_t>(ELF::SYMBOL_SECTION_INDEX::SHN_ABS))
        return false;
    const ELF::SYMBOL_BINDINGS binding = symbol.binding();
    if (binding != ELF::SYMBOL_BINDINGS::STB_GLOBAL && binding != ELF::SYMBOL_BINDINGS::STB_WEAK &&
        binding != ELF::SYMBOL_BINDINGS::STB_GNU_UNIQUE)
        return false;
    const ELF::ELF_SYMBOL_TYPES type = symbol.type();
    if (type != ELF::ELF_SYMBOL_TYPES::STT_NOTYPE && type != ELF::ELF_SYMBOL_TYPES::STT_OBJECT &&
        type != ELF::ELF_SYMBOL_TYPES::STT_FUNC && type != ELF::ELF_SYMBOL_TYPES::STT_COMMON)
        return false;
    const uint16_t hiddenVersion = 0x8000;
    if (symbol.has_version() && (symbol.symbol_version().value() & hiddenVersion) != 0)
        return false;
    return symbol.value() != 0 && inLoadedSegment(binary, symbol.value());
}

HostImage readElf(const std::vector<uint8_t> &bytes) {
    std::unique_ptr<ELF::Binary> binary = ELF::Parser::parse(bytes);
    if (!binary) throw HostFileError("corrupt: not a readable ELF file");
    const ELF::Header &header = binary->header();
    const uint64_t fileSize = bytes.size();
    requireWithinFile(header.program_headers_offset(),
                      uint64_t{header.numberof_segments()} * header.program_header_size(), fileSize,
                      "the end of the program headers");
    requireWithinFile(header.section_headers_offset(),
                      uint64_t{header.numberof_sections()} * header.section_header_size(), fileSize,
                      "the end of the section headers");
    for (const ELF::Segment &segment : binary->segments())
        requireWithinFile(segment.file_offset(), segment.physical_size(), fileSize,
                          "the end of a segment");
    // A position-independent program is a shared object too; only a program names an interpreter.
    const bool program = header.file_type() == ELF::E_TYPE::ET_EXEC ||
                         (header.file_type() == ELF::E_TYPE::ET_DYN && binary->has_interpreter());
    if (!program) throw HostFileError("not a program: an ELF library, object or core file");

    HostImage image{
        binary->type() == ELF::ELF_CLASS::ELFCLASS32 ? HostFormat::elf32 : HostFormat::elf64, {}};
    for (const ELF::Symbol &symbol : binary->dynamic_symbols())
        if (programDefines(*binary, symbol)) image.exports.insert(symbol.name());
    return image;
}

bool startsWith(const std::vector<uint8_t> &bytes, const char *magic, size_t length) {
    return bytes.size() >= length && std::equal(magic, magic + length, bytes.begin());
}

HostImage readExecutable(const std::vector<uint8_t> &bytes) {
    if (startsWith(bytes,
                   "\x7f"
                   "ELF",
                   4))
        return readElf(bytes);
    if (startsWith(bytes, "MZ", 2)) return readPe(bytes);
    throw HostFileError("not an executable: neither a Windows (PE) nor an ELF program");
}

// Called in a catch block: the exception being handled, as a HostFileError.
[[noreturn]] void rethrowAsHostFileError() {
    try {
        throw;
    } catch (const HostFileError &) {
        throw;
    } catch (const std::bad_alloc &) {
        throw HostFileError("not enough memory to read the file");
    } catch (const std::exception &error) {
        throw HostFileError(std::string("truncated or corrupt: ") + error.what());
    } catch (...) {
        throw HostFileError("truncated or corrupt: the executable cannot be read");
    }
}

}  // namespace

// A request refused by the cap makes the file unreadable even when LIEF caught it and went on
// with a part of the file: that reason is given first.
HostImage readHostImage(const std::vector<uint8_t> &bytes) {
    LIEF::Logger::disable();  // its warnings about odd headers would mix with the verdict
    const AllocationCap cap(bytes.size());
    try {
        HostImage image = readExecutable(bytes);
        if (cap.refusedAny()) throw AllocationCapExceeded();
        return image;
    } catch (...) {
        if (cap.refusedAny())
            throw HostFileError(std::string("corrupt: ") + AllocationCapExceeded().what());
        rethrowAsHostFileError();
    }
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
    return "";
}
