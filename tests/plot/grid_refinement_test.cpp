/*
 * Checks the refinement of a value grid, which resamples each row with a natural spline and then
 * each column of that result. The same refinement is judged from several sides: small grids worked
 * by hand, a plain reference built line by line from the resampler, bilinear interpolation for two
 * by two, a fixed fingerprint, and GSL where it is available. Two further tests compare the heap
 * calls, in order and size, with a written-out list and with a model that can also fail a chosen
 * allocation. Most tests build a Grid from nested vectors, run refine on it and compare the copied
 * result, while those that watch the heap call refineGrid directly and release its output
 * themselves.
 */
#include "plot/grid_refinement.h"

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
#include "plot/natural_spline.h"
#include "plot/value_grid.h"
#include "tests/support/double_bits.h"
#include "tests/support/expected_heap_calls.h"
#include "tests/support/test_heap.h"
#include "tests/support/value_source.h"

#ifdef HAVE_GSL
#include "tests/support/gsl_spline.h"
#endif

namespace {

using Rows = std::vector<std::vector<double>>;

// A value grid with the given rows, and its release.
struct Grid {
    // The width is taken from the first row, so there must be at least one row and the others must
    // be of the same length. Members are initialised in the order they are declared, so rows and
    // columns have to stay declared before cells, whose allocation uses both.
    explicit Grid(const Rows &values)
        : rows(static_cast<int>(values.size())),
          columns(static_cast<int>(values[0].size())),
          cells(allocateGrid(rows, columns)) {
        for (int i = 0; i < rows; ++i)
            std::copy(values[static_cast<size_t>(i)].begin(), values[static_cast<size_t>(i)].end(),
                      cells[i]);
    }
    ~Grid() { freeGrid(cells, rows); }
    int rows, columns;
    double **cells;
};

// Refines `input` and copies the result out; empty when refineGrid gives null.
Rows refine(const Grid &input, int rowSubdivisions, int columnSubdivisions) {
    // The refined grid belongs to the caller. It is copied into vectors and released here with its
    // refined row count, not the input's, so a test can return early from a failed assertion
    // without leaving blocks behind.
    double **output =
        refineGrid(input.cells, input.rows, input.columns, rowSubdivisions, columnSubdivisions);
    if (output == nullptr) return {};
    // Taken only after the null check, because refinedCount gives -1 for a length that does not
    // fit and refineGrid gives null for the same dimensions.
    const int outputRows = refinedCount(input.rows, rowSubdivisions);
    const int outputColumns = refinedCount(input.columns, columnSubdivisions);
    Rows result(static_cast<size_t>(outputRows));
    for (int j = 0; j < outputRows; ++j)
        result[static_cast<size_t>(j)].assign(output[j], output[j] + outputColumns);
    freeGrid(output, outputRows);
    return result;
}

// The same seed and shape give the same grid, filled row by row, which the fingerprint test
// depends on. The factor of 100 is matched by the 100.0 in the tolerance of the GSL comparison.
Rows randomRows(int rows, int columns, uint64_t seed) {
    ValueSource source{seed};
    Rows values(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(columns)));
    for (auto &row : values)
        for (double &v : row)
            v = 100.0 * source.next();
    return values;
}

// The refinement spelled out one line at a time with the resampler: every row, then every
// column of that result, each through its own copy.
Rows referenceRefinement(const Rows &input, int rowSubdivisions, int columnSubdivisions) {
    // Rows must come before columns here too. In exact arithmetic the order would not matter, but
    // the roundings differ, and the results are compared bit for bit. The sizes are worked out
    // without refinedCount: 5 rows with 3 subdivisions give (5 - 1) * 3 + 1 = 13.
    const int rows = static_cast<int>(input.size());
    const int columns = static_cast<int>(input[0].size());
    const int outputRows = (rows - 1) * rowSubdivisions + 1;
    const int outputColumns = (columns - 1) * columnSubdivisions + 1;
    std::vector<std::vector<double>> knotRows;
    // The factors depend on the length of a line and not on its values, so one set serves every
    // row, and a second one, made for the number of rows, serves every column.
    SplineFactors *rowFactors = createSplineFactors(columns);
    for (const auto &row : input) {
        double *samples = resampleSpline(row.data(), rowFactors, columnSubdivisions);
        knotRows.emplace_back(samples, samples + outputColumns);
        heapRelease(samples);
    }
    freeSplineFactors(rowFactors);
    Rows output(static_cast<size_t>(outputRows),
                std::vector<double>(static_cast<size_t>(outputColumns)));
    SplineFactors *columnFactors = createSplineFactors(rows);
    std::vector<double> column(static_cast<size_t>(rows));
    for (int k = 0; k < outputColumns; ++k) {
        for (int i = 0; i < rows; ++i)
            column[static_cast<size_t>(i)] =
                knotRows[static_cast<size_t>(i)][static_cast<size_t>(k)];
        // The resampler takes one contiguous line, so the column is gathered first. It returns a
        // new block each time, which is released once its samples have been copied out.
        double *samples = resampleSpline(column.data(), columnFactors, rowSubdivisions);
        for (int j = 0; j < outputRows; ++j)
            output[static_cast<size_t>(j)][static_cast<size_t>(k)] = samples[j];
        heapRelease(samples);
    }
    freeSplineFactors(columnFactors);
    return output;
}

// Comparing bits tells 0.0 from -0.0 and lets a NaN match an identical NaN, neither of which ==
// would do. A failed assertion leaves only this helper, so the calling test carries on with its
// next step.
void expectSameBits(const Rows &actual, const Rows &expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t j = 0; j < actual.size(); ++j) {
        ASSERT_EQ(actual[j].size(), expected[j].size());
        for (size_t k = 0; k < actual[j].size(); ++k)
            ASSERT_EQ(bitsOf(actual[j][k]), bitsOf(expected[j][k]))
                << "[" << j << "][" << k << "]: " << actual[j][k] << " vs " << expected[j][k];
    }
}

}  // namespace

TEST(RefinedCount, RefusesLengthsBeyondThe32BitRange) {
    struct Case {
        int count, subdivisions, refined;
    };
    // The refined length is (count - 1) * subdivisions + 1. Several cases sit on either side of
    // the limit: 2 * (2^30 - 1) + 1 is exactly INT_MAX, while 2 * 2^30 + 1 is too large. Likewise
    // 46340 * 46341 + 1 = 2147441941 fits, but 46341 * 46341 + 1 = 2147488282 does not. A single
    // sample has no gap to divide and stays 1.
    const Case cases[] = {
        {5, 3, 13},
        {4, 2, 7},
        {1, 9, 1},
        {2, INT_MAX - 1, INT_MAX},
        {2, INT_MAX, -1},
        {3, (1 << 30) - 1, INT_MAX},
        {3, 1 << 30, -1},
        {INT_MAX, 1, INT_MAX},
        {INT_MAX, 2, -1},
        {46342, 46341, -1},
        {46341, 46341, 2147441941},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refinedCount(c.count, c.subdivisions), c.refined)
            << c.count << " refined " << c.subdivisions;
}

TEST(RefineGrid, WorkedExamples) {
    struct Case {
        Rows input;
        int rowSubdivisions, columnSubdivisions;
        Rows output;
    };
    // In the first case the rows become 0 2 4 and 8 12 16, and halving between them gives 4 7 10.
    // The 11/16 comes from the natural spline through 0, 1, 0: its second derivative is -3 at the
    // middle knot and 0 at the ends, so halfway along a piece the value is 1/2 + 3/16. Every
    // expected value is exact in binary, which allows a comparison by bits.
    const Case cases[] = {
        {{{0, 4}, {8, 16}}, 2, 2, {{0, 2, 4}, {4, 7, 10}, {8, 12, 16}}},
        {{{0, 3}, {6, 12}}, 1, 3, {{0, 1, 2, 3}, {6, 8, 10, 12}}},
        {{{0, 3}, {6, 12}}, 3, 1, {{0, 3}, {2, 6}, {4, 9}, {6, 12}}},
        {{{0, 1, 0}, {0, 1, 0}},
         1,
         2,
         {{0, 11.0 / 16, 1, 11.0 / 16, 0}, {0, 11.0 / 16, 1, 11.0 / 16, 0}}},
        {{{0, 0}, {1, 1}, {0, 0}},
         2,
         1,
         {{0, 0}, {11.0 / 16, 11.0 / 16}, {1, 1}, {11.0 / 16, 11.0 / 16}, {0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input) + " by " + std::to_string(c.rowSubdivisions) +
                     " x " + std::to_string(c.columnSubdivisions));
        Grid input(c.input);
        expectSameBits(refine(input, c.rowSubdivisions, c.columnSubdivisions), c.output);
    }
}

TEST(RefineGrid, MatchesRowThenColumnResamplingBitForBit) {
    struct Case {
        int rows, columns, rowSubdivisions, columnSubdivisions;
    };
    // Odd widths and single subdivisions in either direction, small and large lines, and
    // subdivisions beyond the 64 steps that a piece is sampled in at once.
    const Case cases[] = {{5, 4, 3, 2},    {2, 2, 1, 5},     {2, 9, 4, 1},   {7, 2, 2, 2},
                          {3, 31, 5, 3},   {40, 35, 1, 2},   {33, 19, 2, 1}, {17, 17, 8, 8},
                          {64, 70, 3, 4},  {101, 13, 2, 11}, {9, 200, 6, 2}, {2, 5, 1637, 3},
                          {2, 3, 10000, 1}};
    uint64_t seed = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns) + " by " +
                     std::to_string(c.rowSubdivisions) + "x" +
                     std::to_string(c.columnSubdivisions));
        const Rows values = randomRows(c.rows, c.columns, seed++);
        Grid input(values);
        const Rows output = refine(input, c.rowSubdivisions, c.columnSubdivisions);
        // Stops the test before output[0] is read if the refinement gave nothing, as refine then
        // returns no rows at all.
        ASSERT_EQ(output.size(), static_cast<size_t>((c.rows - 1) * c.rowSubdivisions + 1));
        ASSERT_EQ(output[0].size(),
                  static_cast<size_t>((c.columns - 1) * c.columnSubdivisions + 1));
        expectSameBits(output,
                       referenceRefinement(values, c.rowSubdivisions, c.columnSubdivisions));

        // Every input sample reappears at its place, and the input is left as it was.
        for (int i = 0; i < c.rows; ++i)
            for (int k = 0; k < c.columns; ++k) {
                // Input sample (i, k) belongs at row i * rowSubdivisions and column k *
                // columnSubdivisions. In the first case, sample (2, 1) is found at [6][2].
                EXPECT_EQ(
                    output[static_cast<size_t>(i) * static_cast<size_t>(c.rowSubdivisions)]
                          [static_cast<size_t>(k) * static_cast<size_t>(c.columnSubdivisions)],
                    values[static_cast<size_t>(i)][static_cast<size_t>(k)]);
                EXPECT_EQ(bitsOf(input.cells[i][k]),
                          bitsOf(values[static_cast<size_t>(i)][static_cast<size_t>(k)]));
            }
    }
}

TEST(RefineGrid, TwoByTwoIsBilinear) {
    const Rows corners = {{1.5, -4.0}, {7.25, 3.0}};
    Grid input(corners);
    const int rs = 4, cs = 3;
    const Rows output = refine(input, rs, cs);
    ASSERT_EQ(output.size(), 5u);
    for (int j = 0; j <= rs; ++j)
        for (int k = 0; k <= cs; ++k) {
            // A natural spline through two points is a straight line, so the two passes together
            // weight the four corners bilinearly. At j = 2, k = 0 this gives (1.5 + 7.25) / 2 =
            // 4.375. This formula rounds differently from the spline code, hence a tolerance
            // instead of equal bits.
            const double u = static_cast<double>(j) / rs, v = static_cast<double>(k) / cs;
            const double expected =
                (1 - u) * ((1 - v) * 1.5 + v * -4.0) + u * ((1 - v) * 7.25 + v * 3.0);
            EXPECT_NEAR(output[static_cast<size_t>(j)][static_cast<size_t>(k)], expected, 1e-14)
                << j << "," << k;
        }
}

TEST(RefineGrid, NonFiniteSampleSpoilsAllButTheLastRowAndColumn) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const int rows = 4, columns = 5, rs = 3, cs = 2;
    const Rows clean = randomRows(rows, columns, 77);
    struct Case {
        int row, column;
        double value;
    };
    // The bad samples keep to rows 0 to 2 and columns 0 to 3, away from the last row and column,
    // because the expectation below holds only then.
    const Case cases[] = {{0, 0, nan}, {2, 3, nan}, {1, 0, inf}, {0, 3, -inf}, {2, 1, nan}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " at " + std::to_string(c.row) + "," +
                     std::to_string(c.column));
        Rows values = clean;
        values[static_cast<size_t>(c.row)][static_cast<size_t>(c.column)] = c.value;
        Grid input(values);
        const Rows output = refine(input, rs, cs);
        ASSERT_EQ(output.size(), static_cast<size_t>((rows - 1) * rs + 1));
        const size_t lastRow = output.size() - 1, lastColumn = output[0].size() - 1;
        // A bad sample at (2, 3) spoils its row in the first pass, all but the last point. Each
        // column except the last then holds a bad knot and is spoiled in the second pass, again
        // all but its last point. What stays finite is the last column, which met no bad knot, and
        // the last row.
        for (size_t j = 0; j <= lastRow; ++j)
            for (size_t k = 0; k <= lastColumn; ++k)
                EXPECT_EQ(std::isfinite(output[j][k]), j == lastRow || k == lastColumn)
                    << j << "," << k;
        EXPECT_EQ(output[lastRow][lastColumn], values[rows - 1][columns - 1]);
    }
}

TEST(RefineGrid, HeapCallsOfTheTwoPassesWrittenOut) {
    // The plot's 2 rows of 3 refined (3, 1): a 4 x 3 grid. Sizes in bytes; P is a row pointer.
    const size_t P = sizeof(double *), F = sizeof(SplineFactors);
    auto A = [](int64_t block, size_t bytes) { return HeapCall{HeapCall::Allocate, block, bytes}; };
    auto R = [](int64_t block) { return HeapCall{HeapCall::Release, block, 0}; };
    const std::vector<HeapCall> expected = {
        A(1, 4 * P), A(2, 24),  A(3, 24),  A(4, 24),  A(5, 24),         // allocateGrid(4, 3)
        A(6, 16),    A(7, 24),  A(8, F),                                // F1 for lines of 3
        R(2),        A(9, 24),  A(10, 24), A(11, 24), R(9),     R(10),  // row 0 replaced
        R(5),        A(12, 24), A(13, 24), A(14, 24), R(12),    R(13),  // row 3 replaced
        R(6),        R(7),      R(8),                                   // F1 released
        A(15, 8),    A(16, 16), A(17, F),                               // F2 for lines of 2
        A(18, 16),                                                      // the scratch column of 2
        A(19, 16),   A(20, 16), A(21, 32), R(19),     R(20),    R(21),  // column 0
        A(22, 16),   A(23, 16), A(24, 32), R(22),     R(23),    R(24),  // column 1
        A(25, 16),   A(26, 16), A(27, 32), R(25),     R(26),    R(27),  // column 2
        R(18),       R(15),     R(16),     R(17),                       // scratch, then F2
        R(11),       R(3),      R(4),      R(14),     R(1),             // the caller's freeGrid
    };
    // Built before the recording starts, so that its own allocations are not among the recorded
    // calls.
    Grid input({{-10, -9.75, -9}, {10, 10.25, 11}});
    const std::vector<HeapCall> calls = recordHeapCalls([&] {
        double **output = refineGrid(input.cells, 2, 3, 3, 1);
        ASSERT_NE(output, nullptr);
        freeGrid(output, 4);
    });
    expectSameHeapCalls(calls, expected);

    // Holds the model to the same handwritten list, since the next test relies on the model alone
    // for its expected calls.
    ExpectedHeap model;
    expectFreeGrid(model, expectRefineGrid(model, 2, 3, 3, 1));
    expectSameHeapCalls(model.calls, expected);
}

TEST(RefineGrid, HeapCallsAtEveryFailureReleaseEverythingInOrder) {
    // Each run, with no failure and with each allocation failing, makes the heap calls of the two
    // passes and of the release ladder of the step that failed, and leaves nothing allocated.
    struct Case {
        int rows, columns, rowSubdivisions, columnSubdivisions;
    };
    const Case cases[] = {{2, 3, 3, 1},  {5, 4, 3, 2}, {2, 2, 1, 3}, {2, 2, 3, 1},
                          {15, 8, 2, 2}, {3, 4, 2, 3}, {2, 2, 1, 4}, {5, 3, 3, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns) + " by " +
                     std::to_string(c.rowSubdivisions) + "x" +
                     std::to_string(c.columnSubdivisions));
        const Rows values = randomRows(c.rows, c.columns, 5);
        Grid input(values);
        const int outputRows = (c.rows - 1) * c.rowSubdivisions + 1;
        // The first function performs the real run and tells whether it succeeded; the second
        // gives the calls expected when allocation number `failing` fails. Both release the grid
        // only if there is one, so a failed run must already have released all it took.
        expectHeapCallsAtEveryFailure(
            [&] {
                double **output = refineGrid(input.cells, c.rows, c.columns, c.rowSubdivisions,
                                             c.columnSubdivisions);
                if (output == nullptr) return false;
                freeGrid(output, outputRows);
                return true;
            },
            [&](int64_t failing) {
                ExpectedHeap heap(failing);
                const ExpectedGrid output = expectRefineGrid(
                    heap, c.rows, c.columns, c.rowSubdivisions, c.columnSubdivisions);
                if (output.pointers != 0) expectFreeGrid(heap, output);
                return heap.calls;
            });
    }
}

TEST(RefineGrid, RefusesDimensionsThatDoNotFit) {
    // A refined count beyond INT_MAX, or a refined grid that the 32-bit DLL could never hold
    // (allocateGrid's limit of 2^31 bytes with row pointers and block headers), is refused
    // without asking the heap, alike on every build. Dimensions that fit are asked for; the heap
    // is made to fail the first request here.
    struct Case {
        int rowSubdivisions, columnSubdivisions;
        bool asked;
    };
    // The input is 2 by 2, so s subdivisions give s + 1 lines. The byte counts assume 4-byte row
    // pointers and 8 bytes of header per block. Two rows of 134217726 doubles take 2 * (1073741808
    // + 8) + 2 * 4 + 8 = 2^31, which is still allowed. In the other direction each row costs 16 +
    // 8 + 4 = 28 bytes, so 76695844 rows need 28 * 76695844 + 8 = 2^31 - 8.
    const Case cases[] = {
        {1, INT_MAX, false},      // INT_MAX + 1 columns
        {INT_MAX, 1, false},      // INT_MAX + 1 rows
        {1, INT_MAX - 1, false},  // INT_MAX columns
        {INT_MAX - 1, 1, false},  // INT_MAX rows
        {1, 134217725, true},     // 2 rows of 134217726 columns: exactly 2^31 bytes
        {1, 134217726, false},    // 16 bytes more
        {76695843, 1, true},      // 76695844 rows of 2 columns: 2^31 - 8 bytes
        {76695844, 1, false},     // 28 bytes more
    };
    const Rows values = {{1, 2}, {3, 4}};
    Grid input(values);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.rowSubdivisions) + " x " +
                     std::to_string(c.columnSubdivisions));
        resetTestHeap();
        // With the first request set to fail, refineGrid gives null whether or not the dimensions
        // fit, and no huge block is really allocated. Only the count of requests tells a refusal
        // from a failed allocation.
        failTestHeapAt(1);
        EXPECT_EQ(refineGrid(input.cells, 2, 2, c.rowSubdivisions, c.columnSubdivisions), nullptr);
        EXPECT_EQ(testHeapAllocations(), c.asked ? 1 : 0);
        EXPECT_EQ(testHeapLiveBlocks(), 0);
    }
    // The last case makes no request, so the failure set for it is still pending when the loop
    // ends and must not reach a later test.
    resetTestHeap();
}

TEST(RefineGrid, SameBitsOnEveryPlatform) {
    // A fingerprint of the refinement of a fixed pseudo-random grid; both builds must give it.
    const Rows values = randomRows(23, 31, 4242);
    Grid input(values);
    // The expected number depends on the seed, the shape, the scaling in randomRows and the order
    // in which the three refinements are added, so a change to any of these calls for a new
    // number.
    BitsFingerprint fingerprint;
    for (const Rows &output : {refine(input, 3, 2), refine(input, 1, 7), refine(input, 5, 1)})
        for (const auto &row : output)
            for (double v : row)
                fingerprint.add(v);
    EXPECT_EQ(fingerprint.value, 5614394074277343027u);
}

#ifdef HAVE_GSL
TEST(RefineGrid, AgreesWithGslNaturalSplineRowsThenColumns) {
    std::mt19937_64 random(3);
    for (int trial = 0; trial < 12; ++trial) {
        // Sizes run from 3 to 62, as GSL's cubic spline needs at least three points. Taking
        // remainders of a fixed-seed mt19937_64 yields the same trials with every standard
        // library, which the standard distributions do not promise.
        const int rows = 3 + static_cast<int>(random() % 60);
        const int columns = 3 + static_cast<int>(random() % 60);
        const int rs = 1 + static_cast<int>(random() % 6);
        const int cs = 1 + static_cast<int>(random() % 6);
        SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns) + " by " +
                     std::to_string(rs) + "x" + std::to_string(cs));
        const Rows values = randomRows(rows, columns, random());
        Grid input(values);
        const Rows output = refine(input, rs, cs);

        // GSL is applied in the same order as the refinement, first along every input row and then
        // down each column of that result.
        Rows knotRows;
        for (const auto &row : values)
            knotRows.push_back(gslResample(row, cs));
        const size_t outputColumns = knotRows[0].size();
        ASSERT_EQ(output[0].size(), outputColumns);
        for (size_t k = 0; k < outputColumns; ++k) {
            std::vector<double> column(static_cast<size_t>(rows));
            for (int i = 0; i < rows; ++i)
                column[static_cast<size_t>(i)] = knotRows[static_cast<size_t>(i)][k];
            const std::vector<double> reference = gslResample(column, rs);
            ASSERT_EQ(output.size(), reference.size());
            // The two solvers round differently, so they are compared within 4e-12 relative to the
            // scale of 100, that is 4e-10.
            for (size_t j = 0; j < reference.size(); ++j)
                ASSERT_NEAR(output[j][k], reference[j], 4e-12 * 100.0) << j << "," << k;
        }
    }
}
#endif
