// FileSpans keeps at most a few dozen blocks of the file, so a reading's memory stays the same
// whatever the file's size; ImageSpans maps image addresses to those reads.
#include "tools/host-check/file_spans.h"

#include <algorithm>
#include <cstring>

#include "tools/host-check/host_image.h"

namespace {

// Serves reads of a file, or of its image in memory, from a small set of cached blocks. ImageSpans
// finds the region that holds an address, turns the address into a file offset and asks FileSpans,
// which copies from the blocks and calls the ByteSource only for a block that it lacks. Bytes that
// a region has in memory but not in the file come out as zeros. The plain reads report failure by
// their result, while u16, u32 and u64 turn it into a HostFileError through check. ImageSpans
// keeps a reference to its FileSpans, which must outlive it.
const size_t blockSize = size_t{1} << 16;
const size_t cachedBlocks = 32;

bool spanWithin(uint64_t offset, uint64_t count, uint64_t size) {
    return offset <= size && count <= size - offset;
}

}  // namespace

FileSpans::FileSpans(const ByteSource &from) : source(from), blocks(cachedBlocks) {}

// Returns the cached block that starts at `start`, or loads it over the least recently used one.
// `start` must be a multiple of blockSize below the source's size, or the subtraction below would
// wrap. The pointer holds only until the next call, which may refill the same block.
const FileSpans::Block *FileSpans::blockAt(uint64_t start) {
    Block *oldest = blocks.data();
    for (Block &block : blocks) {
        // An unused block has start UINT64_MAX, which is no multiple of blockSize and so never
        // matches; its lastUse of 0 makes it the first to be filled.
        if (block.start == start) {
            block.lastUse = ++uses;
            return &block;
        }
        if (block.lastUse < oldest->lastUse) oldest = &block;
    }
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(blockSize, source.size - start));
    oldest->bytes.resize(wanted);
    // May be shorter than wanted when reading fails; read() compares against this length, not the
    // vector's size.
    oldest->length = source.read(source.context, start, oldest->bytes.data(), wanted);
    oldest->start = start;
    oldest->lastUse = ++uses;
    return oldest;
}

bool FileSpans::read(uint64_t offset, void *out, size_t count) {
    if (!spanWithin(offset, count, source.size)) return false;
    auto *to = static_cast<uint8_t *>(out);
    while (count > 0) {
        // A span may cross blocks: 10 bytes at offset 65530 take 6 from the block at 0 and 4 from
        // the one at 65536.
        const uint64_t start = offset - offset % blockSize;
        const Block *block = blockAt(start);
        const auto at = static_cast<size_t>(offset - start);
        // Reached only when the source gave a short block, since the span was checked against the
        // file's size above. `out` may already be partly written.
        if (at >= block->length) return false;
        const size_t taken = std::min(count, block->length - at);
        std::memcpy(to, block->bytes.data() + at, taken);
        to += taken;
        offset += taken;
        count -= taken;
    }
    return true;
}

// Builds the value from its lowest byte up, whatever the machine's own order: 34 12 (hex) gives
// 0x1234 when little-endian and 0x3412 when big-endian. `size` may be at most 8.
uint64_t decodeUnsigned(const uint8_t *bytes, size_t size, bool littleEndian) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value |= uint64_t{bytes[littleEndian ? i : size - 1 - i]} << (8 * i);
    return value;
}

void throwOutsideImage(const char *what) {
    throw HostFileError(std::string("corrupt: ") + what + " lies outside the image");
}

void throwBeyondFile(const char *what) {
    throw HostFileError(std::string("truncated or corrupt: the file ends before ") + what);
}

ImageSpans::ImageSpans(FileSpans &spans, std::vector<ImageRegion> regionsGiven, bool little)
    : file(spans), regions(std::move(regionsGiven)), littleEndian(little) {
    // regionAt's binary search needs this order. Being stable, the sort leaves regions with equal
    // addresses as given, so the last of them is tried first.
    std::stable_sort(
        regions.begin(), regions.end(),
        [](const ImageRegion &a, const ImageRegion &b) { return a.address < b.address; });
}

const ImageRegion *ImageSpans::regionAt(uint64_t address) const {
    // The region that starts nearest below the address answers, or where regions overlap (which
    // no well-formed file has), the nearest below it that holds the address.
    auto after = std::upper_bound(regions.begin(), regions.end(), address,
                                  [](uint64_t a, const ImageRegion &r) { return a < r.address; });
    while (after != regions.begin()) {
        --after;
        // Compares a distance, not an end address, so a region reaching the top of the address
        // space cannot overflow. A region of size 0 holds nothing.
        if (address - after->address < after->memorySize) return &*after;
    }
    return nullptr;
}

// Walks from region to region, so a span over adjoining regions counts as contained while a gap
// fails it. A size of 0 is true at any address.
bool ImageSpans::contains(uint64_t address, uint64_t size) const {
    while (size > 0) {
        const ImageRegion *region = regionAt(address);
        if (region == nullptr) return false;
        const uint64_t left = region->memorySize - (address - region->address);
        if (left >= size) return true;
        address += left;
        size -= left;
        if (address == 0) return false;  // wrapped
    }
    return true;
}

SpanResult ImageSpans::read(uint64_t address, void *out, size_t count) {
    auto *to = static_cast<uint8_t *>(out);
    while (count > 0) {
        const ImageRegion *region = regionAt(address);
        if (region == nullptr) return SpanResult::outsideImage;
        const uint64_t at = address - region->address;
        const size_t taken =
            static_cast<size_t>(std::min<uint64_t>(count, region->memorySize - at));
        if (at < region->fileSize) {
            // A span can straddle the end of the file's part: with fileSize 0x200, reading 0x40
            // bytes at 0x1f0 into the region takes 0x10 from the file and zeroes 0x30.
            const size_t fromFile =
                static_cast<size_t>(std::min<uint64_t>(taken, region->fileSize - at));
            if (!file.read(region->fileOffset + at, to, fromFile)) return SpanResult::beyondFile;
            std::memset(to + fromFile, 0, taken - fromFile);
        } else {
            std::memset(to, 0, taken);
        }
        to += taken;
        address += taken;
        count -= taken;
        // The address wrapped past the top with bytes still to read; going on would continue at
        // address 0.
        if (address == 0 && count > 0) return SpanResult::outsideImage;
    }
    return SpanResult::ok;
}

// Result ok with `complete` false means that `limit` bytes held no zero. The zero itself must fall
// within the limit, so a string of exactly `limit` characters is incomplete. On failure `text`
// keeps the chunks read so far.
SpanResult ImageSpans::readString(uint64_t address, size_t limit, std::string &text,
                                  bool &complete) {
    text.clear();
    complete = false;
    const size_t chunk = 64;
    while (text.size() < limit) {
        uint8_t bytes[chunk];
        size_t count = std::min(chunk, limit - text.size());
        // A string may end right at the image's end: read what remains of the region.
        const ImageRegion *region = regionAt(address);
        if (region == nullptr) return SpanResult::outsideImage;
        // At least 1, because regionAt returned a region that holds the address, so the loop
        // advances. A string that runs on into an adjoining region continues in the next round.
        count = static_cast<size_t>(
            std::min<uint64_t>(count, region->memorySize - (address - region->address)));
        const SpanResult result = read(address, bytes, count);
        if (result != SpanResult::ok) return result;
        const auto *end = static_cast<const uint8_t *>(std::memchr(bytes, 0, count));
        if (end != nullptr) {
            text.append(reinterpret_cast<const char *>(bytes), static_cast<size_t>(end - bytes));
            complete = true;
            return SpanResult::ok;
        }
        text.append(reinterpret_cast<const char *>(bytes), count);
        address += count;
    }
    return SpanResult::ok;
}

void ImageSpans::check(SpanResult result, const char *what) {
    if (result == SpanResult::outsideImage) throwOutsideImage(what);
    if (result == SpanResult::beyondFile) throwBeyondFile(what);
}

uint16_t ImageSpans::u16(uint64_t address, const char *what) {
    uint8_t bytes[2];
    check(read(address, bytes, 2), what);
    return static_cast<uint16_t>(decodeUnsigned(bytes, 2, littleEndian));
}

uint32_t ImageSpans::u32(uint64_t address, const char *what) {
    uint8_t bytes[4];
    check(read(address, bytes, 4), what);
    return static_cast<uint32_t>(decodeUnsigned(bytes, 4, littleEndian));
}

uint64_t ImageSpans::u64(uint64_t address, const char *what) {
    uint8_t bytes[8];
    check(read(address, bytes, 8), what);
    return decodeUnsigned(bytes, 8, littleEndian);
}

namespace {

// Has no bounds check of its own: blockAt never asks for bytes beyond the source's size.
size_t readFromMemory(void *context, uint64_t offset, uint8_t *buffer, size_t count) {
    const auto &bytes = *static_cast<const std::vector<uint8_t> *>(context);
    std::memcpy(buffer, bytes.data() + offset, count);
    return count;
}

}  // namespace

ByteSource memorySource(const std::vector<uint8_t> &bytes) {
    // The size is taken now but the data pointer at each read, so the vector must not shrink while
    // the source is in use. The const_cast only fits the void pointer; readFromMemory restores the
    // const.
    return {bytes.size(), readFromMemory, const_cast<void *>(static_cast<const void *>(&bytes))};
}
