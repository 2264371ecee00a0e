// The plug-in's load-time report as one line.
#include <gtest/gtest.h>

#include "hostsim/plugin_report.h"

namespace {

// A single line break becomes one space even after a trailing blank, a blank line becomes "; ",
// and the lines after a colon become a comma-separated list.
TEST(OneLineReport, JoinsParagraphsAndTheListAfterAColon) {
    const std::string text =
        "Velquin could not load a dll module correctly \n"
        "because some velquin functions could not be bound\n\n"
        "Unsuccessful Bindings:\nfrac\ndrawcube\n";
    EXPECT_EQ(oneLineReport("Error Loading DLL", text),
              "Error Loading DLL: Velquin could not load a dll module correctly because some "
              "velquin functions could not be bound; Unsuccessful Bindings: frac, drawcube");
    EXPECT_EQ(oneLineReport("Error Loading DLL", "a\r\nb\r\n"), "Error Loading DLL: a b");
    // Leading blank lines add no separator, and an empty caption adds no ": ".
    EXPECT_EQ(oneLineReport("", "\n\nonly text\n"), "only text");
    EXPECT_EQ(oneLineReport("Caption", ""), "Caption");
}

TEST(OneLineReport, CutsALongList) {
    std::string text = "Missing:\n";
    // Eight names are kept and the rest only counted: 977 - 8 = 969.
    for (int i = 1; i <= 977; ++i)
        text += "name" + std::to_string(i) + "\n";
    EXPECT_EQ(oneLineReport("Error Loading DLL", text),
              "Error Loading DLL: Missing: name1, name2, name3, name4, name5, name6, name7, name8 "
              "and 969 more");
}

}  // namespace
