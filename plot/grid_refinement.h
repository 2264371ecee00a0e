// Bicubic refinement of a value grid: a natural cubic spline along every row, then along every
// column of the result.
#pragma once

// The refined length (count - 1) * subdivisions + 1 of `count` samples refined `subdivisions`
// times, or -1 when it does not fit a 32-bit signed count. count >= 1, subdivisions >= 1.
int refinedCount(int count, int subdivisions);

// A new grid of refinedCount(rows, rowSubdivisions) rows of refinedCount(columns,
// columnSubdivisions) doubles that the caller releases with freeGrid, or null when the heap is
// exhausted or a dimension does not fit. `grid` is only read and stays the caller's.
double **refineGrid(double *const *grid, int rows, int columns, int rowSubdivisions,
                    int columnSubdivisions);
