// What the current context is, for the programs' logs.
#include <string>

#include "hostsim/host_gl.h"
#include "hostsim/offscreen_context.h"

std::string currentGlDescription() {
    auto text = [](GLenum name) {
        const GLubyte *value = glGetString(name);
        return value == nullptr ? std::string("?")
                                : std::string(reinterpret_cast<const char *>(value));
    };
    return text(GL_VENDOR) + " | " + text(GL_RENDERER) + " | " + text(GL_VERSION);
}
