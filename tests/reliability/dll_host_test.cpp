// The shipped mydll.dll in a host program, as the host runs it: threads start and end while the
// plot draws, oversize requests arrive, and the heap fails under the plot. Every thread start and
// end makes the loader call the library's entry, which binds the whole table again; each plot must
// still draw in full, and no message box may appear. The DLL's imports of GetProcAddress,
// MessageBoxA, malloc, free and the OpenGL entry points are redirected to this program, which
// counts the host lookups, refuses every box, counts the DLL's blocks and fails chosen requests,
// and checks the drawing without a GL context.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "hostlink/host_interface.h"
#include "hostsim/draw_spline_function.h"
#include "tests/reliability/oversize_cases.h"
#include "tests/support/checking_gl.h"
#include "tests/support/win32_import_redirect.h"

namespace {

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

// The DLL's heap: its malloc and free, passed on to the C library. On the drawing thread the
// requests are counted and the live blocks kept, and a chosen request, or every request above a
// size, gives null; the other threads' calls (the binding on thread start and end) pass through.
struct DllHeap {
    DWORD drawingThread;
    int64_t requests;        // since the last reset, refused ones included
    int64_t failingRequest;  // 0: none
    size_t mostBytes;        // larger requests give null
    size_t largestRequest;
    std::set<void *> liveBlocks;
    // Requests of `watchedBytes` bytes, and how many of them came before the first null result.
    size_t watchedBytes;
    int64_t watchedRequests;
    int64_t watchedBeforeFirstNull;  // -1: no null result yet
};

DllHeap dllHeap;

void resetDllHeap() {
    dllHeap.requests = 0;
    dllHeap.failingRequest = 0;
    dllHeap.mostBytes = SIZE_MAX;
    dllHeap.largestRequest = 0;
    dllHeap.liveBlocks.clear();
    dllHeap.watchedBytes = 0;
    dllHeap.watchedRequests = 0;
    dllHeap.watchedBeforeFirstNull = -1;
}

void *__cdecl countingMalloc(size_t bytes) {
    if (GetCurrentThreadId() != dllHeap.drawingThread) return std::malloc(bytes);
    const int64_t request = ++dllHeap.requests;
    if (bytes > dllHeap.largestRequest) dllHeap.largestRequest = bytes;
    if (bytes == dllHeap.watchedBytes) ++dllHeap.watchedRequests;
    void *block = request == dllHeap.failingRequest || bytes > dllHeap.mostBytes
                      ? nullptr
                      : std::malloc(bytes);
    if (block != nullptr)
        dllHeap.liveBlocks.insert(block);
    else if (dllHeap.watchedBeforeFirstNull < 0)
        dllHeap.watchedBeforeFirstNull = dllHeap.watchedRequests;
    return block;
}

void __cdecl countingFree(void *block) {
    if (block != nullptr && GetCurrentThreadId() == dllHeap.drawingThread) {
        EXPECT_EQ(dllHeap.liveBlocks.erase(block), 1u) << "free of a block that malloc never gave";
    }
    std::free(block);
}

class DllHost : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        hostModule = GetModuleHandleA(nullptr);
        dllHeap.drawingThread = GetCurrentThreadId();
        resetDllHeap();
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
            {"msvcrt.dll", "malloc", reinterpret_cast<const void *>(&countingMalloc)},
            {"msvcrt.dll", "free", reinterpret_cast<const void *>(&countingFree)},
        };
        for (const Redirect &r : redirects)
            ASSERT_TRUE(redirectImport(library, r.dll, r.function, r.replacement))
                << "mydll.dll imports " << r.function << " from " << r.dll;
        const char *missing = nullptr;
        ASSERT_TRUE(redirectGlImports(library, &missing))
            << "mydll.dll imports " << missing << " from opengl32.dll";
    }

    // The DLL stays loaded to the end of the process, whose exit frees the DLL's own blocks on
    // this thread: from here on every call passes straight through, unchecked.
    static void TearDownTestSuite() { dllHeap.drawingThread = 0; }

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

// A plot's counts, as the host passes them.
struct Shape {
    const char *what;
    int columns, columnSubdivisions, rows, rowSubdivisions;
};

HostCall callFor(const Shape &shape) {
    return {{1.0, 0.0, 1.0, double(shape.columns), double(shape.columnSubdivisions), 0.0, 1.0,
             double(shape.rows), double(shape.rowSubdivisions)},
            0,
            0,
            int64_t{shape.rows} * shape.columns};
}

// Plots on this thread; true when the plot read its parameters, sampled every point once, drew
// the whole grid with the GL protocol kept and left no block of the DLL's heap allocated.
bool plotInFull(DrawSplineFunction draw, int columns, int columnSubdivisions, int rows,
                int rowSubdivisions) {
    HostCall call = callFor({"", columns, columnSubdivisions, rows, rowSubdivisions});
    samplingCall = &call;
    resetCheckingGl();
    const double result = draw(0, 0, 0, 0, 0, 0, &call);
    const int64_t drawnRows = (rows - 1) * int64_t{rowSubdivisions} + 1;
    const int64_t drawnColumns = (columns - 1) * int64_t{columnSubdivisions} + 1;
    return result == 0.0 && call.parameterReads >= 9 && call.nodeCalls == int64_t{rows} * columns &&
           checkingGlClean() &&
           checkingGlCounts().polygons == (drawnRows - 1) * (drawnColumns - 1) &&
           dllHeap.liveBlocks.empty();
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

class DllHostOversize : public DllHost, public testing::WithParamInterface<OversizeCase> {};

TEST_P(DllHostOversize, IsRefusedWithoutDrawingNorAskingTheHeapForIt) {
    const OversizeCase &c = GetParam();
    messageBoxes = 0;
    HostCall call{
        {1.0, 0.0, 1.0, c.columns, c.columnSubdivisions, 0.0, 1.0, c.rows, c.rowSubdivisions},
        0,
        0,
        static_cast<int64_t>(c.nodeCalls)};
    samplingCall = &call;
    resetCheckingGl();
    resetDllHeap();
    EXPECT_EQ(draw(0, 0, 0, 0, 0, 0, &call), 0.0);
    EXPECT_EQ(call.nodeCalls, static_cast<int64_t>(c.nodeCalls));
    EXPECT_EQ(checkingGlCounts().calls, 0) << "something was drawn";
    EXPECT_TRUE(dllHeap.liveBlocks.empty());
    // Only the sampled grid's blocks, 2 x 65537 at the most, reach the heap: the refusal comes
    // before any request for the oversize grid.
    EXPECT_LE(dllHeap.largestRequest, 65537u * sizeof(double));
    EXPECT_EQ(messageBoxes.load(), 0);
    EXPECT_TRUE(plotInFull(draw, 4, 3, 3, 2)) << "the heap is whole after the refusal";
}

INSTANTIATE_TEST_SUITE_P(Cases, DllHostOversize, testing::ValuesIn(oversizeCases));

TEST_F(DllHost, GridsAtTheLimitAreAskedForAndGridsJustBeyondAreNot) {
    // The limit: 2^31 bytes with 4-byte row pointers and 8 bytes of overhead per block. Requests
    // above 64 MB fail here, so that a grid within the limit gets no further than its first
    // large block, whose size shows that it was asked for.
    struct Case {
        Shape shape;
        int64_t nodeCalls;
        size_t largestRequest;
    };
    const Case cases[] = {
        {{"76695844 rows of 2: 2^31 - 8 bytes", 2, 1, 76695844, 1}, 0, 4 * 76695844u},
        {{"76695845 rows of 2: refused", 2, 1, 76695845, 1}, 0, 0},
        {{"2 rows of 134217726: exactly 2^31 bytes", 134217726, 1, 2, 1}, 0, 8 * 134217726u},
        {{"2 rows of 134217727: refused", 134217727, 1, 2, 1}, 0, 0},
        {{"2 x 2 refined to 76695844 rows", 2, 1, 2, 76695843}, 4, 4 * 76695844u},
        {{"2 x 2 refined to 76695845 rows: refused", 2, 1, 2, 76695844}, 4, 2 * sizeof(double)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shape.what);
        HostCall call = callFor(c.shape);
        call.mostNodeCalls = c.nodeCalls;
        samplingCall = &call;
        resetCheckingGl();
        resetDllHeap();
        dllHeap.mostBytes = 64 << 20;
        EXPECT_EQ(draw(0, 0, 0, 0, 0, 0, &call), 0.0);
        EXPECT_EQ(call.nodeCalls, c.nodeCalls);
        EXPECT_EQ(dllHeap.largestRequest, c.largestRequest);
        EXPECT_EQ(checkingGlCounts().calls, 0);
        EXPECT_TRUE(dllHeap.liveBlocks.empty());
    }
    resetDllHeap();
}

TEST_F(DllHost, EachAllocationFailingInTurnDrawsNothingAndKeepsNothing) {
    const Shape shapes[] = {
        {"unrefined", 5, 1, 4, 1},
        {"refined both ways", 5, 3, 4, 2},
        {"refined along x only", 5, 3, 4, 1},
        {"refined along y only", 5, 1, 4, 2},
        {"refined both ways, 139 refined columns: more than one block of the column pass", 70, 2, 3,
         2},
    };
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.what);
        resetDllHeap();
        ASSERT_TRUE(plotInFull(draw, shape.columns, shape.columnSubdivisions, shape.rows,
                               shape.rowSubdivisions));
        const int64_t requests = dllHeap.requests;
        // The sampled grid comes first: its pointer array, then one block per row.
        const int64_t sampledGridRequests = 1 + shape.rows;
        for (int64_t k = 1; k <= requests; ++k) {
            SCOPED_TRACE("request " + std::to_string(k) + " of " + std::to_string(requests));
            HostCall call = callFor(shape);
            samplingCall = &call;
            resetCheckingGl();
            resetDllHeap();
            dllHeap.failingRequest = k;
            EXPECT_EQ(draw(0, 0, 0, 0, 0, 0, &call), 0.0);
            EXPECT_EQ(call.nodeCalls, k <= sampledGridRequests ? 0 : call.mostNodeCalls);
            EXPECT_EQ(checkingGlCounts().calls, 0) << "drawn although an allocation failed";
            EXPECT_TRUE(dllHeap.liveBlocks.empty()) << dllHeap.liveBlocks.size() << " blocks kept";
            resetDllHeap();
            EXPECT_TRUE(plotInFull(draw, shape.columns, shape.columnSubdivisions, shape.rows,
                                   shape.rowSubdivisions))
                << "the next plot is not whole";
        }
    }
    resetDllHeap();
}

TEST_F(DllHost, GradientGridsBeyondTheAddressSpaceAfterARefinementDrawNothing) {
    // Three grids of 12001 x 7501 doubles, 720 MB each, exceed the 2 GB of a 32-bit process:
    // the refined grid fits, and the renderer's two gradient grids of the same size run out of
    // address space (the real one, through the C library's own heap). Only those grids' row
    // pointer arrays are 4 x 12001 bytes long, which no array of doubles can be: the first such
    // request is the refined grid's and the next two are the renderer's, so a null result after
    // two of them came after a whole refinement.
    const Shape shape{"", 2, 7500, 2, 12000};
    HostCall call = callFor(shape);
    samplingCall = &call;
    resetCheckingGl();
    resetDllHeap();
    dllHeap.watchedBytes = 4 * 12001;
    EXPECT_EQ(draw(0, 0, 0, 0, 0, 0, &call), 0.0);
    EXPECT_EQ(call.nodeCalls, 4);
    EXPECT_GE(dllHeap.watchedBeforeFirstNull, 2)
        << "no request failed, or one failed before the refinement was whole";
    std::printf("the address space ran out after %lld of the grids' pointer arrays\n",
                static_cast<long long>(dllHeap.watchedBeforeFirstNull));
    EXPECT_EQ(checkingGlCounts().calls, 0);
    EXPECT_TRUE(dllHeap.liveBlocks.empty()) << dllHeap.liveBlocks.size() << " blocks kept";
    resetDllHeap();
    EXPECT_TRUE(plotInFull(draw, 4, 3, 3, 2)) << "the heap is whole afterwards";
}

}  // namespace
