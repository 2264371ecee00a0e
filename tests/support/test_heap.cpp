// A counting, failable heap over malloc and free. Counters are atomic so that tests which draw
// while other threads bind stay free of data races.
#include "tests/support/test_heap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "heap/heap.h"

namespace {
std::atomic<int64_t> allocations{0};
std::atomic<int64_t> liveBlocks{0};
std::atomic<int64_t> failingAllocation{0};
}  // namespace

void *heapAllocate(size_t bytes) {
    int64_t index = ++allocations;
    if (index == failingAllocation.load()) return nullptr;
    void *block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr) ++liveBlocks;
    return block;
}

void heapRelease(void *block) {
    if (block == nullptr) return;
    --liveBlocks;
    std::free(block);
}

void resetTestHeap() {
    allocations = 0;
    liveBlocks = 0;
    failingAllocation = 0;
}

void failTestHeapAt(int64_t allocation) {
    failingAllocation = allocation == 0 ? 0 : allocations.load() + allocation;
}

int64_t testHeapAllocations() {
    return allocations.load();
}

int64_t testHeapLiveBlocks() {
    return liveBlocks.load();
}

int64_t expectCleanFailureAtEveryAllocation(const std::function<bool()> &call) {
    resetTestHeap();
    bool succeeded = call();
    EXPECT_TRUE(succeeded) << "the run with a heap that never fails did not succeed";
    EXPECT_EQ(testHeapLiveBlocks(), 0) << "the good run left blocks allocated";
    const int64_t goodAllocations = testHeapAllocations();

    for (int64_t k = 1; k <= goodAllocations; ++k) {
        resetTestHeap();
        failTestHeapAt(k);
        bool failedRunSucceeded = call();
        EXPECT_FALSE(failedRunSucceeded) << "allocation " << k << " failed, yet the run succeeded";
        EXPECT_EQ(testHeapLiveBlocks(), 0) << "allocation " << k << " failed and blocks stayed";
    }
    resetTestHeap();
    return goodAllocations;
}
