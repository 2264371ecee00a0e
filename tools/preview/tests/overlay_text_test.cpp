// The legend's text as it is set: UTF-8 read character by character, so that each byte that
// starts no well-formed character is one replacement character, every other character is drawn
// as itself, and one that the font lacks is drawn as the replacement character.
#include "tools/preview/scene/overlay_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/preview/text/typeset_line.h"

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

TEST(OverlayText, UTF8IsReadCharacterByCharacter) {
    const struct {
        const char *text;
        std::vector<std::uint32_t> characters;
    } cases[] = {
        {"grid \xCF\x80", {'g', 'r', 'i', 'd', ' ', 0x3C0}},  // π, two bytes
        {"\xE2\x82\xAC"
         "5",
         {0x20AC, '5'}},                        // €, three bytes
        {"\xF0\x9F\x99\x82!", {0x1F642, '!'}},  // an emoji, four bytes
        {"a\xFF\xFE"
         "b",
         {'a', kReplacement, kReplacement, 'b'}},  // bytes that start no character
        {"\xCF", {kReplacement}},                  // a sequence cut short
        {"\xE2\x82"
         "x",
         {kReplacement, kReplacement, 'x'}},  // ... and one broken off
        {"\xC0\xAF\xED\xA0\x80",
         {kReplacement, kReplacement, kReplacement, kReplacement, kReplacement}},  // overlong,
                                                                                   // a surrogate
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeUtf8(c.text), c.characters) << c.text;
}

bool sameCoverage(const std::string &a, const std::string &b) {
    const TypesetLine x = typesetLine(a, 20.0f), y = typesetLine(b, 20.0f);
    return x.width == y.width && x.height == y.height && x.coverage == y.coverage;
}

TEST(OverlayText, CharactersAreDrawnAsThemselvesAndAMissingGlyphAsOneReplacement) {
    EXPECT_FALSE(sameCoverage("z = \xCF\x80", "z = ?"));        // π has a glyph of its own
    EXPECT_FALSE(sameCoverage("\xC3\xA9t\xC3\xA9", "ete"));     // é is not e
    EXPECT_TRUE(sameCoverage("\xE4\xB8\xAD", "\xEF\xBF\xBD"));  // 中: none in the font
    EXPECT_TRUE(
        sameCoverage("a\xFF"
                     "b",
                     "a\xEF\xBF\xBD"
                     "b"));  // a stray byte
    EXPECT_LT(textWidth("\xE4\xB8\xAD", 1.0f), textWidth("\xE4\xB8\xAD\xE4\xB8\xAD", 1.0f));
}

TEST(OverlayText, TheCoverageIsAntiAliased) {
    const TypesetLine line = typesetLine("Ag", 24.0f);
    int partial = 0, full = 0;
    for (unsigned char c : line.coverage) {
        if (c > 0 && c < 255) ++partial;
        if (c == 255) ++full;
    }
    EXPECT_GT(full, 20);
    EXPECT_GT(partial, 20);  // the edges are grey, not stepped
    EXPECT_EQ(line.height, typesetHeight(24.0f));
    EXPECT_NEAR(static_cast<float>(line.width), typesetWidth("Ag", 24.0f), 3.0f);
}

}  // namespace
