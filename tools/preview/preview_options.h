// The command line of surface-preview: what the user asked for, read and checked before anything
// is loaded or drawn. Reading never exits or prints; the caller reports the result.
#pragma once

#include <string>

struct PreviewOptions {
    std::string function = "peaks";  // an expression in x and y, or a built-in function's name
    double xMin = -3.0;
    double xMax = 3.0;
    double yMin = -3.0;
    double yMax = 3.0;
    int samplesX = 25;  // sample points along x (columns) and y (rows)
    int samplesY = 25;
    int subdivisionsX = 4;  // refined points per interval between samples
    int subdivisionsY = 4;
    double azimuth = -35.0;   // degrees, the camera turned about the vertical axis
    double elevation = 30.0;  // degrees above the base plate
    double zScale = 0.0;      // the view's vertical scale, 1 the values as they are; 0: fitted
    bool legend = true;       // the numbers drawn over the picture
    int width = 800;
    int height = 600;
    std::string output = "surface.png";
    std::string plugin;  // empty: the plug-in beside the program
};

// Limits of the counts that the options accept.
constexpr int kMaxSamples = 2000;
constexpr int kMaxSubdivisions = 100;
constexpr int kMaxRefinedPoints = 2001;  // per direction: (samples - 1) * subdivisions + 1
constexpr int kMinImageSide = 16;
constexpr int kMaxImageSide = 8192;

enum class OptionsOutcome {
    run,    // options holds what to draw
    help,   // text holds the help, to be printed; exit 0
    error,  // text holds one line (no newline) telling what is wrong; exit 2
};

struct OptionsResult {
    OptionsOutcome outcome;
    std::string text;
};

// Reads argv[1..argc-1] into `options` (which holds the defaults on entry). `builtInHelp` is shown
// at the end of --help (the built-in functions of this build).
OptionsResult readPreviewOptions(int argc, const char *const *argv, PreviewOptions &options,
                                 const std::string &builtInHelp);
