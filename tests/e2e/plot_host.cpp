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

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <GL/gl.h>

#include "hostlink/host_interface.h"
#include "tests/e2e/host_view.h"
#include "tests/e2e/offscreen_gl.h"
#include "tests/e2e/png_image.h"

namespace {

int failures = 0;

void check(bool holds, const std::string &what) {
    std::printf("%s: %s\n", holds ? "ok  " : "FAIL", what.c_str());
    if (!holds) ++failures;
}

// --- The host side of a call -------------------------------------------------------------------

// The nine parameters of one call; the call context that the host passes points at it.
struct PlotCall {
    double parameters[9];
    int parvalCalls = 0;
    int evaluations = 0;
    int oddEvaluations = 0;  // a wrong handle, a coordinate outside the ranges, or a nonzero tail
};
PlotCall *currentCall = nullptr;
int strayCalls = 0;  // host calls with a context other than the current call's

// The two nodes the host offers: handle 1 rises along x, handle 2 dips below the plate first.
double evaluateNode(uintptr_t node, double x) {
    return node == 1 ? 0.5 * x : 0.5 * x - 0.25;
}

}  // namespace

extern "C" double hostParval(int index, void *callContext) {
    if (callContext != currentCall || currentCall == nullptr || index < 1 || index > 9) {
        ++strayCalls;
        return 0.0;
    }
    ++currentCall->parvalCalls;
    return currentCall->parameters[index - 1];
}

extern "C" double hostNodefunction(linkedlist *node, double a1, double a2, double a3, double a4,
                                   double a5, double a6, double a7, double a8, double a9,
                                   double a10) {
    if (currentCall == nullptr) {
        ++strayCalls;
        return 0.0;
    }
    ++currentCall->evaluations;
    const auto handle = reinterpret_cast<uintptr_t>(node);
    const double tail[8] = {a3, a4, a5, a6, a7, a8, a9, a10};
    bool odd = handle != static_cast<uintptr_t>(currentCall->parameters[0]);
    odd = odd || a1 < 0 || a1 > 1 || a2 < 0 || a2 > 1;
    for (double value : tail)
        odd = odd || value != 0.0;
    if (odd) ++currentCall->oddEvaluations;
    return evaluateNode(handle, a1);
}

namespace {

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

struct Rgb {
    int r, g, b;
};

std::string describe(const Rgb &c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

Rgb pixelAt(const std::vector<uint8_t> &pixels, int x, int y) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return {-1, -1, -1};
    const uint8_t *p = pixels.data() + (static_cast<size_t>(y) * kWidth + x) * 4;
    return {p[0], p[1], p[2]};
}

// The mean colour of the 3 x 3 pixels around a window position.
Rgb meanAround(const std::vector<uint8_t> &pixels, double windowX, double windowY) {
    const int cx = static_cast<int>(std::lround(windowX));
    const int cy = static_cast<int>(std::lround(windowY));
    int r = 0, g = 0, b = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const Rgb c = pixelAt(pixels, cx + dx, cy + dy);
            r += c.r;
            g += c.g;
            b += c.b;
        }
    return {r / 9, g / 9, b / 9};
}

bool isAxisGrey(const Rgb &c) {
    return std::abs(c.r - 102) <= 12 && std::abs(c.g - 102) <= 12 && std::abs(c.b - 102) <= 12;
}

// Whether a grey line pixel lies within two pixels of a window position (lines are 3 wide).
bool greyLineNear(const std::vector<uint8_t> &pixels, double windowX, double windowY) {
    const int cx = static_cast<int>(std::lround(windowX));
    const int cy = static_cast<int>(std::lround(windowY));
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (isAxisGrey(pixelAt(pixels, cx + dx, cy + dy))) return true;
    return false;
}

Rgb surfaceColour(const std::vector<uint8_t> &pixels, const HostView &view, double x, double y,
                  double value) {
    double wx = 0, wy = 0;
    if (!projectModelPoint(view, x, y, value, &wx, &wy)) return {-1, -1, -1};
    return meanAround(pixels, wx, wy);
}

bool lineAt(const std::vector<uint8_t> &pixels, const HostView &view, double x, double y,
            double value) {
    double wx = 0, wy = 0;
    return projectModelPoint(view, x, y, value, &wx, &wy) && greyLineNear(pixels, wx, wy);
}

using DrawSplineFunction = double (*)(int, int, int, int, int, int, void *);

// One call of the plug-in as the host makes it, with the state checked around it.
void drawThroughHost(DrawSplineFunction draw, PlotCall &call, const std::string &name) {
    setHostDrawingState();
    const GlState before = captureGlState();
    currentCall = &call;
    const double result = draw(1, 2, 3, 4, 5, 6, &call);
    currentCall = nullptr;
    const GlState after = captureGlState();
    check(glGetError() == GL_NO_ERROR, name + ": no OpenGL error");
    checkSameGlState(before, after, name);
    clearHostDrawingState();

    check(result == 0.0, name + ": returns 0.0");
    check(call.parvalCalls == 9,
          name + ": nine parameters read, got " + std::to_string(call.parvalCalls));
    check(call.evaluations == 12 * 12,
          name + ": 12 x 12 samples, got " + std::to_string(call.evaluations));
    check(call.oddEvaluations == 0, name +
                                        ": every evaluation with its handle, in range, "
                                        "eight zeros after x and y");
}

// --- The module ----------------------------------------------------------------------------------

struct Module {
    void *handle = nullptr;
    DrawSplineFunction draw = nullptr;
};

Module loadModule(const char *path) {
    Module module;
#if defined(_WIN32)
    HMODULE library = LoadLibraryA(path);
    module.handle = library;
    if (library != nullptr)
        module.draw = reinterpret_cast<DrawSplineFunction>(
            reinterpret_cast<void *>(GetProcAddress(library, "drawSplineFunction")));
#else
    module.handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module.handle == nullptr) std::fprintf(stderr, "%s\n", dlerror());
    if (module.handle != nullptr)
        module.draw =
            reinterpret_cast<DrawSplineFunction>(dlsym(module.handle, "drawSplineFunction"));
#endif
    return module;
}

void unloadModule(Module &module) {
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(module.handle));
#else
    dlclose(module.handle);
#endif
    module = Module{};
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MODULE PICTURE.png\n", argv[0]);
        return 2;
    }
    std::string error;
    if (!openOffscreenGl(kWidth, kHeight, &error)) {
        std::fprintf(stderr, "no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    std::printf("OpenGL: %s\n", offscreenGlDescription().c_str());

    Module module = loadModule(argv[1]);
    check(module.draw != nullptr,
          std::string("the module loads and exports drawSplineFunction: ") + argv[1]);
    if (module.draw == nullptr) return 1;

    // Left: 0.5 x over the unit square, all above the plate, 12 x 12 samples refined twice in
    // each direction. Right: 0.5 x - 0.25, below the plate where x < 0.5.
    PlotCall rising{{1, 0, 1, 12, 2, 0, 1, 12, 2}};
    PlotCall dipping{{2, 0, 1, 12, 2, 0, 1, 12, 2}};
    const HostView left = setHostView(0, 0, kWidth / 2, kHeight);
    drawThroughHost(module.draw, rising, "rising surface");
    const HostView right = setHostView(kWidth / 2, 0, kWidth / 2, kHeight);
    drawThroughHost(module.draw, dipping, "dipping surface");
    check(strayCalls == 0, "no host call outside a plot call or with another context");
    glFinish();

    const std::vector<uint8_t> pixels = readOffscreenPixels();
    check(writePng(argv[2], kWidth, kHeight, pixels), std::string("picture written to ") + argv[2]);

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
    const Rgb background = meanAround(pixels, 10, kHeight - 10);
    check(background.r == 255 && background.g == 255 && background.b == 255,
          "the background stays the host's white: " + describe(background));

    // Dipping surface: the grey plate covers the part below it; the part above is coloured.
    const Rgb plate = surfaceColour(pixels, right, 0.2, 0.5, 0);
    check(isAxisGrey(plate), "the grey plate covers the part below it: " + describe(plate));
    const Rgb above = surfaceColour(pixels, right, 0.8, 0.5, 0.15);
    check(above.r < 30 && above.b > 140 && above.g > 100 && above.g < above.b,
          "the part above the plate is blue to cyan: " + describe(above));

    unloadModule(module);
    closeOffscreenGl();
    std::printf("%s\n", failures == 0 ? "all checks passed" : "some checks FAILED");
    return failures == 0 ? 0 : 1;
}
