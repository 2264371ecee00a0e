// Value grids: an array of row pointers, each row a heap block of its own holding one double per
// column. The row and column counts travel beside the grid; releasing it needs the row count.
#pragma once

// A new grid of `rows` rows of `columns` uninitialised doubles, or null when the heap is exhausted
// (then nothing stays allocated). Counts below 1, and grids that the 32-bit Windows module could
// never hold (more than 2^31 bytes with its 4-byte row pointers and 8 bytes of heap overhead per
// block), are refused the same way on every build, at once and without asking the heap.
double **allocateGrid(int rows, int columns);

// Releases rows 0 to rows - 1 of `grid`, in order, then its row-pointer array. Null rows are passed
// over, so a grid given up half-way is released cleanly. `grid` is never null.
void freeGrid(double **grid, int rows);
