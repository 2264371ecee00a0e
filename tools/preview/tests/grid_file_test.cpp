// Reading --grid tables: the CSV forms that spreadsheets write, the coordinates rule, every
// mistake's line, the bounds on what is read, and the node that answers the table's values at the
// plug-in's sample points.
#include "tools/preview/inputs/grid_file.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The values are held row after row, so the second line of numbers starts at index 3 of the six.
TEST(GridTable, ReadsValuesRowsAlongYColumnsAlongX) {
    GridTable table;
    std::string error;
    // A byte order mark, CRLF line ends, spaces and a blank line change nothing.
    ASSERT_TRUE(
        parseGridTable("\xEF\xBB\xBF"
                       "0, 1, 2\r\n\n3,4,5\n",
                       table, error))
        << error;
    // The top-left cell, 0, is a number, so the first row and column are values and not
    // coordinates.
    EXPECT_FALSE(table.coordinates);
    EXPECT_EQ(table.rows, 2);
    EXPECT_EQ(table.columns, 3);
    EXPECT_EQ(table.values, (std::vector<double>{0, 1, 2, 3, 4, 5}));
}

// Each form spells the same 2 x 3 table, so one expected result serves them all. A comma is a
// decimal sign where semicolons or tabs separate the cells: "1,0" is then 1, not two cells.
TEST(GridTable, ReadsTheFormsThatSpreadsheetsWrite) {
    const struct {
        const char *form, *text;
    } cases[] = {
        {"quoted cells, CRLF", "\"0\", \" 1\" ,2\r\n\"3\",4,\"5\"\r\n"},
        {"CR line ends, no end at the end", "0,1,2\r3,4,5"},
        {"semicolons, decimal commas", "0;1,0;2\n3;4;5,0\n"},
        {"tabs, decimal commas", "0\t1,0\t2\n3\t4 \t 5,0\n"},
        {"tabs, a quoted cell with a tab", "\"0\t\"\t1\t2\n3\t4\t5\n"},
        {"commas padded with tabs", "0,\t1,\t2\n3 ,4\t,5\n"},
    };
    // The form's name goes into every message, since the expected values alone would not tell
    // which case failed.
    for (const auto &c : cases) {
        GridTable table;
        std::string error;
        ASSERT_TRUE(parseGridTable(c.text, table, error)) << c.form << ": " << error;
        EXPECT_EQ(table.rows, 2) << c.form;
        EXPECT_EQ(table.values, (std::vector<double>{0, 1, 2, 3, 4, 5})) << c.form;
    }
}

// An empty corner counts as not a number too. The first row and column then leave the values: a
// text of 3 lines with 4 cells each gives 2 x 3 values, and the coordinates' ends give the ranges.
TEST(GridTable, TakesCoordinatesWhenTheTopLeftCellIsNotANumber) {
    for (const char *corner : {"", "y\\x", "coordinates"}) {
        GridTable table;
        std::string error;
        const std::string text = std::string(corner) + ",10,20,30\n-1,0,1,2\n1,3,4,5\n";
        ASSERT_TRUE(parseGridTable(text, table, error)) << corner << ": " << error;
        EXPECT_TRUE(table.coordinates);
        EXPECT_EQ(table.values, (std::vector<double>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(table.xFirst, 10);
        EXPECT_EQ(table.xLast, 30);
        EXPECT_EQ(table.yFirst, -1);
        EXPECT_EQ(table.yLast, 1);
    }
}

// Each text must be refused with exactly the message beside it. Rows in messages are lines of the
// file, blank ones included, so "1,2\n\n3\n" fails at row 3. Coordinates need equal steps: 0, 1, 3
// fails because the middle one would have to be 1.5, and two rows both at y = 2 fail as well. A
// line break inside a quoted cell is shown as "?", which keeps the message on one line.
TEST(GridTable, RefusesWhatItCannotDraw) {
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"", "the file holds no values; at least 2 x 2 are needed"},
        {"1,2\n3,4,5\n", "row 2 has 3 cells, row 1 has 2"},
        {"1,2\n\n3\n", "row 3 has 1 cell, row 1 has 2"},
        {"1,2\n3,four\n", "row 2, column 2: \"four\" is not a number"},
        {"1,2\n3,\n", "row 2, column 2: \"\" is not a number"},
        {"1,2,3\n", "3 x 1 values (columns x rows); at least 2 x 2 are needed"},
        {"x,1\n0,1\n1,2\n", "1 x 2 values (columns x rows); at least 2 x 2 are needed"},
        {"x,a,1\n0,1,2\n1,3,4\n",
         "row 1, column 2: \"a\" is not a number (the first row holds the x coordinates)"},
        {"x,0,1\ny,1,2\n1,3,4\n",
         "row 2, column 1: \"y\" is not a number (the first column holds the y coordinates)"},
        {"x,0,1,3\n0,1,2,3\n1,3,4,5\n",
         "the x coordinates are not equally spaced from the first to the last (the plug-in "
         "samples at equal steps)"},
        {"x,0,1\n2,1,2\n2,3,4\n",
         "the y coordinates are not equally spaced from the first to the last (the plug-in "
         "samples at equal steps)"},
        // Lines are counted as the file's, whatever ends them.
        {"1,2\r\n\r\n3\r\n", "row 3 has 1 cell, row 1 has 2"},
        {"1,2\r\r3,x\r", "row 3, column 2: \"x\" is not a number"},
        {"1;2,5\n3;4.5,0\n", "row 2, column 2: \"4.5,0\" is not a number"},
        {"1,2\n3,\"4\"5\n",
         "row 2, column 2: a stray quote (a quoted cell ends at its closing "
         "quote, and a quote inside it is doubled)"},
        {"1,2\n3,4\"\n",
         "row 2, column 2: a stray quote (a quoted cell ends at its closing "
         "quote, and a quote inside it is doubled)"},
        {"1,2\n3,\"4\n", "row 2, column 2: a quote that is never closed"},
        {"1,2\n\"a\nb\",4\n", "row 2, column 1: \"a?b\" is not a number"},
        {",0,inf\n0,1,2\n1,3,4\n", "row 1, column 3: the x coordinate inf is not a finite number"},
        {",0,1\nnan,1,2\n1,3,4\n", "row 2, column 1: the y coordinate nan is not a finite number"},
    };
    for (const auto &c : cases) {
        // Table and error are new for each case, so nothing left by an earlier text can influence
        // the result.
        GridTable table;
        std::string error;
        EXPECT_FALSE(parseGridTable(c.text, table, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// Each text goes just past one bound: a NUL byte, a cell one byte too long, one column or row too
// many, or one byte more than the limit. The message names the bound rather than some later
// mistake.
TEST(GridTable, StopsReadingAtWhatNoTableHolds) {
    // The leading comma makes an empty corner, so this is a coordinates row; the kMaxSamples + 1
    // cells after it are 2001 columns of values, one over the limit. The corner's own column is
    // not counted among them.
    const std::string wide = std::string(",") + [] {
        std::string row;
        for (int k = 0; k <= kMaxSamples; ++k)
            row += "1,";
        return row;
    }() + "\n";
    // 2001 rows of two values: the first 2000 are within the limit and the last one is refused.
    std::string tall;
    for (int k = 0; k <= kMaxSamples; ++k)
        tall += "1,2\n";
    const struct {
        // A std::string, not a char pointer, because two of the texts contain a NUL byte. Their
        // lengths are given explicitly, since a C string would end at that byte.
        std::string text;
        // The limit is a parameter so that the size check can be tested with a small text: 100000
        // line ends against a limit of 99999.
        long long byteLimit;
        const char *error;
    } cases[] = {
        {std::string("1,2\n3,4\0,5\n", 11), kMaxGridFileBytes,
         "row 2, column 2: a NUL byte, which no text table holds"},
        {std::string("\0", 1), kMaxGridFileBytes,
         "row 1, column 1: a NUL byte, which no text table holds"},
        {"1,2\n3," + std::string(kMaxGridCellBytes + 1, '4') + "\n", kMaxGridFileBytes,
         "row 2, column 2: a cell longer than 100 bytes, which no number needs"},
        {wide, kMaxGridFileBytes,
         "row 1 has more than 2000 columns of values; the limit is 2000 samples along x"},
        {tall, kMaxGridFileBytes,
         "row 2001: more than 2000 rows of values; the limit is 2000 samples along y"},
        {std::string(100000, '\n'), 99999,
         "larger than 99999 bytes, more than the largest table takes; it was not read "
         "further"},
    };
    for (const auto &c : cases) {
        GridTable table;
        std::string error;
        EXPECT_FALSE(parseGridTable(c.text, table, error, c.byteLimit)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

// The node finds a value by the point it is asked for, so the sample points must be finite and
// distinct. From -1e308 to 1e308 the width, 2e308, overflows to infinity; between 1 and the next
// double there is no room for the middle one of three samples.
TEST(GridTable, RefusesRangesWhoseSamplePointsTheNodeCannotTellApart) {
    GridTable table;
    std::string error;
    // This table has no coordinates, so the ranges tested are those set in the options.
    ASSERT_TRUE(parseGridTable("1,2,3\n4,5,6\n", table, error));
    const struct {
        double xMin, xMax;
        const char *error;
    } cases[] = {
        {-1e308, 1e308,
         "--grid \"t.csv\": the x range -1e+308 to 1e+308 is wider than a double holds: the "
         "plug-in's sample points would not be finite"},
        {1.0, 1.0000000000000002,
         "--grid \"t.csv\": the x range 1 to 1.0000000000000002 is too narrow for 3 samples: "
         "the plug-in's sample points fall together, and the node tells them apart by their x"},
        {-HUGE_VAL, 0.0,
         "--grid \"t.csv\": the x range -inf to 0 is wider than a double holds: the plug-in's "
         "sample points would not be finite"},
    };
    for (const auto &c : cases) {
        PreviewOptions options;
        options.gridFile = "t.csv";
        options.xMin = c.xMin;
        options.xMax = c.xMax;
        EXPECT_FALSE(applyGridTable(table, options, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    // The same from the file's coordinates.
    ASSERT_TRUE(parseGridTable(",-1e308,0,1e308\n0,1,2,3\n1,4,5,6\n", table, error)) << error;
    // The coordinates are equally spaced, so the parser accepts them; the width is refused only
    // when the table is applied to the options.
    PreviewOptions options;
    options.gridFile = "t.csv";
    EXPECT_FALSE(applyGridTable(table, options, error));
    EXPECT_EQ(error,
              "--grid \"t.csv\": the x range -1e+308 to 1e+308 is wider than a double holds: the "
              "plug-in's sample points would not be finite");
}

// Applying a table sets the sample counts, the ranges and the function's name in the options, or
// refuses with a message that names the file.
TEST(GridTable, SetsTheSamplesAndRangesAndChecksTheLimits) {
    GridTable table;
    std::string error;
    ASSERT_TRUE(parseGridTable(",5,4,3\n0,1,2,3\n2,4,5,6\n", table, error));
    PreviewOptions options;
    options.gridFile = "data.csv";
    ASSERT_TRUE(applyGridTable(table, options, error)) << error;
    EXPECT_EQ(options.samplesX, 3);
    EXPECT_EQ(options.samplesY, 2);
    // Coordinates that fall, 5 to 3, are kept in that order: xMin may be larger than xMax.
    EXPECT_EQ(options.xMin, 5);
    EXPECT_EQ(options.xMax, 3);
    EXPECT_EQ(options.function, "grid data.csv");

    PreviewOptions ranged;
    ranged.gridFile = "data.csv";
    // Ranges given by the user and coordinates in the file contradict each other, so the pair is
    // refused instead of one silently winning.
    ranged.rangesGiven = true;
    EXPECT_FALSE(applyGridTable(table, ranged, error));
    EXPECT_EQ(error,
              "--grid \"data.csv\": the file gives its coordinates; leave out the x and y "
              "ranges");

    // Built by hand, as the parser itself refuses 2001 columns. Only the counts are set, so the
    // limits must be checked before any value is used.
    GridTable wide;
    wide.rows = 2;
    wide.columns = kMaxSamples + 1;
    PreviewOptions many;
    many.gridFile = "wide.csv";
    EXPECT_FALSE(applyGridTable(wide, many, error));
    EXPECT_EQ(error,
              "--grid \"wide.csv\": 2001 columns of values; the limit is 2000 samples "
              "along x");
    // 600 samples have 599 gaps: 599 * 4 + 1 = 2397 points is over 2001, while 599 * 3 + 1 = 1798
    // fits, hence the advice to use 3.
    wide.columns = 600;
    EXPECT_FALSE(applyGridTable(wide, many, error));
    EXPECT_EQ(error,
              "--grid \"wide.csv\": 600 columns of values with --subdivisions-x 4 give "
              "2397 refined points along x; the limit is 2001: use --subdivisions-x 3");
}

// The node gets only x and y and must return the table's value exactly, without blending
// neighbours, even though the points carry rounding errors.
TEST(GridTable, TheNodeAnswersEachValueAtItsSamplePoint) {
    GridTable table;
    std::string error;
    ASSERT_TRUE(parseGridTable("1,2,3,4\n5,6,7,8\n9,10,11,12\n", table, error));
    PreviewOptions options;
    options.gridFile = "t.csv";
    // Steps of -0.1 have no exact double, so the node has to cope with rounded sample points as
    // well as a falling range.
    options.xMin = -3.0;  // x decreasing along the columns
    options.xMax = -3.3;
    ASSERT_TRUE(applyGridTable(table, options, error));
    const SurfaceFunction node = gridFunction(table, options);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            // The points as the plug-in computes them.
            const double x = options.xMin + (j / 3.0) * (options.xMax - options.xMin);
            // Dividing by 2.0 keeps the fraction: the middle row lies at 0.5 of the range, where
            // integer division would give 0.
            const double y = options.yMin + (i / 2.0) * (options.yMax - options.yMin);
            // The table counts up from 1 along its rows of four: i = 1, j = 2 gives 4 + 2 + 1 = 7.
            EXPECT_EQ(node(x, y), 4 * i + j + 1) << i << ", " << j;
        }
}

TEST(GridTable, AFileThatCannotBeReadIsOneLine) {
    GridTable table;
    std::string error;
    EXPECT_FALSE(readGridFile("no such folder/none.csv", table, error));
    // Finding the text at position 0 means that the message starts with it. The reason that
    // follows is left open.
    EXPECT_EQ(error.rfind("--grid \"no such folder/none.csv\": cannot read it: ", 0), 0u) << error;
    EXPECT_FALSE(readGridFile(".", table, error));
    EXPECT_EQ(error, "--grid \".\": is a folder, not a file");
}

}  // namespace
