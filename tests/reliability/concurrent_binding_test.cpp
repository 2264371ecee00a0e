// Binding again on other threads while the plot draws, as the loader does for every thread that
// starts or ends in the host after a good load: every plot must still read its parameters, sample
// every point and draw in full, and every slot must keep its address. Built with ThreadSanitizer
// by the tsan preset, where any data race between the binder's writes and the plot's reads fails.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "hostlink/binder.h"
#include "hostlink/host_interface.h"
#include "hostlink/host_table.h"
#include "hostlink/platform.h"
#include "plot/plot_entry.h"
#include "tests/support/checking_gl.h"
#include "tests/support/test_heap.h"

namespace {

// The one plot that the drawing thread repeats: 7 columns refined 3 times, 5 rows refined twice.
const double kParameters[9] = {57.0, 0.0, 1.0, 7.0, 3.0, -1.0, 1.0, 5.0, 2.0};
constexpr int kColumns = 7, kColumnSubdivisions = 3, kRows = 5, kRowSubdivisions = 2;

// Touched by the drawing thread only.
int64_t parameterReads;
int64_t nodeCalls;

}  // namespace

// The host program's _parval and nodefunction (see add_host_program).
extern "C" double hostParval(int index, void *callContext) {
    ++parameterReads;
    if (callContext != static_cast<const void *>(kParameters) || index < 1 || index > 9)
        return -1.0;
    return kParameters[index - 1];
}

extern "C" double hostNodefunction(linkedlist *, double x, double y, double, double, double, double,
                                   double, double, double, double) {
    ++nodeCalls;
    return x * x - y;
}

namespace {

// The addresses of a good binding, handed out again by name: a binder with its own lookup that
// finds what the platform's lookup found.
std::vector<void *> goodAddresses;
std::unordered_map<std::string, void *> goodAddressByName;

void *lookUpGoodAddress(void *, const char *name) {
    const auto found = goodAddressByName.find(name);
    return found == goodAddressByName.end() ? nullptr : found->second;
}

std::atomic<int> reportsShown{0};

void countReport(const char *) {
    ++reportsShown;
}

TEST(ConcurrentBinding, RebindingOnOtherThreadsLeavesEveryPlotWhole) {
    ASSERT_EQ(bindHostFunctions(), 1) << "the host program exports every name";
    for (int i = 0; i < hostRowCount; ++i) {
        goodAddresses.push_back(hostSlots[i].load());
        goodAddressByName[hostRows[i].name] = goodAddresses.back();
    }

    // At least this many plots, and more while fewer than kBindingsToOverlap bindings have ended
    // during them: on a busy machine the binders may get little time while the plots run.
    constexpr int kPlots = 300;
    constexpr int64_t kBindingsToOverlap = 8;
    constexpr int kMostPlots = 100000;
    constexpr int kPlatformBinders = 3;
    std::atomic<bool> drawing{true};
    std::atomic<int64_t> bindings{0};
    std::atomic<int64_t> failedBindings{0};
    std::vector<std::thread> binders;
    for (int t = 0; t <= kPlatformBinders; ++t) {
        const bool ownLookup = t == kPlatformBinders;
        binders.emplace_back([&, ownLookup] {
            while (drawing.load()) {
                const int result = ownLookup
                                       ? bindHostTable(&lookUpGoodAddress, nullptr, &countReport)
                                       : bindHostFunctions();
                if (result != 1) ++failedBindings;
                ++bindings;
            }
        });
    }

    const int64_t rows = (kRows - 1) * kRowSubdivisions + 1;
    const int64_t columns = (kColumns - 1) * kColumnSubdivisions + 1;
    int plotsDrawn = 0;
    int wholePlots = 0;
    int64_t bindingsDuringPlots = 0;
    std::thread drawer([&] {
        while (bindings.load() < 4)
            std::this_thread::yield();  // the binders are under way
        const int64_t before = bindings.load();
        for (; plotsDrawn < kMostPlots; ++plotsDrawn) {
            if (plotsDrawn >= kPlots && bindings.load() - before >= kBindingsToOverlap) break;
            resetCheckingGl();
            parameterReads = 0;
            nodeCalls = 0;
            const double result =
                drawSplineFunction(0, 0, 0, 0, 0, 0, const_cast<double *>(kParameters));
            const CheckingGlCounts &gl = checkingGlCounts();
            if (result == 0.0 && parameterReads >= 9 && nodeCalls == kRows * kColumns &&
                checkingGlClean() && gl.polygons == (rows - 1) * (columns - 1))
                ++wholePlots;
        }
        bindingsDuringPlots = bindings.load() - before;
        drawing = false;
    });
    drawer.join();
    for (auto &binder : binders)
        binder.join();

    EXPECT_EQ(wholePlots, plotsDrawn);
    EXPECT_GT(bindingsDuringPlots, 0) << "no binding ended while the plots were drawn";
    EXPECT_EQ(failedBindings.load(), 0);
    EXPECT_EQ(reportsShown.load(), 0);
    EXPECT_TRUE(hostFunctionsBound());
    for (int i = 0; i < hostRowCount; ++i)
        EXPECT_EQ(hostSlots[i].load(), goodAddresses[static_cast<size_t>(i)]) << "row " << i + 1;
    EXPECT_EQ(testHeapLiveBlocks(), 0);
    std::printf("%d plots drawn while %lld bindings ended\n", plotsDrawn,
                static_cast<long long>(bindingsDuringPlots));
}

}  // namespace
