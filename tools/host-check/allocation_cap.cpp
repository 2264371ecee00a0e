// The program's operator new and delete, on malloc and free (every form, so that each block is
// freed the way it was taken), with the caps of AllocationCap. The bytes held are counted with
// malloc_usable_size, which gives the same size for a block when it is taken and when it is freed.
#include "tools/host-check/allocation_cap.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

const size_t noLimit = SIZE_MAX;

std::atomic<size_t> heldBytes{0};  // by every live block of operator new
std::atomic<size_t> largestBlock{noLimit};
std::atomic<size_t> heldLimit{noLimit};
std::atomic<size_t> refusals{0};

bool withinCaps(size_t size) {
    const size_t limit = heldLimit.load(std::memory_order_relaxed);
    const size_t held = heldBytes.load(std::memory_order_relaxed);
    return size <= largestBlock.load(std::memory_order_relaxed) && held <= limit &&
           size <= limit - held;
}

// A block of at least `size` bytes, or null when malloc has none.
void *takeBlock(size_t size, size_t alignment) noexcept {
    if (size == 0) size = 1;  // every new gives a distinct block
    void *block = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        block = std::malloc(size);
    } else if (posix_memalign(&block, alignment, size) != 0) {
        block = nullptr;
    }
    if (block) heldBytes.fetch_add(malloc_usable_size(block), std::memory_order_relaxed);
    return block;
}

void *allocateOrThrow(size_t size, size_t alignment) {
    if (!withinCaps(size)) {
        refusals.fetch_add(1, std::memory_order_relaxed);
        throw AllocationCapExceeded();
    }
    for (;;) {
        if (void *block = takeBlock(size, alignment)) return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void *allocateOrNull(size_t size, size_t alignment) noexcept {
    try {
        return allocateOrThrow(size, alignment);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void release(void *block) noexcept {
    if (!block) return;
    heldBytes.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
    std::free(block);
}

const size_t plain = alignof(std::max_align_t);

size_t alignmentOf(std::align_val_t alignment) {
    return static_cast<size_t>(alignment);
}

}  // namespace

// No structure of a real executable is much larger than the file: LIEF holds a copy of the file's
// bytes and tables read from them, and a buffer that grows towards the file's size may ask for
// twice that once. So one block may be four times the file, and all that one reading holds
// sixteen times the file, each above a floor for the fixed tables of a small file. A request
// beyond either is a size or a count in the headers that the file cannot back.
AllocationCap::AllocationCap(size_t fileSize)
    : outerLargestBlock(largestBlock.load()),
      outerHeldLimit(heldLimit.load()),
      refusalsBefore(refusals.load()) {
    const size_t blockFloor = size_t{32} << 20;
    const size_t budgetFloor = size_t{256} << 20;
    const size_t fileLimit = noLimit / 32;  // keeps the products below from overflowing
    const size_t size = fileSize < fileLimit ? fileSize : fileLimit;
    const size_t held = heldBytes.load();
    const size_t budget = budgetFloor + 16 * size;
    largestBlock.store(std::min(outerLargestBlock, blockFloor + 4 * size));
    heldLimit.store(std::min(outerHeldLimit, held < noLimit - budget ? held + budget : noLimit));
}

bool AllocationCap::refusedAny() const {
    return refusals.load() != refusalsBefore;
}

AllocationCap::~AllocationCap() {
    largestBlock.store(outerLargestBlock);
    heldLimit.store(outerHeldLimit);
}

void *operator new(size_t size) {
    return allocateOrThrow(size, plain);
}
void *operator new[](size_t size) {
    return allocateOrThrow(size, plain);
}
void *operator new(size_t size, const std::nothrow_t &) noexcept {
    return allocateOrNull(size, plain);
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept {
    return allocateOrNull(size, plain);
}
void *operator new(size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, alignmentOf(alignment));
}
void *operator new[](size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, alignmentOf(alignment));
}
void *operator new(size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept {
    return allocateOrNull(size, alignmentOf(alignment));
}
void *operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept {
    return allocateOrNull(size, alignmentOf(alignment));
}

void operator delete(void *block) noexcept {
    release(block);
}
void operator delete[](void *block) noexcept {
    release(block);
}
void operator delete(void *block, const std::nothrow_t &) noexcept {
    release(block);
}
void operator delete[](void *block, const std::nothrow_t &) noexcept {
    release(block);
}
void operator delete(void *block, size_t) noexcept {
    release(block);
}
void operator delete[](void *block, size_t) noexcept {
    release(block);
}
void operator delete(void *block, std::align_val_t) noexcept {
    release(block);
}
void operator delete[](void *block, std::align_val_t) noexcept {
    release(block);
}
void operator delete(void *block, size_t, std::align_val_t) noexcept {
    release(block);
}
void operator delete[](void *block, size_t, std::align_val_t) noexcept {
    release(block);
}
void operator delete(void *block, std::align_val_t, const std::nothrow_t &) noexcept {
    release(block);
}
void operator delete[](void *block, std::align_val_t, const std::nothrow_t &) noexcept {
    release(block);
}
