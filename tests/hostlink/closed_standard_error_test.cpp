// Loads the shipped mydll.so into a host that lacks nodefunction, so that the binding fails and
// reports on standard error, while standard error is a pipe whose reader has gone. The write then
// raises SIGPIPE, which by default ends the process: the report must not end the host nor change
// its signal state (disposition, mask, pending signals), and the library must stay inert.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "hostsim/host_calls.h"

namespace {

bool pipeSignalPending() {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

bool pipeSignalBlocked() {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}

TEST(ClosedStandardError, TheReportNeitherEndsTheHostNorChangesItsSignals) {
    struct Case {
        const char *what;
        bool blockedBefore, pendingBefore;
    };
    const Case cases[] = {
        {"SIGPIPE not blocked", false, false},
        {"SIGPIPE blocked by the host", true, false},
        {"SIGPIPE blocked and already pending: the host's own stays pending", true, true},
    };
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sigset_t originalMask;
        pthread_sigmask(c.blockedBefore ? SIG_BLOCK : SIG_UNBLOCK, &pipeSignal, &originalMask);
        if (c.pendingBefore) raise(SIGPIPE);
        ASSERT_EQ(pipeSignalPending(), c.pendingBefore);

        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        close(ends[0]);
        std::fflush(stderr);
        const int savedStandardError = dup(2);
        dup2(ends[1], 2);
        close(ends[1]);
        void *library = dlopen(MYDLL_PATH, RTLD_NOW | RTLD_LOCAL);
        dup2(savedStandardError, 2);
        close(savedStandardError);
        ASSERT_NE(library, nullptr) << dlerror();

        struct sigaction action;
        sigaction(SIGPIPE, nullptr, &action);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << "the disposition was changed";
        EXPECT_EQ(pipeSignalBlocked(), c.blockedBefore) << "the signal mask was changed";
        EXPECT_EQ(pipeSignalPending(), c.pendingBefore);

        // Inert: the failed binding leaves the plot without host or OpenGL calls.
        auto draw = reinterpret_cast<DrawSplineFunction>(dlsym(library, "drawSplineFunction"));
        ASSERT_NE(draw, nullptr);
        HostCall call;
        EXPECT_EQ(drawThroughPlugin(draw, call), 0.0);
        EXPECT_EQ(call.parvalCalls, 0);
        EXPECT_EQ(hostCallsOutsidePlots(), 0);
        ASSERT_EQ(dlclose(library), 0);
        ASSERT_EQ(dlopen(MYDLL_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr)
            << "still loaded: the next case would not bind and report again";

        if (c.pendingBefore) {
            const timespec noWait = {0, 0};
            sigtimedwait(&pipeSignal, nullptr, &noWait);
        }
        pthread_sigmask(SIG_SETMASK, &originalMask, nullptr);
    }
    std::printf("the host went on after each report to a closed pipe\n");
}

}  // namespace
