// Where host-check's reader takes its bytes from: a file opened by host_file.h, or bytes already in
// memory (the fuzzer, the unit tests). The reader asks for small spans by offset and never for
// the whole file, so a large file or one with a long tail costs only the spans that it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ByteSource {
    uint64_t size;  // of the file, in bytes
    // Copies up to `count` bytes at `offset` (within the file) into `buffer` and returns how many
    // it copied: fewer only when reading fails.
    size_t (*read)(void *context, uint64_t offset, uint8_t *buffer, size_t count);
    void *context;
};

// A source over `bytes`, which must outlive it.
ByteSource memorySource(const std::vector<uint8_t> &bytes);
