#include "plot/natural_spline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "heap/heap.h"
#include "tests/support/double_bits.h"
#include "tests/support/expected_heap_calls.h"
#include "tests/support/spline_formulas.h"
#include "tests/support/test_heap.h"
#include "tests/support/value_source.h"

#ifdef HAVE_GSL
#include "tests/support/gsl_spline.h"
#endif

namespace {

// A record and its release, for tests that only resample.
struct Factors {
    explicit Factors(int n) : record(createSplineFactors(n)) {}
    ~Factors() {
        if (record != nullptr) freeSplineFactors(record);
    }
    SplineFactors *record;
};

std::vector<double> resample(const std::vector<double> &knots, int subdivisions) {
    Factors factors(static_cast<int>(knots.size()));
    double *samples = resampleSpline(knots.data(), factors.record, subdivisions);
    if (samples == nullptr) return {};
    std::vector<double> result(
        samples, samples + (knots.size() - 1) * static_cast<size_t>(subdivisions) + 1);
    heapRelease(samples);
    return result;
}

// The resampling of one line written straight from its formulas.
std::vector<double> textbookResample(const std::vector<double> &y, const SplineFactors &factors,
                                     int s) {
    const size_t n = y.size();
    std::vector<double> r(n), D(n), samples((n - 1) * static_cast<size_t>(s) + 1);
    resampleByTheFormulas(y.data(), factors, s, r.data(), D.data(), samples.data());
    return samples;
}

bool sameBitsOrBothNan(double a, double b) {
    return sameBits(a, b) || (std::isnan(a) && std::isnan(b));
}

// The largest size of a line's knots, the scale of its rounding errors.
double largestMagnitude(const std::vector<double> &y) {
    double largest = 0.0;
    for (double v : y)
        largest = std::max(largest, std::fabs(v));
    return largest;
}

// Checks that the resampling of the line y by s is a natural cubic spline through the knots:
// each knot reappears as its sample, to the bit; and the line's pieces (their cubics from the
// knot derivatives of the written-out formulas, whose samples resampleSpline gives to the bit)
// meet with the same value, first and second derivative at every inner knot and have second
// derivative 0 at both ends, up to rounding: 64 units in the last place of the largest knot (the
// cases below stay within some 20).
void expectNaturalSpline(const std::vector<double> &y, int s) {
    const size_t n = y.size(), steps = static_cast<size_t>(s);
    Factors factors(static_cast<int>(n));
    ASSERT_NE(factors.record, nullptr);
    const std::vector<double> samples = resample(y, s);
    ASSERT_EQ(samples.size(), (n - 1) * steps + 1);
    for (size_t i = 0; i < n; ++i)
        EXPECT_EQ(samples[i * steps], y[i]) << "knot " << i;

    std::vector<double> r(n), D(n);
    ASSERT_GE(r.size(), 2u) << "a line has at least two knots";
    knotDerivativesByTheFormulas(y.data(), *factors.record, r.data(), D.data());
    std::vector<SplinePiece> pieces;
    for (size_t i = 0; i + 1 < n; ++i)
        pieces.push_back(pieceByTheFormulas(y[i], y[i + 1], D[i], D[i + 1]));
    const double tolerance = 0x1p-46 * largestMagnitude(y);
    for (size_t i = 1; i + 1 < n; ++i) {
        const SplinePiece &left = pieces[i - 1], &right = pieces[i];
        EXPECT_NEAR(left.y0 + left.D0 + left.c2 + left.c3, right.y0, tolerance) << "value at " << i;
        EXPECT_NEAR(left.D0 + 2.0 * left.c2 + 3.0 * left.c3, right.D0, tolerance)
            << "slope at " << i;
        EXPECT_NEAR(2.0 * left.c2 + 6.0 * left.c3, 2.0 * right.c2, tolerance)
            << "curvature at " << i;
    }
    EXPECT_NEAR(pieces.front().c2, 0.0, tolerance) << "curvature at the first knot";
    EXPECT_NEAR(2.0 * pieces.back().c2 + 6.0 * pieces.back().c3, 0.0, tolerance)
        << "curvature at the last knot";
}

}  // namespace

TEST(CreateSplineFactors, SmallLengthsGiveTheFactorTable) {
    struct Case {
        int n;
        std::vector<double> multipliers, pivots;
    };
    // The values of the elimination in exact fractions, each rounded once; the last pivot of
    // n = 3 comes out one unit in the last place above 12/7.
    const Case cases[] = {
        {2, {1.0 / 2}, {2.0, 3.0 / 2}},
        {3, {1.0 / 2, 2.0 / 7}, {2.0, 7.0 / 2, std::nextafter(12.0 / 7, 2.0)}},
        {4, {1.0 / 2, 2.0 / 7, 7.0 / 26}, {2.0, 7.0 / 2, 26.0 / 7, 45.0 / 26}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        Factors factors(c.n);
        ASSERT_NE(factors.record, nullptr);
        EXPECT_EQ(factors.record->pointCount, c.n);
        for (int i = 0; i < c.n - 1; ++i)
            EXPECT_EQ(factors.record->multipliers[i], c.multipliers[static_cast<size_t>(i)]);
        for (int i = 0; i < c.n; ++i)
            EXPECT_EQ(factors.record->pivots[i], c.pivots[static_cast<size_t>(i)]);
    }
}

TEST(CreateSplineFactors, LastPivotRoundsTheNextRecurrenceValueBeforeSubtractingTwo) {
    // Interior pivots are a[i+1] / a[i] for a = 1, 2, 7, 26, ... (a[k+1] = 4 a[k] - a[k-1]), each
    // the double nearest the fraction; the last pivot is (a[n] - 2 a[n-1]) / a[n-1] up to the
    // last bit, which the order of the final subtraction decides.
    std::vector<int64_t> a = {1, 2};
    while (a.size() < 18)
        a.push_back(4 * a.back() - a[a.size() - 2]);
    for (int n = 2; n <= 16; ++n) {
        SCOPED_TRACE(n);
        Factors factors(n);
        ASSERT_NE(factors.record, nullptr);
        const SplineFactors &f = *factors.record;
        for (int i = 0; i < n - 1; ++i) {
            EXPECT_EQ(f.pivots[i], static_cast<double>(a[static_cast<size_t>(i + 1)]) /
                                       static_cast<double>(a[static_cast<size_t>(i)]));
            EXPECT_EQ(f.multipliers[i], static_cast<double>(a[static_cast<size_t>(i)]) /
                                            static_cast<double>(a[static_cast<size_t>(i + 1)]));
        }
        const double nearest =
            static_cast<double>(a[static_cast<size_t>(n)] - 2 * a[static_cast<size_t>(n - 1)]) /
            static_cast<double>(a[static_cast<size_t>(n - 1)]);
        const int ulpsAbove = n == 3 || n == 8 || n == 14 ? 1 : n == 7 || n == 15 ? -1 : 0;
        const double expected =
            ulpsAbove == 0 ? nearest : std::nextafter(nearest, ulpsAbove > 0 ? 2.0 : 1.0);
        EXPECT_EQ(f.pivots[n - 1], expected);
    }
    // Where subtracting 1.0 / p[n-2] from 2.0 directly would give another bit.
    const struct {
        int n;
        uint64_t lastPivot, direct;
    } exact[] = {{8, 0x3FFBB67ADF334800u, 0x3FFBB67ADF3347FFu},
                 {15, 0x3FFBB67AE8584CA8u, 0x3FFBB67AE8584CA9u}};
    for (const auto &c : exact) {
        Factors factors(c.n);
        ASSERT_NE(factors.record, nullptr);
        EXPECT_EQ(bitsOf(factors.record->pivots[c.n - 1]), c.lastPivot) << c.n;
        EXPECT_EQ(bitsOf(2.0 - 1.0 / factors.record->pivots[c.n - 2]), c.direct) << c.n;
    }
}

TEST(CreateSplineFactors, FailureAtEachAllocationReleasesWhatItGotInOrder) {
    // multipliers, pivots, the record; released in that order too.
    for (int n : {2, 6}) {
        SCOPED_TRACE(n);
        expectHeapCallsAtEveryFailure(
            [n] {
                SplineFactors *factors = createSplineFactors(n);
                if (factors == nullptr) return false;
                freeSplineFactors(factors);
                return true;
            },
            [n](int64_t failing) {
                ExpectedHeap heap(failing);
                const ExpectedFactors factors = expectCreateSplineFactors(heap, n);
                if (factors.record != 0) expectFreeSplineFactors(heap, factors);
                return heap.calls;
            });
    }
}

TEST(ResampleSpline, WorkedExamples) {
    struct Case {
        std::vector<double> knots;
        int subdivisions;
        std::vector<double> samples;
    };
    const Case cases[] = {
        {{0, 1, 0}, 2, {0, 11.0 / 16, 1, 11.0 / 16, 0}},
        {{1, 5}, 4, {1, 2, 3, 4, 5}},
        {{0, 3}, 3, {0, 1, 2, 3}},
        {{6, 12}, 3, {6, 8, 10, 12}},
        {{7.5, 7.5, 7.5, 7.5}, 5, std::vector<double>(16, 7.5)},
        {{-2, 9, 0.25, 3}, 1, {-2, 9, 0.25, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.knots) + " s=" + std::to_string(c.subdivisions));
        std::vector<double> samples = resample(c.knots, c.subdivisions);
        ASSERT_EQ(samples.size(), c.samples.size());
        for (size_t j = 0; j < samples.size(); ++j)
            EXPECT_EQ(samples[j], c.samples[j]) << j;
    }
}

TEST(ResampleSpline, KnotsReappearAndLinearLinesStayLinear) {
    ValueSource source{7};
    for (int n : {2, 3, 4, 9, 50}) {
        for (int s : {1, 2, 3, 7}) {
            SCOPED_TRACE("n=" + std::to_string(n) + " s=" + std::to_string(s));
            std::vector<double> knots(static_cast<size_t>(n));
            for (double &y : knots)
                y = 100.0 * source.next();
            std::vector<double> samples = resample(knots, s);
            ASSERT_EQ(samples.size(), static_cast<size_t>((n - 1) * s + 1));
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(samples[static_cast<size_t>(i) * static_cast<size_t>(s)],
                          knots[static_cast<size_t>(i)])
                    << i;

            const double a = source.next(), b = 3.0 * source.next();
            std::vector<double> line(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                line[static_cast<size_t>(i)] = a + b * i;
            std::vector<double> onLine = resample(line, s);
            for (size_t k = 0; k < onLine.size(); ++k) {
                const double expected = a + b * (static_cast<double>(k) / s);
                EXPECT_NEAR(onLine[k], expected, 1e-13 * (1.0 + std::fabs(b) * n)) << k;
            }
        }
    }
}

TEST(ResampleSpline, IsANaturalCubicSplineThroughTheKnots) {
    // Random lines of magnitudes from 2^-100 to 2^100, short and long, sampled once per interval,
    // a few times, and in more than one chunk of steps.
    struct Case {
        int n, s;
        double scale;
    };
    const Case cases[] = {{2, 1, 1.0},     {2, 7, 0x1p100}, {3, 2, 1.0},   {4, 3, 0x1p-100},
                          {5, 64, 1000.0}, {9, 65, 1.0},    {40, 4, 1e-6}, {257, 3, 1e12},
                          {1000, 1, 50.0}, {17, 130, 0.25}};
    ValueSource source{11};
    for (const Case &c : cases) {
        SCOPED_TRACE("n=" + std::to_string(c.n) + " s=" + std::to_string(c.s) +
                     " scale=" + testing::PrintToString(c.scale));
        std::vector<double> y(static_cast<size_t>(c.n));
        for (double &v : y)
            v = c.scale * source.next();
        expectNaturalSpline(y, c.s);
    }
}

TEST(ResampleSpline, NonFiniteKnotSpoilsEverySampleButTheCopiedLast) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const int n = 5, s = 3;
    for (double bad : {nan, inf, -inf}) {
        for (int position : {0, 2, n - 1}) {
            SCOPED_TRACE("value " + std::to_string(bad) + " at " + std::to_string(position));
            std::vector<double> knots = {1, -2, 4, 0.5, 3};
            knots[static_cast<size_t>(position)] = bad;
            std::vector<double> samples = resample(knots, s);
            ASSERT_EQ(samples.size(), static_cast<size_t>((n - 1) * s + 1));
            for (size_t k = 0; k + 1 < samples.size(); ++k)
                EXPECT_FALSE(std::isfinite(samples[k])) << k;
            EXPECT_EQ(bitsOf(samples.back()), bitsOf(knots[n - 1]));
        }
    }
}

TEST(ResampleSpline, AllocatesRightHandSideDerivativesAndResultAndReleasesTheFirstTwo) {
    Factors factors(12);
    ASSERT_NE(factors.record, nullptr);
    std::vector<double> knots(12, 1.0);
    double *samples = nullptr;
    const std::vector<HeapCall> calls =
        recordHeapCalls([&] { samples = resampleSpline(knots.data(), factors.record, 4); });
    // r and D of 12 doubles, the result of 11 * 4 + 1; then r and D released, the result kept.
    const std::vector<HeapCall> expected = {{HeapCall::Allocate, 1, 96},
                                            {HeapCall::Allocate, 2, 96},
                                            {HeapCall::Allocate, 3, 360},
                                            {HeapCall::Release, 1, 0},
                                            {HeapCall::Release, 2, 0}};
    expectSameHeapCalls(calls, expected);
    heapRelease(samples);
}

TEST(ResampleSpline, FailureAtEachAllocationReleasesWhatItGotInOrder) {
    struct Case {
        int n, s;
    };
    for (const Case c : {Case{12, 4}, Case{2, 1}, Case{3, 70}}) {
        SCOPED_TRACE("n=" + std::to_string(c.n) + " s=" + std::to_string(c.s));
        Factors factors(c.n);
        ASSERT_NE(factors.record, nullptr);
        std::vector<double> knots(static_cast<size_t>(c.n), 1.0);
        expectHeapCallsAtEveryFailure(
            [&] {
                double *samples = resampleSpline(knots.data(), factors.record, c.s);
                if (samples == nullptr) return false;
                heapRelease(samples);
                return true;
            },
            [&](int64_t failing) {
                ExpectedHeap heap(failing);
                const int64_t samples = expectResampleSpline(heap, c.n, c.s);
                if (samples != 0) heap.release(samples);
                return heap.calls;
            });
    }
}

TEST(ResampleSpline, RefusesResultLengthsThatDoNotFit) {
    // (n - 1) * s + 1 beyond INT_MAX, or its size in bytes beyond size_t, is refused without
    // asking the heap; a length that fits is asked for (the heap is made to fail it here).
    const bool narrowSize = sizeof(size_t) == 4;
    const int64_t widestCount = static_cast<int64_t>(SIZE_MAX / sizeof(double));
    struct Case {
        int n, s;
        bool asked;
    };
    std::vector<Case> cases = {
        {2, INT_MAX, false},
        {3, 1 << 30, false},              // 2^31 + 1
        {3, (1 << 30) - 1, !narrowSize},  // INT_MAX
        {2, INT_MAX - 1, !narrowSize},    // INT_MAX
    };
    if (narrowSize) {
        cases.push_back({2, static_cast<int>(widestCount) - 1, true});  // SIZE_MAX / 8 values
        cases.push_back({2, static_cast<int>(widestCount), false});     // one more wraps
    }
    for (const Case &c : cases) {
        SCOPED_TRACE("n=" + std::to_string(c.n) + " s=" + std::to_string(c.s));
        Factors factors(c.n);
        ASSERT_NE(factors.record, nullptr);
        std::vector<double> knots(static_cast<size_t>(c.n), 2.0);
        resetTestHeap();
        failTestHeapAt(3);
        EXPECT_EQ(resampleSpline(knots.data(), factors.record, c.s), nullptr);
        EXPECT_EQ(testHeapAllocations(), c.asked ? 3 : 0);
        EXPECT_EQ(testHeapLiveBlocks(), 0);
        resetTestHeap();
    }
}

TEST(ResampleSpline, EveryLineGetsTheBitsOfItsFormulas) {
    // Whatever the length and the subdivisions (long ones are sampled in chunks of steps), the
    // samples are the formulas' to the bit; a non-finite knot spoils its line the same way.
    ValueSource source{31};
    for (int n : {2, 3, 5, 40}) {
        Factors factors(n);
        ASSERT_NE(factors.record, nullptr);
        for (int s : {1, 2, 3, 4, 10, 64, 65, 130}) {
            for (bool withNan : {false, true}) {
                SCOPED_TRACE("n=" + std::to_string(n) + " s=" + std::to_string(s) +
                             (withNan ? " with a NaN" : ""));
                std::vector<double> line(static_cast<size_t>(n));
                for (double &y : line)
                    y = 50.0 * source.next();
                if (withNan)
                    line[static_cast<size_t>(n / 2)] = std::numeric_limits<double>::quiet_NaN();
                const std::vector<double> expected = textbookResample(line, *factors.record, s);
                double *samples = resampleSpline(line.data(), factors.record, s);
                ASSERT_NE(samples, nullptr);
                for (size_t k = 0; k < expected.size(); ++k)
                    ASSERT_TRUE(sameBitsOrBothNan(samples[k], expected[k]))
                        << "sample " << k << ": " << samples[k] << " vs " << expected[k];
                heapRelease(samples);
            }
        }
    }
}

TEST(ResampleSpline, SameBitsOnEveryPlatform) {
    // A fingerprint of the samples of a fixed pseudo-random line; both builds must give it.
    ValueSource source{2024};
    std::vector<double> knots(257);
    for (double &y : knots)
        y = 1000.0 * source.next();
    BitsFingerprint fingerprint;
    for (int s : {1, 2, 5, 70}) {
        for (double sample : resample(knots, s))
            fingerprint.add(sample);
    }
    EXPECT_EQ(fingerprint.value, 11328886489435878198u);
}

#ifdef HAVE_GSL
TEST(ResampleSpline, AgreesWithGslNaturalSpline) {
    std::mt19937_64 random(99);
    std::uniform_real_distribution<double> value(-1000.0, 1000.0);
    for (int line = 0; line < 200; ++line) {
        const int n = 3 + static_cast<int>(random() % 300);
        const int s = 1 + static_cast<int>(random() % 12);
        std::vector<double> y(static_cast<size_t>(n));
        double scale = 0.0;
        for (int i = 0; i < n; ++i) {
            double &knot = y[static_cast<size_t>(i)];
            knot = line % 2 == 0 ? value(random) : 500.0 * std::sin(0.3 * i) + value(random) * 1e-3;
            scale = std::max(scale, std::fabs(knot));
        }
        std::vector<double> samples = resample(y, s);
        ASSERT_EQ(samples.size(), static_cast<size_t>((n - 1) * s + 1));

        const std::vector<double> reference = gslResample(y, s);
        ASSERT_EQ(reference.size(), samples.size()) << "GSL refused line " << line;
        for (size_t k = 0; k < samples.size(); ++k)
            ASSERT_NEAR(samples[k], reference[k], 4e-12 * scale)
                << "line " << line << " n=" << n << " s=" << s << " k=" << k;
    }
}
#endif
