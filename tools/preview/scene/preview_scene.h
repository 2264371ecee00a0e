// One picture of the preview, as both the headless run and the window draw it: what the plug-in
// will draw for the options, the view framed around it (zoomed as asked), the legend, and the
// drawing itself through the plug-in. One code path, so that a window's view and a headless
// render of the same options give the same pixels.
#pragma once

#include <vector>

#include "hostsim/host_calls.h"
#include "hostsim/host_view.h"
#include "tools/preview/inputs/surface_function.h"
#include "tools/preview/options/preview_options.h"
#include "tools/preview/scene/drawn_surface.h"
#include "tools/preview/scene/picture_legend.h"

struct PreviewScene {
    DrawnSurface drawnSurface;
    double zScale = 0.0;  // in effect: the asked one, or the fitted one
    LegendContent legend;
    Viewport plot{};
    std::vector<double> pluginFrame;  // measurePluginFrame of the GL that draws
    // How far that frame moves a point along its depth per unit of value: 0 in exact arithmetic.
    double depthPerValue = 0.0;
    ViewMatrices view{};
};

// Finds what the plug-in will draw and frames the view. Needs the GL context that will draw
// current (the plug-in's frame is measured on it).
PreviewScene makePreviewScene(const PreviewOptions &options, const SurfaceFunction &function);

// Magnifies the view's picture by `zoom` about its middle, after the framing.
void zoomView(ViewMatrices &view, double zoom);

// Hands the plug-in the options' plot parameters, with `call`'s node as the node.
void setPreviewParameters(HostCall &call, const PreviewOptions &options);

// Draws the whole picture into the current framebuffer: the background, the plug-in's drawing
// through the host's view and the legend over it. Returns the plug-in's drawing time, seconds.
double drawPreviewScene(const PreviewScene &scene, const PreviewOptions &options,
                        DrawSplineFunction draw, HostCall &call);
