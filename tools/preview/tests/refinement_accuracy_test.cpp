// The refinement's error against the function: functions whose error is known, and the search
// for the samples that reach a tolerance.
#include "tools/preview/accuracy/refinement_accuracy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tools/preview/accuracy/accuracy_report.h"
#include "tools/preview/accuracy/error_map.h"

namespace {

PreviewOptions small(int samples, int subdivisions) {
    PreviewOptions o;
    o.samplesX = o.samplesY = samples;
    o.subdivisionsX = o.subdivisionsY = subdivisions;
    return o;
}

TEST(RefinementAccuracy, RefinedNodesLieAtTheirFractionOfTheRange) {
    // 3 samples from -3 to 3 with 2 subdivisions: 5 nodes, a step of 1.5.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(refinedCoordinate(k, 5, -3.0, 3.0), -3.0 + 1.5 * k);
    // At the samples, exactly the plug-in's points: -3 + (j / (N - 1)) * 3.1.
    EXPECT_EQ(refinedCoordinate(8, 9, -3.0, 0.1), -3.0 + (2 / 2.0) * 3.1);
}

TEST(RefinementAccuracy, APlaneIsReproducedToRounding) {
    const AccuracyReport r =
        measureAccuracy(small(7, 5), [](double x, double y) { return 2.0 * x - 0.5 * y + 1.0; });
    ASSERT_TRUE(r.measured);
    EXPECT_EQ(r.rows, 31);
    EXPECT_EQ(r.columns, 31);
    EXPECT_LT(r.largest, 1e-12 * (r.sampleMaximum - r.sampleMinimum));
    EXPECT_LT(r.overshootAbove, 1e-12);
    EXPECT_LT(r.overshootBelow, 1e-12);
}

TEST(RefinementAccuracy, AQuadraticErrsMostNearTheEnds) {
    // The natural end condition sets the second derivative to 0 where x^2 has 2: the error is
    // largest in the first or last interval along x, and the same in every row.
    const AccuracyReport r = measureAccuracy(small(9, 4), [](double x, double) { return x * x; });
    ASSERT_TRUE(r.measured);
    EXPECT_GT(r.largest, 1e-3);
    EXPECT_TRUE(r.largestColumn < 4 || r.largestColumn > r.columns - 1 - 4) << r.largestColumn;
    EXPECT_LT(r.rms, r.largest);
    // Zero at the knots: every sample reappears.
    for (int j = 0; j < r.columns; j += 4)
        EXPECT_EQ(r.errors[static_cast<size_t>(j)], 0.0) << j;
    // Halfway in the middle the spline is close; the error is far smaller there than at the end.
    const double middle = r.errors[static_cast<size_t>(r.columns / 2) + 2];
    EXPECT_LT(middle, r.largest / 4);
}

TEST(RefinementAccuracy, AStepOvershootsOnBothSides) {
    const AccuracyReport r =
        measureAccuracy(small(8, 4), [](double x, double) { return x > 0.0 ? 1.0 : 0.0; });
    ASSERT_TRUE(r.measured);
    EXPECT_EQ(r.sampleMinimum, 0.0);
    EXPECT_EQ(r.sampleMaximum, 1.0);
    EXPECT_GT(r.overshootAbove, 0.01);
    EXPECT_GT(r.overshootBelow, 0.01);
    EXPECT_GT(r.largest, 0.3);  // the jump itself, between the two samples around 0
    EXPECT_LT(std::fabs(r.largestX), 6.0 / 7.0);
}

TEST(RefinementAccuracy, RmsIsTheRootOfTheMeanSquare) {
    const AccuracyReport r =
        measureAccuracy(small(5, 3), [](double x, double y) { return std::sin(x) * y; });
    double sum = 0.0;
    for (double e : r.errors)
        sum += e * e;
    EXPECT_DOUBLE_EQ(r.rms, std::sqrt(sum / static_cast<double>(r.errors.size())));
    EXPECT_EQ(r.nonFinite, 0);
}

TEST(RefinementAccuracy, PointsThatAreNotFiniteAreLeftOut) {
    const AccuracyReport r =
        measureAccuracy(small(4, 2), [](double x, double) { return std::sqrt(x); });
    // Refining spreads the NaNs of x < 0 over the grid but for its last column (x = 3), which the
    // column pass makes from the input's last column alone.
    EXPECT_EQ(r.nonFinite, r.points - r.rows);
    EXPECT_EQ(r.largestColumn, r.columns - 1);
}

// The hemisphere's samples are finite only at the middle; refining spreads the others' NaNs over
// every refined point. Nothing is compared, and no figure is made up.
TEST(RefinementAccuracy, NothingToCompareSaysSo) {
    const AccuracyReport r = measureAccuracy(
        small(5, 4), [](double x, double y) { return std::sqrt(1.0 - x * x - y * y); });
    EXPECT_TRUE(r.measured);
    EXPECT_EQ(r.compared, 0);
    EXPECT_EQ(r.nonFinite, r.points);
    EXPECT_TRUE(r.finiteSamples);
    EXPECT_EQ(r.sampleMinimum, 1.0);
    EXPECT_EQ(r.sampleMaximum, 1.0);
    EXPECT_EQ(accuracyLines(r),
              std::vector<std::string>{"accuracy: nothing to compare: f(x, y) or its spline is "
                                       "not a finite number at every one of the 17 x 17 refined "
                                       "points"});
}

TEST(ToleranceSearch, FindsTheFewestSamplesBelowTheTolerance) {
    PreviewOptions o = small(25, 4);
    const SurfaceFunction wave = [](double x, double y) { return std::sin(x) * std::cos(y); };
    const double tolerance = 1e-3;
    const ToleranceSearch s = findSamplesForTolerance(o, wave, tolerance);
    ASSERT_TRUE(s.reached);
    EXPECT_LT(s.largest, tolerance);
    EXPECT_GE(s.fewerX, tolerance);
    EXPECT_GE(s.fewerY, tolerance);
    o.samplesX = s.samplesX;
    o.samplesY = s.samplesY;
    EXPECT_EQ(measureAccuracy(o, wave).largest, s.largest);
    EXPECT_EQ(s.mostX, 501);  // (2001 - 1) / 4 + 1
}

TEST(ToleranceSearch, SaysWhenTheLimitsCannotReachIt) {
    const ToleranceSearch s = findSamplesForTolerance(
        small(25, 100), [](double x, double) { return x > 0.0 ? 1.0 : 0.0; }, 1e-3);
    EXPECT_FALSE(s.reached);
    EXPECT_EQ(s.mostX, 21);
    EXPECT_GT(s.largest, 1e-3);
    EXPECT_EQ(s.measurements, 1);

    // Points that are not finite never count as reaching it.
    const ToleranceSearch nan = findSamplesForTolerance(
        small(25, 4), [](double x, double) { return std::sqrt(x); }, 1.0);
    EXPECT_FALSE(nan.reached);
    EXPECT_TRUE(std::isinf(nan.largest));
}

TEST(ErrorMap, HasOneSquarePerRefinedPointAndItsScale) {
    const AccuracyReport r = measureAccuracy(small(5, 4), [](double x, double) { return x * x; });
    const Picture p = errorMapPicture(r, "x^2");
    const int cell = errorMapCellSize(17, 17);
    EXPECT_EQ(cell, 23);
    EXPECT_EQ(p.width, 17 * cell + kErrorMapExtraWidth);
    EXPECT_EQ(p.height, 17 * cell + kErrorMapExtraHeight);
    EXPECT_EQ(p.rgb.size(), static_cast<size_t>(p.width * p.height * 3));
    EXPECT_EQ(errorMapCellSize(2001, 3), 1);
}

}  // namespace
