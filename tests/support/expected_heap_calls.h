// The heap calls that the plot's functions must make, written out step by step from how each one
// is meant to allocate and release, on a model heap that numbers its allocations as the test heap
// does and fails the one it is told to. The tests compare these with what the test heap records.
// Nothing here calls the code under test: every call below comes from the list of steps of the
// function that it names, its failure ladder included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/support/test_heap.h"

// The expected calls, in order, and the allocation that fails (0: none).
struct ExpectedHeap {
    explicit ExpectedHeap(int64_t failing = 0) : failingAllocation(failing) {}

    // The next allocation, of `bytes`: its number, or 0 when it is the one that fails.
    int64_t allocate(size_t bytes);
    int64_t allocateDoubles(int64_t count) {
        return allocate(static_cast<size_t>(count) * sizeof(double));
    }
    // Release of block `block` (0: null).
    void release(int64_t block) { calls.push_back({HeapCall::Release, block, 0}); }

    std::vector<HeapCall> calls;
    int64_t allocations = 0;
    int64_t failingAllocation;
};

// Blocks of a value grid: the row-pointer array and each row. `pointers` is 0 for no grid.
struct ExpectedGrid {
    int64_t pointers = 0;
    std::vector<int64_t> rows;
};

// Blocks of a SplineFactors record; `record` is 0 for no record.
struct ExpectedFactors {
    int64_t multipliers = 0, pivots = 0, record = 0;
};

ExpectedGrid expectAllocateGrid(ExpectedHeap &heap, int rows, int columns);
void expectFreeGrid(ExpectedHeap &heap, const ExpectedGrid &grid);

ExpectedFactors expectCreateSplineFactors(ExpectedHeap &heap, int pointCount);
void expectFreeSplineFactors(ExpectedHeap &heap, const ExpectedFactors &factors);

// The result block of a resampling of `pointCount` knots by `subdivisions`, or 0.
int64_t expectResampleSpline(ExpectedHeap &heap, int pointCount, int subdivisions);

// The refined grid, or no grid.
ExpectedGrid expectRefineGrid(ExpectedHeap &heap, int rows, int columns, int rowSubdivisions,
                              int columnSubdivisions);

void expectDrawSurface(ExpectedHeap &heap, int rows, int columns);

// One plot of Ny rows and Nx columns of samples, refined (Sy, Sx).
void expectDrawSplineFunction(ExpectedHeap &heap, int rows, int columns, int rowSubdivisions,
                              int columnSubdivisions);
