// The legend: its layout in the picture and its drawing, in 2D over the plug-in's picture.
#include "tools/preview/scene/picture_legend.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "hostsim/host_gl.h"
#include "plot/surface_geometry.h"
#include "tools/preview/output/number_text.h"
#include "tools/preview/output/vector_text.h"
#include "tools/preview/scene/overlay_text.h"

namespace {

constexpr TextColour kInk = {0.2f, 0.2f, 0.2f};
constexpr double kRendererFlatRange = 0.00001;  // the renderer's: a smaller range is drawn flat
constexpr int kRampSteps = 64;

// Sizes in pixels, all grown with the picture from 1 at 400 x 300.
struct Layout {
    float scale;  // of the text
    float margin;
    int captionHeight;
    int stripWidth;  // the colour bar's strip
    float barWidth;
};

std::string minimumText(const LegendContent &c) {
    return c.colourScale ? rangeText(c.minimum, c.maximum).low : std::string();
}
std::string maximumText(const LegendContent &c) {
    return c.colourScale ? rangeText(c.minimum, c.maximum).high : c.note;
}

Layout layoutOf(const LegendContent &c, int width, int height) {
    Layout l{};
    l.scale = std::max(1.0f, static_cast<float>(std::min(width / 400.0, height / 300.0)));
    l.margin = 6.0f * l.scale;
    l.barWidth = 12.0f * l.scale;
    l.captionHeight = static_cast<int>(std::ceil(textHeight(l.scale) + 2.0f * l.margin));
    const float widest = std::max(
        {l.barWidth, textWidth(minimumText(c), l.scale), textWidth(maximumText(c), l.scale)});
    l.stripWidth = static_cast<int>(std::ceil(widest + 2.0f * l.margin));
    return l;
}

bool fits(const Layout &l, int width, int height) {
    return l.stripWidth <= width / 3 && l.captionHeight <= height / 6 && height >= 120;
}

// The picture rectangle (left, top, right, bottom) that a stroke set covers in the plot.
struct Box {
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
};

Box projectedBox(const ViewMatrices &view, const Viewport &plot, int height, int first, int last) {
    Box box;
    for (int i = first; i <= last; ++i)
        for (const ModelPoint &p : {axisSegments[i].from, axisSegments[i].to}) {
            const double point[3] = {p.x, p.y, p.z};
            double column = 0, row = 0;
            projectModelPoint(view, plot.width, plot.height, point, column, row);
            column += plot.x;
            row += height - (plot.y + plot.height);
            box = {std::min(box.left, column), std::min(box.top, row), std::max(box.right, column),
                   std::max(box.bottom, row)};
        }
    return box;
}

// A range's text centred under a letter, kept inside the plot's part of the picture.
void labelUnder(const std::string &text, const Box &letter, const Viewport &plot, int height,
                const Layout &l) {
    const float w = textWidth(text, l.scale), h = textHeight(l.scale);
    const float plotTop = static_cast<float>(height - (plot.y + plot.height));
    float x = static_cast<float>(0.5 * (letter.left + letter.right)) - 0.5f * w;
    float y = static_cast<float>(letter.bottom) + l.margin;
    x = std::clamp(x, static_cast<float>(plot.x) + l.margin,
                   static_cast<float>(plot.x + plot.width) - l.margin - w);
    y = std::clamp(y, plotTop + l.margin, plotTop + static_cast<float>(plot.height) - l.margin - h);
    drawText(text, x, y, l.scale, kInk);
}

// `text` cut to `width` pixels, with "..." at the end when it is cut (the PNG's text chunk keeps
// the whole command).
std::string fitted(const std::string &text, float width, float scale) {
    if (textWidth(text, scale) <= width) return text;
    // Cut after whole characters, so that none is drawn as more than one '?'.
    std::vector<size_t> ends;
    for (size_t k = 0; k < text.size(); k += utf8SequenceLength(text, k))
        ends.push_back(k);
    while (!ends.empty() && textWidth(text.substr(0, ends.back()) + "...", scale) > width)
        ends.pop_back();
    return (ends.empty() ? std::string() : text.substr(0, ends.back())) + "...";
}

void rampColour(double t) {
    glColor3d(0.0, t * t, t);
}

// The bar upright in its strip, the maximum at the top.
void drawColourBar(const LegendContent &c, const Layout &l, int width, int height) {
    const float x0 = static_cast<float>(width - l.stripWidth) + l.margin;
    const float textH = textHeight(l.scale);
    const float top = static_cast<float>(l.captionHeight) + textH + 2.0f * l.margin;
    const float bottom = static_cast<float>(height) - textH - 2.0f * l.margin;
    drawText(maximumText(c), x0, top - textH - l.margin, l.scale, kInk);
    if (!c.colourScale) return;
    drawText(minimumText(c), x0, bottom + l.margin, l.scale, kInk);
    glBegin(GL_QUADS);
    for (int step = 0; step < kRampSteps; ++step) {
        const double t0 = c.flat ? 0.5 : static_cast<double>(step) / kRampSteps;
        const double t1 = c.flat ? 0.5 : static_cast<double>(step + 1) / kRampSteps;
        const float y0 = bottom - (bottom - top) * static_cast<float>(step) / kRampSteps;
        const float y1 = bottom - (bottom - top) * static_cast<float>(step + 1) / kRampSteps;
        rampColour(t0);
        glVertex2f(x0, y0);
        glVertex2f(x0 + l.barWidth, y0);
        rampColour(t1);
        glVertex2f(x0 + l.barWidth, y1);
        glVertex2f(x0, y1);
    }
    glEnd();
}

std::string range(char axis, double from, double to) {
    const RangeText ends = rangeText(from, to, 6);
    return std::string(1, axis) + " " + ends.low + " to " + ends.high;
}

}  // namespace

LegendContent legendContent(const PreviewOptions &o, const DrawnSurface &s) {
    LegendContent c;
    c.caption = "z = " + o.function;
    c.xRange = range('x', o.xMin, o.xMax);
    c.yRange = range('y', o.yMin, o.yMax);
    if (s.refinementRefused || s.drawnCells == 0) {
        c.note = "no surface";
    } else if (oneColour(s)) {
        c.note = "one colour";
    } else {
        c.colourScale = true;
        c.minimum = s.colourMinimum;
        c.maximum = s.colourMaximum;
        c.flat = c.maximum - c.minimum < kRendererFlatRange;
    }
    return c;
}

Viewport plotViewport(const LegendContent &content, int width, int height, bool legend) {
    const Layout l = layoutOf(content, width, height);
    if (!legend || !fits(l, width, height)) return {0, 0, width, height};
    return {0, 0, width - l.stripWidth, height - l.captionHeight};
}

void drawLegend(const LegendContent &c, const ViewMatrices &view, const Viewport &plot, int width,
                int height) {
    if (plot.width == width && plot.height == height) return;
    beginVectorOverlay();
    const Layout l = layoutOf(c, width, height);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    drawText(fitted(c.caption, static_cast<float>(width) - 2.0f * l.margin, l.scale), l.margin,
             l.margin, l.scale, kInk);
    drawColourBar(c, l, width, height);
    // The X is drawn by segments 3 and 4 of the table, the Y by 5 and 6.
    labelUnder(c.xRange, projectedBox(view, plot, height, 3, 4), plot, height, l);
    labelUnder(c.yRange, projectedBox(view, plot, height, 5, 6), plot, height, l);
}
