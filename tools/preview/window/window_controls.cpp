// The window's input as changes of the options.
#include "tools/preview/window/window_controls.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// The subdivisions that the options accept for `samples` (preview_options.h).
int clampedSubdivisions(int wanted, int samples) {
    // With s samples in one direction, k subdivisions make (s - 1) * k + 1 points, so 41 samples
    // allow k up to (kMaxRefinedPoints - 1) / 40. The max keeps a single sample from dividing by
    // zero.
    const int mostRefined = (kMaxRefinedPoints - 1) / std::max(1, samples - 1);
    // std::clamp needs an upper bound of at least 1 here, which holds only while samples does not
    // exceed kMaxRefinedPoints.
    return std::clamp(wanted, 1, std::min(kMaxSubdivisions, mostRefined));
}

// Compares after clamping, so a step past a limit leaves the value alone and returns false.
bool setSubdivisions(int &subdivisions, int wanted, int samples) {
    const int clamped = clampedSubdivisions(wanted, samples);
    const bool changed = clamped != subdivisions;
    subdivisions = clamped;
    return changed;
}

}  // namespace

std::string exactNumber(double value) {
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room and its error code needs no check.
    char text[40];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero; the end pointer alone gives the length.
    return {text, end.ptr};
}

// dx and dy count from where the drag began, not from the previous event, because the result is
// always computed from `start`. From elevation 30, dy = 200 gives 130, held at 90, and moving back
// to dy = 100 gives 80. The azimuth is not wrapped.
void dragView(const PreviewOptions &start, double dx, double dy, PreviewOptions &options) {
    options.azimuth = start.azimuth + kDegreesPerPixel * dx;
    options.elevation = std::clamp(start.elevation + kDegreesPerPixel * dy, -90.0, 90.0);
}

bool applyViewKey(unsigned codepoint, double zScaleInEffect, PreviewOptions &options) {
    PreviewOptions &o = options;
    switch (codepoint) {
        case '[':
        case ']': {
            const int step = codepoint == ']' ? 1 : -1;
            // Both directions, whether or not the first changed.
            const bool alongX =
                setSubdivisions(o.subdivisionsX, o.subdivisionsX + step, o.samplesX);
            const bool alongY =
                setSubdivisions(o.subdivisionsY, o.subdivisionsY + step, o.samplesY);
            return alongX || alongY;
        }
        case 'x':
            return setSubdivisions(o.subdivisionsX, o.subdivisionsX - 1, o.samplesX);
        case 'X':
            return setSubdivisions(o.subdivisionsX, o.subdivisionsX + 1, o.samplesX);
        case 'y':
            return setSubdivisions(o.subdivisionsY, o.subdivisionsY - 1, o.samplesY);
        case 'Y':
            return setSubdivisions(o.subdivisionsY, o.subdivisionsY + 1, o.samplesY);
        case 'z':
            // A zScale of 0 stands for the fitted scale. The first key stores a real number, and
            // later keys build on that: with 0.5 in effect, Z twice gives 0.625, then 0.78125.
            o.zScale = (o.zScale != 0.0 ? o.zScale : zScaleInEffect) / kStepFactor;
            return true;
        case 'Z':
            o.zScale = (o.zScale != 0.0 ? o.zScale : zScaleInEffect) * kStepFactor;
            return true;
        case '+':
        case '=':
            zoomByWheel(1.0, o);
            return true;
        case '-':
            zoomByWheel(-1.0, o);
            return true;
        default:
            return false;
    }
}

void zoomByWheel(double steps, PreviewOptions &options) {
    // Steps multiply, so a step down exactly reverses the ratio of a step up, and fractional steps
    // work too.
    options.zoom *= std::pow(kStepFactor, steps);
}

bool followWindowSize(int width, int height, PreviewOptions &options) {
    if (width <= 0 || height <= 0) return false;
    const int newWidth = std::clamp(width, kMinImageSide, kMaxImageSide);
    int newHeight = std::clamp(height, kMinImageSide, kMaxImageSide);
    // Beyond the pixels that a picture may have, the picture keeps the width and loses rows.
    if (static_cast<long long>(newWidth) * newHeight > kMaxImagePixels)
        newHeight = static_cast<int>(kMaxImagePixels / newWidth);
    // Compared after limiting, so resizing a window that stays beyond the limits reports no
    // change.
    const bool changed = newWidth != options.width || newHeight != options.height;
    options.width = newWidth;
    options.height = newHeight;
    return changed;
}

std::string viewLine(const PreviewOptions &options, double zScaleInEffect) {
    return "view: azimuth " + exactNumber(options.azimuth) + ", elevation " +
           exactNumber(options.elevation) + ", zoom " + exactNumber(options.zoom) +
           ", subdivisions " + std::to_string(options.subdivisionsX) + " x " +
           std::to_string(options.subdivisionsY) + ", z-scale " + exactNumber(zScaleInEffect) +
           ", size " + std::to_string(options.width) + " x " + std::to_string(options.height);
}

// Each element is one whole argument, without shell quoting. Passing the scale in effect spares
// the headless run from fitting its own.
std::vector<std::string> headlessArguments(const PreviewOptions &options, double zScaleInEffect,
                                           const std::string &output) {
    // name=value throughout: a value that starts with a minus is then never taken for an option.
    std::vector<std::string> arguments = {
        "--function=" + options.function,
        "--x-range=" + exactNumber(options.xMin) + "," + exactNumber(options.xMax),
        "--y-range=" + exactNumber(options.yMin) + "," + exactNumber(options.yMax),
        "--samples-x=" + std::to_string(options.samplesX),
        "--samples-y=" + std::to_string(options.samplesY),
        "--subdivisions-x=" + std::to_string(options.subdivisionsX),
        "--subdivisions-y=" + std::to_string(options.subdivisionsY),
        "--azimuth=" + exactNumber(options.azimuth),
        "--elevation=" + exactNumber(options.elevation),
        "--z-scale=" + exactNumber(zScaleInEffect),
        "--zoom=" + exactNumber(options.zoom),
        "--size=" + std::to_string(options.width) + "x" + std::to_string(options.height),
    };
    if (!options.legend) arguments.emplace_back("--no-legend");
    if (!options.plugin.empty()) arguments.push_back("--plugin=" + options.plugin);
    arguments.push_back("--output=" + output);
    return arguments;
}

std::string savedPictureName(const std::string &output, int n) {
    const std::string &base = output;
    if (n == 1) return base;
    const std::string::size_type slash = base.find_last_of("/\\");
    const std::string::size_type dot = base.rfind('.');
    // A dot counts only after the last separator: for n = 2, "a.b/view.ppm" gives
    // "a.b/view-2.ppm", but "a.b/view" gives "a.b/view-2.png".
    const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = extension ? base.substr(0, dot) : base;
    return stem + "-" + std::to_string(n) + (extension ? base.substr(dot) : ".png");
}
