// The resampling of one natural-spline line written straight from its formulas, one operation at
// a time and in their order: the reference that the spline's tests compare with bit for bit, and
// the plain version of the refinement benchmark.
#pragma once

#include <cstddef>

#include "plot/natural_spline.h"

// Samples of the line y of factors.pointCount knots refined s times into samples[0 ... (n - 1) s];
// r and D (n doubles each) receive the eliminated right-hand side and the knot derivatives.
inline void resampleByTheFormulas(const double *y, const SplineFactors &factors, int s, double *r,
                                  double *D, double *samples) {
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
    for (int i = 0; i <= n - 2; ++i) {
        const double y0 = y[i], y1 = y[i + 1], D0 = D[i], D1 = D[i + 1];
        const double c2 = (y1 - y0) * 3.0 - 2.0 * D0 - D1;
        const double c3 = (y0 - y1) * 2.0 + D0 + D1;
        for (int j = 0; j < s; ++j) {
            const double t = static_cast<double>(j) / static_cast<double>(s);
            samples[static_cast<size_t>(i) * static_cast<size_t>(s) + static_cast<size_t>(j)] =
                ((c3 * t + c2) * t + D0) * t + y0;
        }
    }
    samples[static_cast<size_t>(n - 1) * static_cast<size_t>(s)] = y[n - 1];
}
