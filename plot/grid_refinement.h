// Bicubic refinement of a value grid: a natural cubic spline along every row, then along every
// column of the result.
#pragma once

// The refined length (count - 1) * subdivisions + 1 of `count` samples refined `subdivisions`
// times, or -1 when it does not fit a 32-bit signed count. count >= 1, subdivisions >= 1.
int refinedCount(int count, int subdivisions);

// A new grid of refinedCount(rows, rowSubdivisions) rows of refinedCount(columns,
// columnSubdivisions) doubles that the caller releases with freeGrid, or null when the heap is
// exhausted or a dimension does not fit. `grid` is only read and stays the caller's. Its heap calls
// are part of what it does, block by block and in order: the output grid, the row factors, per
// input row its knot row released and its resampling, the row factors released, the column
// factors, a scratch column of `rows` doubles, per output column one resampling released before
// the next, then the scratch and the column factors.
double **refineGrid(double *const *grid, int rows, int columns, int rowSubdivisions,
                    int columnSubdivisions);
