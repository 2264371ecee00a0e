// The heat map, drawn straight into the picture's pixels; its numbers with stb_easy_font's
// glyphs, whose quads are upright rectangles and so are filled here without OpenGL.
#include "tools/preview/accuracy/error_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <stb_easy_font.h>

#include "tools/preview/output/number_text.h"

namespace {

constexpr int kMargin = 10;
constexpr int kCaptionHeight = 24;  // above the map, the margin below it
constexpr int kBarWidth = 16;

struct Colour {
    unsigned char red, green, blue;
};

constexpr Colour kPaper = {245, 245, 245};
constexpr Colour kInk = {40, 40, 40};
constexpr Colour kNoError = {128, 128, 128};

unsigned char channel(double t) {
    return static_cast<unsigned char>(std::lround(255.0 * std::clamp(t, 0.0, 1.0)));
}

// Black, red, yellow, white as t goes from 0 to 1.
Colour heat(double t) {
    return {channel(3.0 * t), channel(3.0 * t - 1.0), channel(3.0 * t - 2.0)};
}

void fill(Picture &p, int left, int top, int width, int height, Colour c) {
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

// Text with its top left corner at (left, top), one pixel per glyph unit; cut at the picture's
// edge.
void text(Picture &p, const std::string &line, int left, int top) {
    std::string chars = line;
    for (char &c : chars)
        if (c < 32 || c > 126) c = '?';
    std::vector<char> quads(400 * chars.size() + 64);
    const int count = stb_easy_font_print(0.0f, 0.0f, chars.data(), nullptr, quads.data(),
                                          static_cast<int>(quads.size()));
    // Its vertices: x, y, z as floats and four colour bytes, 16 bytes each, four per quad.
    struct Vertex {
        float x, y, z;
        unsigned char colour[4];
    };
    static_assert(sizeof(Vertex) == 16, "stb_easy_font's vertex layout");
    std::vector<Vertex> vertices(static_cast<size_t>(count) * 4);
    std::memcpy(vertices.data(), quads.data(), vertices.size() * sizeof(Vertex));
    for (size_t q = 0; q < vertices.size(); q += 4) {
        const Vertex *v = &vertices[q];
        const float x0 = std::min({v[0].x, v[1].x, v[2].x, v[3].x});
        const float x1 = std::max({v[0].x, v[1].x, v[2].x, v[3].x});
        const float y0 = std::min({v[0].y, v[1].y, v[2].y, v[3].y});
        const float y1 = std::max({v[0].y, v[1].y, v[2].y, v[3].y});
        fill(p, left + static_cast<int>(x0), top + static_cast<int>(y0), static_cast<int>(x1 - x0),
             static_cast<int>(y1 - y0), kInk);
    }
}

}  // namespace

int errorMapCellSize(int rows, int columns) {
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
            const Colour c = std::isnan(e) ? kNoError : heat(span > 0.0 ? (e - low) / span : 0.0);
            fill(p, kMargin + j * cell, mapTop + (report.rows - 1 - i) * cell, cell, cell, c);
        }

    text(p, caption, kMargin, 8);
    const int barLeft = kMargin + mapWidth + kMargin;
    const int barTop = mapTop + 12, barHeight = std::max(mapHeight, kErrorMapMinimumHeight) - 24;
    for (int row = 0; row < barHeight; ++row)
        fill(p, barLeft, barTop + row, kBarWidth, 1,
             heat(1.0 - static_cast<double>(row) / std::max(1, barHeight - 1)));
    const RangeText ends = rangeText(low, high);
    text(p, any ? ends.high : "no error", barLeft, barTop - 11);
    if (any) text(p, ends.low, barLeft, barTop + barHeight + 3);
    return p;
}
