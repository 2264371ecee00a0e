// The interactive window. Every frame is the headless picture: drawn by drawPreviewScene into the
// same multisampled framebuffer by renderPicture and read back, then copied 1:1 into the window,
// with the time of the plug-in's last call over it. `s` writes that picture as it was read back,
// which is what a headless run with the view's options writes (the headless command line goes
// into the file's text chunk).
#include "tools/preview/window/preview_window.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hostsim/framebuffer.h"
#include "hostsim/host_calls.h"
#include "hostsim/host_gl.h"
#include "hostsim/plugin.h"
#include "tools/preview/output/picture_file.h"
#include "tools/preview/output/shell_quoting.h"
#include "tools/preview/scene/overlay_text.h"
#include "tools/preview/scene/preview_scene.h"
#include "tools/preview/window/window_controls.h"

#if defined(_WIN32)
#include <process.h>
#define processId _getpid
#else
#include <unistd.h>
#define processId getpid
#endif

namespace {

// What the callbacks change, reached through the window's user pointer.
struct WindowState {
    PreviewOptions options;
    double zScaleInEffect = 0.0;
    bool viewChanged = true;  // the scene must be made again
    bool announce = false;    // a user's action changed the view: its line is due
    bool saveAsked = false;
    // The drag: the cursor as its callback last gave it, and where the press found it.
    double cursorX = 0.0, cursorY = 0.0;
    bool dragging = false;
    double pressX = 0.0, pressY = 0.0;
    PreviewOptions atPress;
};

WindowState &stateOf(GLFWwindow *window) {
    return *static_cast<WindowState *>(glfwGetWindowUserPointer(window));
}

// Standard output is often a pipe: each line is flushed as it is printed.
void printLine(const std::string &line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void onCursor(GLFWwindow *window, double x, double y) {
    WindowState &state = stateOf(window);
    state.cursorX = x;
    state.cursorY = y;
    if (!state.dragging) return;
    dragView(state.atPress, x - state.pressX, y - state.pressY, state.options);
    state.viewChanged = true;
}

void onMouseButton(GLFWwindow *window, int button, int action, int /*mods*/) {
    WindowState &state = stateOf(window);
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    if (action == GLFW_PRESS) {
        state.dragging = true;
        state.pressX = state.cursorX;
        state.pressY = state.cursorY;
        state.atPress = state.options;
    } else if (action == GLFW_RELEASE && state.dragging) {
        state.dragging = false;
        // One line per drag, when it ends.
        if (state.options.azimuth != state.atPress.azimuth ||
            state.options.elevation != state.atPress.elevation)
            state.announce = true;
    }
}

void onScroll(GLFWwindow *window, double /*x*/, double y) {
    WindowState &state = stateOf(window);
    if (y == 0.0) return;
    zoomByWheel(y, state.options);
    state.viewChanged = true;
    state.announce = true;
}

void onCharacter(GLFWwindow *window, unsigned codepoint) {
    WindowState &state = stateOf(window);
    if (codepoint == 'q') {
        glfwSetWindowShouldClose(window, GLFW_TRUE);
    } else if (codepoint == 's') {
        state.saveAsked = true;
    } else if (applyViewKey(codepoint, state.zScaleInEffect, state.options)) {
        state.viewChanged = true;
        state.announce = true;
    }
}

void onKey(GLFWwindow *window, int key, int /*scancode*/, int action, int /*mods*/) {
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) glfwSetWindowShouldClose(window, GLFW_TRUE);
}

// Copies the picture into the window's framebuffer pixel for pixel, then the plug-in's time in
// the bottom left corner.
void showPicture(const Picture &picture, double drawSeconds) {
    const int width = picture.width, height = picture.height;
    glViewport(0, 0, width, height);
    const GLenum fragmentSteps[] = {GL_LIGHTING,     GL_DEPTH_TEST,   GL_BLEND,
                                    GL_TEXTURE_2D,   GL_FOG,          GL_ALPHA_TEST,
                                    GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_COLOR_LOGIC_OP};
    for (const GLenum capability : fragmentSteps)
        glDisable(capability);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // GL's rows run upwards, the picture's downwards.
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    std::vector<unsigned char> upwards(picture.rgb.size());
    for (size_t row = 0; row < static_cast<size_t>(height); ++row)
        std::copy_n(&picture.rgb[row * rowBytes], rowBytes,
                    &upwards[(static_cast<size_t>(height) - 1 - row) * rowBytes]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelZoom(1.0f, 1.0f);
    glRasterPos2i(0, 0);
    glDrawPixels(width, height, GL_RGB, GL_UNSIGNED_BYTE, upwards.data());

    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    char text[64];
    std::snprintf(text, sizeof text, "drawSplineFunction %.1f ms", drawSeconds * 1000.0);
    const float scale = 1.0f;
    drawText(text, 4.0f, static_cast<float>(height) - textHeight(scale) - 4.0f, scale,
             {0.1f, 0.1f, 0.1f});
}

bool savePicture(const Picture &picture, const WindowState &state, int number,
                 const char *programName, std::string &error) {
    const std::string name = savedPictureName(state.options.output, number);
    std::vector<std::string> words = {programName};
    for (const std::string &argument : headlessArguments(state.options, state.zScaleInEffect, name))
        words.push_back(argument);
    std::vector<const char *> argv;
    for (const std::string &word : words)
        argv.push_back(word.c_str());
    const std::string command = shellCommandLine(static_cast<int>(argv.size()), argv.data());
    if (!savePictureFile(name, picture, command, error)) return false;
    printLine("saved: " + name);
    return true;
}

int fail(const std::string &line) {
    std::fprintf(stderr, "surface-preview: %s\n", line.c_str());
    return 1;
}

}  // namespace

int runPreviewWindow(PreviewOptions options, const SurfaceFunction &function, int /*argc*/,
                     char **argv) {
    WindowState state;
    state.options = options;
    HostCall call;
    call.node = function;
    std::string error;

    Plugin plugin;
    plugin.path = options.plugin.empty() ? defaultPluginPath() : options.plugin;
    if (!loadPlugin(plugin, error)) return fail(error);
    if (!glfwInit()) {
        unloadPlugin(plugin);
        return fail("the window system could not start (GLFW)");
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    // A title of this process's own, so that a test finds its window among others.
    const std::string title =
        "surface-preview z = " + options.function + " (" + std::to_string(processId()) + ")";
    GLFWwindow *window =
        glfwCreateWindow(options.width, options.height, title.c_str(), nullptr, nullptr);
    if (window == nullptr) {
        glfwTerminate();
        unloadPlugin(plugin);
        return fail("no window with an OpenGL context");
    }
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    glfwSetWindowUserPointer(window, &state);
    glfwSetCursorPosCallback(window, onCursor);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwSetScrollCallback(window, onScroll);
    glfwSetCharCallback(window, onCharacter);
    glfwSetKeyCallback(window, onKey);
    printLine("window: " + title);

    PreviewScene scene;
    Picture picture;
    int saved = 0;
    bool first = true;
    int status = 0;
    while (!glfwWindowShouldClose(window)) {
        if (state.viewChanged) {
            scene = makePreviewScene(state.options, function);
            state.zScaleInEffect = scene.zScale;
            setPreviewParameters(call, state.options);
            state.viewChanged = false;
        }
        // After the scene: a fitted z-scale follows the subdivisions, as a headless run's does.
        if (state.announce) printLine(viewLine(state.options, state.zScaleInEffect));
        state.announce = false;
        double drawSeconds = 0.0;
        const bool drawn = renderPicture(
            state.options.width, state.options.height,
            [&] { drawSeconds = drawPreviewScene(scene, state.options, plugin.draw, call); },
            picture, error);
        if (drawn && call.parvalCalls == 0)
            error = "the plug-in \"" + plugin.path + "\" drew nothing: " +
                    (plugin.report.empty() ? std::string("it never asked for its parameters")
                                           : plugin.report);
        if (!drawn || call.parvalCalls == 0) {
            status = fail(error);
            break;
        }
        if (state.saveAsked) {
            state.saveAsked = false;
            if (!savePicture(picture, state, ++saved, argv[0], error))
                std::fprintf(stderr, "surface-preview: %s\n", error.c_str());
        }
        showPicture(picture, drawSeconds);
        glfwSwapBuffers(window);
        if (first) {
            glFinish();
            printLine(viewLine(state.options, state.zScaleInEffect));
            first = false;
        }
        glfwWaitEventsTimeout(0.1);
    }
    glfwDestroyWindow(window);
    glfwTerminate();
    unloadPlugin(plugin);
    return status;
}
