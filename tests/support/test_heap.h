// The tests' heap: it stands in for the module's malloc-based heap (heap/heap.h), counts the
// blocks it hands out and can be told to fail one chosen allocation.
#pragma once

#include <cstdint>
#include <functional>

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
