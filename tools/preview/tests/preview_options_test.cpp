// The command line: what each option sets, and the one line that each mistake gets.
#include "tools/preview/options/preview_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the parser as the program's main would: the program's name goes in at index 0, which the
// parser passes over, so a test lists only what follows it. The vector is a copy, so a row of a
// mistake table is left as it was. The last argument stands in for the list of functions, which
// the help test looks for in the help text.
OptionsResult readArguments(std::vector<const char *> arguments, PreviewOptions &options) {
    // The name goes in before size() and data() are read, as inserting changes the count and may
    // move the array.
    arguments.insert(arguments.begin(), "surface-preview");
    return readPreviewOptions(static_cast<int>(arguments.size()), arguments.data(), options,
                              "FUNCTIONS\n  peaks ...\n");
}

// The options start as the struct builds them, so this pins both the initial values and that a
// parse without arguments leaves them alone. The default counts give (25 - 1) * 4 + 1 = 97 refined
// points along each axis, well below the limit of 2001.
TEST(ReadPreviewOptions, NoArgumentsKeepTheDefaults) {
    PreviewOptions options;
    const OptionsResult result = readArguments({}, options);
    // A failed parse ends the test here and prints the parser's own line, instead of a row of
    // field mismatches.
    ASSERT_EQ(result.outcome, OptionsOutcome::run) << result.text;
    EXPECT_EQ(options.function, "peaks");
    EXPECT_EQ(options.xMin, -3.0);
    EXPECT_EQ(options.xMax, 3.0);
    EXPECT_EQ(options.yMin, -3.0);
    EXPECT_EQ(options.yMax, 3.0);
    EXPECT_EQ(options.samplesX, 25);
    EXPECT_EQ(options.samplesY, 25);
    EXPECT_EQ(options.subdivisionsX, 4);
    EXPECT_EQ(options.subdivisionsY, 4);
    EXPECT_EQ(options.width, 800);
    EXPECT_EQ(options.height, 600);
    EXPECT_EQ(options.output, "surface.png");
    EXPECT_EQ(options.plugin, "");
    EXPECT_EQ(options.zScale, 0.0);  // fitted
    EXPECT_TRUE(options.legend);
}

// The scale is 0 (fitted) from the start, so "auto" alone would prove nothing. Setting 2 first
// means that an ignored "auto" would leave 2 behind.
TEST(ReadPreviewOptions, TheZScaleFittedByNameAndTheLegendLeftOut) {
    PreviewOptions options;
    const OptionsResult result =
        readArguments({"--z-scale", "2", "--z-scale", "auto", "--no-legend"}, options);
    ASSERT_EQ(result.outcome, OptionsOutcome::run) << result.text;
    EXPECT_EQ(options.zScale, 0.0);
    EXPECT_FALSE(options.legend);
}

// Values start with a minus sign in several places and must be taken as values, not as options;
// --x-max=2 covers the spelling with an equals sign. Several numbers sit exactly on a limit that
// the mistake table tests from the other side: 2 samples, 1 subdivision, an elevation of -90, a
// width of 16 and a height of 8192. The limits are therefore inclusive.
TEST(ReadPreviewOptions, EveryOptionReachesItsField) {
    PreviewOptions options;
    const OptionsResult result = readArguments({"-f",        "x*y",
                                                "--x-min",   "-1.5",
                                                "--x-max=2", "--y-min",
                                                "-0.25",     "--y-max",
                                                "1e1",       "--samples-x",
                                                "7",         "--samples-y",
                                                "2",         "--subdivisions-x",
                                                "1",         "--subdivisions-y",
                                                "9",         "--azimuth",
                                                "-400",      "--elevation",
                                                "-90",       "--z-scale",
                                                "0.5",       "--width",
                                                "16",        "--height",
                                                "8192",      "-o",
                                                "out/p.png", "--plugin",
                                                "lib/x.so"},
                                               options);
    ASSERT_EQ(result.outcome, OptionsOutcome::run) << result.text;
    EXPECT_EQ(options.function, "x*y");
    EXPECT_EQ(options.xMin, -1.5);
    EXPECT_EQ(options.xMax, 2.0);
    EXPECT_EQ(options.yMin, -0.25);
    EXPECT_EQ(options.yMax, 10.0);
    EXPECT_EQ(options.samplesX, 7);
    EXPECT_EQ(options.samplesY, 2);
    EXPECT_EQ(options.subdivisionsX, 1);
    EXPECT_EQ(options.subdivisionsY, 9);
    // The azimuth is kept as given, neither wrapped into one turn nor limited, whereas the
    // elevation has to stay from -90 to 90.
    EXPECT_EQ(options.azimuth, -400.0);
    EXPECT_EQ(options.elevation, -90.0);
    EXPECT_EQ(options.zScale, 0.5);
    EXPECT_EQ(options.width, 16);
    EXPECT_EQ(options.height, 8192);
    EXPECT_EQ(options.output, "out/p.png");
    EXPECT_EQ(options.plugin, "lib/x.so");
}

// The extension is compared without regard to case, and a name that has none passes. The dot that
// starts "./.hidden" does not begin an extension, nor does the one in the directory v1.2 get in
// the way. A lone "-" after -o is a value as well.
TEST(ReadPreviewOptions, OutputNamesWithoutAnotherExtensionAreTaken) {
    for (const char *name : {"-", "/dev/null", "fifo", "Picture.PNG", "./.hidden", "v1.2/p.png",
                             "paper.svg", "Paper.PDF", "slide.eps"}) {
        // Fresh options for each name: one that was not stored would show the default, not the
        // name of the previous pass.
        PreviewOptions options;
        const OptionsResult result = readArguments({"-o", name}, options);
        EXPECT_EQ(result.outcome, OptionsOutcome::run) << name << ": " << result.text;
        EXPECT_EQ(options.output, name);
    }
}

// The combined options fill two fields each, and a range keeps its ends in the order given. A
// repeated option replaces its earlier value without an error, unlike --x-range followed by
// --x-max, which is a conflict.
TEST(ReadPreviewOptions, RangesSizesAndRepeatedOptions) {
    PreviewOptions options;
    OptionsResult result = readArguments({"--x-range", "-1,2", "--y-range=5,-5", "--size",
                                          "320x200", "--samples-x", "3", "--samples-x", "4"},
                                         options);
    ASSERT_EQ(result.outcome, OptionsOutcome::run) << result.text;
    EXPECT_EQ(options.xMin, -1.0);
    EXPECT_EQ(options.xMax, 2.0);
    EXPECT_EQ(options.yMin, 5.0);  // the ends need not be ordered
    EXPECT_EQ(options.yMax, -5.0);
    EXPECT_EQ(options.width, 320);
    EXPECT_EQ(options.height, 200);
    EXPECT_EQ(options.samplesX, 4);  // the last one counts

    // Help wins over the valid option before it and comes back as its own outcome, with the whole
    // text in the result.
    PreviewOptions help;
    result = readArguments({"--x-min", "1", "--help"}, help);
    ASSERT_EQ(result.outcome, OptionsOutcome::help);
    // Only these fragments are looked for, so the layout and the words around them can change
    // freely. The FUNCTIONS fragment is there because readArguments passes that text in; the
    // limits have to be spelled out as numbers.
    for (const char *name : {"--function",       "--x-min",          "--x-max",
                             "--x-range",        "--y-min",          "--y-max",
                             "--y-range",        "--samples-x",      "--samples-y",
                             "--subdivisions-x", "--subdivisions-y", "--azimuth",
                             "--elevation",      "--z-scale",        "--width",
                             "--height",         "--size",           "--output",
                             "--plugin",         "--help",           "FUNCTIONS\n  peaks",
                             "LIMITS\n",         "at most 2001",     "16777216 pixels",
                             "greater than 0"})
        EXPECT_NE(result.text.find(name), std::string::npos) << name;
}

// One row of a table: the arguments without the program's name, and the complete message expected
// for them. Comparing it with the result's std::string compares characters, not pointers.
struct Mistake {
    std::vector<const char *> arguments;
    const char *line;
};

// Messages use the long name even when the short one was typed, so -o reports as --output. An
// empty range is described by its axis, since its ends can come from different places: --y-min 3
// meets the default maximum of 3. The conflict of --size 9x9 with --width is reported although 9
// is also too small. 99999999999 does not fit a 32-bit int, yet has to appear in full, so it must
// not be narrowed before its range is checked.
TEST(ReadPreviewOptions, EachMistakeGetsOneLine) {
    // Refined points are (samples - 1) * subdivisions + 1, so 2000 samples with 4 subdivisions
    // give 1999 * 4 + 1 = 7997. Each suggestion keeps one count and takes the largest other that
    // stays within 2001: 2000 / 1999 = 1 subdivision, or 2000 / 4 + 1 = 501 samples. Divisions
    // round down, as in 2000 / 24 = 83. When both counts are given, the subdivisions are named
    // first. In the Windows rows each side is within its own limit and only the product is too
    // large: 8192 x 2049 is a single row of pixels over.
    const Mistake mistakes[] = {
        {{"--frob"}, "unknown option \"--frob\" (see --help)"},
        {{"-q", "1"}, "unknown option \"-q\" (see --help)"},
        {{"sin(x)"}, "unexpected argument \"sin(x)\" (see --help)"},
        {{"--x-min"}, "--x-min needs a value (see --help)"},
        {{"--x-range"}, "--x-range needs a value (see --help)"},
        {{"--x-range", "1"}, "--x-range: \"1\" is not MIN,MAX"},
        {{"--x-range", "1,1"}, "the x range from 1 to 1 is empty: its ends must differ"},
        {{"--y-min", "3"}, "the y range from 3 to 3 is empty: its ends must differ"},
        {{"--y-range", "1,z"}, "--y-range: \"z\" is not a number"},
        {{"--x-range", "1,2", "--x-max", "3"},
         "--x-max cannot be used together with --x-range (see --help)"},
        {{"--size", "9x9", "--width", "30"},
         "--width cannot be used together with --size (see --help)"},
        {{"--x-min", "abc"}, "--x-min: \"abc\" is not a number"},
        {{"--y-max", "1.5e"}, "--y-max: \"1.5e\" is not a number"},
        {{"--x-max", ""}, "--x-max: \"\" is not a number"},
        {{"--azimuth", " 3"}, "--azimuth: \" 3\" is not a number"},
        {{"--x-min", "nan"}, "--x-min: \"nan\" is not a finite number"},
        {{"--y-min", "1e999"}, "--y-min: \"1e999\" is not a finite number"},
        {{"--samples-x", "2.5"}, "--samples-x: \"2.5\" is not a whole number"},
        {{"--samples-y", "ten"}, "--samples-y: \"ten\" is not a number"},
        {{"--samples-x", "1"}, "--samples-x must be from 2 to 2000, not 1"},
        {{"--samples-y", "99999999999"}, "--samples-y must be from 2 to 2000, not 99999999999"},
        {{"--subdivisions-x", "0"}, "--subdivisions-x must be from 1 to 100, not 0"},
        // Too many refined points: the count left at its default is the first one to change.
        {{"--samples-x", "2000"},
         "--samples-x 2000 with the default --subdivisions-x 4 gives 7997 refined points along "
         "x; the limit is 2001: use --subdivisions-x 1 or --samples-x 501"},
        {{"--subdivisions-y", "100"},
         "--subdivisions-y 100 with the default --samples-y 25 gives 2401 refined points along "
         "y; the limit is 2001: use --samples-y 21 or --subdivisions-y 83"},
        {{"--samples-x", "1001", "--subdivisions-x", "3"},
         "--samples-x 1001 with --subdivisions-x 3 gives 3001 refined points along x; the limit "
         "is 2001: use --subdivisions-x 2 or --samples-x 667"},
        {{"--elevation", "90.5"}, "--elevation must be from -90 to 90 degrees, not 90.5"},
        {{"--z-scale", "0"}, "--z-scale must be greater than 0, not 0"},
        {{"--zoom=-2"}, "--zoom must be a number greater than 0, not -2"},
        {{"--width", "15"}, "--width must be from 16 to 8192, not 15"},
        {{"--size", "640"}, "--size: \"640\" is not WIDTHxHEIGHT"},
        {{"--size", "640x9000"}, "--size must be from 16 to 8192, not 9000"},
#if defined(_WIN32)
        {{"--size", "5000x5000"},
         "a picture of 5000 x 5000 has 25000000 pixels; the Windows build draws at most 16777216 "
         "(4096 x 4096 or 8192 x 2048), as a 32-bit process has no room for a larger "
         "framebuffer: use a smaller --size"},
        {{"--width", "8192", "--height", "2049"},
         "a picture of 8192 x 2049 has 16785408 pixels; the Windows build draws at most "
         "16777216 (4096 x 4096 or 8192 x 2048), as a 32-bit process has no room for a larger "
         "framebuffer: use a smaller --width or --height"},
#endif
        {{"-o", ""}, "--output needs a file name"},
        {{"-o", "out/picture.jpg"},
         "--output \"out/picture.jpg\": surface-preview writes PNG, SVG, PDF and EPS files; give "
         "a name that ends in .png, .svg, .pdf or .eps"},
        {{"-o", "a.png.txt"},
         "--output \"a.png.txt\": surface-preview writes PNG, SVG, PDF and EPS files; give a "
         "name that ends in .png, .svg, .pdf or .eps"},
        {{"--window", "-o", "view.svg"},
         "--output \"view.svg\": the window saves its views as PNG files; give a name that ends "
         "in .png"},
        {{"--export-grid", "g.txt"},
         "--export-grid \"g.txt\": the grid is written as a CSV table; give a name that ends in "
         ".csv"},
        {{"--export-grid", ""}, "--export-grid needs a file name"},
        {{"--export-grid", "-"}, "--export-grid needs a file name"},
        {{"--plugin", ""}, "--plugin needs a file name"},
    };
    // The rows are independent, and a failing one does not stop those after it.
    for (const Mistake &mistake : mistakes) {
        PreviewOptions options;
        const OptionsResult result = readArguments(mistake.arguments, options);
        // The expected line is printed with a failure to show which row it was, since the
        // arguments are not.
        EXPECT_EQ(result.outcome, OptionsOutcome::error) << mistake.line;
        // The whole text must match, so rewording a message or changing a limit means changing its
        // row here too.
        EXPECT_EQ(result.text, mistake.line);
    }
}

// Options that ask for measurements or replace the function by a table, together with the flags
// that the parser derives from them.
TEST(ReadPreviewOptions, TheAccuracyAndGridOptions) {
    PreviewOptions options;
    OptionsResult result = readArguments(
        {"--tolerance", "1e-4", "--error-map", "maps/e.png", "--x-min", "-1"}, options);
    ASSERT_EQ(result.outcome, OptionsOutcome::run) << result.text;
    EXPECT_TRUE(options.accuracy);  // implied by --tolerance
    EXPECT_EQ(options.tolerance, 1e-4);
    EXPECT_EQ(options.errorMap, "maps/e.png");
    // One end is enough to set this flag, even though the other three keep their defaults.
    EXPECT_TRUE(options.rangesGiven);

    // A second object, because the flags set by the first parse would otherwise still be true
    // below.
    PreviewOptions grid;
    // The table's shape gives the samples: the refined-point limit waits for it.
    result = readArguments({"--grid", "data.csv", "--subdivisions-x", "100"}, grid);
    // With the default 25 samples, 100 subdivisions would give 24 * 100 + 1 = 2401 refined points
    // and an error; with --grid the same value passes.
    ASSERT_EQ(result.outcome, OptionsOutcome::run) << result.text;
    EXPECT_EQ(grid.gridFile, "data.csv");
    EXPECT_FALSE(grid.accuracy);
    EXPECT_FALSE(grid.rangesGiven);

    // A table fixes its own samples, so a sample count beside it is a conflict. Accuracy is
    // measured against a function's true values, so --error-map and --tolerance are refused with a
    // table, each with a reason instead of the general conflict line. The window refuses the
    // accuracy options altogether.
    const Mistake mistakes[] = {
        {{"--tolerance", "0"}, "--tolerance must be greater than 0, not 0"},
        {{"--tolerance", "small"}, "--tolerance: \"small\" is not a number"},
        {{"--error-map", "-"}, "--error-map needs a file name"},
        {{"--error-map", "e.jpg"},
         "--error-map \"e.jpg\": the error map is a PNG file; give a name that ends in .png"},
        {{"--grid", ""}, "--grid needs a file name"},
        {{"--grid", "d.csv", "--samples-y", "3"},
         "--samples-y cannot be used together with --grid (see --help)"},
        {{"--grid", "d.csv", "--error-map", "e.png"},
         "--error-map needs a function: a --grid table has no true values to compare the "
         "refinement with"},
        {{"--grid", "d.csv", "--tolerance", "1"},
         "--tolerance needs a function: a --grid table has no true values to compare the "
         "refinement with"},
        {{"--window", "--accuracy"},
         "--accuracy cannot be used together with --window (see --help)"},
        {{"--window", "--error-map", "e.png"},
         "--error-map cannot be used together with --window (see --help)"},
    };
    for (const Mistake &mistake : mistakes) {
        // New options for each row, so that no row sees what an earlier one set, such as its grid
        // file.
        PreviewOptions o;
        result = readArguments(mistake.arguments, o);
        EXPECT_EQ(result.outcome, OptionsOutcome::error) << mistake.line;
        EXPECT_EQ(result.text, mistake.line);
    }
}

}  // namespace
