// The tests' heap: it stands in for the module's malloc-based heap (heap/heap.h), counts the
// blocks it hands out, can be told to fail one chosen allocation and can record every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

// Forgets earlier counts and failures.
void resetTestHeap();

// The `allocation`-th allocation from now on (1 for the next one) returns null; 0 fails none.
void failTestHeapAt(int64_t allocation);

// Allocations asked for since the last reset (failed ones included), and blocks not yet released.
int64_t testHeapAllocations();
int64_t testHeapLiveBlocks();

// Runs `call` once with a heap that never fails, then once for each k = 1, 2, ... with the k-th
// allocation failing, until the run reaches its end with no failure. `call` returns whether the
// run succeeded. Checks with GoogleTest's EXPECT macros that every failing run reports failure and
// leaves no block allocated (and that the good run leaves none either, since `call` releases what
// it got). Returns the number of allocations of the good run.
int64_t expectCleanFailureAtEveryAllocation(const std::function<bool()> &call);

// One call of the heap. Blocks are named by their allocation number: n for the block of the n-th
// allocation since the recording began (failed ones count). A release of null names block 0; a
// release of a block from before the recording names block -1.
struct HeapCall {
    enum Kind { Allocate, Release } kind;
    int64_t block;
    size_t bytes;  // the size asked for; 0 for a release
    bool operator==(const HeapCall &other) const {
        return kind == other.kind && block == other.block && bytes == other.bytes;
    }
};
std::ostream &operator<<(std::ostream &out, const HeapCall &call);

// Runs `call` on a freshly reset heap whose `failingAllocation`-th allocation fails (0: none) and
// returns every heap call that it made, in order.
std::vector<HeapCall> recordHeapCalls(const std::function<void()> &call,
                                      int64_t failingAllocation = 0);

// Checks with GoogleTest's EXPECT macros that `actual` is `expected`, naming the first call where
// they part.
void expectSameHeapCalls(const std::vector<HeapCall> &actual,
                         const std::vector<HeapCall> &expected);

// The recording form of expectCleanFailureAtEveryAllocation: runs `call` with a heap that never
// fails and then with each of its allocations failing in turn, and checks every run's calls
// against expected(k), the calls that a run with the k-th allocation failing must make (k = 0:
// none fails), besides its success or failure and that it leaves no block allocated.
void expectHeapCallsAtEveryFailure(const std::function<bool()> &call,
                                   const std::function<std::vector<HeapCall>(int64_t)> &expected);
