// The heat map, drawn straight into the picture's pixels; its numbers set in the legend's font
// (text/typeset_line.h) and blended in without OpenGL.
#include "tools/preview/accuracy/error_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "tools/preview/output/number_text.h"
#include "tools/preview/text/typeset_line.h"

namespace {

// The header's extra sizes are made up of these and must change with them: 24 + 10 = 34 is
// kErrorMapExtraHeight, and of the 130 in kErrorMapExtraWidth two margins and the bar take 36,
// leaving 94 to the right of the bar.
constexpr int kMargin = 10;
constexpr int kCaptionHeight = 24;  // above the map, the margin below it
constexpr int kBarWidth = 16;

struct Colour {
    unsigned char red, green, blue;
};

constexpr Colour kPaper = {245, 245, 245};
constexpr Colour kInk = {40, 40, 40};
// Cannot be mistaken for an error: heat() gives three equal channels only for black and white.
constexpr Colour kNoError = {128, 128, 128};

// The clamp is what lets heat() pass values below 0 and above 1.
unsigned char channel(double t) {
    return static_cast<unsigned char>(std::lround(255.0 * std::clamp(t, 0.0, 1.0)));
}

// Black, red, yellow, white as t goes from 0 to 1.
Colour heat(double t) {
    // Each channel rises over its own third of the range. For t = 0.5 the arguments are 1.5, 0.5
    // and -0.5, which gives 255, 128, 0: orange.
    return {channel(3.0 * t), channel(3.0 * t - 1.0), channel(3.0 * t - 2.0)};
}

void fill(Picture &p, int left, int top, int width, int height, Colour c) {
    // The bounds are cut to the picture, so a rectangle that reaches over an edge writes nothing
    // outside `rgb`.
    for (int row = std::max(0, top); row < std::min(p.height, top + height); ++row)
        for (int column = std::max(0, left); column < std::min(p.width, left + width); ++column) {
            unsigned char *at = &p.rgb[(static_cast<size_t>(row) * static_cast<size_t>(p.width) +
                                        static_cast<size_t>(column)) *
                                       3];
            at[0] = c.red;
            at[1] = c.green;
            at[2] = c.blue;
        }
}

// Text with its top left corner at (left, top), set in the legend's font and blended into the
// picture by its coverage; cut at the picture's edge.
void text(Picture &p, const std::string &line, int left, int top) {
    constexpr float kPixelHeight = 10.0f;
    const TypesetLine typeset = typesetLine(line, kPixelHeight);
    for (int row = 0; row < typeset.height; ++row)
        for (int column = 0; column < typeset.width; ++column) {
            const int x = left + column, y = top + row;
            // A caption can be wider than the picture: a grid of 200 rows and 3 columns has cells
            // of 2 pixels and a picture just 6 + 130 = 136 wide.
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
            const unsigned coverage =
                typeset.coverage[static_cast<size_t>(row) * static_cast<size_t>(typeset.width) +
                                 static_cast<size_t>(column)];
            unsigned char *at = &p.rgb[(static_cast<size_t>(y) * static_cast<size_t>(p.width) +
                                        static_cast<size_t>(x)) *
                                       3];
            const unsigned char ink[3] = {kInk.red, kInk.green, kInk.blue};
            // A weighted mean with 127 added for rounding: coverage 0 leaves the pixel unchanged
            // and 255 gives pure ink. Coverage 128 on paper of 245 gives (40 * 128 + 245 * 127 +
            // 127) / 255 = 142.
            for (int k = 0; k < 3; ++k)
                at[k] = static_cast<unsigned char>(
                    (ink[k] * coverage + at[k] * (255u - coverage) + 127u) / 255u);
        }
}

}  // namespace

int errorMapCellSize(int rows, int columns) {
    // The division rounds down: 97 points get 4 pixels each, 388 together. Beyond 400 points it
    // yields 0, which max lifts to 1. At least one of the counts must be above 0.
    return std::max(1, 400 / std::max(rows, columns));
}

Picture errorMapPicture(const AccuracyReport &report, const std::string &caption) {
    const int cell = errorMapCellSize(report.rows, report.columns);
    const int mapWidth = report.columns * cell, mapHeight = report.rows * cell;
    Picture p;
    p.width = mapWidth + kErrorMapExtraWidth;
    p.height = std::max(mapHeight, kErrorMapMinimumHeight) + kErrorMapExtraHeight;
    p.rgb.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3, 0);
    fill(p, 0, 0, p.width, p.height, kPaper);

    double low = 0.0, high = 0.0;
    bool any = false;
    for (double e : report.errors) {
        if (std::isnan(e)) continue;
        // The first finite error sets both ends; starting from the 0.0 above would pin the dark
        // end of the scale to zero.
        low = any ? std::min(low, e) : e;
        high = any ? std::max(high, e) : e;
        any = true;
    }
    const double span = high - low;
    const int mapTop = kCaptionHeight;
    for (int i = 0; i < report.rows; ++i)
        for (int j = 0; j < report.columns; ++j) {
            const double e =
                report.errors[static_cast<size_t>(i) * static_cast<size_t>(report.columns) +
                              static_cast<size_t>(j)];
            // NaN has to be sorted out before heat(), which would convert it to an integer. When
            // the finite errors are all equal the span is 0, and they are drawn black instead of
            // dividing 0 by 0.
            const Colour c = std::isnan(e) ? kNoError : heat(span > 0.0 ? (e - low) / span : 0.0);
            // Picture rows run downwards and y upwards, hence the flip: with 3 rows of 133 pixels,
            // grid row 0 starts at 24 + 2 * 133 = 290, the lowest square.
            fill(p, kMargin + j * cell, mapTop + (report.rows - 1 - i) * cell, cell, cell, c);
        }

    text(p, caption, kMargin, 8);
    const int barLeft = kMargin + mapWidth + kMargin;
    // The bar is 12 pixels shorter than the map area at both ends, which makes room for the two
    // numbers. At the minimum height of 120 it is 96 high.
    const int barTop = mapTop + 12, barHeight = std::max(mapHeight, kErrorMapMinimumHeight) - 24;
    // Dividing by barHeight - 1 makes the top row exactly 1 (white) and the bottom row exactly 0
    // (black), matching the numbers beside them.
    for (int row = 0; row < barHeight; ++row)
        fill(p, barLeft, barTop + row, kBarWidth, 1,
             heat(1.0 - static_cast<double>(row) / std::max(1, barHeight - 1)));
    const RangeText ends = rangeText(low, high);
    // Without a finite error both ends are still the initial 0, which would read as a perfect fit,
    // so words replace the number.
    text(p, any ? ends.high : "no error", barLeft, barTop - 11);
    if (any) text(p, ends.low, barLeft, barTop + barHeight + 3);
    return p;
}
