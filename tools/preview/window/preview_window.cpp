// The interactive window. Every frame is the headless picture: drawn by drawPreviewScene into the
// same multisampled framebuffer by renderPicture and read back, then copied 1:1 into the window,
// with the time of the plug-in's last call over it. The picture takes the window's size. `s`
// writes that picture as it was read back, which is what a headless run with the view's options
// writes (the headless command line goes into the file's text chunk).
//
// A frame can take seconds (a fine refinement), so the window draws only when the view or its
// size changed, and then from all the input that came before the frame began: the callbacks
// only change the state, and the loop takes every queued event before it draws. Input that comes
// during a frame waits for that frame alone.
#include "tools/preview/window/preview_window.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "hostsim/host_gl.h"
#include "tools/preview/output/picture_file.h"
#include "tools/preview/output/shell_quoting.h"
#include "tools/preview/run/exit_status.h"
#include "tools/preview/run/plugin_session.h"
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
    bool viewChanged = true;  // the scene must be made again and drawn
    bool exposed = false;     // the window lost what it showed: the picture is shown again
    bool announce = true;     // the view's line is due, once a frame shows it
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
    (void)std::fflush(stdout);  // a reader that has gone leaves nothing to tell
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

void onFramebufferSize(GLFWwindow *window, int width, int height) {
    WindowState &state = stateOf(window);
    if (!followWindowSize(width, height, state.options)) return;
    state.viewChanged = true;
    state.announce = true;
}

void onRefresh(GLFWwindow *window) {
    stateOf(window).exposed = true;
}

// Copies the picture into the window's framebuffer pixel for pixel from its top left corner, then
// the plug-in's time in the picture's bottom left corner. The picture has the framebuffer's size
// but where the picture's limits keep it smaller; the rest is black.
void showPicture(GLFWwindow *window, const Picture &picture, double drawSeconds) {
    int windowWidth = 0, windowHeight = 0;
    glfwGetFramebufferSize(window, &windowWidth, &windowHeight);
    const int width = picture.width, height = picture.height;
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const GLenum fragmentSteps[] = {GL_LIGHTING,     GL_DEPTH_TEST,   GL_BLEND,
                                    GL_TEXTURE_2D,   GL_FOG,          GL_ALPHA_TEST,
                                    GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_COLOR_LOGIC_OP};
    for (const GLenum capability : fragmentSteps)
        glDisable(capability);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, windowWidth, 0.0, windowHeight, -1.0, 1.0);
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
    glRasterPos2i(0, windowHeight - height);
    glDrawPixels(width, height, GL_RGB, GL_UNSIGNED_BYTE, upwards.data());

    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, windowWidth, windowHeight, 0.0, -1.0, 1.0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    char text[64];
    (void)std::snprintf(text, sizeof text, "drawSplineFunction %.1f ms", drawSeconds * 1000.0);
    const float scale = 1.0f;
    drawText(text, 4.0f, static_cast<float>(height) - textHeight(scale) - 4.0f, scale,
             {0.1f, 0.1f, 0.1f});
}

bool savePicture(const Picture &picture, const WindowState &state, int number,
                 const char *programName, std::string &error) {
    const std::string name = savedPictureName(state.options.output, number);
    std::vector<std::string> words = {programName};
    const std::vector<std::string> arguments =
        headlessArguments(state.options, state.zScaleInEffect, name);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<const char *> argv;
    argv.reserve(words.size());
    for (const std::string &word : words)
        argv.push_back(word.c_str());
    const std::string command = shellCommandLine(static_cast<int>(argv.size()), argv.data());
    if (!savePictureFile(name, picture, command, error)) return false;
    printLine("saved: " + name);
    return true;
}

int fail(int status, const std::string &line) {
    std::fprintf(stderr, "surface-preview: %s\n", line.c_str());
    return status;
}

// GLFW's own word for why it failed, for the one line that says so.
std::string glfwFailure;

void onGlfwError(int /*code*/, const char *description) {
    glfwFailure = description;
}

std::string withGlfwFailure(const std::string &line) {
    return glfwFailure.empty() ? line : line + ": " + glfwFailure;
}

// GLFW and its window with an OpenGL context, current on this thread; both ended on every way
// out.
class GlfwWindow {
  public:
    GlfwWindow() = default;
    GlfwWindow(const GlfwWindow &) = delete;
    GlfwWindow &operator=(const GlfwWindow &) = delete;
    ~GlfwWindow() {
        if (window_ != nullptr) glfwDestroyWindow(window_);
        if (started_) glfwTerminate();
    }

    // Opens a resizable window of width x height. Returns false with `error` set to one line
    // when the window system gives none.
    bool open(int width, int height, const std::string &title, std::string &error) {
        glfwSetErrorCallback(onGlfwError);
        started_ = glfwInit() == GLFW_TRUE;
        if (!started_) {
            error = withGlfwFailure("the window system (GLFW) could not start");
            return false;
        }
        glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
        glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
        window_ = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
        if (window_ == nullptr) {
            error = withGlfwFailure("no window with an OpenGL context");
            return false;
        }
        glfwSetWindowSizeLimits(window_, kMinImageSide, kMinImageSide, kMaxImageSide,
                                kMaxImageSide);
        glfwMakeContextCurrent(window_);
        glfwSwapInterval(0);
        return true;
    }

    [[nodiscard]] GLFWwindow *window() const { return window_; }

  private:
    GLFWwindow *window_ = nullptr;
    bool started_ = false;
};

void listenTo(GLFWwindow *window, WindowState &state) {
    glfwSetWindowUserPointer(window, &state);
    glfwSetCursorPosCallback(window, onCursor);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwSetScrollCallback(window, onScroll);
    glfwSetCharCallback(window, onCharacter);
    glfwSetKeyCallback(window, onKey);
    glfwSetFramebufferSizeCallback(window, onFramebufferSize);
    glfwSetWindowRefreshCallback(window, onRefresh);
}

// The window's frames until it is closed; returns false with `error` set when the plug-in
// failed to draw one.
bool showFrames(GLFWwindow *window, WindowState &state, PluginSession &session,
                const SurfaceFunction &function, const char *programName, std::string &error) {
    PreviewScene scene;
    Picture picture;
    int saved = 0;
    while (glfwWindowShouldClose(window) == GLFW_FALSE) {
        if (state.viewChanged) {
            // The frame takes whatever came until now.
            glfwPollEvents();
            if (glfwWindowShouldClose(window) != GLFW_FALSE) break;
            state.viewChanged = false;
            scene = makePreviewScene(state.options, function);
            state.zScaleInEffect = scene.zScale;
            if (!session.draw(scene, state.options, picture, error)) return false;
            state.exposed = true;
        }
        if (state.exposed) {
            state.exposed = false;
            showPicture(window, picture, session.drawSeconds());
            glfwSwapBuffers(window);
            // On the screen before the view's line says that it is.
            glFinish();
        }
        // After the scene: a fitted z-scale follows the subdivisions, as a headless run's does.
        if (state.announce) printLine(viewLine(state.options, state.zScaleInEffect));
        state.announce = false;
        if (state.saveAsked) {
            state.saveAsked = false;
            std::string saveError;
            if (!savePicture(picture, state, ++saved, programName, saveError))
                std::fprintf(stderr, "surface-preview: %s\n", saveError.c_str());
        }
        if (!state.viewChanged && !state.exposed) glfwWaitEvents();
    }
    return true;
}

}  // namespace

int runPreviewWindow(const PreviewOptions &options, const SurfaceFunction &function, int /*argc*/,
                     char **argv) {
    if (options.output == "-")
        return fail(kExitUsage,
                    "--window saves its pictures (the key s) to files, not to standard output: "
                    "give -o FILE instead of -o -");
    WindowState state;
    state.options = options;
    std::string error;

    // The session outlives GLFW: the plug-in is unloaded after the window system has ended.
    PluginSession session(function);
    if (!session.load(options.plugin, error)) return fail(kExitFailure, error);
    if (!session.loadReport().empty())
        std::fprintf(stderr, "surface-preview: the plug-in reported while loading: %s\n",
                     session.loadReport().c_str());
    // A title of this process's own, so that a test finds its window among others.
    const std::string title =
        "surface-preview z = " + options.function + " (" + std::to_string(processId()) + ")";
    GlfwWindow glfw;
    if (!glfw.open(options.width, options.height, title, error)) return fail(kExitFailure, error);
    listenTo(glfw.window(), state);
    printLine("window: " + title);
    // The window may have been given another size than it asked for.
    int width = 0, height = 0;
    glfwGetFramebufferSize(glfw.window(), &width, &height);
    followWindowSize(width, height, state.options);
    if (!showFrames(glfw.window(), state, session, function, argv[0], error))
        return fail(kExitFailure, error);
    return kExitSuccess;
}
