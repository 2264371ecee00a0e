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
    double zoom = 1.0;        // the picture's magnification about its middle, after the framing
    bool legend = true;       // the numbers drawn over the picture
    int width = 800;
    int height = 600;
    std::string output = "surface.png";
    std::string plugin;   // empty: the plug-in beside the program
    bool window = false;  // an interactive window instead of one picture (preview_window.h)

    // How far the refinement is from the function (refinement_accuracy.h) and measured data
    // instead of a function (grid_file.h).
    bool accuracy = false;     // --accuracy, and implied by --tolerance
    double tolerance = 0.0;    // 0: no search for the samples that reach one
    std::string errorMap;      // a PNG of the error; empty: none
    std::string gridFile;      // a CSV table of values; empty: the function is drawn
    bool rangesGiven = false;  // an x or y range was given on the command line

    std::string
        exportGrid;  // a CSV of the grid that the plug-in draws (grid_export.h); empty: none
};

// Limits of the counts that the options accept; --help and the README give them with their
// reasons (previewLimitsHelp).
constexpr int kMaxSamples = 2000;
constexpr int kMaxSubdivisions = 100;
// Per direction, (samples - 1) * subdivisions + 1: the plug-in holds the refined grid as doubles
// and draws every point, and 2001 x 2001 already takes seconds and a quarter of a gigabyte.
constexpr int kMaxRefinedPoints = 2001;
constexpr int kMinImageSide = 16;
constexpr int kMaxImageSide = 8192;
// The framebuffer (four samples a pixel, colour and depth) takes some 43 bytes a pixel. On Linux
// 8192 x 8192 takes 3 GB; a 32-bit Windows process finds no room beyond about 4800 x 4800, so
// its build stops at 4096 x 4096, which leaves space for the plug-in's grids.
#if defined(_WIN32)
constexpr long long kMaxImagePixels = 4096LL * 4096;
#else
constexpr long long kMaxImagePixels = 8192LL * 8192;
#endif

enum class OptionsOutcome {
    run,    // options holds what to draw
    help,   // text holds the help, to be printed; exit 0
    error,  // text holds one line (no newline) telling what is wrong; exit 2
};

struct OptionsResult {
    OptionsOutcome outcome;
    std::string text;
};

// The LIMITS section of --help: every limit of the options above, and why.
std::string previewLimitsHelp();

// Reads argv[1..argc-1] into `options` (which holds the defaults on entry). `builtInHelp` is shown
// at the end of --help (the functions), before the limits.
OptionsResult readPreviewOptions(int argc, const char *const *argv, PreviewOptions &options,
                                 const std::string &builtInHelp);
