// The view that a host sets up before it calls the plug-in: a perspective camera that looks at
// the plot from an azimuth and an elevation and frames all of it, one light, colour material,
// depth test and, as the host is set, blending.
#pragma once

#include <vector>

struct ViewRequest {
    double azimuth;    // degrees; 0 looks along the plot's +y, positive turns the camera towards +x
    double elevation;  // degrees above the plate
    double zScale;     // scale of the vertical axis
    int width;
    int height;
    // Points of the surface in the plot's model (x, y across the unit square, z the value), as
    // triples: the picture is framed around them, the plate, the axes and the letters (the
    // renderer's own table of them, plot/surface_geometry.h).
    std::vector<double> surfacePoints;
};

// Column-major 4 x 4 matrices, as OpenGL takes them.
struct ViewMatrices {
    double projection[16];
    double modelView[16];    // the frame that the plug-in draws in
    double camera[16];       // the same without the vertical scale: the light is fixed in it
    double pluginFrame[16];  // model to the frame above, as the request gave it
};

// The matrix (column-major) of the frame that the plug-in sets up in the current GL context: a
// rotation of -90 degrees about x and a translation by (0, -1, 0), which put model (x, y, z) at
// (x, z, 1 - y), computed by this GL itself. A GL that keeps its matrices in single precision
// (Mesa does) rounds the rotation's cosine to about -4.4e-8 instead of 0, so a value z also moves
// the point by 4.4e-8 z along the frame's depth: a millimetre for values of a thousand, the
// plate's whole size for values of 2e7. The view frames what is really drawn.
std::vector<double> measurePluginFrame();

// The vertical scale at which what the plug-in draws, a surface whose values lie from `low` to
// `high` (both 0 when it draws none) with the plate, the axes and the letters, stands
// kFittedHeight times as high as the plate is wide: as high as the axes and letters alone stand
// unscaled, so that a surface within them is drawn as its values are.
//
// The letters are drawn in the same frame, so the scale squashes or stretches the Z (0.2 high and
// 0.15 wide in the model) with the values. What is drawn spans at least the axes and letters, 0
// to 1.3, so the scale is never above 1 and the Z never stretched; it stays at least a third as
// high as it is wide (s >= 0.25) while what is drawn spans up to 5.2 (values from -3.9 to 1.3,
// say, or from 0 to 5.2). No single scale can fit a surface of a larger span and keep the letter
// unsquashed: its height is 0.2 / span of the surface's whatever the scale. The picture's legend
// gives the values then.
double fitZScale(double low, double high);
constexpr double kFittedHeight = 1.3;

// The camera looks at the middle of the drawing from a distance that sets a moderate perspective;
// the picture is then panned and zoomed so that the drawing fills most of it, centred.
// `pluginFrame` is where the plug-in's own frame puts model points, as measurePluginFrame finds it
// on the GL that draws; empty: exactly at (x, z, 1 - y).
ViewMatrices computeView(const ViewRequest &request, const std::vector<double> &pluginFrame = {});

// Where a point of the plot's model (x, y across the unit square, z the value) lands in the
// picture: pixel column and row, row 0 at the top, through the view's plug-in frame.
void projectModelPoint(const ViewMatrices &view, int width, int height, const double point[3],
                       double &column, double &row);

// A part of the framebuffer, in GL's window coordinates (x to the right, y upwards).
struct Viewport {
    int x, y, width, height;
};

// Makes the current GL context ready for the plug-in in `viewport`, whose size is the request's:
// the viewport, that part cleared to the background and the far depth, the matrices (the
// model-view one current), the light and the drawing state. With `blending` the plate's alpha
// lets the surface below it show; without it, the plate covers it.
void applyView(const ViewMatrices &view, const Viewport &viewport, bool blending);

// Clears the whole width x height framebuffer to the background and the far depth, before views
// are applied to parts of it.
void clearPicture(int width, int height);

// The picture's background colour.
constexpr float kBackground[3] = {0.96f, 0.96f, 0.96f};
