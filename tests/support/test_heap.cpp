// A counting, failable, recording heap over malloc and free. Counters are atomic so that tests
// which draw while other threads bind stay free of data races; the record, kept only while a test
// asks for it, is guarded by a lock.
#include "tests/support/test_heap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>

#include "heap/heap.h"

namespace {
// Allocations and releases pass through to malloc and free, and each allocation takes the next
// number since the last reset. That number selects the allocation that fails and names the block
// in the record, so that two runs can be compared although their addresses differ. The checking
// functions first make a good run to learn how many allocations there are, then repeat the call
// with each of them failing in turn. Counters, failing number and record are shared by the whole
// process, so two such checks must not run at once.
std::atomic<int64_t> allocations{0};
// Signed, because releasing a block from before a reset takes the count below zero.
std::atomic<int64_t> liveBlocks{0};
// Zero matches no allocation, since the numbers start at 1.
std::atomic<int64_t> failingIndex{0};  // the allocation that fails, counted since the reset

std::atomic<bool> recording{false};
std::mutex recordLock;
std::vector<HeapCall> record;
// Keyed by address, so an entry must go when its block is released: malloc may hand out the same
// address again.
std::unordered_map<const void *, int64_t> blockNumbers;  // live blocks of the recording
}  // namespace

void *heapAllocate(size_t bytes) {
    // The increment's own result is used, so threads that allocate at the same time get different
    // numbers.
    int64_t index = ++allocations;
    // malloc(0) may return null, which a caller would take for a failure, so an empty request asks
    // for one byte.
    void *block = index == failingIndex.load() ? nullptr : std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr) ++liveBlocks;
    if (recording.load()) {
        std::lock_guard<std::mutex> lock(recordLock);
        record.push_back({HeapCall::Allocate, index, bytes});
        if (block != nullptr) blockNumbers[block] = index;
    }
    return block;
}

void heapRelease(void *block) {
    if (recording.load()) {
        // The release is recorded before the block is freed. Afterwards another thread could be
        // given the same address, and the erase would remove the number of its new block.
        std::lock_guard<std::mutex> lock(recordLock);
        int64_t number = 0;
        if (block != nullptr) {
            auto found = blockNumbers.find(block);
            number = found == blockNumbers.end() ? -1 : found->second;
            if (found != blockNumbers.end()) blockNumbers.erase(found);
        }
        record.push_back({HeapCall::Release, number, 0});
    }
    if (block == nullptr) return;
    --liveBlocks;
    std::free(block);
}

void resetTestHeap() {
    allocations = 0;
    liveBlocks = 0;
    failingIndex = 0;
}

void failTestHeapAt(int64_t allocation) {
    // Turns the relative number into an absolute one: after 7 allocations, failTestHeapAt(2) makes
    // number 9 fail. Only that one fails, and those after it succeed again.
    failingIndex = allocation == 0 ? 0 : allocations.load() + allocation;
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
    // Read before the loop, whose resets clear the count.
    const int64_t goodAllocations = testHeapAllocations();

    // A good run of 3 allocations leads to 3 more runs. They cover each failure only if `call`
    // allocates in the same order every time.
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

std::ostream &operator<<(std::ostream &out, const HeapCall &call) {
    if (call.kind == HeapCall::Allocate)
        return out << "allocate #" << call.block << ", " << call.bytes << " bytes";
    return call.block == 0 ? out << "release null" : out << "release #" << call.block;
}

std::vector<HeapCall> recordHeapCalls(const std::function<void()> &call,
                                      int64_t failingAllocation) {
    // The reset makes numbering start at 1, so block numbers in the record agree with the failing
    // number.
    resetTestHeap();
    failTestHeapAt(failingAllocation);
    {
        std::lock_guard<std::mutex> lock(recordLock);
        record.clear();
        blockNumbers.clear();
    }
    recording = true;
    call();
    recording = false;
    // Only the failure is disarmed. The counts stay, because callers read the allocations and live
    // blocks of this run afterwards.
    failTestHeapAt(0);
    std::lock_guard<std::mutex> lock(recordLock);
    std::vector<HeapCall> calls;
    calls.swap(record);
    blockNumbers.clear();
    return calls;
}

void expectSameHeapCalls(const std::vector<HeapCall> &actual,
                         const std::vector<HeapCall> &expected) {
    // Ends as the length of the common beginning. With 3 actual calls and 2 expected that agree so
    // far, it is 2, and the message shows the third call where nothing was expected.
    size_t first = 0;
    while (first < actual.size() && first < expected.size() && actual[first] == expected[first])
        ++first;
    if (first == actual.size() && first == expected.size()) return;
    std::ostringstream difference;
    difference << actual.size() << " heap calls where " << expected.size()
               << " were expected; the first " << first << " agree";
    if (first > 0) difference << " (the last of them: " << expected[first - 1] << ")";
    difference << ". Then: ";
    if (first < actual.size())
        difference << actual[first];
    else
        difference << "nothing";
    difference << ", where ";
    if (first < expected.size())
        difference << expected[first];
    else
        difference << "nothing";
    difference << " was expected.";
    ADD_FAILURE() << difference.str();
}

void expectHeapCallsAtEveryFailure(const std::function<bool()> &call,
                                   const std::function<std::vector<HeapCall>(int64_t)> &expected) {
    bool succeeded = false;
    const std::vector<HeapCall> good = recordHeapCalls([&] { succeeded = call(); });
    EXPECT_TRUE(succeeded) << "the run with a heap that never fails did not succeed";
    EXPECT_EQ(testHeapLiveBlocks(), 0) << "the good run left blocks allocated";
    {
        SCOPED_TRACE("the run with a heap that never fails");
        expectSameHeapCalls(good, expected(0));
    }
    // Still the count of the good run, since recordHeapCalls does not reset the heap when it ends.
    const int64_t goodAllocations = testHeapAllocations();
    for (int64_t k = 1; k <= goodAllocations; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " failing");
        bool failedRunSucceeded = true;
        const std::vector<HeapCall> calls =
            recordHeapCalls([&] { failedRunSucceeded = call(); }, k);
        EXPECT_FALSE(failedRunSucceeded) << "the run succeeded";
        EXPECT_EQ(testHeapLiveBlocks(), 0) << "blocks stayed allocated";
        expectSameHeapCalls(calls, expected(k));
    }
    resetTestHeap();
}
