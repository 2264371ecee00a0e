// Loads the shipped mydll.so into a host program, as the host does, and checks what the binding
// made of it: bound, the plot draws through the host's functions; not bound, the failure text on
// standard error and an inert library. Built once per host below (MODULE_LOAD_VARIANT):
//   0  every name exported
//   1  round omitted, though the C library's round is in the process and the program takes its
//      address (a non-PIE program then carries an undefined round symbol with an address)
//   2  OnClick, nodefunction and a decorated overload omitted, with onclick exported
//   3  nothing exported
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "hostsim/host_calls.h"
#include "tests/support/expected_binding_text.h"
#include "tests/support/saved_report.h"

extern int hostGlCalls;

#if MODULE_LOAD_VARIANT == 2
// Differs from row 805's name in letter case only.
extern "C" __attribute__((visibility("default"))) double onclick() {
    return 0.0;
}
#endif

namespace {

// What the binding should write to standard error: nothing, or the caption and the text.
std::string expectedReport() {
    switch (MODULE_LOAD_VARIANT) {
        case 1:
            return "Error Loading DLL\n" + expectedFailureHeader + "round\n";
        case 2:
            return "Error Loading DLL\n" + expectedFailureHeader +
                   "insertproxytaskalias4\nimportednodefunction\nOnClick\n";
        case 3:
            return "Error Loading DLL\n" + expectedFailureHeader + allListedNames();
        default:
            return "";
    }
}

// Everything written to file descriptor 2 while `call` runs.
template <typename Call>
std::string standardErrorOf(Call call) {
    std::fflush(stderr);
    char path[] = "/tmp/module_load_stderr_XXXXXX";
    const int capture = mkstemp(path);
    EXPECT_GE(capture, 0);
    unlink(path);
    const int saved = dup(2);
    dup2(capture, 2);
    call();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    char buffer[4096];
    lseek(capture, 0, SEEK_SET);
    for (ssize_t n; (n = read(capture, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(capture);
    return text;
}

TEST(ModuleLoad, BindsAtLoadAndDrawsOnlyWhenEveryNameWasFound) {
#if MODULE_LOAD_VARIANT == 1
    // Take round's address the way that makes the linker give the program a symbol for it.
    double (*volatile libraryRound)(double) = &::round;
    volatile double half = 2.5;
    EXPECT_EQ(libraryRound(half), 3.0);
    // Looked up by name, round is then found in the program itself, at that symbol's address.
    void *self = dlopen(nullptr, RTLD_LAZY);
    link_map *selfMap = nullptr;
    dlinfo(self, RTLD_DI_LINKMAP, &selfMap);
    Dl_info info;
    void *map = nullptr;
    ASSERT_NE(dladdr1(dlsym(self, "round"), &info, &map, RTLD_DL_LINKMAP), 0);
    EXPECT_EQ(map, selfMap);
#endif
    void *library = nullptr;
    const std::string report =
        standardErrorOf([&library] { library = dlopen(MYDLL_PATH, RTLD_NOW | RTLD_LOCAL); });
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_EQ(report, expectedReport());  // byte for byte
    saveReportWhenAsked(report);

    auto draw = reinterpret_cast<DrawSplineFunction>(dlsym(library, "drawSplineFunction"));
    ASSERT_NE(draw, nullptr);
    // A small plot: 3 columns by 2 rows, no subdivision, the node x + 2y.
    HostCall call;
    call.node = [](double x, double y) { return x + 2.0 * y; };
    setPlotParameters(call, 0x5000, 0.0, 1.0, 3, 1, 0.0, 1.0, 2, 1);
    hostGlCalls = 0;
    EXPECT_EQ(drawThroughPlugin(draw, call), 0.0);
    if (MODULE_LOAD_VARIANT == 0) {
        EXPECT_EQ(call.parvalCalls, 9);
        EXPECT_EQ(call.nodeCalls, 3 * 2);
        EXPECT_EQ(call.strayCalls, 0);  // its own context, indices 1 to 9, the node it was given
        EXPECT_GT(hostGlCalls, 0);
    } else {
        // Inert: no host function, no OpenGL function.
        EXPECT_EQ(call.parvalCalls, 0);
        EXPECT_EQ(call.nodeCalls, 0);
        EXPECT_EQ(hostGlCalls, 0);
    }
    EXPECT_EQ(hostCallsOutsidePlots(), 0);
    EXPECT_EQ(dlclose(library), 0);
}

}  // namespace
