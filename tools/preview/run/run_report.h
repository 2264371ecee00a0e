// What surface-preview tells about a run: the one line of a written picture, and the warnings
// that say what the plug-in made of values that are not finite numbers.
#pragma once

#include <string>
#include <vector>

#include "tools/preview/options/preview_options.h"
#include "tools/preview/output/number_text.h"
#include "tools/preview/scene/drawn_surface.h"

// Whether the plug-in draws no surface at all: its refinement refused, or no cell that OpenGL can
// place.
bool drawsNoSurface(const DrawnSurface &surface);

// "wrote FILE: W x H, z = F, values A to B, z-scale S (fitted), T s", without the program's name;
// FILE is `outputName`, the output as the user knows it ("standard output" for -o -).
std::string summaryLine(const PreviewOptions &options, const std::string &outputName,
                        const DrawnSurface &surface, double zScale, double seconds);

// The warnings of the run, one line each, without the program's name; empty when the function is
// finite everywhere and the whole surface is drawn.
std::vector<std::string> surfaceWarnings(const PreviewOptions &options,
                                         const DrawnSurface &surface);

// A warning when the plug-in's drawing leans visibly (by more than a twentieth of the plate)
// along y: `depthPerValue` is how far its frame on this GL moves a point along the frame's depth
// per unit of value (the scene's: 0 in exact arithmetic). Empty otherwise.
std::string leanWarning(const DrawnSurface &surface, double depthPerValue);
