// Natural cubic spline: the factorisation of its tridiagonal system and the resampler. Every
// double operation is written in the order that fixes its result to the last bit; do not
// rearrange, merge or contract them.
#include "plot/natural_spline.h"

#include <cstddef>
#include <cstdint>

#include "heap/heap.h"

namespace {

// The step parameters t = j / s of a subdivision are formed once per call, this many at a time.
constexpr int kParameterChunk = 64;

// t[j] = (first + j) / s for j < steps, each the quotient of the two integers as a double.
void formParameters(int first, int steps, int s, double *t) {
    for (int j = 0; j < steps; ++j)
        t[j] = static_cast<double>(first + j) / s;
}

// Writes steps j = first ... first + steps - 1 of the piece between knots (y0, D0) and (y1, D1)
// to piece[j]: the cubic y0 + D0 t + c2 t^2 + c3 t^3 in Horner's form at each t = j / s. The
// sample at t = 0 goes through the polynomial too, so a non-finite piece stays non-finite there.
inline void evaluatePiece(double y0, double y1, double D0, double D1, const double *t, int steps,
                          double *piece) {
    const double c2 = (y1 - y0) * 3.0 - 2.0 * D0 - D1;
    const double c3 = (y0 - y1) * 2.0 + D0 + D1;
    // Two steps at a time: the pair is independent, and the compiler may evaluate it as one
    // two-lane operation, which rounds each lane exactly as the single operation would.
    int j = 0;
    for (; j + 1 < steps; j += 2) {
        const double t0 = t[j], t1 = t[j + 1];
        piece[j] = ((c3 * t0 + c2) * t0 + D0) * t0 + y0;
        piece[j + 1] = ((c3 * t1 + c2) * t1 + D0) * t1 + y0;
    }
    if (j < steps) piece[j] = ((c3 * t[j] + c2) * t[j] + D0) * t[j] + y0;
}

// Solves for the knot derivatives D of the line y of n knots with the factors (m, p), and samples
// its pieces s times each into result[0 ... (n - 1) s - 1]; r receives the eliminated right-hand
// side. The first chunk of steps of every interval is evaluated inside the back substitution, as
// soon as the derivatives at both of its ends are known: those samples fill the time that each
// division waits for the one before.
void solveAndSample(const double *y, const double *m, const double *p, int n, int s, double *r,
                    double *D, double *result) {
    // Forward sweep: the right-hand side built and eliminated in one pass.
    double previous = (y[1] - y[0]) * 3.0;
    r[0] = previous;
    for (int i = 1; i < n - 1; ++i) {
        previous = (y[i + 1] - y[i - 1]) * 3.0 - m[i - 1] * previous;
        r[i] = previous;
    }
    r[n - 1] = (y[n - 1] - y[n - 2]) * 3.0 - m[n - 2] * previous;

    double t[kParameterChunk];
    const int steps = s < kParameterChunk ? s : kParameterChunk;
    formParameters(0, steps, s, t);
    double next = r[n - 1] / p[n - 1];
    D[n - 1] = next;
    for (int i = n - 2; i >= 0; --i) {
        const double Di = (r[i] - next) / p[i];
        D[i] = Di;
        evaluatePiece(y[i], y[i + 1], Di, next, t, steps,
                      result + static_cast<size_t>(i) * static_cast<size_t>(s));
        next = Di;
    }

    // Steps beyond the first chunk, for long subdivisions.
    for (int first = kParameterChunk; first < s; first += kParameterChunk) {
        const int chunk = s - first < kParameterChunk ? s - first : kParameterChunk;
        formParameters(first, chunk, s, t);
        for (int i = 0; i < n - 1; ++i)
            evaluatePiece(y[i], y[i + 1], D[i], D[i + 1], t, chunk,
                          result + static_cast<size_t>(i) * static_cast<size_t>(s) + first);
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

    solveAndSample(knots, factors->multipliers, factors->pivots, n, s, r, D, result);
    // The last sample is the last knot, copied.
    result[length - 1] = knots[n - 1];

    heapRelease(r);
    heapRelease(D);
    return result;
}
