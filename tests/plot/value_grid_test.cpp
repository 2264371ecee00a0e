#include "plot/value_grid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "heap/heap.h"
#include "tests/support/test_heap.h"

TEST(AllocateGrid, RowsAreSeparateBlocksOfTheirColumnCount) {
    resetTestHeap();
    double **grid = allocateGrid(3, 4);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(testHeapLiveBlocks(), 4);  // the pointer array and three rows
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            grid[i][j] = i * 10 + j;
    EXPECT_EQ(grid[2][3], 23.0);
    freeGrid(grid, 3);
    EXPECT_EQ(testHeapLiveBlocks(), 0);
}

TEST(AllocateGrid, FailureAtAnyRowReleasesEverythingAllocatedBefore) {
    // The pointer array and each of five rows: six allocations, each may fail. A failed row
    // releases the rows before it in order, then the pointer array.
    int64_t allocations = expectCleanFailureAtEveryAllocation([] {
        double **grid = allocateGrid(5, 7);
        if (grid == nullptr) return false;
        freeGrid(grid, 5);
        return true;
    });
    EXPECT_EQ(allocations, 6);
    const size_t P = sizeof(double *);
    auto A = [](int64_t block, size_t bytes) { return HeapCall{HeapCall::Allocate, block, bytes}; };
    auto R = [](int64_t block) { return HeapCall{HeapCall::Release, block, 0}; };
    const std::vector<HeapCall> fourthRowFails = {
        A(1, 5 * P), A(2, 56), A(3, 56), A(4, 56), A(5, 56), R(2), R(3), R(4), R(1)};
    expectSameHeapCalls(recordHeapCalls([] { EXPECT_EQ(allocateGrid(5, 7), nullptr); }, 5),
                        fourthRowFails);
}

TEST(FreeGrid, PassesOverNullRows) {
    resetTestHeap();
    double **grid = allocateGrid(3, 2);
    ASSERT_NE(grid, nullptr);
    heapRelease(grid[1]);
    grid[1] = nullptr;
    freeGrid(grid, 3);
    EXPECT_EQ(testHeapLiveBlocks(), 0);
}

TEST(AllocateGrid, RefusesCountsBelowOneWithoutAskingTheHeap) {
    struct Case {
        int rows, columns;
    };
    const Case cases[] = {{0, 4}, {4, 0}, {-1, 4}, {4, INT_MIN}};
    for (const Case &c : cases) {
        resetTestHeap();
        EXPECT_EQ(allocateGrid(c.rows, c.columns), nullptr) << c.rows << " x " << c.columns;
        EXPECT_EQ(testHeapAllocations(), 0);
    }
}

TEST(AllocateGrid, RefusesGridsBeyondTheWindowsAddressSpaceOnEveryBuild) {
    // A grid costs 4 bytes per row pointer, 8 per double and 8 per block (the pointer array and
    // each row): 4r + 8 + r (8c + 8) bytes, of which at most 2^31 are accepted. An accepted grid
    // asks the heap for its pointer array first; that request fails here, so that nothing large
    // is ever allocated. A refused grid asks for nothing.
    struct Case {
        int rows, columns;
        bool accepted;
    };
    const Case cases[] = {
        {1, 268435453, true},   // 2^31 - 4 bytes
        {1, 268435454, false},  // 2^31 + 4
        {2, 134217726, true},   // exactly 2^31
        {2, 134217727, false},  // 2^31 + 16
        {76695844, 2, true},    // 2^31 - 8
        {76695845, 2, false},   // 2^31 + 20
        {16383, 16383, true},   // 2^31 - 65532
        {16384, 16383, false},
        {16383, 16384, false},
        {2, INT_MAX, false},  // rows of 16 GB; a 32-bit size_t would wrap
        {INT_MAX, 2, false},
        {INT_MAX, INT_MAX, false},  // 2^65 bytes: no product may wrap 64 bits
        {100000001, 2, false},      // a 2 x 2 grid with 10^8 row subdivisions, refined
        {65536, 65536, false},
    };
    for (const Case &c : cases) {
        resetTestHeap();
        failTestHeapAt(1);
        EXPECT_EQ(allocateGrid(c.rows, c.columns), nullptr) << c.rows << " x " << c.columns;
        EXPECT_EQ(testHeapAllocations(), c.accepted ? 1 : 0) << c.rows << " x " << c.columns;
        EXPECT_EQ(testHeapLiveBlocks(), 0);
    }
}
