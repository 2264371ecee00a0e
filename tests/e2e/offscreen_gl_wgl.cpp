// The off-screen context on Windows: WGL on a window that is never shown.
#include <windows.h>

#include "tests/e2e/offscreen_gl.h"

namespace {
// openOffscreenGl fills these handles in order and closeOffscreenGl tests window and context for
// null, so it can also clean up after an open that failed halfway.
HWND window;
HDC deviceContext;
HGLRC context;
}  // namespace

void *offscreenGlFunction(const char *name) {
    // wglGetProcAddress needs a current context and returns null for OpenGL 1.1 functions, which
    // opengl32.dll exports itself.
    return reinterpret_cast<void *>(wglGetProcAddress(name));
}

bool openOffscreenGl(int width, int height, std::string *error) {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "OffscreenGl";
    // The result can go unchecked: a class left from an earlier open still serves, and a missing
    // one makes CreateWindowA return null.
    RegisterClassA(&windowClass);
    window = CreateWindowA("OffscreenGl", "OffscreenGl", WS_OVERLAPPEDWINDOW, 0, 0, width, height,
                           nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) {
        *error = "cannot create the hidden window";
        return false;
    }
    deviceContext = GetDC(window);
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cAlphaBits = 8;
    format.cDepthBits = 24;
    format.iLayerType = PFD_MAIN_PLANE;
    const int chosen = ChoosePixelFormat(deviceContext, &format);
    // A window's pixel format can be set only once, and must be set before wglCreateContext.
    if (chosen == 0 || !SetPixelFormat(deviceContext, chosen, &format)) {
        *error = "no OpenGL pixel format";
        return false;
    }
    context = wglCreateContext(deviceContext);
    if (context == nullptr || !wglMakeCurrent(deviceContext, context)) {
        *error = "cannot create or make current a WGL context";
        return false;
    }
    return bindOffscreenFramebuffer(width, height, error);
}

void closeOffscreenGl() {
    if (context != nullptr) {
        // Framebuffer objects belong to the context, so they go while it is still current; the
        // window and its device context must outlast it.
        releaseOffscreenFramebuffer();
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
        context = nullptr;
    }
    if (window != nullptr) {
        ReleaseDC(window, deviceContext);
        DestroyWindow(window);
        window = nullptr;
    }
}
