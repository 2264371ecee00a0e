// Text drawn with OpenGL over the picture, in the picture's pixels (x to the right, y down from
// the top row), set in the embedded TrueType font (text/typeset_line.h) and anti-aliased: each
// line is one texture of its glyphs' coverage, drawn in the text's colour. While GL records
// feedback for a vector file, the text goes to that file as text instead (output/vector_text.h).
#pragma once

#include <string>

#include "tools/preview/text/typeset_line.h"  // utf8SequenceLength

struct TextColour {
    float red, green, blue;
};

// The size of `text` drawn at `scale` (1: capitals about 8 pixels high), in pixels.
float textWidth(const std::string &text, float scale);
float textHeight(float scale);

// Draws `text` with its top left corner at (x, y), on a box of the background's colour that keeps
// it readable over the drawing. Needs a projection that maps GL units to pixels, y down.
// UTF-8 is drawn as its characters.
void drawText(const std::string &text, float x, float y, float scale, TextColour colour);
