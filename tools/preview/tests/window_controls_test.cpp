// The window's input rules: the limits that keys keep, and the headless command line of a view,
// which must read back as the same view.
#include "tools/preview/window/window_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Parses the arguments with the real command-line reader, so writer and reader are tested against
// each other. The array holds pointers into the caller's strings, which have to outlive the call.
// The outcome is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value.
PreviewOptions readBack(const std::vector<std::string> &arguments) {
    std::vector<const char *> argv = {"surface-preview"};
    for (const std::string &argument : arguments)
        argv.push_back(argument.c_str());
    PreviewOptions options;
    const OptionsResult result =
        readPreviewOptions(static_cast<int>(argv.size()), argv.data(), options, "");
    EXPECT_EQ(result.outcome, OptionsOutcome::run) << result.text;
    return options;
}

// The function and the file name both begin with a minus sign and still have to be read as values.
// Numbers such as 1.0 / 3.0 are compared exactly, so they must be written with enough digits to
// give the same double.
TEST(WindowControls, TheHeadlessArgumentsReadBackAsTheSameView) {
    PreviewOptions view;
    view.function = "-x*y";
    view.xMin = -0.1;
    view.xMax = 1.0 / 3.0;
    view.samplesX = 7;
    view.subdivisionsY = 9;
    view.azimuth = -47.5;
    view.elevation = -12.25;
    view.zoom = 1.25 * 1.25 * 1.25;
    view.legend = false;
    view.width = 321;
    view.height = 123;
    const double fitted = 0.1 + 0.2;  // no short decimal
    const PreviewOptions read = readBack(headlessArguments(view, fitted, "-picture.png"));
    EXPECT_EQ(read.function, view.function);
    EXPECT_EQ(read.xMin, view.xMin);
    EXPECT_EQ(read.xMax, view.xMax);
    EXPECT_EQ(read.samplesX, 7);
    EXPECT_EQ(read.subdivisionsY, 9);
    EXPECT_EQ(read.azimuth, view.azimuth);
    EXPECT_EQ(read.elevation, view.elevation);
    EXPECT_EQ(read.zoom, view.zoom);
    // The view itself was left fitted (0); the command line carries the scale passed in, so the
    // picture does not depend on fitting again.
    EXPECT_EQ(read.zScale, fitted);
    EXPECT_FALSE(read.legend);
    EXPECT_EQ(read.width, 321);
    EXPECT_EQ(read.height, 123);
    EXPECT_EQ(read.output, "-picture.png");
    EXPECT_FALSE(read.window);
}

// The brackets step both axes and the letters one, with capitals going up. The result tells
// whether anything changed, so a key at its limit returns false.
TEST(WindowControls, SubdivisionKeysStayWithinTheLimits) {
    PreviewOptions options;
    options.subdivisionsX = 1;
    options.subdivisionsY = 2;
    EXPECT_TRUE(applyViewKey('[', 1.0, options));  // y moves, x is at its least
    EXPECT_EQ(options.subdivisionsX, 1);
    EXPECT_EQ(options.subdivisionsY, 1);
    EXPECT_FALSE(applyViewKey('[', 1.0, options));
    EXPECT_FALSE(applyViewKey('x', 1.0, options));
    EXPECT_TRUE(applyViewKey('Y', 1.0, options));
    EXPECT_EQ(options.subdivisionsY, 2);

    // 25 samples: at most 2000 / 24 = 83 subdivisions keep 2001 refined points.
    options.subdivisionsX = 83;
    // One more would give 24 * 84 + 1 = 2017 refined points.
    EXPECT_FALSE(applyViewKey('X', 1.0, options));
    EXPECT_EQ(options.subdivisionsX, 83);
    // With 2 samples there is one interval, so the refined points are far from their limit and
    // kMaxSubdivisions is what holds. The result is not checked, as y can still move.
    options.samplesX = 2;
    options.subdivisionsX = kMaxSubdivisions;
    applyViewKey(']', 1.0, options);
    EXPECT_EQ(options.subdivisionsX, kMaxSubdivisions);
}

TEST(WindowControls, TheZScaleKeysStepFromTheScaleInEffect) {
    PreviewOptions options;  // fitted
    EXPECT_TRUE(applyViewKey('Z', 0.5, options));
    EXPECT_EQ(options.zScale, 0.5 * kStepFactor);
    EXPECT_TRUE(applyViewKey('z', options.zScale, options));
    EXPECT_EQ(options.zScale, 0.5);
    EXPECT_FALSE(applyViewKey('k', 0.5, options));
    // Keys that come before the next frame: the scale in effect is still the one drawn.
    EXPECT_TRUE(applyViewKey('Z', 0.5, options));
    // The second press steps from the stored scale, not from the 0.5 passed again; otherwise one
    // step would be lost.
    EXPECT_TRUE(applyViewKey('Z', 0.5, options));
    EXPECT_EQ(options.zScale, 0.5 * kStepFactor * kStepFactor);
}

// The offsets count from the view at the start of the drag, not from the last position, so the
// second call begins at 80 degrees again although the first ended at 90.
TEST(WindowControls, TheDragTurnsAndKeepsTheElevationWithinItsRange) {
    PreviewOptions start;
    start.azimuth = 10.0;
    start.elevation = 80.0;
    PreviewOptions options;
    dragView(start, -30.0, 50.0, options);
    EXPECT_EQ(options.azimuth, 10.0 - 30.0 * kDegreesPerPixel);
    EXPECT_EQ(options.elevation, 90.0);
    dragView(start, 0.0, -400.0, options);
    EXPECT_EQ(options.elevation, -90.0);
}

// The number goes before the extension, and a name without one gets .png. The dot in the directory
// a.b is not taken for an extension.
TEST(WindowControls, SavedPicturesAfterTheFirstAreNumbered) {
    EXPECT_EQ(savedPictureName("view.png", 1), "view.png");
    EXPECT_EQ(savedPictureName("out/view.png", 3), "out/view-3.png");
    EXPECT_EQ(savedPictureName("a.b/view", 2), "a.b/view-2.png");
}

// Returns whether the size changed. A size of zero is ignored instead of being raised to the least
// side.
TEST(WindowControls, ThePictureFollowsTheWindowsSizeWithinItsLimits) {
    PreviewOptions options;
    EXPECT_TRUE(followWindowSize(1000, 700, options));
    EXPECT_EQ(options.width, 1000);
    EXPECT_EQ(options.height, 700);
    EXPECT_FALSE(followWindowSize(1000, 700, options));
    EXPECT_FALSE(followWindowSize(0, 0, options));  // minimised
    EXPECT_EQ(options.width, 1000);
    EXPECT_TRUE(followWindowSize(3, 9000, options));
    EXPECT_EQ(options.width, kMinImageSide);
    EXPECT_EQ(options.height, kMaxImageSide);
    // The width keeps its full side here, so if the product passes the pixel limit it is the
    // height that gives way.
    EXPECT_TRUE(followWindowSize(kMaxImageSide, kMaxImageSide, options));
    EXPECT_EQ(options.width, kMaxImageSide);
    EXPECT_LE(static_cast<long long>(options.width) * options.height, kMaxImagePixels);
}

TEST(WindowControls, NumbersAreWrittenShortAndExact) {
    EXPECT_EQ(exactNumber(30.0), "30");
    EXPECT_EQ(exactNumber(-47.5), "-47.5");
    // This sum is not the double nearest to 0.3, so a shortened "0.3" would read back as a
    // different number.
    EXPECT_EQ(std::stod(exactNumber(0.1 + 0.2)), 0.1 + 0.2);
}

}  // namespace
