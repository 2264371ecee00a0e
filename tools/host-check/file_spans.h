// Bounded reads of a host file: spans by offset, checked against the file's size, through a
// small cache of blocks, and the loader's view of the file as an image in memory (the headers,
// sections or segments at their addresses, zeros beyond what the file backs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/host-check/byte_source.h"

class FileSpans {
  public:
    explicit FileSpans(const ByteSource &from);
    [[nodiscard]] uint64_t size() const { return source.size; }
    // Copies [offset, offset + count) into `out`; false when the file ends before (or a read
    // fails).
    bool read(uint64_t offset, void *out, size_t count);

  private:
    struct Block {
        uint64_t start = UINT64_MAX;
        uint64_t lastUse = 0;
        size_t length = 0;
        std::vector<uint8_t> bytes;
    };
    const Block *blockAt(uint64_t start);

    ByteSource source;
    std::vector<Block> blocks;
    uint64_t uses = 0;
};

// One piece of the image: `memorySize` bytes at `address`, of which the first `fileSize` come
// from the file at `fileOffset` and the rest are zeros.
struct ImageRegion {
    uint64_t address;
    uint64_t memorySize;
    uint64_t fileOffset;
    uint64_t fileSize;
};

enum class SpanResult { ok, outsideImage, beyondFile };

class ImageSpans {
  public:
    // The regions may overlap (the one starting nearest below an address wins); their file parts
    // are checked against the file by the readers beforehand.
    ImageSpans(FileSpans &spans, std::vector<ImageRegion> regionsGiven, bool little);

    // Whether [address, address + size) lies wholly within the image, without overflow.
    [[nodiscard]] bool contains(uint64_t address, uint64_t size) const;
    SpanResult read(uint64_t address, void *out, size_t count);
    // The string at `address`: at most `limit` bytes, shorter when its terminating zero comes
    // first. `complete` tells whether the string ended within the limit.
    SpanResult readString(uint64_t address, size_t limit, std::string &text, bool &complete);

    // Numbers of the image's byte order; each throws HostFileError naming `what` when the span
    // lies outside the image or beyond the file.
    uint16_t u16(uint64_t address, const char *what);
    uint32_t u32(uint64_t address, const char *what);
    uint64_t u64(uint64_t address, const char *what);

  private:
    [[nodiscard]] const ImageRegion *regionAt(uint64_t address) const;
    static void check(SpanResult result, const char *what);

    FileSpans &file;
    std::vector<ImageRegion> regions;  // by address
    bool littleEndian;
};

// Little- or big-endian numbers from raw bytes.
uint64_t decodeUnsigned(const uint8_t *bytes, size_t size, bool littleEndian);

// The one-line errors of a file whose tables lie outside it.
[[noreturn]] void throwOutsideImage(const char *what);
[[noreturn]] void throwBeyondFile(const char *what);
