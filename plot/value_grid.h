// Value grids: an array of row pointers, each row a heap block of its own holding one double per
// column. The row and column counts travel beside the grid; releasing it needs the row count.
#pragma once

// A new grid of `rows` rows of `columns` uninitialised doubles, or null when the heap is exhausted
// (then nothing stays allocated). Counts below 1, and counts whose sizes in bytes do not fit the
// platform's size_t, are refused the same way.
double **allocateGrid(int rows, int columns);

// Releases rows 0 to rows - 1 of `grid`, in order, then its row-pointer array. Null rows are passed
// over, so a grid given up half-way is released cleanly. `grid` is never null.
void freeGrid(double **grid, int rows);
