// What --accuracy, --tolerance and --error-map tell and write after the picture.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "tools/preview/accuracy/refinement_accuracy.h"
#include "tools/preview/inputs/surface_function.h"
#include "tools/preview/options/preview_options.h"
#include "tools/preview/output/output_file.h"
#include "tools/preview/scene/drawn_surface.h"

// "accuracy of the 97 x 97 refined points: largest error E at x = .., y = .. (row r, column c),
// rms R" and the overshoot, without the program's name.
std::vector<std::string> accuracyLines(const AccuracyReport &report);

// The tolerance search's line, with the command line that uses the counts (`argv` with its
// sample counts and the accuracy options replaced), or why the tolerance cannot be reached.
std::string toleranceLine(const ToleranceSearch &search, double tolerance, int argc,
                          const char *const *argv);

// Measures the refined grid that the plug-in drew (`surface`, the scene's), prints the lines to
// `stream` (each after "surface-preview: ") and writes the error map into `errorMap` when the
// options ask for one. `compared` tells whether any refined point could be compared; when none
// could, the map is not written. Returns false with `error` set when the map cannot be written.
bool reportAccuracy(const PreviewOptions &options, const DrawnSurface &surface,
                    const SurfaceFunction &function, int argc, const char *const *argv,
                    std::FILE *stream, PendingFile &errorMap, bool &compared, std::string &error);
