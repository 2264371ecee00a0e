// The legend's content: the caption, the ranges and the colour bar's ends.
#include "tools/preview/scene/picture_legend.h"

#include <gtest/gtest.h>

#include "tools/preview/output/number_text.h"
#include "tools/preview/scene/drawn_surface.h"

namespace {

PreviewOptions grid(double xMin, double xMax) {
    PreviewOptions o;
    o.xMin = xMin;
    o.xMax = xMax;
    o.yMin = -2.0;
    o.yMax = 2.0;
    o.samplesX = o.samplesY = 5;
    o.subdivisionsX = o.subdivisionsY = 1;
    return o;
}

TEST(LegendContent, AFlatSurfaceHasTheMiddleColourAndTheRangesTheirEnds) {
    PreviewOptions o = grid(-2.0, 2.0);
    o.function = "1 + 1e-6*x";
    const DrawnSurface s = findDrawnSurface(o, [](double x, double) { return 1 + 1e-6 * x; });
    const LegendContent c = legendContent(o, s);
    EXPECT_TRUE(c.colourScale && c.flat);
    EXPECT_EQ(c.caption, "z = 1 + 1e-6*x");
    EXPECT_EQ(c.xRange, "x -2 to 2");
    EXPECT_EQ(shortNumber(c.minimum), "1");
}

// A range far from zero and narrow: each end with as many digits as tell the two apart.
TEST(LegendContent, TheEndsOfANarrowRangeReadApart) {
    PreviewOptions o = grid(1e9, 1e9 + 0.5);
    const DrawnSurface s = findDrawnSurface(o, [](double x, double) { return x; });
    const LegendContent c = legendContent(o, s);
    EXPECT_EQ(c.xRange, "x 1000000000 to 1000000000.5");
    EXPECT_EQ(rangeText(c.minimum, c.maximum).low, "1000000000");
    EXPECT_EQ(rangeText(c.minimum, c.maximum).high, "1000000000.5");
    EXPECT_EQ(rangeText(2.0, 2.0).high, "2");
}

}  // namespace
