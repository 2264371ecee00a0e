// The accuracy's lines and the error map's file.
#include "tools/preview/accuracy/accuracy_report.h"

#include <cmath>
#include <cstring>

#include "tools/preview/accuracy/error_map.h"
#include "tools/preview/output/number_text.h"
#include "tools/preview/output/output_file.h"
#include "tools/preview/output/picture_file.h"
#include "tools/preview/output/shell_quoting.h"

namespace {

// Three digits are enough for errors and ratios; coordinates, and errors compared with a
// tolerance, ask shortNumber for six instead.
std::string number(double value) {
    return shortNumber(value, 3);
}

std::string counts(int x, int y) {
    return std::to_string(x) + " x " + std::to_string(y);
}

// Whether `argument` is `option` or `option=VALUE`; `withValue` tells which.
bool isOption(const char *argument, const char *option, bool &withValue) {
    // A matching prefix is not enough, the next character decides: "--samples-x=9" matches with a
    // value, "--samples-x" without one, and "--samples-xy" not at all. When the prefix differs,
    // `withValue` keeps its old content, which toleranceLine relies on.
    const size_t length = std::strlen(option);
    if (std::strncmp(argument, option, length) != 0) return false;
    withValue = argument[length] == '=';
    return argument[length] == '\0' || withValue;
}

}  // namespace

std::vector<std::string> accuracyLines(const AccuracyReport &r) {
    // These two returns come first because the largest error, its place and the rms mean something
    // only once a point has been compared.
    if (!r.measured) return {"accuracy: not measured, the library's refinement refused the grid"};
    if (r.compared == 0)
        return {
            "accuracy: nothing to compare: f(x, y) or its spline is not a finite number at "
            "every one of the " +
            counts(r.columns, r.rows) + " refined points"};
    std::string line = "accuracy of the " + counts(r.columns, r.rows) +
                       " refined points: largest error " + number(r.largest) +
                       " at x = " + shortNumber(r.largestX, 6) +
                       ", y = " + shortNumber(r.largestY, 6) + " (refined column " +
                       std::to_string(r.largestColumn) + ", row " + std::to_string(r.largestRow) +
                       "), rms " + number(r.rms);
    // Samples that are all equal give a range of 0, and the ratio is then left out instead of
    // dividing by it. Samples from 2 to 6 with a largest error of 0.1 give 0.025.
    const double range = r.sampleMaximum - r.sampleMinimum;
    if (range > 0.0) line += "; " + number(r.largest / range) + " of the samples' range";
    if (r.nonFinite > 0)
        line += "; " + std::to_string(r.nonFinite) + " points not finite, left out";
    // The spline can still be compared with the function at refined points when no sample is
    // finite, so the accuracy line stays and just the overshoot is given up.
    if (!r.finiteSamples) return {line, "overshoot: not measured, no sample is a finite number"};
    const RangeText samples = rangeText(r.sampleMinimum, r.sampleMaximum, 3);
    return {line, "overshoot: " + number(r.overshootAbove) + " above the samples' largest value " +
                      samples.high + ", " + number(r.overshootBelow) + " below their smallest " +
                      samples.low};
}

std::string toleranceLine(const ToleranceSearch &s, double tolerance, int argc,
                          const char *const *argv) {
    const std::string asked = "tolerance " + number(tolerance) + ": ";
    // Infinity is largestError's mark for counts without a usable error, not a size, so it has to
    // be caught before the next branch prints `largest` as a number.
    if (!s.reached && std::isinf(s.largest))
        return asked +
               "not reached: the function or its spline is not a finite number at some "
               "refined points";
    if (!s.reached)
        return asked + "not reached within the limits: the most samples, " +
               counts(s.mostX, s.mostY) + " at these subdivisions, give a largest error of " +
               number(s.largest);
    // Holds pointers, not copies: into `argv`, and later into `x` and `y`, which must therefore
    // live until shellCommandLine has run.
    std::vector<const char *> kept;
    const char *const replaced[] = {"--samples-x", "--samples-y", "--tolerance", "--accuracy",
                                    "--error-map"};
    for (int a = 1; a < argc; ++a) {
        // Reset for each argument. Once an option has matched, the remaining ones differ in their
        // prefix and leave `withValue` alone, so it still describes the match after the loop.
        bool dropped = false, withValue = false;
        for (const char *option : replaced)
            if (isOption(argv[a], option, withValue)) dropped = true;
        if (!dropped) {
            kept.push_back(argv[a]);
            continue;
        }
        // --accuracy takes no value, but the other replaced options do. In "--samples-x 9
        // --accuracy" the 9 is skipped with its option, and the argument after --accuracy is
        // looked at as usual. An option at the very end moves `a` past argc, which just ends the
        // loop.
        const bool flag = std::strcmp(argv[a], "--accuracy") == 0;
        if (!withValue && !flag) ++a;  // its value follows
    }
    const std::string x = std::to_string(s.samplesX), y = std::to_string(s.samplesY);
    kept.insert(kept.end(), {"--samples-x", x.c_str(), "--samples-y", y.c_str()});
    // The loop started at 1, so the program's name is put back in front last.
    kept.insert(kept.begin(), argv[0]);
    // Six digits, so that an error just below the tolerance does not show as equal to it.
    auto fewer = [](double error) {
        // A measured error is an absolute value and so not negative; a negative one means that no
        // smaller count was tried. findSamplesForTolerance measures the neighbour only for counts
        // above 2.
        return error < 0.0 ? std::string("none fewer") : shortNumber(error, 6);
    };
    return asked + counts(s.samplesX, s.samplesY) + " samples give a largest error of " +
           shortNumber(s.largest, 6) + " (one fewer along x: " + fewer(s.fewerX) +
           ", along y: " + fewer(s.fewerY) +
           "): " + shellCommandLine(static_cast<int>(kept.size()), kept.data());
}

bool reportAccuracy(const PreviewOptions &options, const DrawnSurface &surface,
                    const SurfaceFunction &function, int argc, const char *const *argv,
                    std::FILE *stream, PendingFile &errorMap, bool &compared, std::string &error) {
    // Measured whichever option was given, since both the lines and the map draw on this report.
    // The tolerance search below makes its own measurements at other counts.
    const AccuracyReport report = measureAccuracy(options, surface, function);
    // Set before any return, because a true result alone does not tell the caller whether a map
    // was written.
    compared = report.compared > 0;
    std::vector<std::string> lines;
    if (options.accuracy) lines = accuracyLines(report);
    if (options.tolerance > 0.0)
        lines.push_back(toleranceLine(findSamplesForTolerance(options, function, options.tolerance),
                                      options.tolerance, argc, argv));
    for (const std::string &line : lines)
        std::fprintf(stream, "surface-preview: %s\n", line.c_str());
    // Having nothing to compare is not a failure: the lines are already printed, and `compared`
    // tells the caller that the map was skipped.
    if (options.errorMap.empty() || !compared) return true;

    const Picture map =
        errorMapPicture(report, "|spline - f| for z = " + options.function + ", " +
                                    counts(report.columns, report.rows) + " refined points");
    if (!writePictureFile(errorMap, map, shellCommandLine(argc, argv), error)) return false;
    // Starting from the largest error is sound because at least one point was compared, so the
    // smallest error cannot lie above it.
    double smallest = report.largest;
    for (double e : report.errors)
        if (e < smallest) smallest = e;  // false for the NaN of a point left out
    const RangeText errors = rangeText(smallest, report.largest, 3);
    std::fprintf(stream, "surface-preview: wrote %s: %s, the error map, |error| %s to %s\n",
                 outputName(errorMap).c_str(), counts(map.width, map.height).c_str(),
                 errors.low.c_str(), errors.high.c_str());
    return true;
}
