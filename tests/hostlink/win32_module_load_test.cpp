// Loads the shipped mydll.dll from the program's working folder into a host program, as the host
// loads it from its plug-in folder, and watches for the load-failure box. Built once per host
// (MODULE_LOAD_VARIANT):
//   0  every name exported: the load succeeds, no box, the plot draws through the host
//   1  diffsign, round, a decorated overload, nodefunction, OnClick and wordwrap omitted, with
//      onclick exported: the load is refused after the same box twice
//   2  nothing exported: refused after two boxes that list all 977 rows
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/expected_binding_text.h"
#include "tests/support/host_box_watcher.h"
#include "tests/support/host_calls.h"
#include "tests/support/saved_report.h"

#if MODULE_LOAD_VARIANT == 1
// Differs from row 805's name in letter case only.
extern "C" __declspec(dllexport) double onclick() {
    return 0.0;
}
#endif

namespace {

std::string pluginPath() {
    char folder[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, folder);
    return std::string(folder, length) + "\\mydll.dll";
}

using DrawSplineFunction = double (*)(int, int, int, int, int, int, void *);

#if MODULE_LOAD_VARIANT == 0

void expectPlotDrawsThroughTheHost(HMODULE library) {
    auto draw = reinterpret_cast<DrawSplineFunction>(
        reinterpret_cast<void *>(GetProcAddress(library, "drawSplineFunction")));
    ASSERT_NE(draw, nullptr);
    resetHostCalls();
    EXPECT_EQ(draw(11, 12, 13, 14, 15, 16, hostCallContext()), 0.0);
    EXPECT_EQ(hostCalls.parval, plotParameterReads);
    EXPECT_EQ(hostCalls.foreignContext, 0);
    EXPECT_EQ(hostCalls.nodefunction, plotSamples);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(hostCalls.firstNode), plotNodeHandle);
}

TEST(ModuleLoad, GoodLoadShowsNoBoxAndBindsTheHostsFunctions) {
    startBoxWatcher();
    HMODULE library = LoadLibraryA(pluginPath().c_str());
    const std::vector<std::string> boxes = stopBoxWatcher();
    EXPECT_TRUE(boxes.empty());
    saveReportWhenAsked(boxes.empty() ? "" : boxes[0]);
    ASSERT_NE(library, nullptr) << "error " << GetLastError();
    expectPlotDrawsThroughTheHost(library);

    // A thread starting and ending runs the binding twice more: no box, and the plot still
    // reaches the same host functions.
    startBoxWatcher();
    std::thread([] {}).join();
    EXPECT_TRUE(stopBoxWatcher().empty());
    expectPlotDrawsThroughTheHost(library);

    startBoxWatcher();
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_TRUE(stopBoxWatcher().empty());
}

#else

TEST(ModuleLoad, FailedLoadIsRefusedAfterTheSameBoxTwice) {
    const std::string expected =
        expectedFailureHeader + (MODULE_LOAD_VARIANT == 1
                                     ? "diffsign\nround\ninsertproxytaskalias4\n"
                                       "importednodefunction\nOnClick\nwordwrap\n"
                                     : allListedNames());
    startBoxWatcher();
    SetLastError(0);
    HMODULE library = LoadLibraryA(pluginPath().c_str());
    const DWORD error = GetLastError();
    const std::vector<std::string> boxes = stopBoxWatcher();
    EXPECT_EQ(library, nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    saveReportWhenAsked(boxes.empty() ? "" : boxes[0]);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], expected);  // byte for byte
    EXPECT_EQ(boxes[1], expected);
    EXPECT_EQ(GetModuleHandleA("mydll.dll"), nullptr);  // nothing of it stays loaded
}

#endif

}  // namespace
