#include "plot/surface_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/expected_heap_calls.h"
#include "tests/support/recording_gl.h"
#include "tests/support/test_heap.h"

namespace {

using Rows = std::vector<std::vector<double>>;

// A value grid over the test's own storage: row pointers into `values`.
struct TestGrid {
    Rows values;
    std::vector<double *> rowPointers;

    explicit TestGrid(Rows rows) : values(std::move(rows)) {
        for (auto &row : values)
            rowPointers.push_back(row.data());
    }
    double *const *grid() const { return rowPointers.data(); }
    int rows() const { return static_cast<int>(values.size()); }
    int columns() const { return static_cast<int>(values[0].size()); }
};

GlCall call(GlFunction function, std::initializer_list<double> arguments = {}) {
    return glCall(function, arguments);
}

// The calls before the first polygon: the matrix and the attributes saved, then the frame set up.
std::vector<GlCall> expectedSetUp() {
    return {
        call(GlFunction::PushMatrix),
        call(GlFunction::Rotated, {-90.0, 1.0, 0.0, 0.0}),
        call(GlFunction::Translated, {0.0, -1.0, 0.0}),
        call(GlFunction::PushAttrib, {0x000FFFFF}),
        call(GlFunction::Enable, {0x0B50}),   // GL_LIGHTING
        call(GlFunction::Disable, {0x0B44}),  // GL_CULL_FACE
        call(GlFunction::Disable, {0x0DE1}),  // GL_TEXTURE_2D
    };
}

// The calls after the last polygon: the plate, the axes and letters, then both restored.
std::vector<GlCall> expectedPlateAxesAndRestore() {
    std::vector<GlCall> calls = {
        call(GlFunction::Disable, {0x0B50}),
        call(GlFunction::Begin, {0x0007}),  // GL_QUADS
        call(GlFunction::Color4d, {0.4, 0.4, 0.4, 0.5}),
        call(GlFunction::Vertex3d, {0.0, 1.0, 1e-8}),
        call(GlFunction::Vertex3d, {1.0, 1.0, 1e-8}),
        call(GlFunction::Vertex3d, {1.0, 0.0, 1e-8}),
        call(GlFunction::Vertex3d, {0.0, 0.0, 1e-8}),
        call(GlFunction::End),
        call(GlFunction::LineWidth, {3.0}),
        call(GlFunction::Begin, {0x0001}),  // GL_LINES
        call(GlFunction::Color3d, {0.4, 0.4, 0.4}),
    };
    const double segments[10][6] = {
        {0, 0, 0, 1, 0, 0},               // x axis
        {0, 0, 0, 0, 1, 0},               // y axis
        {0, 0, 0, 0, 0, 1},               // z axis
        {1.1, 0.1, 0, 1.25, -0.1, 0},     // X
        {1.1, -0.1, 0, 1.25, 0.1, 0},     //
        {-0.075, 1.3, 0, 0, 1.2, 0},      // Y
        {-0.075, 1.1, 0, 0.075, 1.3, 0},  //
        {-0.075, 0, 1.3, 0.075, 0, 1.3},  // Z
        {0.075, 0, 1.3, -0.075, 0, 1.1},  //
        {-0.075, 0, 1.1, 0.075, 0, 1.1},  //
    };
    for (const auto &s : segments) {
        calls.push_back(call(GlFunction::Vertex3d, {s[0], s[1], s[2]}));
        calls.push_back(call(GlFunction::Vertex3d, {s[3], s[4], s[5]}));
    }
    calls.push_back(call(GlFunction::End));
    calls.push_back(call(GlFunction::PopMatrix));
    calls.push_back(call(GlFunction::PopAttrib));
    return calls;
}

// What each grid node should get: its height fraction and its two differences.
struct NodeExpectation {
    Rows heightFraction;
    Rows gradientX;
    Rows gradientY;
};

// The whole stream for `grid` whose nodes get `expected`: one polygon per cell, rows outer, the
// corners (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1), each as colour, normal, vertex.
std::vector<GlCall> expectedStream(const TestGrid &grid, const NodeExpectation &expected) {
    std::vector<GlCall> calls = expectedSetUp();
    const int rows = grid.rows();
    const int columns = grid.columns();
    for (int i = 0; i + 1 < rows; ++i) {
        for (int j = 0; j + 1 < columns; ++j) {
            calls.push_back(call(GlFunction::Begin, {0x0009}));  // GL_POLYGON
            const int corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
            for (const auto &corner : corners) {
                const int a = corner[0];
                const int b = corner[1];
                const double t =
                    expected.heightFraction[static_cast<size_t>(a)][static_cast<size_t>(b)];
                calls.push_back(call(GlFunction::Color3d, {0.0, t * t, t}));
                calls.push_back(call(
                    GlFunction::Normal3d,
                    {expected.gradientX[static_cast<size_t>(a)][static_cast<size_t>(b)],
                     expected.gradientY[static_cast<size_t>(a)][static_cast<size_t>(b)], 1.0}));
                calls.push_back(
                    call(GlFunction::Vertex3d,
                         {b / double(columns - 1), a / double(rows - 1),
                          grid.values[static_cast<size_t>(a)][static_cast<size_t>(b)]}));
            }
            calls.push_back(call(GlFunction::End));
        }
    }
    for (const GlCall &c : expectedPlateAxesAndRestore())
        calls.push_back(c);
    return calls;
}

// Draws `grid` into the recording GL and returns what it recorded.
std::vector<GlCall> draw(const TestGrid &grid) {
    clearRecordedGl();
    resetTestHeap();
    drawSurface(grid.grid(), grid.rows(), grid.columns());
    EXPECT_EQ(testHeapLiveBlocks(), 0) << "the gradient grids were not released";
    return recordedGl();
}

void expectSameStream(const std::vector<GlCall> &actual, const std::vector<GlCall> &expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < actual.size(); ++k)
        ASSERT_EQ(actual[k], expected[k]) << "call " << k;
}

const double nan = std::numeric_limits<double>::quiet_NaN();

TEST(DrawSurface, TwoByTwoIsOnePolygonWithGradientsOverTheColumnCount) {
    // Rows (0, 1) and (2, 5): gradientX 0.5 along row 0 and 1.5 along row 1, gradientY 1 down
    // column 0 and 2 down column 1, each difference divided by 2, the column count. Range 0 to 5.
    const TestGrid grid({{0, 1}, {2, 5}});
    std::vector<GlCall> expected = expectedSetUp();
    const std::vector<GlCall> polygon = {
        call(GlFunction::Begin, {0x0009}),
        call(GlFunction::Color3d, {0.0, 0.0, 0.0}),
        call(GlFunction::Normal3d, {0.5, 1.0, 1.0}),
        call(GlFunction::Vertex3d, {0.0, 0.0, 0.0}),
        call(GlFunction::Color3d, {0.0, 0.4 * 0.4, 0.4}),
        call(GlFunction::Normal3d, {1.5, 1.0, 1.0}),
        call(GlFunction::Vertex3d, {0.0, 1.0, 2.0}),
        call(GlFunction::Color3d, {0.0, 1.0, 1.0}),
        call(GlFunction::Normal3d, {1.5, 2.0, 1.0}),
        call(GlFunction::Vertex3d, {1.0, 1.0, 5.0}),
        call(GlFunction::Color3d, {0.0, 0.2 * 0.2, 0.2}),
        call(GlFunction::Normal3d, {0.5, 2.0, 1.0}),
        call(GlFunction::Vertex3d, {1.0, 0.0, 1.0}),
        call(GlFunction::End),
    };
    expected.insert(expected.end(), polygon.begin(), polygon.end());
    for (const GlCall &c : expectedPlateAxesAndRestore())
        expected.push_back(c);
    expectSameStream(draw(grid), expected);
}

struct SurfaceCase {
    const char *name;
    Rows values;
    NodeExpectation expected;
};

TEST(DrawSurface, NodesGetTheirHeightColoursAndNormals) {
    const double below = std::nextafter(0.00001, 0.0);
    const SurfaceCase cases[] = {
        // Two rows of five: both directions divide by 5, the column count, not the row count.
        {"2x5",
         {{1, 2, 4, 8, 16}, {3, 1, 4, 1, 5}},
         {{{0, 1 / 15.0, 0.2, 7 / 15.0, 1}, {2 / 15.0, 0, 0.2, 0, 4 / 15.0}},
          {{0.2, 0.3, 0.6, 1.2, 1.6}, {-0.4, 0.1, 0, 0.1, 0.8}},
          {{0.4, -0.2, 0, -1.4, -2.2}, {0.4, -0.2, 0, -1.4, -2.2}}}},
        // grid[i][j] = j: (1 - 0) / 3 at the ends and (2 - 0) / 6 inside, the same 1/3.
        {"3x3 linear",
         {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}},
         {{{0, 0.5, 1}, {0, 0.5, 1}, {0, 0.5, 1}},
          {{1 / 3.0, 1 / 3.0, 1 / 3.0}, {1 / 3.0, 1 / 3.0, 1 / 3.0}, {1 / 3.0, 1 / 3.0, 1 / 3.0}},
          {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}},
        {"flat",
         {{7, 7, 7}, {7, 7, 7}},
         {{{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}}, {{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}}}},
        // A range of exactly 0.00001 is still normalised ...
        {"range 0.00001",
         {{0, 0.00001}, {0.00001, 0}},
         {{{0, 1}, {1, 0}},
          {{0.00001 / 2, 0.00001 / 2}, {-0.00001 / 2, -0.00001 / 2}},
          {{0.00001 / 2, -0.00001 / 2}, {0.00001 / 2, -0.00001 / 2}}}},
        // ... one just below it is drawn as flat.
        {"range below 0.00001",
         {{0, below}, {below, 0}},
         {{{0.5, 0.5}, {0.5, 0.5}},
          {{below / 2, below / 2}, {-below / 2, -below / 2}},
          {{below / 2, -below / 2}, {below / 2, -below / 2}}}},
        // Negative values dip below the plate; the colours still run from minimum to maximum.
        {"negative",
         {{-3, -2, -1}, {-6, -4, -5}},
         {{{0.6, 0.8, 1}, {0, 0.4, 0.2}},
          {{1 / 3.0, 1 / 3.0, 1 / 3.0}, {2 / 3.0, 1 / 6.0, -1 / 3.0}},
          {{-1, -2 / 3.0, -4 / 3.0}, {-1, -2 / 3.0, -4 / 3.0}}}},
        // A NaN never becomes the minimum or the maximum; only its own node and its neighbours'
        // differences become NaN.
        {"NaN inside",
         {{0, nan, 2}, {4, 1, 2}},
         {{{0, nan, 0.5}, {1, 0.25, 0.5}},
          {{nan, 1 / 3.0, nan}, {-1, -1 / 3.0, 1 / 3.0}},
          {{4 / 3.0, nan, 0}, {4 / 3.0, nan, 0}}}},
        // A NaN at [0][0] is where both bounds start, and every comparison with it fails: the
        // range is NaN, so no vertex is flat and every fraction is NaN.
        {"NaN first",
         {{nan, 1}, {2, 3}},
         {{{nan, nan}, {nan, nan}}, {{nan, nan}, {0.5, 0.5}}, {{nan, 1}, {nan, 1}}}},
    };
    for (const SurfaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        const TestGrid grid(c.values);
        expectSameStream(draw(grid), expectedStream(grid, c.expected));
    }
}

TEST(DrawSurface, AllocationFailureDrawsNothingAndTouchesNoState) {
    const TestGrid grid({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 13}});
    // Two gradient grids of three rows each, gradientX first; released in the same order, and
    // gradientX alone when gradientY fails.
    expectHeapCallsAtEveryFailure(
        [&] {
            clearRecordedGl();
            drawSurface(grid.grid(), grid.rows(), grid.columns());
            return !recordedGl().empty();
        },
        [](int64_t failing) {
            ExpectedHeap heap(failing);
            expectDrawSurface(heap, 3, 4);
            return heap.calls;
        });
}

}  // namespace
