// The off-screen context on Linux: Mesa's surfaceless EGL platform, no display server needed.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "tests/e2e/offscreen_gl.h"

namespace {
EGLDisplay display = EGL_NO_DISPLAY;
EGLContext context = EGL_NO_CONTEXT;
}  // namespace

void *offscreenGlFunction(const char *name) {
    return reinterpret_cast<void *>(eglGetProcAddress(name));
}

bool openOffscreenGl(int width, int height, std::string *error) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        *error = "EGL has no eglGetPlatformDisplayEXT";
        return false;
    }
    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        *error = "no surfaceless EGL display";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *error = "EGL cannot bind desktop OpenGL";
        return false;
    }
    // The surfaceless platform offers pbuffer configurations only; the context draws into its
    // framebuffer object and never gets a surface.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1) {
        *error = "no EGL configuration for desktop OpenGL";
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        *error = "cannot create a compatibility context";
        return false;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        *error = "cannot make the context current without a surface";
        return false;
    }
    return bindOffscreenFramebuffer(width, height, error);
}

// The display stays initialised until the process ends: eglTerminate unloads Mesa's driver, which
// leaves a few blocks of its own behind, and the leak checker of the sanitizer build would report
// them (against a module that is gone by then).
void closeOffscreenGl() {
    if (context == EGL_NO_CONTEXT) return;
    releaseOffscreenFramebuffer();
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    context = EGL_NO_CONTEXT;
}
