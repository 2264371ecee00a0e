// What the window's input does to the preview's options, and how the window tells it: no GL and
// no window here, so that every rule is plain to test.
#pragma once

#include <string>
#include <vector>

#include "tools/preview/options/preview_options.h"

// Degrees of turn per pixel of a drag, and the zoom and z-scale factor of one wheel step or key.
constexpr double kDegreesPerPixel = 0.5;
constexpr double kStepFactor = 1.25;

// The view after a drag of (dx, dy) pixels from `start`: right turns the azimuth up, down the
// elevation up, which stays within -90 to 90.
void dragView(const PreviewOptions &start, double dx, double dy, PreviewOptions &options);

// A typed character: [ ] both subdivisions, x X y Y one direction, z Z the z-scale (from
// `zScaleInEffect` when it is fitted, so that keys that come before the next frame add up), + -
// the zoom. Returns whether the options changed; the
// subdivisions stay within the options' limits.
bool applyViewKey(unsigned codepoint, double zScaleInEffect, PreviewOptions &options);

// The wheel: each step up zooms in by kStepFactor.
void zoomByWheel(double steps, PreviewOptions &options);

// The picture's size for a window whose framebuffer is `width` x `height` pixels: the same, within
// the picture's limits (preview_options.h). Returns whether the options changed; a minimised
// window (a side of 0) leaves them as they are.
bool followWindowSize(int width, int height, PreviewOptions &options);

// "view: azimuth -35, elevation 30, zoom 1, subdivisions 4 x 4, z-scale 0.2916, size 800 x 600",
// every number as it round-trips.
std::string viewLine(const PreviewOptions &options, double zScaleInEffect);

// The arguments (after the program's name) of a headless run that draws the same picture into
// `output`: every option of the view given, the z-scale as it is in effect.
std::vector<std::string> headlessArguments(const PreviewOptions &options, double zScaleInEffect,
                                           const std::string &output);

// The name of the n-th saved picture (from 1): the -o file, then FILE-2.png, FILE-3.png ... (the
// window takes no -o -: its pictures go to files).
std::string savedPictureName(const std::string &output, int n);

// The shortest text of `value` that reads back as the same double.
std::string exactNumber(double value);
