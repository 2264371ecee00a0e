#include "plot/value_grid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "plot/heap.h"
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

TEST(AllocateGrid, RefusesCountsThatDoNotFitWithoutAskingTheHeap) {
    struct Case {
        int rows, columns;
    };
    // INT_MAX columns of 8 bytes wrap a 32-bit size_t; INT_MAX row pointers do on a 32-bit build
    // too. Neither may be computed with wrap-around, and a count below 1 is no grid at all.
    const Case cases[] = {{0, 4}, {4, 0}, {-1, 4}, {4, INT_MIN}};
    for (const Case &c : cases) {
        resetTestHeap();
        EXPECT_EQ(allocateGrid(c.rows, c.columns), nullptr) << c.rows << " x " << c.columns;
        EXPECT_EQ(testHeapAllocations(), 0);
    }
    if (sizeof(size_t) == 4) {
        const Case oversize[] = {{2, INT_MAX}, {INT_MAX, 2}, {2, 600000000}};
        for (const Case &c : oversize) {
            resetTestHeap();
            EXPECT_EQ(allocateGrid(c.rows, c.columns), nullptr) << c.rows << " x " << c.columns;
            EXPECT_EQ(testHeapAllocations(), 0);
        }
    }
}
