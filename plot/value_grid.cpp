// Value grids: allocation and release, with the release ladder of a failed allocation.
#include "plot/value_grid.h"

#include <cstdint>

#include "heap/heap.h"

namespace {

// What a grid costs at least in the shipped module, a 32-bit Windows DLL: 4 bytes per row
// pointer, 8 bytes per double, and per heap block (the pointer array and each row) the 8-byte
// header that the Windows heap puts before every block that msvcrt's malloc asks it for. A 32-bit
// Windows process whose program is not marked large-address aware has 2^31 bytes of user space.
constexpr int64_t kRowPointerBytes = 4;
constexpr int64_t kBlockOverheadBytes = 8;
constexpr int64_t kAddressSpaceBytes = int64_t{1} << 31;

// Whether a grid of this size could ever be held by that DLL. The same figures serve every build
// (the 64-bit one's 8-byte pointers included), so that all builds refuse the same requests, and at
// once: on 64-bit Linux the heap overcommits and would hand out blocks that sampling then fills
// until the host is killed; on Windows millions of tiny rows would be allocated and released
// again, for seconds, before the address space said no. Constant time; rows and columns are at
// least 1, and no product exceeds 2^62.
bool mayEverFit(int rows, int columns) {
    const int64_t rowBytes = columns * int64_t{sizeof(double)} + kBlockOverheadBytes;
    if (rowBytes > kAddressSpaceBytes) return false;
    const int64_t pointerArrayBytes = rows * kRowPointerBytes + kBlockOverheadBytes;
    return pointerArrayBytes + rows * rowBytes <= kAddressSpaceBytes;
}

}  // namespace

double **allocateGrid(int rows, int columns) {
    if (rows < 1 || columns < 1 || !mayEverFit(rows, columns)) return nullptr;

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
