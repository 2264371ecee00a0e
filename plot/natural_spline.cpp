// Natural cubic spline: the factorisation of its tridiagonal system and the resampler. Every
// double operation is written in the order that fixes its result to the last bit; do not
// rearrange, merge or contract them.
#include "plot/natural_spline.h"

#include <cstddef>
#include <cstdint>

#include "plot/heap.h"

namespace {

// The step parameters t = j / s of a subdivision are formed once per call, this many at a time.
constexpr int kParameterChunk = 64;

// Writes the samples of every piece of the spline through y[0..n-1] with knot derivatives
// D[0..n-1] at result indices i * s + j (interval i, step j < s); the caller writes the last one.
void evaluatePieces(const double *y, const double *D, int n, int s, double *result) {
    double t[kParameterChunk];
    for (int first = 0; first < s; first += kParameterChunk) {
        const int steps = s - first < kParameterChunk ? s - first : kParameterChunk;
        for (int j = 0; j < steps; ++j)
            t[j] = static_cast<double>(first + j) / s;
        double *piece = result + first;
        for (int i = 0; i < n - 1; ++i, piece += s) {
            const double y0 = y[i];
            const double y1 = y[i + 1];
            const double D0 = D[i];
            const double D1 = D[i + 1];
            const double c2 = (y1 - y0) * 3.0 - 2.0 * D0 - D1;
            const double c3 = (y0 - y1) * 2.0 + D0 + D1;
            // The sample at t = 0 goes through the polynomial too: a non-finite piece stays so.
            for (int j = 0; j < steps; ++j)
                piece[j] = ((c3 * t[j] + c2) * t[j] + D0) * t[j] + y0;
        }
    }
}

}  // namespace

SplineFactors *createSplineFactors(int pointCount) {
    const int n = pointCount;
    double *multipliers = allocateDoubles(static_cast<int64_t>(n) - 1);
    if (multipliers == nullptr) return nullptr;
    double *pivots = allocateDoubles(n);
    if (pivots == nullptr) {
        heapRelease(multipliers);
        return nullptr;
    }
    auto *factors = static_cast<SplineFactors *>(heapAllocate(sizeof(SplineFactors)));
    if (factors == nullptr) {
        heapRelease(multipliers);
        heapRelease(pivots);
        return nullptr;
    }

    double d = 2.0;
    for (int i = 0; i < n - 1; ++i) {
        const double reciprocal = 1.0 / d;
        multipliers[i] = reciprocal;
        pivots[i] = d;
        d = 4.0 - reciprocal;
    }
    // Not 2.0 - 1.0 / p[n - 2]: rounding 4.0 - 1.0 / p[n - 2] first differs in the last bit for
    // some n (8 and 15, for instance).
    pivots[n - 1] = d - 2.0;

    factors->pointCount = n;
    factors->multipliers = multipliers;
    factors->pivots = pivots;
    return factors;
}

void freeSplineFactors(SplineFactors *factors) {
    heapRelease(factors->multipliers);
    heapRelease(factors->pivots);
    heapRelease(factors);
}

double *resampleSpline(const double *knots, const SplineFactors *factors, int subdivisions) {
    const int n = factors->pointCount;
    const int s = subdivisions;
    // The result length, and with it its size in bytes, must fit the 32-bit counts and size_t;
    // the scratch arrays are never longer than the result.
    const int64_t length = static_cast<int64_t>(n - 1) * s + 1;
    if (length > INT32_MAX || static_cast<uint64_t>(length) > SIZE_MAX / sizeof(double))
        return nullptr;

    double *r = allocateDoubles(n);
    if (r == nullptr) return nullptr;
    double *D = allocateDoubles(n);
    if (D == nullptr) {
        heapRelease(r);
        return nullptr;
    }
    double *result = allocateDoubles(length);
    if (result == nullptr) {
        heapRelease(r);
        heapRelease(D);
        return nullptr;
    }

    const double *y = knots;
    const double *m = factors->multipliers;
    const double *p = factors->pivots;

    // Forward sweep: the right-hand side built and eliminated in one pass.
    r[0] = (y[1] - y[0]) * 3.0;
    for (int i = 1; i < n - 1; ++i)
        r[i] = (y[i + 1] - y[i - 1]) * 3.0 - m[i - 1] * r[i - 1];
    r[n - 1] = (y[n - 1] - y[n - 2]) * 3.0 - m[n - 2] * r[n - 2];

    // Back substitution: the knot derivatives.
    D[n - 1] = r[n - 1] / p[n - 1];
    for (int i = n - 2; i >= 0; --i)
        D[i] = (r[i] - D[i + 1]) / p[i];

    evaluatePieces(y, D, n, s, result);
    result[length - 1] = y[n - 1];

    heapRelease(r);
    heapRelease(D);
    return result;
}
