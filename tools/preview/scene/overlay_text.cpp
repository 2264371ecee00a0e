// Text as a texture of its line's coverage, drawn on a box in immediate mode.
#include "tools/preview/scene/overlay_text.h"

#include <cmath>

#include "hostsim/host_gl.h"
#include "hostsim/host_view.h"
#include "tools/preview/output/vector_text.h"
#include "tools/preview/text/typeset_line.h"

namespace {

constexpr float kPixelHeight = 11.0f;  // the font's ascent to descent at scale 1
constexpr float kPadding = 2.0f;       // around the text, on its box

float pixelHeight(float scale) {
    return kPixelHeight * scale;
}

void drawBox(float x, float y, float width, float height) {
    glColor4f(kBackground[0], kBackground[1], kBackground[2], 0.8f);
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x + width, y);
    glVertex2f(x + width, y + height);
    glVertex2f(x, y + height);
    glEnd();
}

// The line's coverage as an alpha texture over a quad at whole pixels, so that each texel lands on
// one pixel and the anti-aliasing is the font's own.
void drawCoverage(const TypesetLine &line, float x, float y, TextColour colour) {
    GLuint texture = 0;
    GLint unpackAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, line.width, line.height, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 line.coverage.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    const float left = std::round(x), top = std::round(y);
    const auto w = static_cast<float>(line.width), h = static_cast<float>(line.height);
    glColor4f(colour.red, colour.green, colour.blue, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(left, top);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(left + w, top);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(left + w, top + h);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(left, top + h);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
}

}  // namespace

float textWidth(const std::string &text, float scale) {
    return typesetWidth(text, pixelHeight(scale));
}

float textHeight(float scale) {
    return static_cast<float>(typesetHeight(pixelHeight(scale)));
}

void drawText(const std::string &text, float x, float y, float scale, TextColour colour) {
    if (text.empty()) return;
    const float pad = kPadding * scale;
    drawBox(x - pad, y - pad, textWidth(text, scale) + 2.0f * pad, textHeight(scale) + 2.0f * pad);
    if (recordingVectorPicture()) {
        drawVectorText(text, x, y, pixelHeight(scale), {colour.red, colour.green, colour.blue});
        return;
    }
    drawCoverage(typesetLine(text, pixelHeight(scale)), x, y, colour);
}
