// The failure report on ELF systems, called directly: it writes to standard error, which may be a
// pipe whose reader has gone, and leaves the host's errno as it found it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "hostlink/platform.h"

namespace {

TEST(FailureReport, LeavesErrnoAsItWas) {
    for (const bool readerGone : {false, true}) {
        SCOPED_TRACE(readerGone ? "reader gone" : "reader open");
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        if (readerGone) close(ends[0]);
        std::fflush(stderr);
        const int savedStandardError = dup(2);
        dup2(ends[1], 2);
        close(ends[1]);

        errno = EDOM;  // the host's, from some call of its own
        reportBindingFailure("importednodefunction\n");
        const int errnoAfter = errno;

        dup2(savedStandardError, 2);
        close(savedStandardError);
        EXPECT_EQ(errnoAfter, EDOM);
        if (!readerGone) {
            char text[64] = "";
            const ssize_t length = read(ends[0], text, sizeof text);
            EXPECT_EQ(std::string(text, length > 0 ? static_cast<size_t>(length) : 0),
                      "Error Loading DLL\nimportednodefunction\n");
            close(ends[0]);
        }
    }
}

}  // namespace
