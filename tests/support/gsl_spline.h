// GSL's natural cubic spline over lines of knots at x = 0, 1, ..., n - 1: the independent
// reference of the spline and refinement tests and the benchmark's comparison. Linux only: GSL
// is not built for MinGW.
#pragma once

#include <gsl/gsl_interp.h>

#include <vector>

// One spline for lines of pointCount knots, fitted to one line at a time and then evaluated.
struct GslNaturalSpline {
    explicit GslNaturalSpline(int pointCount);
    ~GslNaturalSpline();
    GslNaturalSpline(const GslNaturalSpline &) = delete;
    GslNaturalSpline &operator=(const GslNaturalSpline &) = delete;

    // Fits the spline to the knots y (pointCount values, which at() reads until the next fit);
    // false when GSL refuses them.
    bool fit(const double *y);
    // The fitted spline at x, for 0 <= x <= pointCount - 1.
    double at(double x) { return gsl_interp_eval(spline, positions.data(), knots, x, accel); }

    std::vector<double> positions;
    gsl_interp *spline;
    gsl_interp_accel *accel;
    const double *knots = nullptr;
};

// GSL's spline through `line` sampled s times per knot interval: the (n - 1) s + 1 values at
// x = k / s; empty when GSL refuses the line.
std::vector<double> gslResample(const std::vector<double> &line, int s);
