// The resampling of one natural-spline line written straight from its formulas, one operation at
// a time and in their order: the reference that the spline's tests compare with bit for bit, and
// the plain version of the refinement benchmark.
#pragma once

#include <cstddef>

#include "plot/natural_spline.h"

// The cubic of one knot interval, y0 + D0 t + c2 t^2 + c3 t^3 for 0 <= t <= 1, from the values
// y0, y1 and the derivatives D0, D1 at its two knots.
struct SplinePiece {
    double y0, D0, c2, c3;
};

inline SplinePiece pieceByTheFormulas(double y0, double y1, double D0, double D1) {
    const double c2 = (y1 - y0) * 3.0 - 2.0 * D0 - D1;
    const double c3 = (y0 - y1) * 2.0 + D0 + D1;
    return {y0, D0, c2, c3};
}

// The knot derivatives D (n doubles) of the line y of factors.pointCount knots, through the
// eliminated right-hand side r (n doubles).
inline void knotDerivativesByTheFormulas(const double *y, const SplineFactors &factors, double *r,
                                         double *D) {
    const int n = factors.pointCount;
    const double *m = factors.multipliers;
    const double *p = factors.pivots;
    r[0] = (y[1] - y[0]) * 3.0;
    for (int i = 1; i <= n - 2; ++i)
        r[i] = (y[i + 1] - y[i - 1]) * 3.0 - m[i - 1] * r[i - 1];
    r[n - 1] = (y[n - 1] - y[n - 2]) * 3.0 - m[n - 2] * r[n - 2];
    D[n - 1] = r[n - 1] / p[n - 1];
    for (int i = n - 2; i >= 0; --i)
        D[i] = (r[i] - D[i + 1]) / p[i];
}

// Samples of the line y of factors.pointCount knots refined s times into samples[0 ... (n - 1) s];
// r and D (n doubles each) receive the eliminated right-hand side and the knot derivatives.
inline void resampleByTheFormulas(const double *y, const SplineFactors &factors, int s, double *r,
                                  double *D, double *samples) {
    const int n = factors.pointCount;
    knotDerivativesByTheFormulas(y, factors, r, D);
    const size_t steps = static_cast<size_t>(s);
    for (int i = 0; i <= n - 2; ++i) {
        const SplinePiece piece = pieceByTheFormulas(y[i], y[i + 1], D[i], D[i + 1]);
        double *pieceSamples = samples + static_cast<size_t>(i) * steps;
        for (int j = 0; j < s; ++j) {
            const double t = static_cast<double>(j) / static_cast<double>(s);
            pieceSamples[j] = ((piece.c3 * t + piece.c2) * t + piece.D0) * t + piece.y0;
        }
    }
    samples[static_cast<size_t>(n - 1) * steps] = y[n - 1];
}
