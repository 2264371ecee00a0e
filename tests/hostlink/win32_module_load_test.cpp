// Loads the shipped mydll.dll from the program's working folder into a host program, as the host
// loads it from its plug-in folder, and reads and dismisses its load-failure boxes. Built once per
// host (MODULE_LOAD_VARIANT):
//   0  every name exported: the load succeeds, no box, the plot draws through the host
//   1  diffsign, round, a decorated overload, nodefunction, OnClick and wordwrap omitted, with
//      onclick exported: the load is refused after the same box twice
//   2  nothing exported: refused after two boxes that list all 977 rows
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "hostsim/host_calls.h"
#include "hostsim/win32_message_boxes.h"
#include "tests/support/expected_binding_text.h"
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

#if MODULE_LOAD_VARIANT == 0

// A small plot: 3 columns by 2 rows, no subdivision, the node x + 2y.
HostCall smallPlot() {
    HostCall call;
    call.node = [](double x, double y) { return x + 2.0 * y; };
    setPlotParameters(call, 0x5000, 0.0, 1.0, 3, 1, 0.0, 1.0, 2, 1);
    return call;
}

void expectPlotDrawsThroughTheHost(HMODULE library) {
    auto draw = reinterpret_cast<DrawSplineFunction>(
        reinterpret_cast<void *>(GetProcAddress(library, "drawSplineFunction")));
    ASSERT_NE(draw, nullptr);
    HostCall call = smallPlot();
    EXPECT_EQ(drawThroughPlugin(draw, call), 0.0);
    EXPECT_EQ(call.parvalCalls, 9);
    EXPECT_EQ(call.nodeCalls, 3 * 2);
    EXPECT_EQ(call.strayCalls, 0);  // its own context, indices 1 to 9, the node it was given
}

TEST(ModuleLoad, GoodLoadShowsNoBoxAndBindsTheHostsFunctions) {
    beginReadingMessageBoxes();
    HMODULE library = LoadLibraryA(pluginPath().c_str());
    const std::vector<MessageBoxText> boxes = endReadingMessageBoxes();
    EXPECT_TRUE(boxes.empty());
    saveReportWhenAsked(boxes.empty() ? "" : boxes[0].text);
    ASSERT_NE(library, nullptr) << "error " << GetLastError();
    expectPlotDrawsThroughTheHost(library);

    // A thread starting and ending runs the binding twice more: no box, and the plot still
    // reaches the same host functions.
    beginReadingMessageBoxes();
    std::thread([] {}).join();
    EXPECT_TRUE(endReadingMessageBoxes().empty());
    expectPlotDrawsThroughTheHost(library);

    beginReadingMessageBoxes();
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_TRUE(endReadingMessageBoxes().empty());
}

#else

TEST(ModuleLoad, FailedLoadIsRefusedAfterTheSameBoxTwice) {
    const std::string expected =
        expectedFailureHeader + (MODULE_LOAD_VARIANT == 1
                                     ? "diffsign\nround\ninsertproxytaskalias4\n"
                                       "importednodefunction\nOnClick\nwordwrap\n"
                                     : allListedNames());
    beginReadingMessageBoxes();
    SetLastError(0);
    HMODULE library = LoadLibraryA(pluginPath().c_str());
    const DWORD error = GetLastError();
    const std::vector<MessageBoxText> boxes = endReadingMessageBoxes();
    EXPECT_EQ(library, nullptr);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    saveReportWhenAsked(boxes.empty() ? "" : boxes[0].text);
    ASSERT_EQ(boxes.size(), 2u);
    for (const MessageBoxText &box : boxes) {
        EXPECT_EQ(box.caption, "Error Loading DLL");
        EXPECT_EQ(box.text, expected);                   // byte for byte
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK});  // one OK button
        EXPECT_FALSE(box.icon);
    }
    EXPECT_EQ(GetModuleHandleA("mydll.dll"), nullptr);  // nothing of it stays loaded
}

#endif

}  // namespace
