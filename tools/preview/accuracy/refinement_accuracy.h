// How far the refined grid that the plug-in draws is from the function itself: the error at
// every refined point, and the fewest samples that bring it below a tolerance.
#pragma once

#include <vector>

#include "tools/preview/inputs/surface_function.h"
#include "tools/preview/options/preview_options.h"
#include "tools/preview/scene/drawn_surface.h"

struct AccuracyReport {
    bool measured = false;      // false: the refinement was refused, nothing to compare
    int rows = 0, columns = 0;  // of the refined grid
    long points = 0;
    long nonFinite = 0;    // points where the function or the spline is not a finite number
    long compared = 0;     // the others: the figures below are of them alone (0: none)
    double largest = 0.0;  // the largest absolute error, and where it lies
    int largestRow = 0, largestColumn = 0;
    double largestX = 0.0, largestY = 0.0;
    double rms = 0.0;  // root mean square of the errors at the finite points
    double sampleMinimum = 0.0, sampleMaximum = 0.0;  // of the finite samples
    bool finiteSamples = false;                       // whether there are any
    // How far the refined values reach beyond the samples' range: 0 when they stay inside it.
    double overshootAbove = 0.0, overshootBelow = 0.0;
    std::vector<double> errors;  // |spline - function| at each refined point, row by row
};

// The x or y of refined node `index` of `count` nodes from `first` to `last`. Refined node k
// lies at fraction (k mod S) / S between samples k div S and the next, which is k / (count - 1)
// of the range, with count - 1 = (samples - 1) S. Formed as the plug-in forms its sample points
// (the quotient first), so at the samples it gives the very points that the plug-in asks for.
double refinedCoordinate(int index, int count, double first, double last);

// The grid that the plug-in draws for `options` (`surface`, as findDrawnSurface finds it: the
// library's refineGrid over the samples), compared with `function` at every refined point.
AccuracyReport measureAccuracy(const PreviewOptions &options, const DrawnSurface &surface,
                               const SurfaceFunction &function);

// The same for the grid that findDrawnSurface finds for `options`.
AccuracyReport measureAccuracy(const PreviewOptions &options, const SurfaceFunction &function);

struct ToleranceSearch {
    bool reached = false;
    int samplesX = 0, samplesY = 0;  // reached: the counts found
    double largest = 0.0;            // their largest error, or that at the most samples
    // The largest error with one sample fewer along x (at samplesY) and along y (at samplesX);
    // negative when that count is already 2.
    double fewerX = -1.0, fewerY = -1.0;
    int mostX = 0, mostY = 0;  // the most samples that the limits allow at these subdivisions
    int measurements = 0;      // refined grids compared
};

// The fewest samples per direction, at the options' subdivisions and within the preview's
// limits, whose largest error is below `tolerance`. First the fewest N for both directions
// together, then the fewest along x with N along y, then the fewest along y with that x: each
// search doubles from 2 and then bisects, taking the error to fall as samples are added.
ToleranceSearch findSamplesForTolerance(const PreviewOptions &options,
                                        const SurfaceFunction &function, double tolerance);

// The most samples along a direction that the limits allow with `subdivisions`.
int mostSamples(int subdivisions);
