/*
 * Allocates a GSL natural cubic spline for a fixed knot count, refits it to one line at a time,
 * and samples a whole line by fitting once and evaluating at evenly spaced positions.
 */
#include "tests/support/gsl_spline.h"

#include <gsl/gsl_errno.h>

GslNaturalSpline::GslNaturalSpline(int pointCount)
    : positions(static_cast<size_t>(pointCount)),
      spline(gsl_interp_alloc(gsl_interp_cspline, static_cast<size_t>(pointCount))),
      accel(gsl_interp_accel_alloc()) {
    // GSL's own handler aborts the program; fit() reports a refusal instead.
    gsl_set_error_handler_off();
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = static_cast<double>(i);
}

GslNaturalSpline::~GslNaturalSpline() {
    gsl_interp_accel_free(accel);
    gsl_interp_free(spline);
}

bool GslNaturalSpline::fit(const double *y) {
    knots = y;
    gsl_interp_accel_reset(accel);
    return gsl_interp_init(spline, positions.data(), y, positions.size()) == GSL_SUCCESS;
}

std::vector<double> gslResample(const std::vector<double> &line, int s) {
    GslNaturalSpline spline(static_cast<int>(line.size()));
    if (!spline.fit(line.data())) return {};
    std::vector<double> samples((line.size() - 1) * static_cast<size_t>(s) + 1);
    // Dividing k by s, rather than adding up steps, makes the last position exactly n - 1: 3 knots
    // with s = 2 give 0, 0.5, 1, 1.5 and 2.
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] = spline.at(static_cast<double>(k) / s);
    return samples;
}
