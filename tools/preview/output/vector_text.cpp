// Legend text kept beside GL's feedback, in the order of pass-through marks.
#include "tools/preview/output/vector_text.h"

#include <cstdint>

#include "hostsim/host_gl.h"
#include "tools/preview/text/typeset_line.h"

namespace {

// One recording at a time, on the thread that draws.
std::vector<VectorTextLine> &keptLines() {
    static std::vector<VectorTextLine> lines;
    return lines;
}

}  // namespace

// Asks GL for its render mode instead of keeping a flag, so the answer follows the glRenderMode
// calls around the frame.
bool recordingVectorPicture() {
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    return mode == GL_FEEDBACK;
}

void beginVectorOverlay() {
    // The mark holds to the end of the frame: record() puts each later primitive in the overlay,
    // which painterOrder leaves unsorted.
    if (recordingVectorPicture()) glPassThrough(kVectorOverlayToken);
}

void drawVectorText(const std::string &text, float x, float y, float pixelHeight, VectorInk ink) {
    // Moves from the top edge down to the baseline; GL then transforms the point to window
    // coordinates, read back below.
    glRasterPos2f(x, y + typesetAscent(pixelHeight));
    GLfloat position[4] = {0, 0, 0, 0};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    keptLines().push_back({text, position[0], position[1], typesetEmSize(pixelHeight), ink});
    glPassThrough(kVectorTextToken);
}

void startVectorText() {
    keptLines().clear();
}

std::vector<VectorTextLine> takeVectorText() {
    std::vector<VectorTextLine> lines;
    // The swap empties the kept list, so a retry with a larger feedback buffer does not repeat
    // lines.
    lines.swap(keptLines());
    return lines;
}

std::string vectorTextFor(const std::string &text, bool svg) {
    std::string out;
    if (svg) {
        // Goes byte by byte: UTF-8 sequences pass unchanged, since the unsigned cast keeps bytes
        // from 0x80 up out of the control range.
        for (char c : text) {
            if (c == '&')
                out += "&amp;";
            else if (c == '<')
                out += "&lt;";
            else if (c == '>')
                out += "&gt;";
            else
                out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
        return out;
    }
    // Goes by code point, so "5 µm (x)" becomes "5 ?m \(x\)", with one '?' for the two-byte µ.
    for (std::uint32_t c : decodeUtf8(text)) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return out;
}
