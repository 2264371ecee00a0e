// Value grids: allocation and release, with the release ladder of a failed allocation.
#include "plot/value_grid.h"

#include <cstdint>

#include "heap/heap.h"

double **allocateGrid(int rows, int columns) {
    if (rows < 1 || columns < 1) return nullptr;
    if (static_cast<uint64_t>(rows) > SIZE_MAX / sizeof(double *)) return nullptr;
    if (static_cast<uint64_t>(columns) > SIZE_MAX / sizeof(double)) return nullptr;

    auto **grid =
        static_cast<double **>(heapAllocate(static_cast<size_t>(rows) * sizeof(double *)));
    if (grid == nullptr) return nullptr;
    for (int i = 0; i < rows; ++i) {
        grid[i] = allocateDoubles(columns);
        if (grid[i] == nullptr) {
            for (int k = 0; k < i; ++k)
                heapRelease(grid[k]);
            heapRelease(grid);
            return nullptr;
        }
    }
    return grid;
}

void freeGrid(double **grid, int rows) {
    for (int i = 0; i < rows; ++i)
        heapRelease(grid[i]);
    heapRelease(grid);
}
