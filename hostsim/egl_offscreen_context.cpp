// The off-screen context on Linux: EGL on Mesa's surfaceless platform (no display server), a
// desktop OpenGL compatibility-profile context made current without a surface.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

#include "hostsim/offscreen_context.h"

struct OffscreenContext {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

namespace {

std::string eglFailure(const char *what) {
    char code[16];
    // At most ten characters: the code always fits.
    (void)std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string("cannot create an OpenGL context: ") + what + " failed (EGL error " + code +
           ")";
}

}  // namespace

OffscreenContext *createOffscreenContext(std::string &error) {
    auto *offscreen = new OffscreenContext;
    offscreen->display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (offscreen->display == EGL_NO_DISPLAY)
        offscreen->display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (offscreen->display == EGL_NO_DISPLAY ||
        eglInitialize(offscreen->display, &major, &minor) == EGL_FALSE) {
        error = eglFailure("eglInitialize");
        delete offscreen;
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    const char *failed = nullptr;
    if (eglBindAPI(EGL_OPENGL_API) == EGL_FALSE) {
        failed = "eglBindAPI";
    } else if (eglChooseConfig(offscreen->display, configAttributes, &config, 1, &count) ==
                   EGL_FALSE ||
               count == 0) {
        failed = "eglChooseConfig";
    } else {
        offscreen->context =
            eglCreateContext(offscreen->display, config, EGL_NO_CONTEXT, contextAttributes);
        if (offscreen->context == EGL_NO_CONTEXT)
            failed = "eglCreateContext";
        else if (eglMakeCurrent(offscreen->display, EGL_NO_SURFACE, EGL_NO_SURFACE,
                                offscreen->context) == EGL_FALSE)
            failed = "eglMakeCurrent";
    }
    if (failed == nullptr) return offscreen;
    error = eglFailure(failed);
    destroyOffscreenContext(offscreen);
    return nullptr;
}

void destroyOffscreenContext(OffscreenContext *offscreen) {
    if (offscreen == nullptr) return;
    eglMakeCurrent(offscreen->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (offscreen->context != EGL_NO_CONTEXT)
        eglDestroyContext(offscreen->display, offscreen->context);
    // The display stays initialised until the process ends: eglTerminate unloads Mesa's driver,
    // which leaves a few blocks of its own behind that a leak checker would then report.
    delete offscreen;
}

void *offscreenGlFunction(const char *name) {
    return reinterpret_cast<void *>(eglGetProcAddress(name));
}
