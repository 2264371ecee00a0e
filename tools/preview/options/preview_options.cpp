// Reads surface-preview's command line with CLI11. Every value is taken as text and converted
// here, so that each mistake gets one line that names the option and the value.
#include "tools/preview/options/preview_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/preview/output/number_text.h"

namespace {

// A mistake in the command line; its text is the one line shown to the user.
struct OptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text goes in as typed, without escaping, so an empty value shows up as "" in the message and
// not as a gap.
std::string inQuotes(const std::string &text) {
    return "\"" + text + "\"";
}

// Converts the whole of `text` or throws an OptionError that starts with `name`, the option as the
// user knows it. An exponent is fine, so 1e3 gives 1000, while 3abc stops at the a and is refused.
double readNumber(const std::string &name, const std::string &text) {
    const char *begin = text.c_str();
    char *end = nullptr;
    errno = 0;
    const double value = std::strtod(begin, &end);
    // strtod skips leading spaces by itself, so these are refused by hand. Empty text needs its
    // own test too: `end` then points at the terminating NUL, which would look like a number read
    // to its end.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) != 0 || *end != '\0')
        throw OptionError(name + ": " + inQuotes(text) + " is not a number");
    // The words nan and inf parse as numbers, and 1e999 overflows to infinity; all three end here.
    // A value too small for a double, such as 1e-999, comes back as zero or close to it and
    // passes, so a caller that needs more than zero must check that itself.
    if (!std::isfinite(value))
        throw OptionError(name + ": " + inQuotes(text) + " is not a finite number");
    return value;
}

// Takes a decimal whole number from `least` to `most`, both included. Base 10 is fixed, so 010 is
// ten and not an octal eight.
int readCount(const std::string &name, const std::string &text, int least, int most) {
    const char *begin = text.c_str();
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])) != 0 || *end != '\0') {
        // Only where a number would end tells a fraction from a word.
        (void)std::strtod(begin, &end);
        // Decides between two messages: for 2.5 strtod reaches the end of the text, so it is a
        // number but not a whole one, while 2.5x or abc is no number at all. Empty text would also
        // leave `end` at the NUL and is therefore excluded.
        const bool number = !text.empty() && *end == '\0';
        throw OptionError(name + ": " + inQuotes(text) +
                          (number ? " is not a whole number" : " is not a number"));
    }
    // strtol clamps a value that does not fit a long and sets ERANGE, which is why errno is
    // cleared before the call. The message shows the text and not `value`, so that the user sees
    // the digits as typed and not the clamped number.
    if (errno == ERANGE || value < least || value > most)
        throw OptionError(name + " must be from " + std::to_string(least) + " to " +
                          std::to_string(most) + ", not " + text);
    // Both bounds are ints and `value` lies between them, so the narrowing loses nothing even
    // where long is wider than int.
    return static_cast<int>(value);
}

// Throws when options that set the same values are given together.
void exclusive(const CLI::App &app, const std::string &both,
               std::initializer_list<const char *> each) {
    // Counts how often an option was given and ignores its value, so repeating a default still
    // conflicts. The names must be ones added to `app`: for others CLI11 throws an error of its
    // own that is not an OptionError.
    if (app.count(both) == 0) return;
    for (const char *one : each)
        if (app.count(one) > 0)
            throw OptionError(std::string(one) + " cannot be used together with " + both +
                              " (see --help)");
}

// The texts given for one sampled direction.
struct AxisTexts {
    // An option that was not given leaves its text empty, but so does one given as "". Readers
    // therefore ask app.count whether to convert a text and do not test it for emptiness.
    std::string minimum, maximum, range, samples, subdivisions;
};

// The four references come in holding the defaults and are overwritten just for the options given.
// If a check throws, some may already have changed.
void readAxis(const CLI::App &app, char axis, const AxisTexts &texts, double &minimum,
              double &maximum, int &samples, int &subdivisions) {
    const std::string prefix = std::string("--") + axis + "-";
    // readPreviewOptions has already refused a range together with a minimum or maximum, so this
    // block and the two lines after it do not compete for the same value.
    if (app.count(prefix + "range") > 0) {
        // Splits at the first comma: -1,1 gives -1 and 1. Anything odd is left to readNumber, so
        // 1,2,3 fails on "2,3", a missing end fails as empty text, and a space after the comma is
        // refused as well.
        const std::string::size_type comma = texts.range.find(',');
        if (comma == std::string::npos)
            throw OptionError(prefix + "range: " + inQuotes(texts.range) + " is not MIN,MAX");
        minimum = readNumber(prefix + "range", texts.range.substr(0, comma));
        maximum = readNumber(prefix + "range", texts.range.substr(comma + 1));
    }
    // One end may be given alone, and the other keeps its default. With the default maximum of 3,
    // --x-min 3 is refused below as empty, while --x-min 5 passes as a range that runs downwards
    // from 5 to 3.
    if (app.count(prefix + "min") > 0) minimum = readNumber(prefix + "min", texts.minimum);
    if (app.count(prefix + "max") > 0) maximum = readNumber(prefix + "max", texts.maximum);
    // Every sample would lie at the one point: the plug-in would draw a line, not a surface.
    if (minimum == maximum)
        throw OptionError(std::string("the ") + axis + " range from " + shortNumber(minimum, 17) +
                          " to " + shortNumber(maximum, 17) + " is empty: its ends must differ");
    const std::string samplesName = std::string("--samples-") + axis;
    const std::string subdivisionsName = std::string("--subdivisions-") + axis;
    const bool samplesGiven = app.count(samplesName) > 0;
    const bool subdivisionsGiven = app.count(subdivisionsName) > 0;
    if (samplesGiven) samples = readCount(samplesName, texts.samples, 2, kMaxSamples);
    if (subdivisionsGiven)
        subdivisions = readCount(subdivisionsName, texts.subdivisions, 1, kMaxSubdivisions);
    // Each of the samples - 1 steps is split into `subdivisions` parts, and the last sample closes
    // the row: 25 samples and 4 subdivisions give 24 x 4 + 1 = 97 points. The cast comes before
    // the product, so that it is computed in 64 bits.
    const long long refined = static_cast<long long>(samples - 1) * subdivisions + 1;
    // With --grid the table's shape gives the samples; they are checked when it is read.
    if (refined <= kMaxRefinedPoints || app.count("--grid") > 0) return;

    // Names what was asked for, and the largest value of each count that fits with the other;
    // the count that was left at its default is the one to change first.
    const std::string samplesSetting = samplesName + " " + std::to_string(samples);
    const std::string subdivisionsSetting = subdivisionsName + " " + std::to_string(subdivisions);
    const std::string asked =
        samplesGiven && subdivisionsGiven ? samplesSetting + " with " + subdivisionsSetting
        : samplesGiven ? samplesSetting + " with the default " + subdivisionsSetting
                       : subdivisionsSetting + " with the default " + samplesSetting;
    // Solves the formula for `refined` the other way, with the samples held. The division rounds
    // down so that the advice fits: if the limit were 2001, 500 samples would allow 2000 / 499 = 4
    // subdivisions, which makes 1997 points. The divisor is at least 1, as a count read here
    // starts at 2.
    const std::string fewerSubdivisions =
        subdivisionsName + " " + std::to_string((kMaxRefinedPoints - 1) / (samples - 1));
    // The same with the subdivisions held; the 1 is added because n steps need n + 1 samples. With
    // a limit of 2001 and 100 subdivisions this gives 2000 / 100 + 1 = 21 samples, exactly 2001
    // points.
    const std::string fewerSamples =
        samplesName + " " + std::to_string((kMaxRefinedPoints - 1) / subdivisions + 1);
    const std::string remedy = subdivisionsGiven && !samplesGiven
                                   ? fewerSamples + " or " + fewerSubdivisions
                                   : fewerSubdivisions + " or " + fewerSamples;
    throw OptionError(asked + " gives " + std::to_string(refined) + " refined points along " +
                      axis + "; the limit is " + std::to_string(kMaxRefinedPoints) + ": use " +
                      remedy);
}

// The output is a PNG file: a name with another extension is a mistake. A name without one (a
// device such as /dev/null, a FIFO) and "-" (standard output) are taken as they are.
// A name with an extension must end in one of `extensions` (lower case, the first one the
// file's kind); one without is taken as it is.
void checkOutputName(const std::string &path, const std::string &option,
                     const std::vector<std::string> &extensions, const std::string &writes) {
    // The directory is cut off first, so that a dot in it is not taken for an extension:
    // out.d/picture has none. Both kinds of slash count on every platform.
    const std::string::size_type slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string::size_type dot = name.rfind('.');
    // A dot at the very start marks a hidden file and not an extension, so .png alone is taken as
    // it is. A name that ends in a dot goes on with an empty extension, which matches nothing in
    // the lists used here and is refused.
    if (dot == std::string::npos || dot == 0) return;
    std::string extension = name.substr(dot + 1);
    // The list is in lower case, so this lets A.PNG through. tolower is undefined for negative
    // values, hence the step through unsigned char for names with bytes above 127.
    for (char &c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string &allowed : extensions)
        if (extension == allowed) return;
    std::string names;
    // Joins the list as a sentence would: one entry gives ".png", four give ".png, .svg, .pdf or
    // .eps". The first entry is tested before the last, so that a single one gets no " or ".
    for (size_t k = 0; k < extensions.size(); ++k)
        names += (k == 0 ? "" : k + 1 == extensions.size() ? " or " : ", ") + ("." + extensions[k]);
    throw OptionError(option + " " + inQuotes(path) + ": " + writes +
                      "; give a name that ends in " + names);
}

std::string pictureSize(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// CLI11's own messages, reworded as this program's: one line that names what is wrong.
std::string parseErrorText(const CLI::ParseError &error, CLI::App &app) {
    // CLI11 reports what it could not place all at once; the first leftover alone is named, to
    // keep the message to one line.
    if (dynamic_cast<const CLI::ExtrasError *>(&error) != nullptr) {
        const std::vector<std::string> extras = app.remaining();
        const std::string first = extras.empty() ? std::string() : extras.front();
        // A lone "-" is an ordinary argument and not an option, hence the length test.
        if (first.size() > 1 && first[0] == '-') return "unknown option " + inQuotes(first);
        return "unexpected argument " + inQuotes(first);
    }
    std::string what = error.what();
    // This leans on the wording of CLI11's messages: the option's name stands before the first
    // colon, and "At Most" marks a surplus of values. If a CLI11 update changes that wording,
    // these two messages change with it. Without a colon the whole text would serve as the name.
    if (dynamic_cast<const CLI::ArgumentMismatch *>(&error) != nullptr) {
        const std::string name = what.substr(0, what.find(':'));
        if (what.find("At Most") != std::string::npos) return name + " is given too many values";
        return name + " needs a value";
    }
    return what;
}

// --accuracy, --tolerance, --error-map and --grid: the accuracy needs the true function, which a
// table of values does not have; the table's shape gives the sample counts.
void readAccuracyOptions(const CLI::App &app, const std::string &tolerance,
                         PreviewOptions &options) {
    // This must run before readAxis, which skips its check of the refined points when --grid is
    // given and relies on the conflict with the sample counts having been refused here.
    exclusive(app, "--grid", {"--function", "--samples-x", "--samples-y"});
    for (const char *needsFunction : {"--accuracy", "--tolerance", "--error-map"})
        if (app.count("--grid") > 0 && app.count(needsFunction) > 0)
            throw OptionError(std::string(needsFunction) +
                              " needs a function: a --grid table has no true values to compare "
                              "the refinement with");
    // The accuracy is switched on here and not switched off otherwise, so that a plain --accuracy,
    // already stored by the parse, is kept.
    if (app.count("--tolerance") > 0) {
        options.tolerance = readNumber("--tolerance", tolerance);
        if (!(options.tolerance > 0.0))
            throw OptionError("--tolerance must be greater than 0, not " + tolerance);
        options.accuracy = true;
    }
    // "-" stands for standard output with --output alone. An empty name has to be caught here,
    // because checkFileNames looks at the error map's name just when it is not empty.
    if (app.count("--error-map") > 0 && (options.errorMap.empty() || options.errorMap == "-"))
        throw OptionError("--error-map needs a file name");
    if (app.count("--grid") > 0 && options.gridFile.empty())
        throw OptionError("--grid needs a file name");
    // Goes by whether an option was given, so a range typed with the default values still counts
    // as given.
    for (const char *range : {"--x-min", "--x-max", "--x-range", "--y-min", "--y-max", "--y-range"})
        options.rangesGiven = options.rangesGiven || app.count(range) > 0;
}

// --azimuth, --elevation, --z-scale and --zoom.
void readViewOptions(const CLI::App &app, const std::string &azimuth, const std::string &elevation,
                     const std::string &zScale, const std::string &zoom, PreviewOptions &options) {
    // Any finite angle is accepted, including ones beyond a full turn; the elevation below is
    // bounded, with -90 and 90 themselves allowed.
    if (app.count("--azimuth") > 0) options.azimuth = readNumber("--azimuth", azimuth);
    if (app.count("--elevation") > 0) {
        options.elevation = readNumber("--elevation", elevation);
        if (options.elevation < -90.0 || options.elevation > 90.0)
            throw OptionError("--elevation must be from -90 to 90 degrees, not " + elevation);
    }
    // Zero stands for "auto" in options.zScale. It cannot be mistaken for a user's factor, since
    // the branch for numbers demands more than 0. The word must be in lower case: Auto goes to
    // readNumber and is refused as not a number.
    if (app.count("--z-scale") > 0 && zScale == "auto") {
        options.zScale = 0.0;
    } else if (app.count("--z-scale") > 0) {
        options.zScale = readNumber("--z-scale", zScale);
        if (!(options.zScale > 0.0))
            throw OptionError("--z-scale must be greater than 0, not " + zScale);
    }
    if (app.count("--zoom") > 0) {
        options.zoom = readNumber("--zoom", zoom);
        if (!(options.zoom > 0.0) || !std::isfinite(options.zoom))
            throw OptionError("--zoom must be a number greater than 0, not " + zoom);
    }
}

// --width and --height, or --size, within the sides' and the pixels' limits.
void readPictureSize(const CLI::App &app, std::string width, std::string height,
                     const std::string &size, PreviewOptions &options) {
    // `width` and `height` are taken by value because --size puts its two halves into them; from
    // there on both ways of giving the size share the same checks.
    const bool sized = app.count("--size") > 0;
    if (sized) {
        // Splits at the first x: 1024x768 gives 1024 and 768, while 1024x768x2 leaves "768x2",
        // which readCount refuses. A missing side fails there too, as empty text.
        const std::string::size_type at = size.find_first_of("xX");
        if (at == std::string::npos)
            throw OptionError("--size: " + inQuotes(size) + " is not WIDTHxHEIGHT");
        width = size.substr(0, at);
        height = size.substr(at + 1);
    }
    // The messages name the option that the user typed, so a bad height inside --size is reported
    // as --size.
    const std::string widthName = sized ? "--size" : "--width";
    const std::string heightName = sized ? "--size" : "--height";
    if (sized || app.count("--width") > 0)
        options.width = readCount(widthName, width, kMinImageSide, kMaxImageSide);
    if (sized || app.count("--height") > 0)
        options.height = readCount(heightName, height, kMinImageSide, kMaxImageSide);
    // Checked after both sides are known, defaults included, as two sides within their limits can
    // still be too many pixels together: 8192 x 8192 is 67108864, four times the 16777216 that the
    // help gives for Windows.
    const long long pixels = static_cast<long long>(options.width) * options.height;
    if (pixels > kMaxImagePixels)
        throw OptionError(
            "a picture of " + pictureSize(options.width, options.height) + " has " +
            std::to_string(pixels) + " pixels; the Windows build draws at most " +
            std::to_string(kMaxImagePixels) + " (" + pictureSize(4096, 4096) + " or " +
            pictureSize(8192, 2048) + "), as a 32-bit process has no room for a larger " +
            "framebuffer: use a smaller " + (sized ? "--size" : "--width or --height"));
}

// The names of the files to write (and of the plug-in), each with a format that its writer takes.
void checkFileNames(const CLI::App &app, const PreviewOptions &options) {
    // Needs its own test, as checkOutputName would accept an empty name as one without an
    // extension.
    if (options.output.empty()) throw OptionError("--output needs a file name");
    // The same --output is judged by what will write it: view.svg is fine for a headless run but
    // refused with --window. Refusing it here tells the user before the window opens.
    if (options.window)
        checkOutputName(options.output, "--output", {"png"},
                        "the window saves its views as PNG files");
    else
        checkOutputName(options.output, "--output", {"png", "svg", "pdf", "eps"},
                        "surface-preview writes PNG, SVG, PDF and EPS files");
    if (!options.errorMap.empty())
        checkOutputName(options.errorMap, "--error-map", {"png"}, "the error map is a PNG file");
    if (app.count("--export-grid") > 0 && (options.exportGrid.empty() || options.exportGrid == "-"))
        throw OptionError("--export-grid needs a file name");
    if (!options.exportGrid.empty())
        checkOutputName(options.exportGrid, "--export-grid", {"csv"},
                        "the grid is written as a CSV table");
    // An empty plug-in name is an error just when the option was given; left out, it means the
    // plug-in beside the program.
    if (options.plugin.empty() && app.count("--plugin") > 0)
        throw OptionError("--plugin needs a file name");
}

}  // namespace

// The sample, subdivision and refined-point limits come from the constants, but the picture sizes,
// the z-scale and the elevation are written out. Whoever changes those limits or their checks must
// change this text as well.
std::string previewLimitsHelp() {
    return "LIMITS\n"
           "  --samples-x, -y     2 to " +
           std::to_string(kMaxSamples) +
           ".\n"
           "  --subdivisions-x, -y\n"
           "                      1 to " +
           std::to_string(kMaxSubdivisions) +
           "; and the refined points in each direction,\n"
           "                      (samples - 1) x subdivisions + 1, at most " +
           std::to_string(kMaxRefinedPoints) +
           ": the plug-in\n"
           "                      holds the refined grid as doubles and draws every point;\n"
           "                      2001 x 2001 points take seconds and about 270 MB.\n"
           "  --width, --height   16 to 8192 pixels a side. Windows: at most 16777216 pixels\n"
           "                      in all (4096 x 4096, or 8192 x 2048), as a 32-bit process\n"
           "                      has no room for a larger framebuffer; Linux: 8192 x 8192\n"
           "                      (some 3 GB of memory).\n"
           "  --z-scale           greater than 0.\n"
           "  --elevation         -90 to 90 degrees.\n";
}

// Works in two passes: CLI11 first stores the texts, then the helpers convert and check them.
// `options` must come in holding the defaults and is changed in place, so after an error it may be
// half filled and is to be used just when the outcome is run. Nothing is printed here; the help or
// the error line goes back to the caller.
OptionsResult readPreviewOptions(int argc, const char *const *argv, PreviewOptions &options,
                                 const std::string &builtInHelp) {
    CLI::App app{
        "Draws a function z = f(x, y) the way the host draws it: loads the plug-in, hands it the\n"
        "function as a node and the nine plot parameters, and writes what it draws as a PNG.\n",
        "surface-preview"};
    app.set_help_flag("-h,--help", "Show this help");
    app.get_formatter()->column_width(28);
    app.footer(builtInHelp + "\n" + previewLimitsHelp());

    // CLI11 keeps references to these strings and fills them during the parse, so they must live
    // until app.parse has returned.
    AxisTexts x, y;
    std::string azimuth, elevation, zScale, zoom, width, height, size;
    // Adds one option whose value is kept as text. With TakeLast a repeated option is no error and
    // the last one counts, so a user can append an option to a saved command line to override it.
    auto text = [&app](const char *names, std::string &into, const char *type, const char *help) {
        app.add_option(names, into, help)
            ->type_name(type)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    };
    // Options that are text anyway, such as this one and the file names, are bound straight to
    // `options` and keep their default when left out. Numbers go through the local strings.
    text("-f,--function", options.function, "EXPR",
         "f(x, y) as an expression, or a built-in name (default: peaks)");
    // The defaults and limits named in these help texts are plain words. They must be kept in step
    // by hand with the initial values and constants of the options.
    text("--x-min", x.minimum, "NUMBER", "x of the first column (default: -3)");
    text("--x-max", x.maximum, "NUMBER", "x of the last column (default: 3)");
    text("--x-range", x.range, "MIN,MAX", "Both at once, e.g. --x-range -1,1");
    text("--y-min", y.minimum, "NUMBER", "y of the first row (default: -3)");
    text("--y-max", y.maximum, "NUMBER", "y of the last row (default: 3)");
    text("--y-range", y.range, "MIN,MAX", "Both at once");
    text("--samples-x", x.samples, "N", "Samples along x, 2 to 2000 (default: 25; see LIMITS)");
    text("--samples-y", y.samples, "N", "Samples along y (default: 25)");
    text("--subdivisions-x", x.subdivisions, "N",
         "Spline-refined steps per sample step along x, 1 to 100 (default: 4; see LIMITS)");
    text("--subdivisions-y", y.subdivisions, "N", "The same along y (default: 4)");
    text("--azimuth", azimuth, "DEGREES",
         "Camera turn about the vertical; 0 looks along +y (default: -35)");
    text("--elevation", elevation, "DEGREES",
         "Camera height above the plate, -90 to 90 (default: 30)");
    text("--z-scale", zScale, "FACTOR|auto",
         "Vertical scale of the view, greater than 0, 1 as the values are; auto (the default) "
         "makes the drawing stand 1.3 times as high as the plate is wide, as its axes and letters "
         "do unscaled");
    text("--zoom", zoom, "FACTOR",
         "Magnify the framed picture about its middle, greater than 0 (default: 1)");
    text("--width", width, "PIXELS", "Picture width, 16 to 8192 (default: 800; see LIMITS)");
    text("--height", height, "PIXELS", "Picture height (default: 600)");
    text("--size", size, "WxH", "Both at once, e.g. --size 1024x768");
    text("-o,--output", options.output, "FILE",
         "The picture to write, - for standard output (default: surface.png): PNG, or by "
         "the name's extension .svg, .pdf (compressed) or .eps, the same frame as vectors "
         "with the legend's text as text");
    text("--plugin", options.plugin, "FILE",
         "The plug-in to load (default: the one beside this program)");
    app.add_flag("--window", options.window,
                 "Show the surface in a window to turn (drag), zoom (wheel) and refine (keys; "
                 "see README); s saves the view as the PNG that these options would write");
    // Just the text is held here; readAccuracyOptions converts it and sets options.tolerance.
    std::string tolerance;
    text("--tolerance", tolerance, "E",
         "Also find the fewest samples per direction whose largest error is below E, and the "
         "command line that uses them (implies --accuracy)");
    text("--error-map", options.errorMap, "FILE", "Write a heat map of the error as a PNG");
    text("--grid", options.gridFile, "FILE.csv",
         "Draw a table of values instead of a function (see GRID FILES)");
    text("--export-grid", options.exportGrid, "FILE.csv",
         "Write the grid that the plug-in draws (refined, as drawn) as a table that --grid "
         "reads, its x and y coordinates as the first row and column");
    app.add_flag("--accuracy", options.accuracy,
                 "Compare the refined grid that the plug-in draws with the function itself");
    // The flag is negative while the option is positive, so it is kept apart and turned round
    // after the parse.
    bool noLegend = false;
    app.add_flag(
        "--no-legend", noLegend,
        "Leave out the colour bar, the x and y ranges and the caption (pictures too small for "
        "them, under about 150 x 120 pixels, have none)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &) {
        // CallForHelp derives from ParseError in CLI11, so it must be caught first; otherwise
        // --help would be reported as a mistake.
        return {OptionsOutcome::help, app.help()};
    } catch (const CLI::ParseError &error) {
        return {OptionsOutcome::error, parseErrorText(error, app) + " (see --help)"};
    }

    try {
        // The conflicts are settled before any value is read, so that --x-range 0,1 --x-min abc is
        // reported as a conflict and not as a bad number. The first mistake found ends the checks,
        // so one line is returned even when there are several.
        exclusive(app, "--x-range", {"--x-min", "--x-max"});
        exclusive(app, "--y-range", {"--y-min", "--y-max"});
        exclusive(app, "--size", {"--width", "--height"});
        // The window draws views to turn and refine; the refinement's error is a headless report.
        exclusive(app, "--window", {"--accuracy", "--tolerance", "--error-map"});
        // Comes before the two readAxis calls, so that --grid with --samples-x 1 is reported as a
        // conflict and not as a count out of range.
        readAccuracyOptions(app, tolerance, options);
        readAxis(app, 'x', x, options.xMin, options.xMax, options.samplesX, options.subdivisionsX);
        readAxis(app, 'y', y, options.yMin, options.yMax, options.samplesY, options.subdivisionsY);
        readViewOptions(app, azimuth, elevation, zScale, zoom, options);
        options.legend = !noLegend;
        readPictureSize(app, width, height, size, options);
        // The names are checked here and no file is opened, so a wrong extension is found before
        // any drawing starts.
        checkFileNames(app, options);
    } catch (const OptionError &error) {
        return {OptionsOutcome::error, error.what()};
    }
    return {OptionsOutcome::run, std::string()};
}
