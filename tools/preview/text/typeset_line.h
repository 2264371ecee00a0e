// One line of text set in DejaVu Sans, which the program carries inside itself (the font's bytes
// are compiled in), so that every build draws the same glyphs: UTF-8 decoded to its characters,
// each drawn with the font's glyph, kerned, and anti-aliased as a coverage bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The bytes of the UTF-8 character that starts at `at`: 1 for ASCII and for a byte that does not
// start a well-formed sequence (RFC 3629: no overlong forms, no surrogates, nothing past
// U+10FFFF), which is then a character of its own.
size_t utf8SequenceLength(const std::string &text, size_t at);

// The characters of UTF-8 `text`; each byte that does not start a well-formed character (a stray
// continuation, a truncated or overlong sequence, a surrogate, a code point above U+10FFFF) is
// one U+FFFD.
std::vector<std::uint32_t> decodeUtf8(const std::string &text);

// A line's coverage: 0 (paper) to 255 (ink), `width` x `height`, the top row first.
struct TypesetLine {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> coverage;
};

// The line's height in pixels for a font of `pixelHeight` (ascent to descent), and its width.
int typesetHeight(float pixelHeight);
float typesetWidth(const std::string &text, float pixelHeight);

// Sets `text` in one line: its baseline at the font's ascent below the top row. A character that
// the font has no glyph for is drawn as the replacement character U+FFFD.
TypesetLine typesetLine(const std::string &text, float pixelHeight);

// For a vector file's text, which its reader sets in the same font: the font's size (its em) and
// the baseline's distance below the line's top, in pixels, for a font of `pixelHeight`.
float typesetEmSize(float pixelHeight);
float typesetAscent(float pixelHeight);
