// Text as stb_easy_font's quads, scaled and drawn in immediate mode.
#include "tools/preview/scene/overlay_text.h"

#include <vector>

#include <stb_easy_font.h>

#include "hostsim/host_gl.h"
#include "hostsim/host_view.h"

namespace {

// stb_easy_font indexes its tables by the character, from the space to the tilde. Text is UTF-8:
// each character beyond those (all the bytes of its sequence) is one '?', and so is each byte
// that is not part of a well-formed sequence.
std::string printable(const std::string &text) {
    std::string out;
    for (size_t k = 0; k < text.size();) {
        const auto lead = static_cast<unsigned char>(text[k]);
        const size_t length = utf8SequenceLength(text, k);
        out += length == 1 && lead >= 32 && lead <= 126 ? static_cast<char>(lead) : '?';
        k += length;
    }
    return out;
}

constexpr float kLineHeight = 9.0f;  // the glyphs' height, descenders included
constexpr float kPadding = 2.0f;     // around the text, on its box

}  // namespace

size_t utf8SequenceLength(const std::string &text, size_t at) {
    const auto unit = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = unit(at);
    // The lead byte's length, and the range of the byte after it (RFC 3629: no overlong forms,
    // no surrogates, nothing past U+10FFFF).
    size_t length = 1;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 1;
    }
    if (at + length > text.size()) return 1;
    if (unit(at + 1) < low || unit(at + 1) > high) return 1;
    for (size_t k = at + 2; k < at + length; ++k)
        if (unit(k) < 0x80 || unit(k) > 0xBF) return 1;
    return length;
}

float textWidth(const std::string &text, float scale) {
    std::string chars = printable(text);
    return scale * static_cast<float>(stb_easy_font_width(chars.data()));
}

float textHeight(float scale) {
    return scale * kLineHeight;
}

void drawText(const std::string &text, float x, float y, float scale, TextColour colour) {
    if (text.empty()) return;
    std::string chars = printable(text);
    // About 270 bytes per character, as the font's notes say; 400 leaves room.
    std::vector<char> quads(400 * chars.size() + 64);
    const int count = stb_easy_font_print(0.0f, 0.0f, chars.data(), nullptr, quads.data(),
                                          static_cast<int>(quads.size()));

    const float pad = kPadding * scale;
    glColor4f(kBackground[0], kBackground[1], kBackground[2], 0.8f);
    glBegin(GL_QUADS);
    glVertex2f(x - pad, y - pad);
    glVertex2f(x + textWidth(text, scale) + pad, y - pad);
    glVertex2f(x + textWidth(text, scale) + pad, y + textHeight(scale) + pad);
    glVertex2f(x - pad, y + textHeight(scale) + pad);
    glEnd();

    glColor3f(colour.red, colour.green, colour.blue);
    glBegin(GL_QUADS);
    for (int i = 0; i < count * 4; ++i) {
        const auto *vertex = reinterpret_cast<const float *>(&quads[static_cast<size_t>(i) * 16]);
        glVertex2f(x + scale * vertex[0], y + scale * vertex[1]);
    }
    glEnd();
}
