// The plot's heap calls, step by step. Each function follows the allocation and release steps of
// the function that it names, and on a failed allocation the releases that it owes, in their
// order; whatever else those functions do is left out.
#include "tests/support/expected_heap_calls.h"

#include "plot/natural_spline.h"

// Numbers start at 1, so 0 is free to mean null and a failingAllocation of 0 never matches. The
// failing call still takes a number and is recorded with its size.
int64_t ExpectedHeap::allocate(size_t bytes) {
    const int64_t number = ++allocations;
    calls.push_back({HeapCall::Allocate, number, bytes});
    return number == failingAllocation ? 0 : number;
}

// Returns an empty grid on failure. If the second of 3 rows fails, calls 1 (pointers), 2 (row 0)
// and 3 (the failure) are followed by the releases of 2 and 1.
ExpectedGrid expectAllocateGrid(ExpectedHeap &heap, int rows, int columns) {
    ExpectedGrid grid;
    grid.pointers = heap.allocate(static_cast<size_t>(rows) * sizeof(double *));
    if (grid.pointers == 0) return {};
    for (int i = 0; i < rows; ++i) {
        const int64_t row = heap.allocateDoubles(columns);
        if (row == 0) {
            // Rows 0 to i - 1 in order, then the pointer array.
            for (int64_t earlier : grid.rows)
                heap.release(earlier);
            heap.release(grid.pointers);
            return {};
        }
        grid.rows.push_back(row);
    }
    return grid;
}

void expectFreeGrid(ExpectedHeap &heap, const ExpectedGrid &grid) {
    for (int64_t row : grid.rows)
        heap.release(row);
    heap.release(grid.pointers);
}

// The record comes last, so a nonzero record means that all three blocks exist, and callers test
// only that. With 4 points the first two requests are 3 and 4 doubles, 24 and 32 bytes.
ExpectedFactors expectCreateSplineFactors(ExpectedHeap &heap, int pointCount) {
    ExpectedFactors factors;
    factors.multipliers = heap.allocateDoubles(pointCount - 1);
    if (factors.multipliers == 0) return {};
    factors.pivots = heap.allocateDoubles(pointCount);
    if (factors.pivots == 0) {
        heap.release(factors.multipliers);
        return {};
    }
    factors.record = heap.allocate(sizeof(SplineFactors));
    if (factors.record == 0) {
        heap.release(factors.multipliers);
        heap.release(factors.pivots);
        return {};
    }
    return factors;
}

void expectFreeSplineFactors(ExpectedHeap &heap, const ExpectedFactors &factors) {
    heap.release(factors.multipliers);
    heap.release(factors.pivots);
    heap.release(factors.record);
}

int64_t expectResampleSpline(ExpectedHeap &heap, int pointCount, int subdivisions) {
    const int64_t r = heap.allocateDoubles(pointCount);
    if (r == 0) return 0;
    const int64_t D = heap.allocateDoubles(pointCount);
    if (D == 0) {
        heap.release(r);
        return 0;
    }
    // Widened before multiplying: 3 knots refined 1073741824 times need 2147483649 samples, more
    // than an int holds.
    const int64_t result =
        heap.allocateDoubles(static_cast<int64_t>(pointCount - 1) * subdivisions + 1);
    // r, then D: after the samples are written, and just the same when the result failed.
    heap.release(r);
    heap.release(D);
    return result;
}

ExpectedGrid expectRefineGrid(ExpectedHeap &heap, int rows, int columns, int rowSubdivisions,
                              int columnSubdivisions) {
    // Computed in int, so both refined counts must fit one: 3 rows refined 2 times give 5.
    const int outputRows = (rows - 1) * rowSubdivisions + 1;
    const int outputColumns = (columns - 1) * columnSubdivisions + 1;
    ExpectedGrid output = expectAllocateGrid(heap, outputRows, outputColumns);
    if (output.pointers == 0) return {};

    // A row holds one knot per column, hence factors of length columns here and of length rows
    // further down.
    const ExpectedFactors rowFactors = expectCreateSplineFactors(heap, columns);
    if (rowFactors.record == 0) {
        expectFreeGrid(heap, output);
        return {};
    }
    for (int i = 0; i < rows; ++i) {
        // A reference, so that the resampled block, or 0 on failure, replaces the slot's old block
        // in the output grid. With 3 rows refined 2 times, the knot rows land in slots 0, 2 and 4.
        int64_t &knotRow =
            output.rows[static_cast<size_t>(i) * static_cast<size_t>(rowSubdivisions)];
        heap.release(knotRow);
        knotRow = expectResampleSpline(heap, columns, columnSubdivisions);
        if (knotRow == 0) {
            // The failed row's slot holds null, which the grid's release passes to the heap.
            expectFreeGrid(heap, output);
            expectFreeSplineFactors(heap, rowFactors);
            return {};
        }
    }
    expectFreeSplineFactors(heap, rowFactors);

    const ExpectedFactors columnFactors = expectCreateSplineFactors(heap, rows);
    if (columnFactors.record == 0) {
        expectFreeGrid(heap, output);
        return {};
    }
    const int64_t scratch = heap.allocateDoubles(rows);
    if (scratch == 0) {
        expectFreeGrid(heap, output);
        expectFreeSplineFactors(heap, columnFactors);
        return {};
    }
    // Runs over the refined columns, not just the knot columns. Each column's result is released
    // before the next is allocated, while scratch and the factors serve them all.
    for (int k = 0; k < outputColumns; ++k) {
        const int64_t column = expectResampleSpline(heap, rows, rowSubdivisions);
        if (column == 0) {
            // The factors go before scratch here, but after it when all columns succeed; the
            // recorded order depends on keeping the two apart.
            expectFreeGrid(heap, output);
            expectFreeSplineFactors(heap, columnFactors);
            heap.release(scratch);
            return {};
        }
        heap.release(column);
    }
    heap.release(scratch);
    expectFreeSplineFactors(heap, columnFactors);
    return output;
}

void expectDrawSurface(ExpectedHeap &heap, int rows, int columns) {
    const ExpectedGrid gradientX = expectAllocateGrid(heap, rows, columns);
    if (gradientX.pointers == 0) return;
    const ExpectedGrid gradientY = expectAllocateGrid(heap, rows, columns);
    if (gradientY.pointers == 0) {
        expectFreeGrid(heap, gradientX);
        return;
    }
    expectFreeGrid(heap, gradientX);
    expectFreeGrid(heap, gradientY);
}

// A plot of 2 rows without subdivision allocates samples as 1 to 3 and the gradients as 4 to 6 and
// 7 to 9, then releases 5, 6, 4, 8, 9, 7, 2, 3, 1.
void expectDrawSplineFunction(ExpectedHeap &heap, int rows, int columns, int rowSubdivisions,
                              int columnSubdivisions) {
    const ExpectedGrid samples = expectAllocateGrid(heap, rows, columns);
    if (samples.pointers == 0) return;
    if (rowSubdivisions > 1 || columnSubdivisions > 1) {
        const ExpectedGrid refined =
            expectRefineGrid(heap, rows, columns, rowSubdivisions, columnSubdivisions);
        // A failed refinement has already released its own blocks, so nothing is drawn and only
        // samples remains to be released.
        if (refined.pointers != 0) {
            expectDrawSurface(heap, static_cast<int>(refined.rows.size()),
                              (columns - 1) * columnSubdivisions + 1);
            expectFreeGrid(heap, refined);
        }
    } else {
        expectDrawSurface(heap, rows, columns);
    }
    expectFreeGrid(heap, samples);
}
