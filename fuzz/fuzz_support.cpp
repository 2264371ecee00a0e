// Shared pieces of the fuzz programs, and the sanitizer settings that they run with.
#include "fuzz/fuzz_support.h"

#include <sanitizer/allocator_interface.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "tests/support/double_bits.h"

// A block larger than 64 MB is refused like an exhausted heap, so that fuzzed counts near the
// 32-bit limits exercise the refusal paths instead of exhausting the machine. New blocks are
// filled with all-ones bytes, a NaN pattern: an element that the code under test fails to write
// then shows up as a non-finite value where only finite ones may be.
extern "C" const char *__asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=64:malloc_fill_byte=255:"
           "max_malloc_fill_size=16777216";
}

void require(bool holds, const char *what) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

double fuzzedDouble(FuzzedDataProvider &input) {
    static const double special[] = {
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        DBL_MAX,
        -DBL_MAX,
        DBL_MIN,
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        0.0,
        -0.0,
        1e300,
        -1e300,
        1e-300,
        2147483647.0,
        2147483648.0,
        -2147483648.0,
        -2147483649.0,
        4294967296.0,
        9.2233720368547758e18,
        0.99999999999999989,
        1.0000000000000002,
    };
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
        case 1:
            // Sixteenths: exact in binary, so the spline's sums stay readable in a finding.
            return input.ConsumeIntegral<int16_t>() / 16.0;
        case 2:
            return input.PickValueInArray(special);
        default:
            return doubleWithBits(input.ConsumeIntegral<uint64_t>());
    }
}

bool isModerate(double value) {
    return std::isfinite(value) && std::fabs(value) <= 0x1p1000;
}

size_t allocatedBytes(const void *block) {
    return __sanitizer_get_allocated_size(block);
}
