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
#include "tools/preview/scene/round_ticks.h"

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
    float tickLength;
    std::vector<Tick> barTicks;  // of the colour bar, beside it
};

// The colour bar's top and bottom rows (its maximum at the top).
float barTop(const Layout &l) {
    return static_cast<float>(l.captionHeight) + textHeight(l.scale) + 2.0f * l.margin;
}
float barBottom(const Layout &l, int height) {
    return static_cast<float>(height) - textHeight(l.scale) - 2.0f * l.margin;
}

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
    l.tickLength = 4.0f * l.scale;
    l.captionHeight = static_cast<int>(std::ceil(textHeight(l.scale) + 2.0f * l.margin));
    // A tick every two and a half lines of text at most; none on a flat bar, which has one colour.
    const float barLength = barBottom(l, height) - barTop(l);
    if (c.colourScale && !c.flat)
        l.barTicks = roundTicks(
            c.minimum, c.maximum,
            std::clamp(static_cast<int>(barLength / (2.5f * textHeight(l.scale))), 2, 10));
    float ticked = l.barWidth;
    for (const Tick &t : l.barTicks)
        ticked = std::max(
            ticked, l.barWidth + l.tickLength + l.margin * 0.5f + textWidth(t.label, l.scale));
    const float widest =
        std::max({ticked, textWidth(minimumText(c), l.scale), textWidth(maximumText(c), l.scale)});
    l.stripWidth = static_cast<int>(std::ceil(widest + 2.0f * l.margin));
    return l;
}

bool fits(const Layout &l, int width, int height) {
    return l.stripWidth <= width / 3 && l.captionHeight <= height / 6 && height >= 120;
}

// The picture rectangle (left, top, right, bottom) that a stroke set covers in the plot.
struct Box {
    double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
    [[nodiscard]] bool meets(const Box &o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// A thin upright rectangle as a line: the legend draws no GL lines, whose width is state.
void drawTickMark(float x0, float y0, float x1, float y1, float scale) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f)) return;
    const float half = 0.5f * scale, nx = -dy / length * half, ny = dx / length * half;
    glColor3f(kInk.red, kInk.green, kInk.blue);
    glBegin(GL_QUADS);
    glVertex2f(x0 + nx, y0 + ny);
    glVertex2f(x1 + nx, y1 + ny);
    glVertex2f(x1 - nx, y1 - ny);
    glVertex2f(x0 - nx, y0 - ny);
    glEnd();
}

// Where a point of the plot's model lands in the picture, pixels with y down.
void pictureOf(const ViewMatrices &view, const Viewport &plot, int height, const ModelPoint &p,
               double &column, double &row) {
    const double point[3] = {p.x, p.y, p.z};
    projectModelPoint(view, plot.width, plot.height, point, column, row);
    column += plot.x;
    row += height - (plot.y + plot.height);
}

Box projectedBox(const ViewMatrices &view, const Viewport &plot, int height, int first, int last) {
    Box box;
    for (int i = first; i <= last; ++i)
        for (const ModelPoint &p : {axisSegments[i].from, axisSegments[i].to}) {
            double column = 0, row = 0;
            pictureOf(view, plot, height, p, column, row);
            box = {std::min(box.left, column), std::min(box.top, row), std::max(box.right, column),
                   std::max(box.bottom, row)};
        }
    return box;
}

// A range's text centred under a letter, kept inside the plot's part of the picture. Returns
// where it is drawn.
Box labelUnder(const std::string &text, const Box &letter, const Viewport &plot, int height,
               const Layout &l) {
    const float w = textWidth(text, l.scale), h = textHeight(l.scale);
    const auto plotTop = static_cast<float>(height - (plot.y + plot.height));
    float x = static_cast<float>(0.5 * (letter.left + letter.right)) - 0.5f * w;
    float y = static_cast<float>(letter.bottom) + l.margin;
    x = std::clamp(x, static_cast<float>(plot.x) + l.margin,
                   static_cast<float>(plot.x + plot.width) - l.margin - w);
    y = std::clamp(y, plotTop + l.margin, plotTop + static_cast<float>(plot.height) - l.margin - h);
    drawText(text, x, y, l.scale, kInk);
    return {x, y, x + w, y + h};
}

// Ticks at round values along an axis of the plate, from model point `from` (the range's first
// value) to `to`, each a short mark pointing away from the plate's middle and its number beyond
// it; a number that would cover one already drawn (in `taken`) is left out.
void tickAxis(double first, double last, const ModelPoint &from, const ModelPoint &to,
              const ViewMatrices &view, const Viewport &plot, int height, const Layout &l,
              std::vector<Box> &taken) {
    double cx = 0, cy = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    pictureOf(view, plot, height, {0.5, 0.5, 0.0}, cx, cy);
    pictureOf(view, plot, height, from, x0, y0);
    pictureOf(view, plot, height, to, x1, y1);
    const double axisLength = std::hypot(x1 - x0, y1 - y0);
    if (!(axisLength > 0.0)) return;
    // Ticks two and a half lines of text apart at the least.
    const float textH = textHeight(l.scale);
    const int most =
        std::clamp(static_cast<int>(axisLength / (2.5 * static_cast<double>(textH))), 2, 10);
    for (const Tick &t : roundTicks(first, last, most)) {
        const double s = (t.value - first) / (last - first);
        const ModelPoint m = {from.x + s * (to.x - from.x), from.y + s * (to.y - from.y), 0.0};
        double px = 0, py = 0;
        pictureOf(view, plot, height, m, px, py);
        // Away from the plate's middle, across the axis.
        double nx = -(y1 - y0) / axisLength, ny = (x1 - x0) / axisLength;
        if (nx * (px - cx) + ny * (py - cy) < 0.0) nx = -nx, ny = -ny;
        const auto ex = static_cast<float>(px + nx * static_cast<double>(l.tickLength)),
                   ey = static_cast<float>(py + ny * static_cast<double>(l.tickLength));
        const float w = textWidth(t.label, l.scale);
        // The number's box just beyond the mark's end, on the side it points to.
        const float gap = 0.5f * l.margin;
        const float lx = ex + static_cast<float>(nx) * (gap + 0.5f * w) - 0.5f * w;
        const float ly = ey + static_cast<float>(ny) * (gap + 0.5f * textH) - 0.5f * textH;
        const double plotTop = height - (plot.y + plot.height);
        const Box box = {lx, ly, lx + w, ly + textH};
        const bool inside = box.left >= plot.x && box.right <= plot.x + plot.width &&
                            box.top >= plotTop &&
                            box.bottom <= plotTop + static_cast<double>(plot.height);
        bool free = inside;
        for (const Box &b : taken)
            free = free && !box.meets(b);
        if (!free) continue;
        drawTickMark(static_cast<float>(px), static_cast<float>(py), ex, ey, l.scale);
        drawText(t.label, lx, ly, l.scale, kInk);
        taken.push_back(box);
    }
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
    const float top = barTop(l), bottom = barBottom(l, height);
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
    // The ticks beside the bar, their numbers clear of the ends' numbers above and below it.
    for (const Tick &t : l.barTicks) {
        const double along = (t.value - c.minimum) / (c.maximum - c.minimum);
        const float y = bottom - (bottom - top) * static_cast<float>(along);
        const float right = x0 + l.barWidth;
        drawTickMark(right, y, right + l.tickLength, y, l.scale);
        const float labelTop = y - 0.5f * textH;
        if (labelTop < top - l.margin || labelTop + textH > bottom + l.margin) continue;
        drawText(t.label, right + l.tickLength + 0.5f * l.margin, labelTop, l.scale, kInk);
    }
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
    c.xFrom = o.xMin, c.xTo = o.xMax, c.yFrom = o.yMin, c.yTo = o.yMax;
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
    // Picture coordinates, y downwards: the width is the right edge and the height the bottom.
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);  // NOLINT(readability-suspicious-call-argument)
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
    std::vector<Box> taken = {
        labelUnder(c.xRange, projectedBox(view, plot, height, 3, 4), plot, height, l),
        labelUnder(c.yRange, projectedBox(view, plot, height, 5, 6), plot, height, l)};
    // The x axis is the first segment of the table, the y axis the second.
    tickAxis(c.xFrom, c.xTo, axisSegments[0].from, axisSegments[0].to, view, plot, height, l,
             taken);
    tickAxis(c.yFrom, c.yTo, axisSegments[1].from, axisSegments[1].to, view, plot, height, l,
             taken);
}
