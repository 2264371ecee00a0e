// The heap of the shipped module: the C library's malloc and free.
#include "heap/heap.h"

#include <cstdlib>

void *heapAllocate(size_t bytes) {
    return std::malloc(bytes);
}

void heapRelease(void *block) {
    std::free(block);
}
