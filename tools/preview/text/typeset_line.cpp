// stb_truetype over the embedded DejaVu Sans.
#include "tools/preview/text/typeset_line.h"

#include <algorithm>
#include <cmath>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

// Made by the build from the font file (cmake/embed_file.cmake).
extern const unsigned char kDejaVuSans[];
extern const unsigned long kDejaVuSansSize;

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// The font, read once; the program's threads that draw text do so one at a time on the GL
// thread, and the static is initialised safely by C++ in any case.
const stbtt_fontinfo &font() {
    static const stbtt_fontinfo info = [] {
        stbtt_fontinfo f{};
        // The first font in the data. stb_truetype keeps a pointer into these bytes instead of
        // copying them, which works because the array lives as long as the program.
        stbtt_InitFont(&f, kDejaVuSans, stbtt_GetFontOffsetForIndex(kDejaVuSans, 0));
        return f;
    }();
    return info;
}

struct Metrics {
    float scale;
    int ascent, descent;  // font units
};

// The scale maps ascent minus descent onto `pixelHeight`, so multiplying font units by it gives
// pixels. The descent is negative for a font that reaches below its baseline.
Metrics metricsOf(float pixelHeight) {
    Metrics m{};
    int lineGap = 0;
    stbtt_GetFontVMetrics(&font(), &m.ascent, &m.descent, &lineGap);
    m.scale = stbtt_ScaleForPixelHeight(&font(), pixelHeight);
    return m;
}

std::vector<int> glyphsOf(const std::string &text) {
    std::vector<int> glyphs;
    for (std::uint32_t c : decodeUtf8(text)) {
        int glyph = stbtt_FindGlyphIndex(&font(), static_cast<int>(c));
        // Glyph 0 is the font's "missing" glyph. Each character still yields exactly one glyph,
        // even when this second lookup gives 0 too.
        if (glyph == 0) glyph = stbtt_FindGlyphIndex(&font(), static_cast<int>(kReplacement));
        glyphs.push_back(glyph);
    }
    return glyphs;
}

// The pen's position before each glyph and after the last, in pixels from the line's start.
std::vector<float> penPositions(const std::vector<int> &glyphs, float scale) {
    // One entry more than the glyphs, so `back()` is valid for empty text and gives a width of 0.
    std::vector<float> pen(glyphs.size() + 1, 0.0f);
    for (size_t k = 0; k < glyphs.size(); ++k) {
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&font(), glyphs[k], &advance, &bearing);
        // Kerning belongs to a pair: it is added to the left glyph's advance and so moves the next
        // pen position. The last glyph has no partner.
        int kern = k + 1 < glyphs.size()
                       ? stbtt_GetGlyphKernAdvance(&font(), glyphs[k], glyphs[k + 1])
                       : 0;
        pen[k + 1] = pen[k] + scale * static_cast<float>(advance + kern);
    }
    return pen;
}

}  // namespace

size_t utf8SequenceLength(const std::string &text, size_t at) {
    const auto unit = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = unit(at);
    // The lead byte's length, and the range of the byte after it.
    size_t length = 1;
    unsigned char low = 0x80, high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 A0 80 is U+0800, the first character that needs three bytes; a smaller second byte
        // would be overlong.
        if (lead == 0xE0) low = 0xA0;
        // ED A0 80 would be U+D800, the first surrogate.
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 90 80 80 is U+10000, the first character that needs four bytes.
        if (lead == 0xF0) low = 0x90;
        // F4 8F BF BF is U+10FFFF, the last code point.
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 1;
    }
    // This must come before the reads below, which would otherwise run past the end of a truncated
    // sequence.
    if (at + length > text.size()) return 1;
    if (unit(at + 1) < low || unit(at + 1) > high) return 1;
    for (size_t k = at + 2; k < at + length; ++k)
        if (unit(k) < 0x80 || unit(k) > 0xBF) return 1;
    return length;
}

std::vector<std::uint32_t> decodeUtf8(const std::string &text) {
    std::vector<std::uint32_t> out;
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8SequenceLength(text, at);
        const auto lead = static_cast<unsigned char>(text[at]);
        // Length 1 means either ASCII or a malformed byte; the lead's top bit tells them apart.
        if (length == 1) {
            out.push_back(lead < 0x80 ? lead : kReplacement);
        } else {
            // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and
            // 4. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            std::uint32_t c = lead & (0xFFu >> (length + 1));
            for (size_t k = 1; k < length; ++k)
                c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3Fu);
            out.push_back(c);
        }
        at += length;
    }
    return out;
}

int typesetHeight(float pixelHeight) {
    const Metrics m = metricsOf(pixelHeight);
    return static_cast<int>(std::ceil(m.scale * static_cast<float>(m.ascent - m.descent)));
}

// The last pen position, neither rounded up nor padded as the bitmap's width is.
float typesetWidth(const std::string &text, float pixelHeight) {
    const std::vector<int> glyphs = glyphsOf(text);
    return penPositions(glyphs, metricsOf(pixelHeight).scale).back();
}

TypesetLine typesetLine(const std::string &text, float pixelHeight) {
    const Metrics m = metricsOf(pixelHeight);
    const std::vector<int> glyphs = glyphsOf(text);
    const std::vector<float> pen = penPositions(glyphs, m.scale);
    TypesetLine line;
    line.height = typesetHeight(pixelHeight);
    line.width = static_cast<int>(std::ceil(pen.back())) + 2;  // room for a last glyph's overhang
    line.coverage.assign(static_cast<size_t>(line.width) * static_cast<size_t>(line.height), 0);
    const float baseline = m.scale * static_cast<float>(m.ascent);
    std::vector<unsigned char> glyphCoverage;
    for (size_t k = 0; k < glyphs.size(); ++k) {
        // Each glyph at its fractional pen position, so that spacing keeps the font's widths.
        const float shiftX = pen[k] - std::floor(pen[k]);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // The box is relative to the pen on the baseline with y downwards, so `y0` is negative for
        // ink above the baseline.
        stbtt_GetGlyphBitmapBoxSubpixel(&font(), glyphs[k], m.scale, m.scale, shiftX, 0.0f, &x0,
                                        &y0, &x1, &y1);
        const int w = x1 - x0, h = y1 - y0;
        // A glyph without ink, such as a space, needs no drawing; its advance is already in the
        // pen positions.
        if (w <= 0 || h <= 0) continue;
        glyphCoverage.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        stbtt_MakeGlyphBitmapSubpixel(&font(), glyphCoverage.data(), w, h, w, m.scale, m.scale,
                                      shiftX, 0.0f, glyphs[k]);
        // Only the whole pixels are added here, since the bitmap already holds the fraction: a pen
        // at 10.25 is rendered with a shift of 0.25 and placed from column 10.
        const int left = static_cast<int>(std::floor(pen[k])) + x0;
        // The baseline is rounded once to a whole row, which matches the vertical shift of 0 and
        // keeps all glyphs on the same row.
        const int top = static_cast<int>(std::lround(baseline)) + y0;
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column) {
                const int x = left + column, y = top + row;
                // Ink outside the bitmap is clipped, for example where a first glyph reaches left
                // of the pen.
                if (x < 0 || y < 0 || x >= line.width || y >= line.height) continue;
                unsigned char &at =
                    line.coverage[static_cast<size_t>(y) * static_cast<size_t>(line.width) +
                                  static_cast<size_t>(x)];
                // Neighbouring boxes can overlap; the maximum keeps a later glyph's empty pixels
                // from erasing earlier ink.
                at = std::max(at, glyphCoverage[static_cast<size_t>(row) * static_cast<size_t>(w) +
                                                static_cast<size_t>(column)]);
            }
    }
    return line;
}

// The ratio is `pixelHeight` times units per em over ascent minus descent. With 2048 units per em
// and a span of 2560, a height of 20 gives an em of 16.
float typesetEmSize(float pixelHeight) {
    return stbtt_ScaleForPixelHeight(&font(), pixelHeight) /
           stbtt_ScaleForMappingEmToPixels(&font(), 1.0f);
}

// Left fractional, whereas `typesetLine` rounds the same value to a row.
float typesetAscent(float pixelHeight) {
    const Metrics m = metricsOf(pixelHeight);
    return m.scale * static_cast<float>(m.ascent);
}
