// End-to-end: a host program that exports the host's functions, loads the real plug-in module,
// and has it draw two known surfaces into an off-screen OpenGL context through a host-like view.
// It checks the picture as a person would (height colours from black through blue to cyan, the
// grey plate, the axes and their letters), that the GL state after each call equals the state
// before, and what the plug-in asked of the host. Writes the picture as a PNG.
//   plot_host MODULE PICTURE.png
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hostsim/framebuffer.h"
#include "hostsim/host_calls.h"
#include "hostsim/host_gl.h"
#include "hostsim/host_view.h"
#include "hostsim/offscreen_context.h"
#include "hostsim/plugin.h"
#include "hostsim/png_writer.h"

namespace {

int failures = 0;

void check(bool holds, const std::string &what) {
    std::printf("%s: %s\n", holds ? "ok  " : "FAIL", what.c_str());
    if (!holds) ++failures;
}

// --- The host side of a call -------------------------------------------------------------------

// The two nodes the host offers: handle 1 rises along x, handle 2 dips below the plate first.
// Every plot of this program runs over the unit square, so that x and y outside it are odd.
int outOfRangeEvaluations = 0;

double evaluateNode(uintptr_t node, double x, double y) {
    if (x < 0 || x > 1 || y < 0 || y > 1) ++outOfRangeEvaluations;
    return node == 1 ? 0.5 * x : 0.5 * x - 0.25;
}

// One call: node `handle` sampled at 12 x 12 points, refined twice in each direction.
HostCall plotCall(uintptr_t handle) {
    HostCall call;
    call.node = [handle](double x, double y) { return evaluateNode(handle, x, y); };
    setPlotParameters(call, handle, 0, 1, 12, 2, 0, 1, 12, 2);
    return call;
}

// --- GL state that the plug-in must leave as it found it ---------------------------------------

struct GlState {
    GLint matrixMode;
    GLdouble modelview[16];
    GLdouble projection[16];
    GLboolean lighting, cullFace, texture2D, depthTest, colorMaterial, blend, light0;
    GLdouble colour[4];
    GLdouble normal[3];
    GLfloat lineWidth;
    GLint attribDepth, modelviewDepth, projectionDepth;
};

GlState captureGlState() {
    GlState s{};
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
    glGetDoublev(GL_MODELVIEW_MATRIX, s.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, s.projection);
    s.lighting = glIsEnabled(GL_LIGHTING);
    s.cullFace = glIsEnabled(GL_CULL_FACE);
    s.texture2D = glIsEnabled(GL_TEXTURE_2D);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.colorMaterial = glIsEnabled(GL_COLOR_MATERIAL);
    s.blend = glIsEnabled(GL_BLEND);
    s.light0 = glIsEnabled(GL_LIGHT0);
    glGetDoublev(GL_CURRENT_COLOR, s.colour);
    glGetDoublev(GL_CURRENT_NORMAL, s.normal);
    glGetFloatv(GL_LINE_WIDTH, &s.lineWidth);
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &s.attribDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelviewDepth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &s.projectionDepth);
    return s;
}

void checkSameGlState(const GlState &before, const GlState &after, const std::string &call) {
    auto same = [](const void *a, const void *b, size_t bytes) {
        return std::memcmp(a, b, bytes) == 0;
    };
    check(before.matrixMode == after.matrixMode, call + ": matrix mode unchanged");
    check(same(before.modelview, after.modelview, sizeof before.modelview),
          call + ": model-view matrix restored");
    check(same(before.projection, after.projection, sizeof before.projection),
          call + ": projection matrix untouched");
    check(before.lighting == after.lighting, call + ": lighting enable restored");
    check(before.cullFace == after.cullFace, call + ": face culling enable restored");
    check(before.texture2D == after.texture2D, call + ": 2D texture enable restored");
    check(before.depthTest == after.depthTest && before.colorMaterial == after.colorMaterial &&
              before.blend == after.blend && before.light0 == after.light0,
          call + ": the host's other enables untouched");
    check(same(before.colour, after.colour, sizeof before.colour),
          call + ": current colour restored");
    check(same(before.normal, after.normal, sizeof before.normal),
          call + ": current normal restored");
    check(before.lineWidth == after.lineWidth, call + ": line width restored");
    check(before.attribDepth == after.attribDepth, call + ": attribute stack depth restored");
    check(before.modelviewDepth == after.modelviewDepth &&
              before.projectionDepth == after.projectionDepth,
          call + ": matrix stack depths restored");
}

// State of the host's own that differs from every value the plug-in sets, so that a missing
// restore shows: culling and 2D texturing on, lighting off (the plug-in turns it on), an odd
// colour, normal and line width, and one model-view matrix pushed already.
void setHostDrawingState() {
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glColor4d(0.7, 0.2, 0.1, 0.9);
    glNormal3d(0.3, 0.4, 0.5);
    glLineWidth(2.0f);
    glPushMatrix();
}

void clearHostDrawingState() {
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
}

// --- The picture ---------------------------------------------------------------------------------

constexpr int kWidth = 800;
constexpr int kHeight = 400;
constexpr int kViewWidth = kWidth / 2;  // two views side by side

struct Rgb {
    int r, g, b;
};

std::string describe(const Rgb &c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

// The pixel at a column and row of the picture, row 0 at the top.
Rgb pixelAt(const Picture &picture, int column, int row) {
    if (column < 0 || row < 0 || column >= picture.width || row >= picture.height)
        return {-1, -1, -1};
    const unsigned char *p =
        picture.rgb.data() + (static_cast<size_t>(row) * static_cast<size_t>(picture.width) +
                              static_cast<size_t>(column)) *
                                 3;
    return {p[0], p[1], p[2]};
}

// The mean colour of the 3 x 3 pixels around a picture position.
Rgb meanAround(const Picture &picture, double column, double row) {
    const int cx = static_cast<int>(std::lround(column));
    const int cy = static_cast<int>(std::lround(row));
    int r = 0, g = 0, b = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Rgb c = pixelAt(picture, cx + dx, cy + dy);
            r += c.r;
            g += c.g;
            b += c.b;
        }
    return {r / 9, g / 9, b / 9};
}

bool isAxisGrey(const Rgb &c) {
    return std::abs(c.r - 102) <= 12 && std::abs(c.g - 102) <= 12 && std::abs(c.b - 102) <= 12;
}

// Whether a grey line pixel lies within two pixels of a picture position (lines are 3 wide).
bool greyLineNear(const Picture &picture, double column, double row) {
    const int cx = static_cast<int>(std::lround(column));
    const int cy = static_cast<int>(std::lround(row));
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (isAxisGrey(pixelAt(picture, cx + dx, cy + dy))) return true;
    return false;
}

// A view of the plot as the host sets one up, in one half of the picture; the host does not
// blend, so the plate covers what lies below it.
struct HalfView {
    ViewMatrices matrices;
    Viewport viewport;
};

HalfView halfView(int half, uintptr_t node) {
    std::vector<double> surface;
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            surface.insert(surface.end(), {j / 11.0, i / 11.0, evaluateNode(node, j / 11.0, 0)});
    const ViewRequest request{30, 30, 1, kViewWidth, kHeight, surface};
    return {computeView(request), {half * kViewWidth, 0, kViewWidth, kHeight}};
}

// Where the plot's model point (x, y, value) lands in the picture.
void pictureOf(const HalfView &view, double x, double y, double value, double &column,
               double &row) {
    const double point[3] = {x, y, value};
    projectModelPoint(view.matrices, view.viewport.width, view.viewport.height, point, column, row);
    column += view.viewport.x;
}

Rgb surfaceColour(const Picture &picture, const HalfView &view, double x, double y, double value) {
    double column = 0, row = 0;
    pictureOf(view, x, y, value, column, row);
    return meanAround(picture, column, row);
}

bool lineAt(const Picture &picture, const HalfView &view, double x, double y, double value) {
    double column = 0, row = 0;
    pictureOf(view, x, y, value, column, row);
    return greyLineNear(picture, column, row);
}

// One call of the plug-in as the host makes it, with the state checked around it.
void drawThroughHost(DrawSplineFunction draw, const HalfView &view, uintptr_t node,
                     const std::string &name) {
    applyView(view.matrices, view.viewport, false);
    HostCall call = plotCall(node);
    outOfRangeEvaluations = 0;
    setHostDrawingState();
    const GlState before = captureGlState();
    const double result = drawThroughPlugin(draw, call);
    const GlState after = captureGlState();
    check(glGetError() == GL_NO_ERROR, name + ": no OpenGL error");
    checkSameGlState(before, after, name);
    clearHostDrawingState();

    check(result == 0.0, name + ": returns 0.0");
    check(call.parvalCalls == 9,
          name + ": nine parameters read, got " + std::to_string(call.parvalCalls));
    check(call.nodeCalls == 12 * 12,
          name + ": 12 x 12 samples, got " + std::to_string(call.nodeCalls));
    check(call.strayCalls == 0 && outOfRangeEvaluations == 0,
          name +
              ": every call with its context, index and handle, in range, eight zeros after "
              "x and y");
}

bool writePicture(const char *path, const Picture &picture) {
    std::FILE *file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    std::string error;
    const bool written = writePng(file, picture, error);
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MODULE PICTURE.png\n", argv[0]);
        return 2;
    }
    std::string error;
    OffscreenContext *context = createOffscreenContext(error);
    Framebuffer framebuffer;
    if (context == nullptr || !openFramebuffer(framebuffer, kWidth, kHeight, 0, error)) {
        std::fprintf(stderr, "no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    std::printf("OpenGL: %s\n", currentGlDescription().c_str());

    Plugin plugin;
    plugin.path = argv[1];
    const bool loaded = loadPlugin(plugin, error);
    check(loaded, std::string("the module loads and exports drawSplineFunction: ") + argv[1] +
                      (loaded ? "" : " (" + error + ")"));
    if (!loaded) return 1;

    // Left: 0.5 x over the unit square, all above the plate. Right: 0.5 x - 0.25, below the
    // plate where x < 0.5.
    const HalfView left = halfView(0, 1);
    drawThroughHost(plugin.draw, left, 1, "rising surface");
    const HalfView right = halfView(1, 2);
    drawThroughHost(plugin.draw, right, 2, "dipping surface");
    check(hostCallsOutsidePlots() == 0, "no host call outside a plot call");

    Picture pixels;
    check(readFramebuffer(framebuffer, pixels, error), "the picture is read back " + error);
    check(writePicture(argv[2], pixels), std::string("picture written to ") + argv[2]);

    // Rising surface: black at the low end, blue in the middle, cyan at the high end, and the
    // blue and green growing all the way along x.
    const Rgb low = surfaceColour(pixels, left, 0.03, 0.5, 0.015);
    check(low.r < 30 && low.g < 30 && low.b < 40, "the lowest part is black: " + describe(low));
    const Rgb middle = surfaceColour(pixels, left, 0.5, 0.5, 0.25);
    check(middle.r < 25 && middle.b > 85 && middle.b < 145 && middle.g > 30 &&
              middle.g < middle.b - 30,
          "the middle height is blue: " + describe(middle));
    for (double y : {0.1, 0.5, 0.9}) {
        const Rgb high = surfaceColour(pixels, left, 0.97, y, 0.485);
        check(high.r < 30 && high.g > 170 && high.b > 170 && std::abs(high.g - high.b) < 30,
              "the highest part is cyan at y " + std::to_string(y) + ": " + describe(high));
    }
    Rgb previous = surfaceColour(pixels, left, 0.1, 0.5, 0.05);
    bool growing = true;
    std::string steps = describe(previous);
    for (int k = 2; k <= 9; ++k) {
        const double x = k / 10.0;
        const Rgb c = surfaceColour(pixels, left, x, 0.5, 0.5 * x);
        growing = growing && c.b > previous.b + 4 && c.g >= previous.g && c.r < 30;
        steps += " " + describe(c);
        previous = c;
    }
    check(growing, "blue and green grow with the height: " + steps);

    // The axes and letters, grey, where nothing covers them: the z axis above the low corner, the
    // crossing of the X, the joint of the Y, the middle of the Z's top bar.
    check(lineAt(pixels, left, 0, 0, 0.8), "the z axis stands at the corner");
    check(lineAt(pixels, left, 1.175, 0, 0), "the X lies beyond the end of the x axis");
    check(lineAt(pixels, left, 0, 1.2, 0), "the Y lies beyond the end of the y axis");
    check(lineAt(pixels, left, 0, 0, 1.3), "the Z stands above the end of the z axis");
    const Rgb background = meanAround(pixels, 10, 10);
    const int expected = static_cast<int>(std::lround(kBackground[0] * 255));
    check(background.r == expected && background.g == expected && background.b == expected,
          "the background stays the host's: " + describe(background));

    // Dipping surface: the grey plate covers the part below it; the part above is coloured.
    const Rgb plate = surfaceColour(pixels, right, 0.2, 0.5, 0);
    check(isAxisGrey(plate), "the grey plate covers the part below it: " + describe(plate));
    const Rgb above = surfaceColour(pixels, right, 0.8, 0.5, 0.15);
    check(above.r < 30 && above.b > 140 && above.g > 100 && above.g < above.b,
          "the part above the plate is blue to cyan: " + describe(above));

    unloadPlugin(plugin);
    closeFramebuffer(framebuffer);
    destroyOffscreenContext(context);
    std::printf("%s\n", failures == 0 ? "all checks passed" : "some checks FAILED");
    return failures == 0 ? 0 : 1;
}
