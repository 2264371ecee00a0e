// Off-screen drawing through framebuffer objects: a multisampled one to draw in, resolved into a
// plain one that is read back.
#include "tools/preview/framebuffer.h"

#include <algorithm>
#include <cstring>

#include "tools/preview/offscreen.h"
#include "tools/preview/preview_gl.h"

namespace {

// Draws a picture off screen and hands it back as RGB rows. renderPicture looks up the framebuffer
// entry points, checks the size against the context's limit, builds a multisampled target with
// depth and a plain one without, lets the caller draw into the first, blits it into the second and
// reads that back. The targets live for a single call and are released on success and failure
// alike. The GL context must be current throughout, since the lookups, the objects and the final
// read all depend on it.
constexpr GLint kWantedSamples = 8;

// Stores the entry point even when it is null; `missing` keeps the first name that failed, so
// later failures do not overwrite it.
template <typename Function>
bool lookUp(Function &function, const char *name, std::string &missing) {
    function = reinterpret_cast<Function>(offscreenGlFunction(name));
    if (function == nullptr && missing.empty()) missing = name;
    return function != nullptr;
}

bool loadFramebufferFunctions(FramebufferFunctions &gl, std::string &missing) {
    // `&=` does not short-circuit, so the remaining lookups still run after a failure.
    bool all = true;
    all &= lookUp(gl.genFramebuffers, "glGenFramebuffers", missing);
    all &= lookUp(gl.deleteFramebuffers, "glDeleteFramebuffers", missing);
    all &= lookUp(gl.bindFramebuffer, "glBindFramebuffer", missing);
    all &= lookUp(gl.framebufferRenderbuffer, "glFramebufferRenderbuffer", missing);
    all &= lookUp(gl.checkFramebufferStatus, "glCheckFramebufferStatus", missing);
    all &= lookUp(gl.genRenderbuffers, "glGenRenderbuffers", missing);
    all &= lookUp(gl.deleteRenderbuffers, "glDeleteRenderbuffers", missing);
    all &= lookUp(gl.bindRenderbuffer, "glBindRenderbuffer", missing);
    all &= lookUp(gl.renderbufferStorageMultisample, "glRenderbufferStorageMultisample", missing);
    all &= lookUp(gl.blitFramebuffer, "glBlitFramebuffer", missing);
    return all;
}

// A framebuffer with a colour and a depth renderbuffer, `samples` samples per pixel (0: one).
struct Target {
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
};

// Leaves the new framebuffer bound to GL_FRAMEBUFFER. On failure the names generated so far stay
// in `target`, and the caller has to pass it to releaseTarget.
bool makeTarget(const FramebufferFunctions &gl, Target &target, int width, int height,
                GLint samples, bool withDepth) {
    gl.genFramebuffers(1, &target.framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    gl.genRenderbuffers(1, &target.colour);
    gl.bindRenderbuffer(GL_RENDERBUFFER, target.colour);
    gl.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                               target.colour);
    if (withDepth) {
        gl.genRenderbuffers(1, &target.depth);
        gl.bindRenderbuffer(GL_RENDERBUFFER, target.depth);
        gl.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width,
                                          height);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                   target.depth);
    }
    return gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Zero marks a name that was never generated, so a half-built or untouched target can be passed;
// the reset at the end makes a second release do nothing.
void releaseTarget(const FramebufferFunctions &gl, Target &target) {
    if (target.depth != 0) gl.deleteRenderbuffers(1, &target.depth);
    if (target.colour != 0) gl.deleteRenderbuffers(1, &target.colour);
    if (target.framebuffer != 0) gl.deleteFramebuffers(1, &target.framebuffer);
    target = Target{};
}

}  // namespace

bool renderPicture(int width, int height, const std::function<void()> &draw, Picture &picture,
                   std::string &error) {
    FramebufferFunctions gl{};
    std::string missing;
    if (!loadFramebufferFunctions(gl, missing)) {
        error = "the OpenGL context has no framebuffer objects (" + missing + " is missing)";
        return false;
    }
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (width > largest || height > largest) {
        error = "the OpenGL context draws at most " + std::to_string(largest) + " x " +
                std::to_string(largest) + " pixels";
        return false;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A context that allows 4 samples gives 4, one that allows 16 gives 8.
    const GLint samples = std::min(kWantedSamples, maxSamples);

    Target drawn, resolved;
    // If the first target fails, the second is never started and stays all zero.
    const bool ready = makeTarget(gl, drawn, width, height, samples, true) &&
                       makeTarget(gl, resolved, width, height, 0, false);
    if (!ready) {
        releaseTarget(gl, drawn);
        releaseTarget(gl, resolved);
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        error = "cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                " framebuffer";
        return false;
    }

    // Making `resolved` left it bound, so `drawn` must be bound again before drawing. The viewport
    // and clearing are left to `draw`.
    gl.bindFramebuffer(GL_FRAMEBUFFER, drawn.framebuffer);
    draw();
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, drawn.framebuffer);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.framebuffer);
    // The blit averages the samples of each pixel into one. Resolving needs source and destination
    // rectangles of equal size, and only colour is copied, which is why `resolved` has no depth
    // buffer.
    gl.blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);

    // The cast comes first so that the product is formed in size_t: 30000 x 30000 x 4 would
    // overflow an int.
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, resolved.framebuffer);
    // Rows must be packed without padding, because the copy below steps exactly width * 4 bytes
    // per row.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Fetched before the clean-up calls. It also picks up an error that `draw` left pending, and
    // `picture` is then left untouched.
    const GLenum failure = glGetError();

    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    releaseTarget(gl, drawn);
    releaseTarget(gl, resolved);
    if (failure != GL_NO_ERROR) {
        error = "OpenGL reported error " + std::to_string(failure) + " while drawing";
        return false;
    }

    // GL's rows run upwards from the bottom; the picture's run down from the top.
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        // With height 4, picture row 0 comes from GL row 3 and row 3 from GL row 0.
        const unsigned char *from = &rgba[static_cast<size_t>(height - 1 - row) * width * 4];
        unsigned char *to = &picture.rgb[static_cast<size_t>(row) * width * 3];
        for (int column = 0; column < width; ++column) {
            // Copies red, green and blue and drops the alpha byte.
            std::memcpy(to + column * 3, from + column * 4, 3);
        }
    }
    return true;
}
