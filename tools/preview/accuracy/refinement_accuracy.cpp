// The refinement's error, measured against the function at the refined points.
#include "tools/preview/accuracy/refinement_accuracy.h"

#include <algorithm>
#include <cmath>

// Index 0 gives `first` and count - 1 gives `last`: index 24 of 97 from -1 to 1 is -1 + 24/96 * 2
// = -0.5. `count` must be above 1, since a single point would divide 0 by 0.
double refinedCoordinate(int index, int count, double first, double last) {
    return first + (index / static_cast<double>(count - 1)) * (last - first);
}

// Computes the surface for the counts in `options` first; the tolerance search needs this, as it
// changes the counts with each measurement.
AccuracyReport measureAccuracy(const PreviewOptions &options, const SurfaceFunction &function) {
    return measureAccuracy(options, findDrawnSurface(options, function), function);
}

AccuracyReport measureAccuracy(const PreviewOptions &options, const DrawnSurface &surface,
                               const SurfaceFunction &function) {
    AccuracyReport report;
    // Returns with `measured` unset, which accuracyLines reports as a refusal and largestError
    // turns into infinity.
    if (surface.refinementRefused || surface.values.empty()) return report;
    report.measured = true;
    report.rows = surface.rows;
    report.columns = surface.columns;
    report.points = static_cast<long>(surface.rows) * surface.columns;
    // Filled with NaN beforehand, so that a point skipped in the loop keeps it and errorMapPicture
    // can tell it from an error of 0.
    report.errors.assign(static_cast<size_t>(report.points), std::nan(""));

    // The samples' range, of the finite ones: the refined values at the knots are the samples
    // only where refining spread no NaN over them.
    const bool anySample = surface.nonFiniteSamples < surface.samples;
    // Copied even when no sample is finite; `finiteSamples` tells the reader of the report whether
    // the two numbers may be used.
    report.sampleMinimum = surface.sampleLow;
    report.sampleMaximum = surface.sampleHigh;
    report.finiteSamples = anySample;

    double sumOfSquares = 0.0;
    long finite = 0;
    bool first = true;
    // Rows follow y and columns x, stored row by row. errorMapPicture reads `errors` with the same
    // index, so the two must stay alike.
    for (int i = 0; i < surface.rows; ++i) {
        const double y = refinedCoordinate(i, surface.rows, options.yMin, options.yMax);
        for (int j = 0; j < surface.columns; ++j) {
            const double x = refinedCoordinate(j, surface.columns, options.xMin, options.xMax);
            const size_t at = static_cast<size_t>(i) * static_cast<size_t>(surface.columns) +
                              static_cast<size_t>(j);
            const double spline = surface.values[at];
            const double error = std::fabs(spline - function(x, y));
            // Catches NaN and infinity from the spline as well as from the function. Skipping the
            // point here keeps it out of the sum, the overshoot and the largest error.
            if (!std::isfinite(error)) {
                ++report.nonFinite;
                continue;
            }
            report.errors[at] = error;
            sumOfSquares += error * error;
            ++finite;
            if (anySample) {
                // Inside the samples' range both differences are zero or negative. With samples
                // from 0 to 1, a spline value of 1.04 offers 0.04 above and -1.04 below.
                report.overshootAbove =
                    std::max(report.overshootAbove, spline - report.sampleMaximum);
                report.overshootBelow =
                    std::max(report.overshootBelow, report.sampleMinimum - spline);
            }
            // `first` makes the first finite point count even when its error is 0, so that the
            // place is set for a perfect fit too. Of equal errors the earliest in row order stays.
            if (first || error > report.largest) {
                report.largest = error;
                report.largestRow = i;
                report.largestColumn = j;
                report.largestX = x;
                report.largestY = y;
                first = false;
            }
        }
    }
    report.compared = finite;
    // The mean is taken over the compared points, not the whole grid, and is 0 when there were
    // none.
    report.rms = finite > 0 ? std::sqrt(sumOfSquares / static_cast<double>(finite)) : 0.0;
    return report;
}

int mostSamples(int subdivisions) {
    // The largest n for which (n - 1) * subdivisions + 1 refined points stay within
    // kMaxRefinedPoints, unless kMaxSamples is lower. With a limit of 1000 and 4 subdivisions that
    // would be 999 / 4 + 1 = 250 samples, 997 points.
    return std::min(kMaxSamples, (kMaxRefinedPoints - 1) / subdivisions + 1);
}

namespace {

// The largest error at these counts; infinite when it cannot be measured or a point is not
// finite, so that such counts never count as reaching the tolerance.
double largestError(PreviewOptions options, const SurfaceFunction &function, int samplesX,
                    int samplesY, int &measurements) {
    // `options` is a copy, so the caller's counts stay as they were.
    options.samplesX = samplesX;
    options.samplesY = samplesY;
    ++measurements;
    const AccuracyReport report = measureAccuracy(options, function);
    if (!report.measured || report.nonFinite > 0) return HUGE_VAL;
    return report.largest;
}

// The fewest samples from 2 to `most` whose error (`errorAt`) is below `tolerance`, given that
// `most` reaches it: doubling until one does, then bisecting between the last two.
template <typename ErrorAt>
int fewestSamples(int most, double tolerance, ErrorAt errorAt) {
    // One sample counts as failing without being measured, which makes 2 the lowest answer; `most`
    // must be at least 2. With most = 20 and 11 needed, 2, 4 and 8 fail and 16 passes, then 12
    // passes, 10 fails and 11 passes.
    int failing = 1, passing = 2;
    // `most` itself is not measured here: the loop ends on it and trusts the caller that it
    // passes.
    while (passing < most && !(errorAt(passing) < tolerance)) {
        failing = passing;
        passing = std::min(most, 2 * passing);
    }
    // `failing` stays below `passing` until they are neighbours. That gives the fewest samples as
    // long as more samples mean a smaller error.
    while (passing - failing > 1) {
        const int middle = failing + (passing - failing) / 2;
        if (errorAt(middle) < tolerance)
            passing = middle;
        else
            failing = middle;
    }
    return passing;
}

}  // namespace

ToleranceSearch findSamplesForTolerance(const PreviewOptions &options,
                                        const SurfaceFunction &function, double tolerance) {
    ToleranceSearch search;
    search.mostX = mostSamples(options.subdivisionsX);
    search.mostY = mostSamples(options.subdivisionsY);
    // A reference into the result, so that the measurements made inside the lambdas below are
    // counted in what is returned.
    int &count = search.measurements;
    // The densest grid comes first: if even that misses the tolerance the search ends here, and if
    // it passes, fewestSamples may rely on it.
    search.largest = largestError(options, function, search.mostX, search.mostY, count);
    if (!(search.largest < tolerance)) return search;
    search.reached = true;
    // Both directions together first, so that neither takes the whole error; then each alone.
    const int mostX = search.mostX, mostY = search.mostY;
    // One count for both directions, each held at its own limit. At the larger limit both stand at
    // their most, the pair that has just passed.
    const int common = fewestSamples(std::max(mostX, mostY), tolerance, [&](int n) {
        return largestError(options, function, std::min(n, mostX), std::min(n, mostY), count);
    });
    const int commonX = std::min(common, mostX), commonY = std::min(common, mostY);
    // Starts from the pair (commonX, commonY), known to pass, and lowers x alone. The search along
    // y then starts from the x found here, so its own upper end passes as well.
    search.samplesX = fewestSamples(commonX, tolerance, [&](int n) {
        return largestError(options, function, n, commonY, count);
    });
    search.samplesY = fewestSamples(commonY, tolerance, [&](int n) {
        return largestError(options, function, search.samplesX, n, count);
    });
    // fewestSamples returns a count and not its error, so the final pair is measured once more.
    search.largest = largestError(options, function, search.samplesX, search.samplesY, count);
    // At 2 there is no smaller count to try, and the field keeps its initial value for
    // toleranceLine to recognise.
    if (search.samplesX > 2)
        search.fewerX =
            largestError(options, function, search.samplesX - 1, search.samplesY, count);
    if (search.samplesY > 2)
        search.fewerY =
            largestError(options, function, search.samplesX, search.samplesY - 1, count);
    return search;
}
