// The framebuffer object behind the off-screen context, shared by the EGL and the WGL files.
#include <string>

#include "tests/e2e/offscreen_gl.h"

#if defined(_WIN32)
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glext.h>

namespace {
// Looked up at run time because framebuffer objects are not part of OpenGL 1.1.
// bindOffscreenFramebuffer fills these pointers before anything else here calls through them.
PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;

// Zero means that there is nothing to release.
GLuint framebuffer;
// Colour storage first, then depth.
GLuint renderbuffers[2];
int framebufferWidth;
int framebufferHeight;

// Deduces the pointer type from the variable it fills, so each call needs only the name. `error`
// is written only when the lookup fails.
template <typename Function>
bool load(Function *function, const char *name, std::string *error) {
    *function = reinterpret_cast<Function>(offscreenGlFunction(name));
    if (*function == nullptr) *error = std::string("no ") + name + " in this context";
    return *function != nullptr;
}
}  // namespace

bool bindOffscreenFramebuffer(int width, int height, std::string *error) {
    // The chain stops at the first missing function, so `error` names that one and no GL object
    // has been created yet.
    if (!load(&genFramebuffers, "glGenFramebuffers", error) ||
        !load(&bindFramebuffer, "glBindFramebuffer", error) ||
        !load(&deleteFramebuffers, "glDeleteFramebuffers", error) ||
        !load(&genRenderbuffers, "glGenRenderbuffers", error) ||
        !load(&bindRenderbuffer, "glBindRenderbuffer", error) ||
        !load(&deleteRenderbuffers, "glDeleteRenderbuffers", error) ||
        !load(&renderbufferStorage, "glRenderbufferStorage", error) ||
        !load(&framebufferRenderbuffer, "glFramebufferRenderbuffer", error) ||
        !load(&checkFramebufferStatus, "glCheckFramebufferStatus", error))
        return false;
    genFramebuffers(1, &framebuffer);
    bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    genRenderbuffers(2, renderbuffers);
    bindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                            renderbuffers[0]);
    bindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    const GLenum status = checkFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        *error = "framebuffer incomplete: status " + std::to_string(status);
        // The objects still exist here and `framebuffer` is not zero, so
        // releaseOffscreenFramebuffer can still delete them.
        return false;
    }
    // The draw and read buffer choices are stored in the bound framebuffer object, so they must
    // follow its binding.
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Binding a framebuffer object leaves the viewport alone, so it is set to the size of the
    // attachments here.
    glViewport(0, 0, width, height);
    framebufferWidth = width;
    framebufferHeight = height;
    return true;
}

// Needs the context still current, which is why closeOffscreenGl calls it before letting the
// context go. Resetting `framebuffer` makes a second call do nothing.
void releaseOffscreenFramebuffer() {
    if (framebuffer == 0) return;
    bindFramebuffer(GL_FRAMEBUFFER, 0);
    deleteRenderbuffers(2, renderbuffers);
    deleteFramebuffers(1, &framebuffer);
    framebuffer = 0;
}

std::string offscreenGlDescription() {
    // glGetString returns null on an error, from which a std::string must not be built.
    auto text = [](GLenum name) {
        const GLubyte *value = glGetString(name);
        return value == nullptr ? std::string("?")
                                : std::string(reinterpret_cast<const char *>(value));
    };
    return text(GL_VENDOR) + " | " + text(GL_RENDERER) + " | " + text(GL_VERSION);
}

std::vector<uint8_t> readOffscreenPixels() {
    // The cast comes first so that the product is computed in size_t rather than int. A 640 by 480
    // framebuffer takes 1,228,800 bytes, and pixel (x, y) starts at (y * width + x) * 4.
    std::vector<uint8_t> pixels(static_cast<size_t>(framebufferWidth) * framebufferHeight * 4);
    // Keeps rows free of padding, as the vector's size assumes. With an alignment of 8, an odd
    // width would add 4 bytes between rows and overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, framebufferWidth, framebufferHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    return pixels;
}
