// What the preview tells about a run: the plug-in's drawing of values that are not finite, found
// with the library's refinement, and the line of a written picture.
#include "tools/preview/run/run_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tools/preview/scene/drawn_surface.h"
#include "tools/preview/scene/picture_legend.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 5 x 5 samples over -2..2 (so x and y are whole numbers), refined as asked.
PreviewOptions grid(int subdivisionsX, int subdivisionsY) {
    PreviewOptions o;
    o.xMin = o.yMin = -2.0;
    o.xMax = o.yMax = 2.0;
    o.samplesX = o.samplesY = 5;
    o.subdivisionsX = subdivisionsX;
    o.subdivisionsY = subdivisionsY;
    return o;
}

// The renderer's colour scale starts at the first value and takes only strict comparisons: the
// cases in which that gives the whole surface one colour, and those in which it does not.
TEST(SurfaceWarnings, SayWhatTheRendererDoesWithValuesThatAreNotFinite) {
    const struct {
        const char *name;
        double first, middle;  // at (x, y) = (-2, -2) and (0, 0); x everywhere else
        std::vector<std::string> warnings;
        bool scale;  // a colour bar in the legend
    } cases[] = {
        {"finite", -2.0, 0.0, {}, true},
        {"NaN in the middle: its cells left out, the scale as it was",
         -2.0,
         kNaN,
         {"f(x, y) is not a finite number at 1 of 25 samples, the first at x = 0, y = 0 (nan)",
          "the plug-in leaves out 4 of 16 cells: each has a corner that is not a finite number"},
         true},
        {"infinity first: the scale ends there, every finite value at 0",
         kInf,
         0.0,
         {"f(x, y) is not a finite number at 1 of 25 samples, the first at x = -2, y = -2 (inf)",
          "the plug-in leaves out 1 of 16 cells: each has a corner that is not a finite number",
          "the renderer's colour scale runs from -2 to inf, so the whole surface has one colour"},
         false},
        {"minus infinity in the middle",
         -2.0,
         -kInf,
         {"f(x, y) is not a finite number at 1 of 25 samples, the first at x = 0, y = 0 (-inf)",
          "the plug-in leaves out 4 of 16 cells: each has a corner that is not a finite number",
          "the renderer's colour scale runs from -inf to 2, so the whole surface has one colour"},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const double first = c.first, middle = c.middle;
        const SurfaceFunction f = [&](double x, double y) {
            return x == -2.0 && y == -2.0 ? first : x == 0.0 && y == 0.0 ? middle : x;
        };
        const PreviewOptions o = grid(1, 1);
        const DrawnSurface s = findDrawnSurface(o, f);
        EXPECT_FALSE(drawsNoSurface(s));
        EXPECT_EQ(surfaceWarnings(o, s), c.warnings);
        EXPECT_EQ(legendContent(o, s).colourScale, c.scale);
    }
}

// Refined along x only, the NaN spreads along its row, and then down every column.
TEST(SurfaceWarnings, ARefinedNaNLeavesNoSurface) {
    const PreviewOptions o = grid(2, 1);
    const DrawnSurface s =
        findDrawnSurface(o, [](double x, double y) { return x == 0.0 && y == 0.0 ? kNaN : x; });
    EXPECT_TRUE(drawsNoSurface(s));
    EXPECT_EQ(legendContent(o, s).note, "no surface");
    const std::vector<std::string> warnings = surfaceWarnings(o, s);
    ASSERT_EQ(warnings.size(), 2u);
    // Unrefined, the 12 cells away from the NaN are drawn: the warning names the options.
    EXPECT_EQ(warnings[0],
              "f(x, y) is not a finite number at 1 of 25 samples, the first at x = 0, y = 0 (nan); "
              "refining the grid spreads that to 32 of its 45 points (--subdivisions-x 1 "
              "--subdivisions-y 1 draws the 12 cells whose samples are finite)");
    EXPECT_EQ(warnings[1],
              "the plug-in drew no surface: every cell of the refined grid has a corner that is "
              "not a finite number");
}

TEST(SummaryLine, TheValuesEndsReadApartHoweverNarrowTheirRange) {
    const PreviewOptions o = grid(1, 1);
    const DrawnSurface s =
        findDrawnSurface(o, [](double x, double) { return 1e9 + 1e-6 * (x + 2.0); });
    EXPECT_EQ(summaryLine(o, "out.png", s, 1.0, 0.25),
              "wrote out.png: 800 x 600, z = peaks, values 1000000000 to 1000000000.000004, "
              "z-scale 1 (fitted), 0.25 s");
}

}  // namespace
