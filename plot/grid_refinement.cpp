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

// A column touches one cache line and one page of every row it passes, and a long column more
// pages than the processor keeps translations for. So the gather runs from the last knot row to
// the first and the scatter from the first row to the last: each starts on the rows that the one
// before it touched last, whose translations and lines are still at hand.

// scratch[i] = output[i * rowSubdivisions][column] for every input row i: the knots of one output
// column, read through the row pointers from the knot rows.
void gatherColumn(double *const *output, int rows, int rowSubdivisions, int column,
                  double *scratch) {
    for (int i = rows - 1; i >= 0; --i)
        scratch[i] = output[static_cast<size_t>(i) * static_cast<size_t>(rowSubdivisions)][column];
}

// output[j][column] = samples[j] for every output row j, the knot rows included.
void scatterColumn(const double *samples, double *const *output, int outputRows, int column) {
    for (int j = 0; j < outputRows; ++j)
        output[j][column] = samples[j];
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
        double *&knotRow = output[static_cast<size_t>(i) * static_cast<size_t>(rowSubdivisions)];
        heapRelease(knotRow);
        knotRow = resampleSpline(grid[i], rowFactors, columnSubdivisions);
        if (knotRow == nullptr) {
            freeGrid(output, outputRows);
            freeSplineFactors(rowFactors);
            return nullptr;
        }
    }
    freeSplineFactors(rowFactors);

    // Column pass: every output column through the knot rows that the row pass wrote, one
    // column's resampling allocated, scattered and released before the next is resampled.
    SplineFactors *columnFactors = createSplineFactors(rows);
    if (columnFactors == nullptr) {
        freeGrid(output, outputRows);
        return nullptr;
    }
    double *scratch = allocateDoubles(rows);
    if (scratch == nullptr) {
        freeGrid(output, outputRows);
        freeSplineFactors(columnFactors);
        return nullptr;
    }
    for (int k = 0; k < outputColumns; ++k) {
        gatherColumn(output, rows, rowSubdivisions, k, scratch);
        double *samples = resampleSpline(scratch, columnFactors, rowSubdivisions);
        if (samples == nullptr) {
            freeGrid(output, outputRows);
            freeSplineFactors(columnFactors);
            heapRelease(scratch);
            return nullptr;
        }
        scatterColumn(samples, output, outputRows, k);
        heapRelease(samples);
    }
    heapRelease(scratch);
    freeSplineFactors(columnFactors);
    return output;
}
