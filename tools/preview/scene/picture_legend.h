// The numbers drawn over the picture by the host, after the plug-in's call: a caption with the
// function, a colour bar from the drawn minimum to the maximum with both values and ticks at
// round numbers, and the x and y ranges at the ends of their axes, with ticks at round numbers
// along the axes. The plug-in's drawing is left as it is; the plot's view gets
// the picture less a strip at the top for the caption and one at the right for the bar.
#pragma once

#include <string>

#include "hostsim/host_view.h"
#include "tools/preview/options/preview_options.h"
#include "tools/preview/scene/drawn_surface.h"

struct LegendContent {
    std::string caption;                            // "z = peaks"
    std::string xRange, yRange;                     // "x -3 to 3"
    double xFrom = 0, xTo = 0, yFrom = 0, yTo = 0;  // those ranges, ticked along their axes
    // The renderer's colour scale, when the surface is drawn with one: its minimum at the bar's
    // black end, its maximum at the cyan end. A flat one (a range below the renderer's 0.00001)
    // gives every vertex the middle colour.
    bool colourScale = false;
    bool flat = false;
    double minimum = 0.0, maximum = 0.0;
    std::string note;  // in the bar's place when there is none: "no surface", "one colour"
};

LegendContent legendContent(const PreviewOptions &options, const DrawnSurface &surface);

// The part of a width x height picture that the plot's view gets: all of it when `legend` is
// false or the picture is too small for one.
Viewport plotViewport(const LegendContent &content, int width, int height, bool legend);

// Draws the legend over the picture, the plug-in's drawing made in `plot` through `view`. Does
// nothing when `plot` is the whole picture. Leaves the matrices and the drawing state changed.
void drawLegend(const LegendContent &content, const ViewMatrices &view, const Viewport &plot,
                int width, int height);
