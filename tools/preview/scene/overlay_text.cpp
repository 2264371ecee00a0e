// Text as stb_easy_font's quads, scaled and drawn in immediate mode.
#include "tools/preview/scene/overlay_text.h"

#include <vector>

#include <stb_easy_font.h>

#include "hostsim/host_gl.h"
#include "hostsim/host_view.h"

namespace {

// stb_easy_font indexes its tables by the character, from the space to the tilde.
std::string printable(const std::string &text) {
    std::string out = text;
    for (char &c : out)
        if (c < 32 || c > 126) c = '?';
    return out;
}

constexpr float kLineHeight = 9.0f;  // the glyphs' height, descenders included
constexpr float kPadding = 2.0f;     // around the text, on its box

}  // namespace

float textWidth(const std::string &text, float scale) {
    std::string chars = printable(text);
    return scale * static_cast<float>(stb_easy_font_width(&chars[0]));
}

float textHeight(float scale) {
    return scale * kLineHeight;
}

void drawText(const std::string &text, float x, float y, float scale, TextColour colour) {
    if (text.empty()) return;
    std::string chars = printable(text);
    // About 270 bytes per character, as the font's notes say; 400 leaves room.
    std::vector<char> quads(400 * chars.size() + 64);
    const int count = stb_easy_font_print(0.0f, 0.0f, &chars[0], nullptr, quads.data(),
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
        const float *vertex = reinterpret_cast<const float *>(&quads[static_cast<size_t>(i) * 16]);
        glVertex2f(x + scale * vertex[0], y + scale * vertex[1]);
    }
    glEnd();
}
