// The shipped mydll.dll in a host program, as the host runs it: threads start and end while the
// plot draws, and oversize requests arrive. Every thread start and end makes the loader call the
// library's entry, which binds the whole table again; each plot must still draw in full, and no
// message box may appear. The DLL's imports of GetProcAddress, MessageBoxA and the OpenGL entry
// points are redirected to this program, which counts the host lookups, refuses every box and
// checks the drawing without a GL context.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "hostlink/host_interface.h"
#include "plot/gl_entry_points.h"
#include "tests/support/checking_gl.h"
#include "tests/reliability/oversize_cases.h"

namespace {

using DrawSplineFunction = double (*)(int, int, int, int, int, int, void *);

// Parameters 1 to 9 of the plot that the host asks for; the call context points here.
struct HostCall {
    double parameters[9];
    int64_t parameterReads;
    int64_t nodeCalls;
    int64_t mostNodeCalls;  // a plot that samples more has not refused an oversize request
};

std::atomic<int64_t> hostLookups{0};
std::atomic<int64_t> moduleHandleRequests{0};
std::atomic<int64_t> messageBoxes{0};
HMODULE hostModule;

FARPROC WINAPI countingGetProcAddress(HMODULE module, LPCSTR name) {
    if (module == hostModule) ++hostLookups;
    return GetProcAddress(module, name);
}

HMODULE WINAPI countingGetModuleHandleA(LPCSTR name) {
    if (name == nullptr) ++moduleHandleRequests;
    return GetModuleHandleA(name);
}

int WINAPI refusingMessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
    ++messageBoxes;
    std::fprintf(stderr, "message box \"%s\":\n%s\n", caption, text);
    return IDOK;
}

// Points the import of `function` from `dll` in `module`'s import table at `replacement`.
// Returns false when the module does not import it by that name.
bool redirectImport(HMODULE module, const char *dll, const char *function,
                    const void *replacement) {
    auto *base = reinterpret_cast<unsigned char *>(module);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return false;
    for (auto *descriptor =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         descriptor->Name != 0; ++descriptor) {
        if (lstrcmpiA(reinterpret_cast<const char *>(base + descriptor->Name), dll) != 0) continue;
        auto *names = reinterpret_cast<const IMAGE_THUNK_DATA *>(
            base + (descriptor->OriginalFirstThunk != 0 ? descriptor->OriginalFirstThunk
                                                        : descriptor->FirstThunk));
        auto *addresses = reinterpret_cast<IMAGE_THUNK_DATA *>(base + descriptor->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto *byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), function) != 0) continue;
            DWORD protection;
            VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, PAGE_READWRITE,
                           &protection);
            addresses->u1.Function = reinterpret_cast<uintptr_t>(replacement);
            VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, protection,
                           &protection);
            return true;
        }
    }
    return false;
}

class DllHost : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        hostModule = GetModuleHandleA(nullptr);
        library = LoadLibraryA("mydll.dll");
        ASSERT_NE(library, nullptr) << "mydll.dll is loaded from the working folder";
        draw = reinterpret_cast<DrawSplineFunction>(
            reinterpret_cast<void *>(GetProcAddress(library, "drawSplineFunction")));
        ASSERT_NE(draw, nullptr);

        struct Redirect {
            const char *dll, *function;
            const void *replacement;
        };
        const Redirect redirects[] = {
            {"kernel32.dll", "GetProcAddress",
             reinterpret_cast<const void *>(&countingGetProcAddress)},
            {"kernel32.dll", "GetModuleHandleA",
             reinterpret_cast<const void *>(&countingGetModuleHandleA)},
            {"user32.dll", "MessageBoxA", reinterpret_cast<const void *>(&refusingMessageBoxA)},
            {"opengl32.dll", "glPushMatrix", reinterpret_cast<const void *>(&glPushMatrix)},
            {"opengl32.dll", "glPopMatrix", reinterpret_cast<const void *>(&glPopMatrix)},
            {"opengl32.dll", "glRotated", reinterpret_cast<const void *>(&glRotated)},
            {"opengl32.dll", "glTranslated", reinterpret_cast<const void *>(&glTranslated)},
            {"opengl32.dll", "glPushAttrib", reinterpret_cast<const void *>(&glPushAttrib)},
            {"opengl32.dll", "glPopAttrib", reinterpret_cast<const void *>(&glPopAttrib)},
            {"opengl32.dll", "glEnable", reinterpret_cast<const void *>(&glEnable)},
            {"opengl32.dll", "glDisable", reinterpret_cast<const void *>(&glDisable)},
            {"opengl32.dll", "glBegin", reinterpret_cast<const void *>(&glBegin)},
            {"opengl32.dll", "glEnd", reinterpret_cast<const void *>(&glEnd)},
            {"opengl32.dll", "glColor3d", reinterpret_cast<const void *>(&glColor3d)},
            {"opengl32.dll", "glColor4d", reinterpret_cast<const void *>(&glColor4d)},
            {"opengl32.dll", "glNormal3d", reinterpret_cast<const void *>(&glNormal3d)},
            {"opengl32.dll", "glVertex3d", reinterpret_cast<const void *>(&glVertex3d)},
            {"opengl32.dll", "glLineWidth", reinterpret_cast<const void *>(&glLineWidth)},
        };
        for (const Redirect &r : redirects)
            ASSERT_TRUE(redirectImport(library, r.dll, r.function, r.replacement))
                << "mydll.dll imports " << r.function << " from " << r.dll;
    }

    static HMODULE library;
    static DrawSplineFunction draw;
};

HMODULE DllHost::library;
DrawSplineFunction DllHost::draw;

}  // namespace

// The host program's _parval and nodefunction (see add_host_program).
extern "C" double hostParval(int index, void *callContext) {
    auto *call = static_cast<HostCall *>(callContext);
    ++call->parameterReads;
    return index >= 1 && index <= 9 ? call->parameters[index - 1] : 0.0;
}

HostCall *samplingCall;  // the call whose node is being sampled

extern "C" double hostNodefunction(linkedlist *, double x, double y, double, double, double, double,
                                   double, double, double, double) {
    if (++samplingCall->nodeCalls > samplingCall->mostNodeCalls) {
        std::fprintf(stderr, "the plot samples beyond %lld points: an oversize request was drawn\n",
                     static_cast<long long>(samplingCall->mostNodeCalls));
        ExitProcess(3);
    }
    return x * y;
}

namespace {

// Plots on this thread; true when the plot read its parameters, sampled every point once and drew
// the whole grid with the GL protocol kept.
bool plotInFull(DrawSplineFunction draw, int columns, int columnSubdivisions, int rows,
                int rowSubdivisions) {
    HostCall call{{1.0, 0.0, 1.0, double(columns), double(columnSubdivisions), 0.0, 1.0,
                   double(rows), double(rowSubdivisions)},
                  0,
                  0,
                  int64_t{rows} * columns};
    samplingCall = &call;
    resetCheckingGl();
    const double result = draw(0, 0, 0, 0, 0, 0, &call);
    const int64_t drawnRows = (rows - 1) * int64_t{rowSubdivisions} + 1;
    const int64_t drawnColumns = (columns - 1) * int64_t{columnSubdivisions} + 1;
    return result == 0.0 && call.parameterReads >= 9 && call.nodeCalls == int64_t{rows} * columns &&
           checkingGlClean() && checkingGlCounts().polygons == (drawnRows - 1) * (drawnColumns - 1);
}

std::atomic<bool> plotting;
std::atomic<int> threadsRun;

DWORD WINAPI endAtOnce(void *) {
    return 0;
}

// Starts a thread and waits for its end, again and again while the plotting goes on.
DWORD WINAPI startAndEndThreads(void *) {
    while (plotting.load()) {
        HANDLE thread = CreateThread(nullptr, 0, endAtOnce, nullptr, 0, nullptr);
        if (thread == nullptr) return 1;
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        ++threadsRun;
    }
    return 0;
}

TEST_F(DllHost, ThreadsStartingAndEndingWhilePlottingLeaveEveryPlotWhole) {
    ASSERT_TRUE(plotInFull(draw, 6, 2, 5, 3));
    hostLookups = 0;
    moduleHandleRequests = 0;
    messageBoxes = 0;

    // One thread starts and ends threads while this one, the host's drawing thread, plots.
    constexpr int kPlots = 1000;
    plotting = true;
    threadsRun = 0;
    HANDLE starter = CreateThread(nullptr, 0, startAndEndThreads, nullptr, 0, nullptr);
    ASSERT_NE(starter, nullptr);
    while (threadsRun.load() < 2)
        Sleep(0);

    int wholePlots = 0;
    const int threadsBefore = threadsRun.load();
    for (int k = 0; k < kPlots; ++k)
        wholePlots += plotInFull(draw, 9, 4, 7, 3) ? 1 : 0;
    const int threadsDuringPlots = threadsRun.load() - threadsBefore;
    plotting = false;
    WaitForSingleObject(starter, INFINITE);
    CloseHandle(starter);

    EXPECT_EQ(wholePlots, kPlots);
    EXPECT_GT(threadsDuringPlots, 0) << "no thread started and ended while the plots were drawn";
    EXPECT_EQ(messageBoxes.load(), 0);
    // Every thread, the starter included, made the entry bind the whole table twice: once when
    // it started and once when it ended.
    const int64_t notifications = 2 * (int64_t{threadsRun.load()} + 1);
    EXPECT_EQ(moduleHandleRequests.load(), notifications);
    EXPECT_EQ(hostLookups.load(), 977 * notifications);
    std::printf("%d plots while %d threads started and ended\n", kPlots, threadsDuringPlots);
}

TEST_F(DllHost, OversizeRequestsAreRefusedWithoutDrawing) {
    messageBoxes = 0;
    for (const OversizeCase &c : oversizeCases) {
        SCOPED_TRACE(c.what);
        HostCall call{
            {1.0, 0.0, 1.0, c.columns, c.columnSubdivisions, 0.0, 1.0, c.rows, c.rowSubdivisions},
            0,
            0,
            static_cast<int64_t>(c.nodeCalls)};
        samplingCall = &call;
        resetCheckingGl();
        EXPECT_EQ(draw(0, 0, 0, 0, 0, 0, &call), 0.0);
        EXPECT_EQ(call.nodeCalls, static_cast<int64_t>(c.nodeCalls));
        EXPECT_EQ(checkingGlCounts().calls, 0) << "something was drawn";
    }
    EXPECT_EQ(messageBoxes.load(), 0);
    EXPECT_TRUE(plotInFull(draw, 4, 3, 3, 2)) << "the heap is whole after the refusals";
}

}  // namespace
