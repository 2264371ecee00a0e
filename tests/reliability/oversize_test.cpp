// Requests beyond what a 32-bit process can hold: byte sizes beyond its address space, byte sizes
// that wrap its 32-bit size_t, refined counts just above 2^31. Each function refuses them like an
// exhausted heap, without a crash and leaving nothing allocated; the plot then draws nothing. The
// plots are refused alike on every build; the single arrays and lines only on the 32-bit one,
// where the heap itself says no.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "heap/heap.h"
#include "hostlink/host_interface.h"
#include "hostlink/host_table.h"
#include "plot/grid_refinement.h"
#include "plot/natural_spline.h"
#include "plot/plot_entry.h"
#include "plot/value_grid.h"
#include "tests/reliability/oversize_cases.h"
#include "tests/support/checking_gl.h"
#include "tests/support/test_heap.h"

namespace {

const OversizeCase *currentCase;
double nodeCalls;

double fakeParval(int index, void *) {
    const OversizeCase &c = *currentCase;
    const double parameters[9] = {0.0, 0.0, 1.0,    c.columns,        c.columnSubdivisions,
                                  0.0, 1.0, c.rows, c.rowSubdivisions};
    return index >= 1 && index <= 9 ? parameters[index - 1] : 0.0;
}

double fakeNodefunction(linkedlist *, double, double, double, double, double, double, double,
                        double, double, double) {
    // A plot that goes on sampling far beyond the small grids here has not refused the request.
    if (++nodeCalls > 1e6) std::abort();
    return 1.0;
}

void unusedHostFunction() {
    std::abort();
}

void *lookUpFakeHost(void *, const char *name) {
    if (std::strcmp(name, "_parval") == 0) return reinterpret_cast<void *>(&fakeParval);
    if (std::strcmp(name, "nodefunction") == 0) return reinterpret_cast<void *>(&fakeNodefunction);
    return reinterpret_cast<void *>(&unusedHostFunction);
}

void failOnReport(const char *text) {
    ADD_FAILURE() << text;
}

class OversizePlot : public testing::TestWithParam<OversizeCase> {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(bindHostTable(&lookUpFakeHost, nullptr, &failOnReport), 1);
    }
};

TEST_P(OversizePlot, IsRefusedWithoutDrawingOrKeepingMemory) {
    const OversizeCase &c = GetParam();
    SCOPED_TRACE(c.what);
    currentCase = &c;
    nodeCalls = 0;
    resetTestHeap();
    resetCheckingGl();
    EXPECT_EQ(drawSplineFunction(0, 0, 0, 0, 0, 0, nullptr), 0.0);
    EXPECT_EQ(nodeCalls, c.nodeCalls);
    EXPECT_EQ(checkingGlCounts().calls, 0) << "something was drawn";
    EXPECT_EQ(testHeapLiveBlocks(), 0);

    // The heap is whole afterwards: a small plot draws in full.
    const OversizeCase small{"small", 3, 2, 2, 1, 6};
    currentCase = &small;
    nodeCalls = 0;
    resetCheckingGl();
    drawSplineFunction(0, 0, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(nodeCalls, 6);
    EXPECT_EQ(checkingGlCounts().polygons, 4);
    EXPECT_TRUE(checkingGlClean());
    EXPECT_EQ(testHeapLiveBlocks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, OversizePlot, testing::ValuesIn(oversizeCases));

TEST(OversizeCounts, RefinedCountsAbove32BitsAreRefused) {
    struct Case {
        int count, subdivisions, expected;
    };
    const Case cases[] = {
        {2, 2147483647, -1}, {2, 2147483646, 2147483647}, {65537, 32768, -1},
        {3, 1073741824, -1}, {46341, 46341, 2147441941},  {2, 600000000, 600000001},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refinedCount(c.count, c.subdivisions), c.expected)
            << c.count << " refined " << c.subdivisions << " times";
}

#if UINTPTR_MAX == UINT32_MAX
// On the 32-bit platform only: a 64-bit process may well hold these arrays.
TEST(OversizeAllocation, ArraysAndGridsBeyondTheAddressSpaceAreRefused) {
    resetTestHeap();
    EXPECT_EQ(allocateDoubles(300000000), nullptr);  // 2.4 GB: the heap says no
    EXPECT_EQ(allocateDoubles(600000000), nullptr);  // 4.8 GB wraps size_t: refused before
    EXPECT_EQ(testHeapAllocations(), 1) << "only the size that fits size_t reaches the heap";

    struct Case {
        int rows, columns;
    };
    const Case grids[] = {
        {2, 300000000}, {2, 600000000}, {300000000, 2}, {600000000, 2}, {46341, 46341}};
    for (const Case &c : grids) {
        resetTestHeap();
        EXPECT_EQ(allocateGrid(c.rows, c.columns), nullptr) << c.rows << " x " << c.columns;
        EXPECT_EQ(testHeapLiveBlocks(), 0) << c.rows << " x " << c.columns;
    }
    for (int points : {300000000, 600000000}) {
        resetTestHeap();
        EXPECT_EQ(createSplineFactors(points), nullptr) << points;
        EXPECT_EQ(testHeapLiveBlocks(), 0) << points;
    }
}

TEST(OversizeAllocation, ResamplingAndRefinementBeyondTheAddressSpaceAreRefused) {
    struct Case {
        int points, subdivisions;
    };
    // 2^31 and 2^31 + 1 samples; 2.4 GB; 4.8 GB, which wraps size_t.
    const Case lines[] = {{2, 2147483647}, {3, 1073741824}, {2, 300000000}, {2, 600000000}};
    const double knots[3] = {1.0, 2.0, 4.0};
    for (const Case &c : lines) {
        resetTestHeap();
        SplineFactors *factors = createSplineFactors(c.points);
        ASSERT_NE(factors, nullptr);
        EXPECT_EQ(resampleSpline(knots, factors, c.subdivisions), nullptr)
            << c.points << " knots refined " << c.subdivisions << " times";
        freeSplineFactors(factors);
        EXPECT_EQ(testHeapLiveBlocks(), 0);
    }

    double row0[3] = {0.0, 1.0, 2.0}, row1[3] = {3.0, 4.0, 5.0}, row2[3] = {6.0, 7.0, 8.0};
    double *const grid[3] = {row0, row1, row2};
    struct Refinement {
        int rows, columns, rowSubdivisions, columnSubdivisions;
    };
    const Refinement refinements[] = {
        {2, 2, 1, 2147483647}, {2, 2, 1, 300000000}, {2, 2, 1, 600000000},  {2, 2, 2147483647, 1},
        {2, 2, 300000000, 1},  {2, 2, 600000000, 1}, {3, 2, 1073741824, 1}, {2, 3, 1, 1073741824},
    };
    for (const Refinement &r : refinements) {
        resetTestHeap();
        EXPECT_EQ(refineGrid(grid, r.rows, r.columns, r.rowSubdivisions, r.columnSubdivisions),
                  nullptr)
            << r.rows << " x " << r.columns << " refined " << r.rowSubdivisions << " x "
            << r.columnSubdivisions;
        EXPECT_EQ(testHeapLiveBlocks(), 0);
    }
}
#endif

}  // namespace
