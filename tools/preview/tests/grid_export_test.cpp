// --export-grid's table: the layout that --grid reads, and numbers that read back as the same
// doubles.
#include "tools/preview/output/grid_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tools/preview/inputs/grid_file.h"

namespace {

// The export and the parser are checked against each other: text made from a 3 x 4 surface must
// parse into the same counts, ranges and values.
TEST(GridExport, TheDrawnGridReadsBackAsTheSameTable) {
    DrawnSurface s;
    s.rows = 3;
    s.columns = 4;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Thirds that need all their digits, very small and very large exponents, and a NaN, which
    // must survive as a cell of its own.
    s.values = {0.1, 1.0 / 3.0, -2e-300, 5e300, 0.0, -0.0, nan, 7, 1e-5, 2.0 / 3.0, -1, 123456.789};
    PreviewOptions o;
    o.xMin = -0.3;
    o.xMax = 0.7;
    o.yMin = 1.0 / 3.0;
    o.yMax = 2.0;
    const std::string text = gridExportText(s, o);
    // Four columns from -0.3 to 0.7 lie 1/3 apart, which gives the two inner coordinates. The
    // corner is not a number, so the parser takes this row as coordinates.
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "y\\x,-0.3,0.033333333333333326,0.36666666666666664,0.7");

    GridTable table;
    std::string error;
    ASSERT_TRUE(parseGridTable(text, table, error)) << error;
    EXPECT_EQ(table.rows, 3);
    EXPECT_EQ(table.columns, 4);
    EXPECT_TRUE(table.coordinates);
    EXPECT_EQ(table.xFirst, o.xMin);  // the ends exactly, so the ranges are the same
    EXPECT_EQ(table.xLast, o.xMax);
    EXPECT_EQ(table.yFirst, o.yMin);
    EXPECT_EQ(table.yLast, o.yMax);
    // The loop below indexes both vectors, so a difference in size has to stop the test here.
    ASSERT_EQ(table.values.size(), s.values.size());
    for (size_t k = 0; k < s.values.size(); ++k) {
        // NaN is unequal even to itself, so it needs a test of its own.
        if (std::isnan(s.values[k]))
            EXPECT_TRUE(std::isnan(table.values[k])) << k;
        else
            EXPECT_EQ(table.values[k], s.values[k]) << k;  // bit for bit
    }
}

// A surface whose refinement was refused gives an empty text, not even the header row.
TEST(GridExport, NoGridNoTable) {
    DrawnSurface refused;
    refused.refinementRefused = true;
    EXPECT_EQ(gridExportText(refused, PreviewOptions()), "");
}

}  // namespace
