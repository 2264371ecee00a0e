// Plots whose counts ask for more than a 32-bit process can hold: byte sizes beyond its address
// space, byte sizes that wrap a 32-bit size_t, and refined counts (n - 1) * s + 1 just above 2^31.
// Each must be refused at once, without a crash and without drawing, on every build (the 64-bit
// one refuses what the 32-bit one could never hold); some still sample the node first.
#pragma once

#include <ostream>

struct OversizeCase {
    const char *what;
    double columns, columnSubdivisions, rows, rowSubdivisions;
    double nodeCalls;  // the evaluations before the refusal: the sampled grid, or none
};

inline constexpr OversizeCase oversizeCases[] = {
    {"300 million columns: rows of 2.4 GB", 300e6, 1, 2, 1, 0},
    {"2^31 - 1 columns: rows of 16 GB", 2147483647.0, 1, 2, 1, 0},
    {"600 million columns: a row's size wraps size_t", 600e6, 1, 2, 1, 0},
    {"300 million rows: 1.2 GB of row pointers", 2, 1, 300e6, 1, 0},
    {"600 million rows: 2.4 GB of row pointers", 2, 1, 600e6, 1, 0},
    {"46341 x 46341 samples: just above 2^31 of them", 46341, 1, 46341, 1, 0},
    {"65536 x 65536 samples: 32 GB", 65536, 1, 65536, 1, 0},
    {"76695845 rows of 2 columns: 2^31 + 20 bytes with the heap's block headers", 2, 1, 76695845, 1,
     0},
    {"2 columns refined 2^31 - 1 times: 2^31 refined columns", 2, 2147483647.0, 2, 1, 4},
    {"65537 columns refined 32768 times: 2^31 + 1 refined columns", 65537, 32768, 2, 1, 131074},
    {"2 columns refined 300 million times: refined rows of 2.4 GB", 2, 300e6, 2, 1, 4},
    {"2 columns refined 600 million times: a refined row's size wraps size_t", 2, 600e6, 2, 1, 4},
    {"2 rows refined 2^31 - 1 times: 2^31 refined rows", 2, 1, 2, 2147483647.0, 4},
    {"2 rows refined 10^8 times: 10^8 rows of 16 bytes, 2.8 GB with pointers and headers", 2, 1, 2,
     1e8, 4},
    {"2 rows refined 300 million times: 1.2 GB of refined row pointers", 2, 1, 2, 300e6, 4},
    {"2 rows refined 600 million times: refined columns of 4.8 GB", 2, 1, 2, 600e6, 4},
    {"3 rows refined 2^30 times: 2^31 + 1 refined rows", 2, 1, 3, 1073741824.0, 6},
    {"2 rows refined 10^9 times: 10^9 rows of 16 bytes", 2, 1, 2, 1e9, 4},
};

// Names a case in GoogleTest's listing and failure messages.
inline void PrintTo(const OversizeCase &c, std::ostream *out) {
    *out << c.what;
}
