// What the plug-in will draw for the preview's options, found before it draws: the same samples
// at the same points, refined by the library's own refineGrid, and what its renderer and OpenGL
// then make of the grid. The view is framed around it and the run's report is made from it.
#pragma once

#include <vector>

#include "tools/preview/inputs/surface_function.h"
#include "tools/preview/options/preview_options.h"

struct DrawnSurface {
    // The sampled grid: how many samples are not finite numbers, and the first of them in the
    // plug-in's order (row by row along y, x fastest).
    long samples = 0;
    long nonFiniteSamples = 0;
    int firstRow = -1, firstColumn = -1;
    double firstX = 0, firstY = 0, firstValue = 0;
    double sampleLow = 0.0, sampleHigh = 0.0;  // of the finite samples; 0 when there are none
    long placeableSampleCells = 0;  // cells of the samples whose corners OpenGL can place

    bool refined = false;            // a subdivision count above 1: the refined grid is drawn
    bool refinementRefused = false;  // refineGrid gave no grid: the plug-in draws nothing
    int rows = 0, columns = 0;       // of the grid that is drawn
    std::vector<double> values;      // that grid, row by row

    long unplaceable = 0;  // its values that OpenGL cannot place: not finite, or beyond a float
    long drawnCells = 0;   // cells whose four corners OpenGL can place: the polygons that show
    double low = 0.0;      // the lowest and highest corner of those cells
    double high = 0.0;
    // The renderer's colour scale: both ends start at the grid's first value and are replaced
    // only by strict comparisons, so a NaN there is never replaced.
    double colourMinimum = 0.0;
    double colourMaximum = 0.0;
};

DrawnSurface findDrawnSurface(const PreviewOptions &options, const SurfaceFunction &function);

// Whether OpenGL, which keeps vertices in single precision, can place a vertex at this value.
bool placeable(double value);

// The corners of the drawn cells in the plot's model (x, y across the unit square, z the value),
// as triples: what the view frames.
std::vector<double> drawnPoints(const DrawnSurface &surface);

// Whether the renderer gives every vertex the same colour: its scale has an end that is not a
// finite number (a NaN first value, or an infinity anywhere).
bool oneColour(const DrawnSurface &surface);
