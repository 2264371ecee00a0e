// The off-screen context on Windows: a WGL context on a window that is never shown; the picture
// is drawn into framebuffer objects, not into the window.
#include <windows.h>

#include "hostsim/offscreen_context.h"

// The handles are filled from top to bottom, and a null one marks a step not reached, so
// destroyOffscreenContext can take a half-built object as long as its window exists.
struct OffscreenContext {
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC context = nullptr;
};

namespace {

constexpr const char *kWindowClass = "HostsimOffscreen";

// Reads the calling thread's last error, so call it before any clean-up, whose own Win32 calls
// could replace the code.
std::string wglFailure(const char *what) {
    return std::string("cannot create an OpenGL context: ") + what + " failed (error " +
           std::to_string(GetLastError()) + ")";
}

}  // namespace

// On success the new context is current on the calling thread and the caller owns the result; on
// failure `error` is set and null returned.
OffscreenContext *createOffscreenContext(std::string &error) {
    WNDCLASSA windowClass{};
    // CS_OWNDC gives the window one private device context for its whole life, so the pixel format
    // and the GL context stay tied to the same one.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);  // fails harmlessly when already registered

    auto *offscreen = new OffscreenContext;
    offscreen->window = CreateWindowExA(
        0, kWindowClass, "hostsim", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
        64, 64, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (offscreen->window == nullptr) {
        error = wglFailure("CreateWindowEx");
        // Only the struct exists yet, so it is deleted directly.
        delete offscreen;
        return nullptr;
    }
    offscreen->deviceContext = GetDC(offscreen->window);

    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cDepthBits = 24;
    format.iLayerType = PFD_MAIN_PLANE;
    // The result is a 1-based index of the nearest format, 0 meaning failure. The format must be
    // set before wglCreateContext, which takes it from the device context.
    const int chosen = ChoosePixelFormat(offscreen->deviceContext, &format);
    if (chosen == 0 || !SetPixelFormat(offscreen->deviceContext, chosen, &format)) {
        error = wglFailure("SetPixelFormat");
        destroyOffscreenContext(offscreen);
        return nullptr;
    }
    offscreen->context = wglCreateContext(offscreen->deviceContext);
    if (offscreen->context == nullptr ||
        !wglMakeCurrent(offscreen->deviceContext, offscreen->context)) {
        error = wglFailure("wglCreateContext");
        destroyOffscreenContext(offscreen);
        return nullptr;
    }
    return offscreen;
}

// Undoes creation in reverse, unbinding the context before deleting it. Call it on the creating
// thread, since DestroyWindow refuses another thread's window.
void destroyOffscreenContext(OffscreenContext *offscreen) {
    if (offscreen == nullptr) return;
    wglMakeCurrent(nullptr, nullptr);
    if (offscreen->context != nullptr) wglDeleteContext(offscreen->context);
    if (offscreen->deviceContext != nullptr) ReleaseDC(offscreen->window, offscreen->deviceContext);
    DestroyWindow(offscreen->window);
    delete offscreen;
}

void *offscreenGlFunction(const char *name) {
    PROC function = wglGetProcAddress(name);
    // wglGetProcAddress may answer 1, 2, 3 or -1 for a function it does not have.
    const auto value = reinterpret_cast<INT_PTR>(function);
    // The signed range also covers 0, the ordinary failure answer.
    if (value >= -1 && value <= 3) return nullptr;
    return reinterpret_cast<void *>(function);
}
