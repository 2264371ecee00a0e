// Bicubic grid refinement: the natural spline along every input row, then along every column of
// the result. The input grid is only read; everything allocated here is released again or is
// part of the returned grid.
#include "plot/grid_refinement.h"

#include <cstddef>
#include <cstdint>

#include "heap/heap.h"
#include "plot/natural_spline.h"
#include "plot/value_grid.h"

namespace {

// The column pass gathers, resamples and scatters blocks of neighbouring output columns, so
// that it visits each row once per block instead of once per column: on large grids those
// visits, a cache line and a page per row, are what the pass costs. A block is at most this
// many columns wide...
constexpr int kColumnBlock = 64;
// ...and holds at most this many bytes of column resamplings at once (one column, if a single
// column is longer). Held memory returns to the heap together when a block is done; kept well
// below the C library's default trim threshold (128 KiB), it is reused by the next block instead
// of being handed back to the system and faulted in afresh.
constexpr int64_t kBlockBytes = 64 << 10;

// The transpositions below move tiles of this many knot rows at a time.
constexpr int kTileRows = 8;

// How many output columns the column pass takes at once.
int columnBlockWidth(int outputRows, int outputColumns) {
    int64_t width = kBlockBytes / (static_cast<int64_t>(outputRows) * sizeof(double));
    if (width > kColumnBlock) width = kColumnBlock;
    if (width > outputColumns) width = outputColumns;
    return width < 1 ? 1 : static_cast<int>(width);
}

// knots[b * rows + i] = output[i * rowSubdivisions][first + b] for b < count: the knot-row values
// of `count` output columns, each column's knots contiguous.
void gatherColumns(double *const *output, int rows, int rowSubdivisions, int first, int count,
                   double *knots) {
    for (int tile = 0; tile < rows; tile += kTileRows) {
        const int tileRows = rows - tile < kTileRows ? rows - tile : kTileRows;
        const double *source[kTileRows];
        for (int i = 0; i < tileRows; ++i)
            source[i] = output[static_cast<size_t>(tile + i) * rowSubdivisions] + first;
        for (int b = 0; b < count; ++b) {
            double *column = knots + static_cast<size_t>(b) * rows + tile;
            for (int i = 0; i < tileRows; ++i)
                column[i] = source[i][b];
        }
    }
}

// output[j][first + b] = columns[b][j] for every output row j and b < count.
void scatterColumns(double *const *columns, int count, double **output, int outputRows, int first) {
    for (int j = 0; j < outputRows; ++j) {
        double *target = output[j] + first;
        for (int b = 0; b < count; ++b)
            target[b] = columns[b][j];
    }
}

}  // namespace

int refinedCount(int count, int subdivisions) {
    const int64_t refined = static_cast<int64_t>(count - 1) * subdivisions + 1;
    return refined > INT32_MAX ? -1 : static_cast<int>(refined);
}

double **refineGrid(double *const *grid, int rows, int columns, int rowSubdivisions,
                    int columnSubdivisions) {
    const int outputRows = refinedCount(rows, rowSubdivisions);
    const int outputColumns = refinedCount(columns, columnSubdivisions);
    if (outputRows < 0 || outputColumns < 0) return nullptr;
    // Every column's resampling is an array of outputRows doubles; the sizes of the rows and of
    // the row-pointer array are checked by allocateGrid.
    if (static_cast<uint64_t>(outputRows) > SIZE_MAX / sizeof(double)) return nullptr;

    double **output = allocateGrid(outputRows, outputColumns);
    if (output == nullptr) return nullptr;

    // Row pass: each input row's resampling becomes the output row at its knot.
    SplineFactors *rowFactors = createSplineFactors(columns);
    if (rowFactors == nullptr) {
        freeGrid(output, outputRows);
        return nullptr;
    }
    for (int i = 0; i < rows; ++i) {
        double *&knotRow = output[static_cast<size_t>(i) * rowSubdivisions];
        heapRelease(knotRow);
        knotRow = resampleSpline(grid[i], rowFactors, columnSubdivisions);
        if (knotRow == nullptr) {
            freeGrid(output, outputRows);
            freeSplineFactors(rowFactors);
            return nullptr;
        }
    }
    freeSplineFactors(rowFactors);

    // Column pass: every output column through the knot rows that the row pass wrote. The
    // gathering array holds the knots of one block of columns.
    SplineFactors *columnFactors = createSplineFactors(rows);
    if (columnFactors == nullptr) {
        freeGrid(output, outputRows);
        return nullptr;
    }
    const int blockWidth = columnBlockWidth(outputRows, outputColumns);
    double *knots = allocateDoubles(static_cast<int64_t>(blockWidth) * rows);
    if (knots == nullptr) {
        freeGrid(output, outputRows);
        freeSplineFactors(columnFactors);
        return nullptr;
    }
    // One resampling per output column, allocated in column order; a block's resamplings are
    // held until the block is scattered, then released in the same order.
    const double *blockKnots[kColumnBlock];
    double *resampled[kColumnBlock];
    for (int first = 0; first < outputColumns; first += blockWidth) {
        const int count = outputColumns - first < blockWidth ? outputColumns - first : blockWidth;
        gatherColumns(output, rows, rowSubdivisions, first, count, knots);
        for (int b = 0; b < count; ++b)
            blockKnots[b] = knots + static_cast<size_t>(b) * rows;
        if (!resampleSplines(blockKnots, count, columnFactors, rowSubdivisions, resampled)) {
            freeGrid(output, outputRows);
            freeSplineFactors(columnFactors);
            heapRelease(knots);
            return nullptr;
        }
        scatterColumns(resampled, count, output, outputRows, first);
        for (int b = 0; b < count; ++b)
            heapRelease(resampled[b]);
    }
    heapRelease(knots);
    freeSplineFactors(columnFactors);
    return output;
}
