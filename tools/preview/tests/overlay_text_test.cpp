// The legend's text as stb_easy_font draws it: UTF-8 read character by character, so that each
// character beyond printable ASCII takes the place of one '?', never one per byte.
#include "tools/preview/scene/overlay_text.h"

#include <gtest/gtest.h>

namespace {

TEST(OverlayText, DrawsOneReplacementPerCharacter) {
    const struct {
        const char *text, *drawnAs;
    } cases[] = {
        {"grid \xCF\x80.csv", "grid ?.csv"},  // π, two bytes
        {"\xE2\x82\xAC"
         "5",
         "?5"},                       // €, three bytes
        {"\xF0\x9F\x99\x82!", "?!"},  // an emoji, four bytes
        {"a\xFF\xFE"
         "b",
         "a??b"},       // bytes that start no character
        {"\xCF", "?"},  // a sequence cut short
        {"\xE2\x82"
         "x",
         "??x"},                            // ... and one broken off
        {"\xC0\xAF\xED\xA0\x80", "?????"},  // overlong, a surrogate
        {"tab\there", "tab?here"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(textWidth(c.text, 1.0f), textWidth(c.drawnAs, 1.0f)) << c.drawnAs;
    EXPECT_LT(textWidth("??", 1.0f), textWidth("???", 1.0f));  // the widths tell counts apart
}

}  // namespace
