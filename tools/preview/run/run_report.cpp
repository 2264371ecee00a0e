// The run's report, told from what the plug-in draws.
#include "tools/preview/run/run_report.h"

#include <cmath>
#include <cstdio>

namespace {

// Turns the counts and limits held in a DrawnSurface into sentences, which are returned and not
// printed. The summary and the lean warning ask drawsNoSurface whether there is a surface to
// describe. surfaceWarnings looks at the two reasons separately, because a refused refinement and
// a grid without a drawable cell need different explanations.
std::string count(long n) {
    return std::to_string(n);
}

std::string where(double x, double y) {
    return "x = " + shortNumber(x, 6) + ", y = " + shortNumber(y, 6);
}

// What the corners of the cells left out are: not finite, beyond a float, or either.
std::string unplaceableCorner(const DrawnSurface &s) {
    // Compared with s.unplaceable to choose the wording: with 5 unplaceable points, 0 beyond the
    // range means that all are not finite, 5 that all are too large, and 2 that both kinds occur.
    long beyond = 0;  // finite, but not in a float
    for (double value : s.values)
        if (std::isfinite(value) && !placeable(value)) ++beyond;
    std::string far = "beyond +-3.4e38, the float range in which OpenGL places vertices";
    if (beyond == 0) return "not a finite number";
    if (beyond == s.unplaceable) return far;
    return "not a finite number or " + far;
}

}  // namespace

bool drawsNoSurface(const DrawnSurface &surface) {
    return surface.refinementRefused || surface.drawnCells == 0;
}

std::string summaryLine(const PreviewOptions &o, const std::string &outputName,
                        const DrawnSurface &surface, double zScale, double seconds) {
    char time[32];  // a run's seconds fit
    (void)std::snprintf(time, sizeof time, "%.2f s", seconds);
    const RangeText ends = rangeText(surface.low, surface.high);
    const std::string values = drawsNoSurface(surface) ? std::string("no surface drawn")
                                                       : "values " + ends.low + " to " + ends.high;
    // The zScale argument is the scale used, while o.zScale is the one asked for, where 0 means
    // fitted. A request of 0 drawn at 0.5 is thus reported as 0.5 with "(fitted)".
    return "wrote " + outputName + ": " + std::to_string(o.width) + " x " +
           std::to_string(o.height) + ", z = " + o.function + ", " + values + ", z-scale " +
           shortNumber(zScale) + (o.zScale == 0.0 ? " (fitted)" : "") + ", " + time;
}

std::vector<std::string> surfaceWarnings(const PreviewOptions &o, const DrawnSurface &s) {
    std::vector<std::string> lines;
    // Points are the corners of the drawn grid, one more per direction than its cells. With 25
    // samples and 4 subdivisions each way there are 97 x 97 = 9409 points and 96 x 96 = 9216
    // cells.
    const long points = static_cast<long>(s.rows) * s.columns;
    if (s.nonFiniteSamples > 0) {
        std::string line = "f(x, y) is not a finite number at " + count(s.nonFiniteSamples) +
                           " of " + count(s.samples) + " samples, the first at " +
                           where(s.firstX, s.firstY) + " (" + shortNumber(s.firstValue) + ")";
        // The spreading is told only when a refined grid exists; a refused refinement gets its own
        // line below.
        if (s.refined && !s.refinementRefused) {
            line += s.unplaceable == points
                        ? "; refining the grid spreads that to all its " + count(points) + " points"
                        : "; refining the grid spreads that to " + count(s.unplaceable) +
                              " of its " + count(points) + " points";
            // Unrefined, only the cells beside a sample that is not finite are left out: said
            // when that draws more of the plot than the refined grid does.
            const long refinedPerCell = static_cast<long>(o.subdivisionsX) * o.subdivisionsY;
            // Both sides count refined cells. With 4 x 4 subdivisions, 500 placeable sample cells
            // are worth 8000 refined ones, so the hint appears when 7000 are drawn but not when
            // 8000 are.
            if (s.drawnCells < s.placeableSampleCells * refinedPerCell)
                line += " (--subdivisions-x 1 --subdivisions-y 1 draws the " +
                        count(s.placeableSampleCells) + " cells whose samples are finite)";
        }
        lines.push_back(line);
    }
    const std::string corner = unplaceableCorner(s);
    const long cells = static_cast<long>(s.rows - 1) * (s.columns - 1);
    // Tested before the cell count, so that a refusal is not blamed on the corners of the cells.
    if (s.refinementRefused) {
        lines.push_back("the plug-in drew no surface: the library's refinement refused the " +
                        std::to_string(o.samplesX) + " x " + std::to_string(o.samplesY) +
                        " samples (the heap is exhausted or a size does not fit), and the "
                        "plug-in then draws nothing");
    } else if (s.drawnCells == 0) {
        lines.push_back("the plug-in drew no surface: every cell of the " +
                        std::string(s.refined ? "refined" : "sampled") +
                        " grid has a corner that is " + corner);
    } else {
        // Some cells are drawn from here on, so a partial loss and a single colour may both be
        // reported.
        if (s.drawnCells < cells)
            lines.push_back("the plug-in leaves out " + count(cells - s.drawnCells) + " of " +
                            count(cells) + " cells: each has a corner that is " + corner);
        // A NaN in first place has its own cause and wording, so it is tested before oneColour; at
        // most one of the two colour warnings is added.
        if (std::isnan(s.values[0]))
            lines.emplace_back(
                "the grid's first value is not a number: the renderer's colour scale starts "
                "there and a NaN is never replaced, so the whole surface has one colour");
        else if (oneColour(s))
            lines.push_back("the renderer's colour scale runs from " +
                            rangeText(s.colourMinimum, s.colourMaximum).low + " to " +
                            rangeText(s.colourMinimum, s.colourMaximum).high +
                            ", so the whole surface has one colour");
    }
    return lines;
}

std::string leanWarning(const DrawnSurface &s, double depthPerValue) {
    if (drawsNoSurface(s)) return {};
    // The lean grows with the size of a value whatever its sign, so the end farther from zero
    // decides: a range of -8 to 6 gives 8.
    const double largest = std::fmax(std::fabs(s.low), std::fabs(s.high));
    // With a largest value of 8, a depthPerValue of 0.01 gives 0.08 and a warning, while 0.005
    // gives 0.04 and none. The negated comparison also returns no warning when the product is NaN.
    if (!(std::fabs(depthPerValue) * largest > 0.05)) return {};
    return "the surface leans along y by up to " +
           shortNumber(std::fabs(depthPerValue) * largest, 2) +
           " plate sides: this OpenGL keeps its matrices in single precision, where the "
           "plug-in's turn of its frame by -90 degrees moves each point by " +
           shortNumber(depthPerValue, 2) + " times its value";
}
