// The command line that a picture carries, as a shell takes it back.
#include "tools/preview/output/shell_quoting.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellCommandLine, QuotesWhatAShellWouldTakeApart) {
    const char *argv[] = {"/some/where/surface-preview",
                          "-f",
                          "x^2-y^2",
                          "--x-range",
                          "-3,3",
                          "-o",
                          "my picture.png",
                          "",
                          "it's"};
    EXPECT_EQ(shellCommandLine(9, argv),
              "surface-preview -f 'x^2-y^2' --x-range -3,3 -o 'my picture.png' '' 'it'\\''s'");
}

}  // namespace
