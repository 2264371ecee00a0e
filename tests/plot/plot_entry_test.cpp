#include "plot/plot_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "hostlink/host_interface.h"
#include "hostlink/host_table.h"
#include "plot/grid_refinement.h"
#include "plot/surface_renderer.h"
#include "plot/value_grid.h"
#include "tests/support/expected_heap_calls.h"
#include "tests/support/recording_gl.h"
#include "tests/support/test_heap.h"

namespace {

// The fake host: its parameters, its node and what the plug-in asked of them.
struct ParvalCall {
    int index;
    void *context;
};
struct NodeCall {
    linkedlist *node;
    double arguments[10];
};

double parameters[9];
std::vector<ParvalCall> parvalCalls;
std::vector<NodeCall> nodeCalls;
std::function<double(double x, double y)> nodeValue = [](double x, double y) { return x + 10 * y; };

double fakeParval(int index, void *context) {
    parvalCalls.push_back({index, context});
    return index >= 1 && index <= 9 ? parameters[index - 1] : 0.0;
}

double fakeNodefunction(linkedlist *node, double a1, double a2, double a3, double a4, double a5,
                        double a6, double a7, double a8, double a9, double a10) {
    nodeCalls.push_back({node, {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10}});
    return nodeValue(a1, a2);
}

// Lookups for the binder: the two functions that the plot calls, a dummy for every other row,
// and optionally one name left unfound.
const char *missingName = nullptr;
char dummyFunction;

void *fakeLookup(void *, const char *name) {
    if (missingName != nullptr && std::strcmp(name, missingName) == 0) return nullptr;
    if (std::strcmp(name, "_parval") == 0) return reinterpret_cast<void *>(&fakeParval);
    if (std::strcmp(name, "nodefunction") == 0) return reinterpret_cast<void *>(&fakeNodefunction);
    return &dummyFunction;
}

void ignoreReport(const char *) {}

void bindFakeHost(const char *missing = nullptr) {
    missingName = missing;
    bindHostTable(fakeLookup, nullptr, ignoreReport);
}

// The symbols of the plot parameters, in their order 1 to 9.
struct PlotParameters {
    double node, x0, x1, columns, columnSubdivisions, y0, y1, rows, rowSubdivisions;
};

int callContextTarget;
void *const callContext = &callContextTarget;

// One call of the plug-in with these parameters, with every record cleared before.
double plot(const PlotParameters &p) {
    const double values[9] = {p.node, p.x0, p.x1,   p.columns,        p.columnSubdivisions,
                              p.y0,   p.y1, p.rows, p.rowSubdivisions};
    std::memcpy(parameters, values, sizeof parameters);
    parvalCalls.clear();
    nodeCalls.clear();
    clearRecordedGl();
    return drawSplineFunction(11, 12, 13, 14, 15, 16, callContext);
}

// What drawSurface sends for `grid`, recorded on its own.
std::vector<GlCall> surfaceStream(double *const *grid, int rows, int columns) {
    clearRecordedGl();
    drawSurface(grid, rows, columns);
    return recordedGl();
}

size_t polygonCount(const std::vector<GlCall> &stream) {
    size_t polygons = 0;
    for (const GlCall &c : stream)
        if (c.function == GlFunction::Begin && c.arguments[0] == 0x0009) ++polygons;
    return polygons;
}

// A grid of the test's own from row values, allocated like the plot's.
double **makeGrid(const std::vector<std::vector<double>> &values) {
    double **grid =
        allocateGrid(static_cast<int>(values.size()), static_cast<int>(values[0].size()));
    for (size_t i = 0; i < values.size(); ++i)
        for (size_t j = 0; j < values[i].size(); ++j)
            grid[i][j] = values[i][j];
    return grid;
}

linkedlist *handle(uint64_t bits) {
    return reinterpret_cast<linkedlist *>(static_cast<uintptr_t>(bits));
}

class PlotEntry : public ::testing::Test {
  protected:
    void SetUp() override {
        bindFakeHost();
        resetTestHeap();
        nodeValue = [](double x, double y) { return x + 10 * y; };
    }
    void TearDown() override { EXPECT_EQ(testHeapLiveBlocks(), 0) << "a grid was not released"; }
};

TEST_F(PlotEntry, ReadsTheNineParametersInOrderAndHandsTheContextBack) {
    EXPECT_EQ(plot({57.9, 0, 1, 3, 1, -1, 1, 2, 1}), 0.0);
    ASSERT_EQ(parvalCalls.size(), 9u);
    for (int n = 1; n <= 9; ++n) {
        EXPECT_EQ(parvalCalls[static_cast<size_t>(n - 1)].index, n);
        EXPECT_EQ(parvalCalls[static_cast<size_t>(n - 1)].context, callContext);
    }
}

TEST_F(PlotEntry, SamplesRowAfterRowWithXFastestAndDrawsTheSamples) {
    plot({57.9, 0, 1, 3, 1, -1, 1, 2, 1});
    const double expected[6][2] = {{0, -1}, {0.5, -1}, {1, -1}, {0, 1}, {0.5, 1}, {1, 1}};
    ASSERT_EQ(nodeCalls.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(nodeCalls[static_cast<size_t>(k)].node, handle(57));
        EXPECT_EQ(nodeCalls[static_cast<size_t>(k)].arguments[0], expected[k][0]);
        EXPECT_EQ(nodeCalls[static_cast<size_t>(k)].arguments[1], expected[k][1]);
        for (int a = 2; a < 10; ++a)
            EXPECT_EQ(nodeCalls[static_cast<size_t>(k)].arguments[a], 0.0);
    }
    // The sampled grid, 2 rows of 3, is what is drawn: no refinement at one subdivision each.
    const std::vector<GlCall> drawn = recordedGl();
    double **samples = makeGrid({{-10, -9.5, -9}, {10, 10.5, 11}});
    EXPECT_EQ(drawn, surfaceStream(samples, 2, 3));
    freeGrid(samples, 2);
}

TEST_F(PlotEntry, ConvertsEachParameterAndRaisesItToItsLowerBound) {
    struct Case {
        int parameter;  // 1 to 9
        double value;
        uint64_t expected;  // the handle's 64 bits, or the count after its lower bound
    };
    const double two63 = 9223372036854775808.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        // The handle: truncated to 64 bits, of which the pointer-wide low part is used; NaN and
        // values outside the 64-bit range give 0.
        {1, 57.9, 57},
        {1, -0.5, 0},
        {1, -5.7, static_cast<uint64_t>(-5)},
        {1, 1099511627833.0, 0x10000000039},  // 2^40 + 57: a 32-bit build keeps 57
        {1, -two63, 0x8000000000000000},
        {1, two63, 0},
        {1, 1e300, 0},
        {1, -1e300, 0},
        {1, inf, 0},
        {1, nan, 0},
        // Column and row counts: truncated, at least 2; below the 32-bit range the bound too.
        {4, 0, 2},
        {4, 1, 2},
        {4, -7, 2},
        {4, 1.99, 2},
        {4, 3.99, 3},
        {4, -3e9, 2},
        {4, -inf, 2},
        {8, 0, 2},
        {8, 1, 2},
        {8, -7, 2},
        {8, 1.99, 2},
        {8, 3.99, 3},
        {8, -3e9, 2},
        {8, -inf, 2},
        // Subdivisions: truncated, at least 1.
        {5, 0, 1},
        {5, 0.5, 1},
        {5, -3, 1},
        {5, 2.7, 2},
        {5, -3e9, 1},
        {5, -inf, 1},
        {9, 0, 1},
        {9, 0.5, 1},
        {9, -3, 1},
        {9, 2.7, 2},
        {9, -3e9, 1},
        {9, -inf, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "parameter " << c.parameter << " = " << c.value);
        double values[9] = {1, 0, 1, 3, 1, 0, 1, 3, 1};
        values[c.parameter - 1] = c.value;
        plot({values[0], values[1], values[2], values[3], values[4], values[5], values[6],
              values[7], values[8]});
        const uint64_t columns = c.parameter == 4 ? c.expected : 3;
        const uint64_t rows = c.parameter == 8 ? c.expected : 3;
        const uint64_t columnSubdivisions = c.parameter == 5 ? c.expected : 1;
        const uint64_t rowSubdivisions = c.parameter == 9 ? c.expected : 1;
        ASSERT_EQ(nodeCalls.size(), rows * columns);
        EXPECT_EQ(nodeCalls[0].node, handle(c.parameter == 1 ? c.expected : 1));
        EXPECT_EQ(polygonCount(recordedGl()),
                  (rows - 1) * rowSubdivisions * (columns - 1) * columnSubdivisions);
    }
}

TEST_F(PlotEntry, CountsThatAreNaNOrAboveTheIntegerRangeDrawNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int parameter : {4, 5, 8, 9}) {
        for (double value : {nan, 2147483648.0, 3e9, inf}) {
            SCOPED_TRACE(::testing::Message() << "parameter " << parameter << " = " << value);
            double values[9] = {1, 0, 1, 3, 1, 0, 1, 3, 1};
            values[parameter - 1] = value;
            resetTestHeap();
            plot({values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                  values[7], values[8]});
            EXPECT_EQ(parvalCalls.size(), 9u);
            EXPECT_TRUE(nodeCalls.empty());
            EXPECT_TRUE(recordedGl().empty());
            EXPECT_EQ(testHeapAllocations(), 0);
        }
    }
}

TEST_F(PlotEntry, ComputesEachCoordinateFromTheEndValues) {
    // The last x is -3 + 1 * (0.1 - -3), just above 0.1; equal ends give one x for every column;
    // ends in decreasing order make x decrease.
    plot({1, -3.0, 0.1, 3, 1, 2, 2, 2, 1});
    ASSERT_EQ(nodeCalls.size(), 6u);
    EXPECT_EQ(nodeCalls[1].arguments[0], -1.45);
    EXPECT_EQ(nodeCalls[2].arguments[0], 0.10000000000000009);  // six units in the last place up
    EXPECT_GT(nodeCalls[2].arguments[0], 0.1);
    for (const NodeCall &call : nodeCalls)
        EXPECT_EQ(call.arguments[1], 2.0);

    // The quotient comes first: (5 / 6) * 0.3 is 0.25, while 5 * (0.3 / 6) would miss it by one
    // unit in the last place.
    plot({1, 0, 0.3, 7, 1, 0, 0.3, 7, 1});
    ASSERT_EQ(nodeCalls.size(), 49u);
    EXPECT_EQ(nodeCalls[5].arguments[0], 0.25);
    EXPECT_EQ(nodeCalls[5 * 7].arguments[1], 0.25);

    // Nor is it j * (x1 - x0) / steps: from 0 to 3 in 11 samples, (j / 10) * 3 differs from
    // (j * 3) / 10 in seven samples, as 0.30000000000000004 differs from 0.3.
    plot({1, 0, 3, 11, 1, 0, 3, 11, 1});
    const double tenths[11] = {
        0.0, 0.30000000000000004, 0.6000000000000001, 0.8999999999999999, 1.2000000000000002,
        1.5, 1.7999999999999998,  2.0999999999999996, 2.4000000000000004, 2.7,
        3.0};
    ASSERT_EQ(nodeCalls.size(), 121u);
    for (size_t k = 0; k < 11; ++k) {
        EXPECT_EQ(nodeCalls[k].arguments[0], tenths[k]) << "column " << k;
        EXPECT_EQ(nodeCalls[k * 11].arguments[1], tenths[k]) << "row " << k;
    }

    plot({1, 0.25, -0.5, 4, 1, 0, 0, 2, 1});
    const double decreasing[4] = {0.25, 0.0, -0.25, -0.5};
    ASSERT_EQ(nodeCalls.size(), 8u);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(nodeCalls[static_cast<size_t>(k)].arguments[0], decreasing[k % 4]);
}

TEST_F(PlotEntry, AllParametersZeroDrawTwoByTwoSamplesAtTheOrigin) {
    nodeValue = [](double, double) { return 4.0; };
    plot({0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(nodeCalls.size(), 4u);
    for (const NodeCall &call : nodeCalls) {
        EXPECT_EQ(call.node, nullptr);
        EXPECT_EQ(call.arguments[0], 0.0);
        EXPECT_EQ(call.arguments[1], 0.0);
    }
    const std::vector<GlCall> drawn = recordedGl();
    double **samples = makeGrid({{4, 4}, {4, 4}});
    EXPECT_EQ(drawn, surfaceStream(samples, 2, 2));
    freeGrid(samples, 2);
}

TEST_F(PlotEntry, RefinesWhenEitherSubdivisionExceedsOneAndDrawsTheRefinedGrid) {
    nodeValue = [](double x, double y) { return x * x + 10 * y; };
    struct Case {
        double columnSubdivisions, rowSubdivisions;
        int refinedRows, refinedColumns;
    };
    const Case cases[] = {{1, 3, 4, 3}, {2, 1, 2, 5}, {2, 3, 4, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "Sx " << c.columnSubdivisions << ", Sy " << c.rowSubdivisions);
        resetTestHeap();
        plot({1, 0, 1, 3, c.columnSubdivisions, -1, 1, 2, c.rowSubdivisions});
        EXPECT_EQ(nodeCalls.size(), 6u);
        const std::vector<GlCall> drawn = recordedGl();
        EXPECT_EQ(testHeapLiveBlocks(), 0);

        // The same samples refined (rows, columns, row subdivisions, column subdivisions) and
        // drawn with the refined dimensions.
        double **samples = makeGrid({{-10, -9.75, -9}, {10, 10.25, 11}});
        double **refined = refineGrid(samples, 2, 3, static_cast<int>(c.rowSubdivisions),
                                      static_cast<int>(c.columnSubdivisions));
        ASSERT_NE(refined, nullptr);
        EXPECT_EQ(drawn, surfaceStream(refined, c.refinedRows, c.refinedColumns));
        EXPECT_EQ(polygonCount(drawn),
                  static_cast<size_t>((c.refinedRows - 1) * (c.refinedColumns - 1)));
        freeGrid(refined, c.refinedRows);
        freeGrid(samples, 2);
    }
}

TEST_F(PlotEntry, RefinementThatDoesNotFitDrawsNothingAndReleasesTheSamples) {
    // 2 x (INT32_MAX) refined columns do not fit a 32-bit count: the samples are taken, nothing
    // is drawn, the unrefined grid is not drawn in its place.
    plot({1, 0, 1, 3, 2147483647.0, 0, 1, 2, 1});
    EXPECT_EQ(nodeCalls.size(), 6u);
    EXPECT_TRUE(recordedGl().empty());
}

TEST_F(PlotEntry, HeapCallsOfEveryRunAndEveryAllocationFailure) {
    // The sampled grid, the refinement when asked for, the renderer's two gradient grids, and the
    // releases; with any allocation failing, nothing is drawn and every block is released in the
    // order of the ladder of the step that failed.
    struct Case {
        const char *name;
        PlotParameters parameters;
        int rows, columns, rowSubdivisions, columnSubdivisions;
    };
    const Case cases[] = {
        {"unrefined", {1, 0, 1, 4, 1, 0, 1, 3, 1}, 3, 4, 1, 1},
        {"3 x 2 samples, Sy 3", {57.9, 0, 1, 3, 1, -1, 1, 2, 3}, 2, 3, 3, 1},
        {"4 x 3 samples refined (3, 2)", {1, 0, 1, 4, 2, 0, 1, 3, 3}, 3, 4, 3, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectHeapCallsAtEveryFailure(
            [&] {
                plot(c.parameters);
                return !recordedGl().empty();
            },
            [&](int64_t failing) {
                ExpectedHeap heap(failing);
                expectDrawSplineFunction(heap, c.rows, c.columns, c.rowSubdivisions,
                                         c.columnSubdivisions);
                return heap.calls;
            });
    }
}

TEST_F(PlotEntry, AnUnboundHostTableMakesTheCallDoNothing) {
    bindFakeHost("showprogressbar");
    EXPECT_FALSE(hostFunctionsBound());
    resetTestHeap();  // the failed binding's text came from the heap: count the call's alone
    EXPECT_EQ(plot({1, 0, 1, 3, 1, 0, 1, 3, 1}), 0.0);
    EXPECT_TRUE(parvalCalls.empty());
    EXPECT_TRUE(nodeCalls.empty());
    EXPECT_TRUE(recordedGl().empty());
    EXPECT_EQ(testHeapAllocations(), 0);
}

}  // namespace
