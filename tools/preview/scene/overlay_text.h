// Text drawn with OpenGL over the picture, in the picture's pixels (x to the right, y down from
// the top row), with stb_easy_font's glyphs: quads, so no texture and no font file.
#pragma once

#include <cstddef>
#include <string>

struct TextColour {
    float red, green, blue;
};

// The size of `text` drawn at `scale` (1: glyphs about 7 pixels high), in pixels.
float textWidth(const std::string &text, float scale);
float textHeight(float scale);

// Draws `text` with its top left corner at (x, y), on a box of the background's colour that keeps
// it readable over the drawing. Needs a projection that maps GL units to pixels, y down.
// The text is UTF-8; each character outside printable ASCII is drawn as one '?'.
void drawText(const std::string &text, float x, float y, float scale, TextColour colour);

// The bytes of the UTF-8 character that starts at `at`: 1 for ASCII and for a byte that does not
// start a well-formed sequence, which is then a character of its own.
size_t utf8SequenceLength(const std::string &text, size_t at);
