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

// Lines resampled in lockstep: the sweeps of one line are chains of dependent operations (a
// division in each step of the substitution), and independent lines fill each other's waits.
constexpr int kLockstepLines = 4;

// The scratch arrays and the result of one line.
struct LineArrays {
    double *r;       // right-hand side, eliminated
    double *D;       // knot derivatives
    double *result;  // the samples
};

// Solves and samples L lines of n knots y[l] with the factors (m, p) into lines[l], exactly as
// one line on its own: every value goes through the same operations in the same order.
template <int L>
void resampleInLockstep(const double *const *y, const LineArrays *lines, const double *m,
                        const double *p, int n, int s) {
    // Forward sweep: the right-hand side built and eliminated in one pass.
    double previous[L];
    for (int l = 0; l < L; ++l) {
        previous[l] = (y[l][1] - y[l][0]) * 3.0;
        lines[l].r[0] = previous[l];
    }
    for (int i = 1; i < n - 1; ++i) {
        const double multiplier = m[i - 1];
        for (int l = 0; l < L; ++l) {
            const double ri = (y[l][i + 1] - y[l][i - 1]) * 3.0 - multiplier * previous[l];
            lines[l].r[i] = ri;
            previous[l] = ri;
        }
    }
    for (int l = 0; l < L; ++l)
        lines[l].r[n - 1] = (y[l][n - 1] - y[l][n - 2]) * 3.0 - m[n - 2] * previous[l];

    // Back substitution, with the first steps of every interval evaluated as soon as the
    // derivatives at both of its ends are known: the pieces fill the time that each division
    // waits for the one before.
    double t[kParameterChunk];
    const int steps = s < kParameterChunk ? s : kParameterChunk;
    formParameters(0, steps, s, t);
    double next[L];
    for (int l = 0; l < L; ++l) {
        next[l] = lines[l].r[n - 1] / p[n - 1];
        lines[l].D[n - 1] = next[l];
    }
    for (int i = n - 2; i >= 0; --i) {
        const double pivot = p[i];
        const size_t offset = static_cast<size_t>(i) * s;
        for (int l = 0; l < L; ++l) {
            const double Di = (lines[l].r[i] - next[l]) / pivot;
            lines[l].D[i] = Di;
            evaluatePiece(y[l][i], y[l][i + 1], Di, next[l], t, steps, lines[l].result + offset);
            next[l] = Di;
        }
    }

    // Steps beyond the first chunk, for long subdivisions.
    for (int first = kParameterChunk; first < s; first += kParameterChunk) {
        const int chunk = s - first < kParameterChunk ? s - first : kParameterChunk;
        formParameters(first, chunk, s, t);
        for (int l = 0; l < L; ++l) {
            const double *knots = y[l];
            const double *D = lines[l].D;
            for (int i = 0; i < n - 1; ++i)
                evaluatePiece(knots[i], knots[i + 1], D[i], D[i + 1], t, chunk,
                              lines[l].result + static_cast<size_t>(i) * s + first);
        }
    }

    // The last sample is the last knot, copied.
    const size_t last = static_cast<size_t>(n - 1) * s;
    for (int l = 0; l < L; ++l)
        lines[l].result[last] = y[l][n - 1];
}

// The lockstep resampler for 1 ... kLockstepLines lines.
using LockstepResampler = void (*)(const double *const *, const LineArrays *, const double *,
                                   const double *, int, int);
constexpr LockstepResampler kLockstep[kLockstepLines] = {
    resampleInLockstep<1>, resampleInLockstep<2>, resampleInLockstep<3>, resampleInLockstep<4>};

// Releases one line's arrays: the right-hand side, then the derivatives, then the result.
void releaseLine(const LineArrays &line) {
    heapRelease(line.r);
    heapRelease(line.D);
    heapRelease(line.result);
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

bool resampleSplines(const double *const *knots, int lineCount, const SplineFactors *factors,
                     int subdivisions, double **results) {
    const int n = factors->pointCount;
    const int s = subdivisions;
    // The result length, and with it its size in bytes, must fit the 32-bit counts and size_t;
    // the scratch arrays are never longer than the result.
    const int64_t length = static_cast<int64_t>(n - 1) * s + 1;
    if (length > INT32_MAX || static_cast<uint64_t>(length) > SIZE_MAX / sizeof(double))
        return false;

    for (int first = 0; first < lineCount; first += kLockstepLines) {
        const int count = lineCount - first < kLockstepLines ? lineCount - first : kLockstepLines;
        // Each line's arrays, in line order: the right-hand side, the derivatives, the result.
        LineArrays lines[kLockstepLines];
        for (int l = 0; l < count; ++l) {
            LineArrays &line = lines[l];
            line.r = allocateDoubles(n);
            line.D = line.r == nullptr ? nullptr : allocateDoubles(n);
            line.result = line.D == nullptr ? nullptr : allocateDoubles(length);
            if (line.result == nullptr) {
                heapRelease(line.r);
                heapRelease(line.D);
                for (int held = 0; held < l; ++held)
                    releaseLine(lines[held]);
                for (int done = 0; done < first; ++done)
                    heapRelease(results[done]);
                return false;
            }
        }

        kLockstep[count - 1](knots + first, lines, factors->multipliers, factors->pivots, n, s);

        for (int l = 0; l < count; ++l) {
            heapRelease(lines[l].r);
            heapRelease(lines[l].D);
            results[first + l] = lines[l].result;
        }
    }
    return true;
}

double *resampleSpline(const double *knots, const SplineFactors *factors, int subdivisions) {
    double *result;
    return resampleSplines(&knots, 1, factors, subdivisions, &result) ? result : nullptr;
}
