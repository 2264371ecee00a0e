// The plug-in's drawing, found on the host side with the library's own refinement.
#include "tools/preview/scene/drawn_surface.h"

#include <cfloat>
#include <cmath>

#include "plot/grid_refinement.h"
#include "plot/value_grid.h"

namespace {

// The samples exactly as the plug-in takes them: the first end plus the index's fraction of the
// range, in that order of operations.
double **sampleGrid(const PreviewOptions &o, const SurfaceFunction &f, DrawnSurface &surface) {
    const int rows = o.samplesY, columns = o.samplesX;
    double **grid = allocateGrid(rows, columns);
    if (grid == nullptr) return nullptr;
    // Held as doubles so that the index's fraction isn't an integer division. With 5 columns from
    // -3 to 3, j = 1 gives x = -3 + (1 / 4) * 6 = -1.5.
    const double rowSteps = rows - 1, columnSteps = columns - 1;
    for (int i = 0; i < rows; ++i) {
        const double y = o.yMin + (i / rowSteps) * (o.yMax - o.yMin);
        for (int j = 0; j < columns; ++j) {
            const double x = o.xMin + (j / columnSteps) * (o.xMax - o.xMin);
            const double value = f(x, y);
            grid[i][j] = value;
            if (std::isfinite(value)) {
                // True while every earlier sample was non-finite, since i * columns + j is how
                // many came before this one. With 5 columns, the sample at row 1, column 2 seeds
                // the range only if all 7 before it were counted.
                const bool firstFinite = surface.nonFiniteSamples == i * columns + j;
                surface.sampleLow = firstFinite ? value : std::fmin(surface.sampleLow, value);
                surface.sampleHigh = firstFinite ? value : std::fmax(surface.sampleHigh, value);
                continue;
            }
            if (surface.nonFiniteSamples++ == 0) {
                surface.firstRow = i;
                surface.firstColumn = j;
                surface.firstX = x;
                surface.firstY = y;
                surface.firstValue = value;
            }
        }
    }
    surface.samples = static_cast<long>(rows) * columns;
    // Stricter than the finite test above: a value of 1e39 widens sampleHigh, yet no cell touching
    // it counts here.
    for (int i = 0; i + 1 < rows; ++i)
        for (int j = 0; j + 1 < columns; ++j)
            if (placeable(grid[i][j]) && placeable(grid[i][j + 1]) && placeable(grid[i + 1][j]) &&
                placeable(grid[i + 1][j + 1]))
                ++surface.placeableSampleCells;
    // The caller owns the grid and frees it with the same row count.
    return grid;
}

// Copies the separately addressed rows into one contiguous vector, so the grid can be freed
// afterwards.
void keep(DrawnSurface &surface, double *const *grid, int rows, int columns) {
    surface.rows = rows;
    surface.columns = columns;
    surface.values.reserve(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    for (int i = 0; i < rows; ++i)
        surface.values.insert(surface.values.end(), grid[i], grid[i] + columns);
}

// The index in s.values of the node in row i, column j.
size_t nodeIndex(const DrawnSurface &s, int i, int j) {
    return static_cast<size_t>(i) * static_cast<size_t>(s.columns) + static_cast<size_t>(j);
}

// (i, j) is the cell's first corner, so i + 1 and j + 1 must still lie inside the grid.
bool cellDrawn(const DrawnSurface &s, int i, int j) {
    const double *top = &s.values[nodeIndex(s, i, j)];
    const double *bottom = top + s.columns;
    return placeable(top[0]) && placeable(top[1]) && placeable(bottom[0]) && placeable(bottom[1]);
}

void measure(DrawnSurface &s) {
    if (s.values.empty()) return;
    // Plain comparisons rather than fmin, which would drop a leading NaN. A NaN further on fails
    // both tests and leaves the scale alone.
    double minimum = s.values[0], maximum = s.values[0];
    for (double value : s.values) {
        if (value < minimum) minimum = value;
        if (value > maximum) maximum = value;
        if (!placeable(value)) ++s.unplaceable;
    }
    s.colourMinimum = minimum;
    s.colourMaximum = maximum;
    bool any = false;
    for (int i = 0; i + 1 < s.rows; ++i)
        for (int j = 0; j + 1 < s.columns; ++j) {
            if (!cellDrawn(s, i, j)) continue;
            ++s.drawnCells;
            const double *top = &s.values[nodeIndex(s, i, j)];
            for (double corner : {top[0], top[1], top[s.columns], top[s.columns + 1]}) {
                // Seeded from the first drawn corner, or a surface between 5 and 9 would report
                // the default 0 as its low.
                if (!any) s.low = s.high = corner;
                any = true;
                s.low = std::fmin(s.low, corner);
                s.high = std::fmax(s.high, corner);
            }
        }
}

}  // namespace

bool placeable(double value) {
    return std::fabs(value) <= static_cast<double>(FLT_MAX);  // false for NaN too
}

DrawnSurface findDrawnSurface(const PreviewOptions &options, const SurfaceFunction &function) {
    DrawnSurface surface;
    double **samples = sampleGrid(options, function, surface);
    if (samples == nullptr) {
        surface.refinementRefused = true;
        return surface;
    }
    const int rows = options.samplesY, columns = options.samplesX;
    surface.refined = options.subdivisionsX > 1 || options.subdivisionsY > 1;
    if (surface.refined) {
        // Rows run along y, so the y subdivisions go first.
        double **refined =
            refineGrid(samples, rows, columns, options.subdivisionsY, options.subdivisionsX);
        if (refined == nullptr) {
            // The values stay empty, so measure returns at once and no cell counts as drawn; the
            // sample statistics remain.
            surface.refinementRefused = true;
        } else {
            const int refinedRows = refinedCount(rows, options.subdivisionsY);
            keep(surface, refined, refinedRows, refinedCount(columns, options.subdivisionsX));
            freeGrid(refined, refinedRows);
        }
    } else {
        keep(surface, samples, rows, columns);
    }
    // Reached with or without refinement, and only after keep has copied what is needed.
    freeGrid(samples, rows);
    measure(surface);
    return surface;
}

std::vector<double> drawnPoints(const DrawnSurface &s) {
    std::vector<double> points;
    // Past this point a drawn cell exists, so there are at least two rows and columns and the
    // divisions below can't be by zero.
    if (s.drawnCells == 0) return points;
    // A node is a corner of a drawn cell when one of the up to four cells around it is drawn.
    for (int i = 0; i < s.rows; ++i)
        for (int j = 0; j < s.columns; ++j) {
            // Stops at the first drawn neighbour, so a node shared by four cells is added once.
            bool corner = false;
            for (int a = i - 1; a <= i && !corner; ++a)
                for (int b = j - 1; b <= j && !corner; ++b)
                    corner = a >= 0 && b >= 0 && a + 1 < s.rows && b + 1 < s.columns &&
                             cellDrawn(s, a, b);
            if (!corner) continue;
            points.insert(points.end(),
                          {static_cast<double>(j) / (s.columns - 1),
                           static_cast<double>(i) / (s.rows - 1), s.values[nodeIndex(s, i, j)]});
        }
    return points;
}

bool oneColour(const DrawnSurface &s) {
    // An empty grid keeps its zero scale and gives false here, which is why legendContent tests
    // for a missing surface first.
    return !(std::isfinite(s.colourMinimum) && std::isfinite(s.colourMaximum));
}
