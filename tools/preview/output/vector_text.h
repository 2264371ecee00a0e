// Text in a vector picture: while GL records the frame's feedback for a vector file, the legend's
// lines are kept as text (SVG <text>, PDF and PostScript strings) in the embedded font's name and
// size, placed where the picture draws them, and the legend is kept over the plot.
#pragma once

#include <string>
#include <vector>

// Whether GL is recording feedback for a vector picture now (output/vector_picture.h).
bool recordingVectorPicture();

// Marks, in the feedback being recorded, that what follows is drawn in 2D over the plot (the
// legend): the vector file draws it after the plot, whatever its depth.
void beginVectorOverlay();

struct VectorInk {
    float red, green, blue;
};

// Keeps `text` for the vector picture with its top left corner at (x, y), in the picture's pixels
// under a projection that maps GL units to pixels, y down; set as the picture sets it at
// `pixelHeight` (ascent to descent).
void drawVectorText(const std::string &text, float x, float y, float pixelHeight, VectorInk ink);

// A line of text kept for the file: its baseline's start in GL's window coordinates (y up).
struct VectorTextLine {
    std::string text;  // UTF-8
    float x, y;
    float emSize;
    VectorInk ink;
};

// The pass-through values that mark the overlay and the kept lines in the feedback.
constexpr float kVectorOverlayToken = 1.0e6f;
constexpr float kVectorTextToken = 2.0e6f;

// Starts and ends keeping lines for one recording; the lines in the order they were drawn.
void startVectorText();
std::vector<VectorTextLine> takeVectorText();

// The text as the format of gl2ps's file takes it (gl2ps copies it as it is): SVG with XML's
// characters escaped; PDF and PostScript, which name a font that the reader supplies in an
// encoding of printable ASCII, with other characters as '?' and the strings' delimiters escaped.
std::string vectorTextFor(const std::string &text, bool svg);
