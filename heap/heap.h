// The library's only way to the general-purpose heap, for the host link and the plot alike. The
// module links it to malloc and free; the tests link a heap that counts blocks and can be told to
// fail at a chosen allocation.
#pragma once

#include <cstddef>
#include <cstdint>

// A new block of `bytes` bytes, or null when the heap is exhausted.
void *heapAllocate(size_t bytes);

// Releases a block from heapAllocate; null does nothing.
void heapRelease(void *block);

// A new array of `count` doubles, or null when the heap is exhausted. A count that is negative or
// whose size in bytes does not fit size_t (32 bits on Windows) is refused the same way, without
// asking the heap, so that no size is ever computed with wrap-around.
inline double *allocateDoubles(int64_t count) {
    if (count < 0 || static_cast<uint64_t>(count) > SIZE_MAX / sizeof(double)) return nullptr;
    return static_cast<double *>(heapAllocate(static_cast<size_t>(count) * sizeof(double)));
}
