// A visible 320x240 GLFW window with a compatibility OpenGL context, cleared to one known colour
// every frame, that reports on standard output what input it receives:
//   ready          after the first frame is on the screen
//   drag DX,DY     a left-button drag, from the press to the release, in window pixels
//   key K          a letter key pressed
// Exits 0 on the key q; exits 2 when no q comes within 20 seconds (a safety net for the test).
//   window_events TITLE
#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdio>

namespace {

// Exact in 8 bits: the test finds these bytes in its screenshot.
constexpr float clearRed = 204 / 255.0f;
constexpr float clearGreen = 51 / 255.0f;
constexpr float clearBlue = 102 / 255.0f;
constexpr double safetyNetSeconds = 20;

// The cursor as its events gave it, in their order: a query of the pointer at the press could
// find it already further on.
double cursorX = 0;
double cursorY = 0;
double pressX = 0;
double pressY = 0;

// Standard output is a pipe: the test reads each line as it comes.
void endLine() {
    std::putchar('\n');
    std::fflush(stdout);
}

void onCursor(GLFWwindow * /*window*/, double x, double y) {
    cursorX = x;
    cursorY = y;
}

void onMouseButton(GLFWwindow * /*window*/, int button, int action, int /*mods*/) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    if (action == GLFW_PRESS) {
        pressX = cursorX;
        pressY = cursorY;
    } else if (action == GLFW_RELEASE) {
        std::printf("drag %ld,%ld", std::lround(cursorX - pressX), std::lround(cursorY - pressY));
        endLine();
    }
}

void onKey(GLFWwindow *window, int key, int /*scancode*/, int action, int /*mods*/) {
    if (action != GLFW_PRESS || key < GLFW_KEY_A || key > GLFW_KEY_Z) return;
    const char letter = static_cast<char>('a' + (key - GLFW_KEY_A));
    std::printf("key %c", letter);
    endLine();
    if (letter == 'q') glfwSetWindowShouldClose(window, GLFW_TRUE);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_events TITLE\n");
        return 1;
    }
    if (glfwInit() == GLFW_FALSE) {
        std::fprintf(stderr, "window_events: GLFW could not start\n");
        return 1;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow *window = glfwCreateWindow(320, 240, argv[1], nullptr, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "window_events: no window with an OpenGL context\n");
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    glfwSetCursorPosCallback(window, onCursor);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwSetKeyCallback(window, onKey);

    bool ready = false;
    while (glfwWindowShouldClose(window) == GLFW_FALSE && glfwGetTime() < safetyNetSeconds) {
        glClearColor(clearRed, clearGreen, clearBlue, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glfwSwapBuffers(window);
        if (!ready) {
            glFinish();
            std::printf("ready");
            endLine();
            ready = true;
        }
        glfwWaitEventsTimeout(0.05);
    }
    const bool quit = glfwWindowShouldClose(window) != GLFW_FALSE;
    glfwDestroyWindow(window);
    glfwTerminate();
    if (!quit) {
        std::fprintf(stderr, "window_events: no key q within %g seconds\n", safetyNetSeconds);
        return 2;
    }
    return 0;
}
