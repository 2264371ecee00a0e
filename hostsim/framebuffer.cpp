// Framebuffer objects, looked up as GL 3.0 functions of the current context.
#include "hostsim/framebuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "hostsim/host_gl.h"
#include "hostsim/offscreen_context.h"

namespace {

// The functions beyond OpenGL 1.1 that the framebuffer needs.
struct FramebufferFunctions {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    // With a sample count of 0 this makes ordinary single-sample storage, so one entry serves both
    // the drawn and the resolved framebuffer.
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer;
};

// Filled again by every openFramebuffer from the context that is current then. The other functions
// here call through it unchecked, so an open that got past the look-up must come before them.
FramebufferFunctions gl;

// An upper bound: openFramebuffer lowers it to what the context offers.
constexpr int kPictureSamples = 8;

// Keeps only the first absent name in `missing`, which a later failure does not overwrite; the
// error line names that one.
template <typename Function>
bool lookUp(Function &function, const char *name, std::string &missing) {
    function = reinterpret_cast<Function>(offscreenGlFunction(name));
    if (function == nullptr && missing.empty()) missing = name;
    return function != nullptr;
}

bool loadFramebufferFunctions(std::string &missing) {
    // `&=` does not short-circuit, so each look-up runs and sets its pointer even after an earlier
    // one has failed.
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

// Attaches new storage to whichever framebuffer is bound to GL_FRAMEBUFFER, so the caller binds
// that first. The caller owns the returned name and must delete it.
GLuint attach(GLenum attachment, GLenum format, int width, int height, GLint samples) {
    GLuint renderbuffer = 0;
    gl.genRenderbuffers(1, &renderbuffer);
    gl.bindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    gl.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer);
    return renderbuffer;
}

// Zeroing the name makes a repeated close harmless and lets a half-made framebuffer be closed,
// since 0 stands for "never made".
void deleteRenderbuffer(unsigned &renderbuffer) {
    if (renderbuffer != 0) gl.deleteRenderbuffers(1, &renderbuffer);
    renderbuffer = 0;
}

void deleteFramebuffer(unsigned &framebuffer) {
    if (framebuffer != 0) gl.deleteFramebuffers(1, &framebuffer);
    framebuffer = 0;
}

}  // namespace

bool openFramebuffer(Framebuffer &framebuffer, int width, int height, int samples,
                     std::string &error) {
    std::string missing;
    if (!loadFramebufferFunctions(missing)) {
        error = "the OpenGL context has no framebuffer objects (" + missing + " is missing)";
        return false;
    }
    // Checked before anything is created, so this failure leaves nothing to delete and
    // `framebuffer` as it was.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (width > largest || height > largest) {
        error = "the OpenGL context draws at most " + std::to_string(largest) + " x " +
                std::to_string(largest) + " pixels";
        return false;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A request for 8 samples on a context that allows 4 gives 4; a request for 0 stays 0.
    const GLint drawnSamples = std::min<GLint>(samples, maxSamples);

    // Names already held here are forgotten, not deleted, so an open framebuffer must be closed
    // before it is opened again.
    framebuffer = Framebuffer{};
    framebuffer.width = width;
    framebuffer.height = height;
    gl.genFramebuffers(1, &framebuffer.resolved);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer.resolved);
    framebuffer.resolvedColour = attach(GL_COLOR_ATTACHMENT0, GL_RGBA8, width, height, 0);
    // The check looks at the framebuffer bound at that moment, so each one is tested before the
    // next is bound.
    bool complete = gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.genFramebuffers(1, &framebuffer.drawn);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer.drawn);
    // Colour and depth take the same sample count; attachments whose counts differ would make the
    // framebuffer incomplete.
    framebuffer.drawnColour = attach(GL_COLOR_ATTACHMENT0, GL_RGBA8, width, height, drawnSamples);
    framebuffer.drawnDepth =
        attach(GL_DEPTH_ATTACHMENT, GL_DEPTH_COMPONENT24, width, height, drawnSamples);
    complete = complete && gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        closeFramebuffer(framebuffer);
        error = "cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                " framebuffer";
        return false;
    }
    // The viewport belongs to the context, not to the framebuffer, so binding alone would leave
    // the previous size in force.
    glViewport(0, 0, width, height);
    return true;
}

bool readFramebuffer(const Framebuffer &framebuffer, Picture &picture, std::string &error) {
    const int width = framebuffer.width, height = framebuffer.height;
    // glReadPixels cannot read a multisampled framebuffer, so the blit first averages the samples
    // into the plain one. A resolving blit needs source and target rectangles of equal size.
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.drawn);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer.resolved);
    gl.blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);

    std::vector<unsigned char> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.resolved);
    // Rows must follow each other without padding to fit the vector. Under an alignment of 8, a
    // row of 3 pixels would take 16 bytes instead of 12. The setting stays at 1 afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Drawing can go on in the same framebuffer after a read.
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer.drawn);
    // Asked after the blit and the read, so it covers their errors as well as those of the
    // drawing. The message gives the code in decimal: GL_INVALID_OPERATION (0x0502) appears as
    // 1282. On failure `picture` is left untouched.
    const GLenum failure = glGetError();
    if (failure != GL_NO_ERROR) {
        error = "OpenGL reported error " + std::to_string(failure) + " while drawing";
        return false;
    }

    // GL's rows run upwards from the bottom; the picture's run down from the top. The alpha goes,
    // as a window shows the colour (the plate's alpha of 0.5 would lighten it in a viewer).
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int row = 0; row < height; ++row) {
        // With a height of 4, picture row 0 comes from GL row 3 and picture row 3 from GL row 0.
        const unsigned char *from =
            &rgba[static_cast<size_t>(height - 1 - row) * static_cast<size_t>(width) * 4];
        unsigned char *to = &picture.rgb[static_cast<size_t>(row) * static_cast<size_t>(width) * 3];
        for (size_t column = 0; column < static_cast<size_t>(width); ++column)
            std::memcpy(to + column * 3, from + column * 4, 3);
    }
    return true;
}

// Needs the loaded functions, but not a complete framebuffer: openFramebuffer also calls it to
// clean up after a failed completeness check.
void closeFramebuffer(Framebuffer &framebuffer) {
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    deleteRenderbuffer(framebuffer.drawnDepth);
    deleteRenderbuffer(framebuffer.drawnColour);
    deleteFramebuffer(framebuffer.drawn);
    deleteRenderbuffer(framebuffer.resolvedColour);
    deleteFramebuffer(framebuffer.resolved);
}

// `draw` runs with the framebuffer bound and the viewport covering it, but nothing has been
// cleared: new storage has undefined contents, so `draw` must clear what it needs. The framebuffer
// is closed whether or not the read succeeds.
bool renderPicture(int width, int height, const std::function<void()> &draw, Picture &picture,
                   std::string &error) {
    Framebuffer framebuffer;
    if (!openFramebuffer(framebuffer, width, height, kPictureSamples, error)) return false;
    draw();
    const bool read = readFramebuffer(framebuffer, picture, error);
    closeFramebuffer(framebuffer);
    return read;
}
