// The host functions that a host program answers: _parval gives the call's parameters back to the
// call that it made, nodefunction evaluates the node it handed out, and anything else is counted.
#include "hostsim/host_calls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// What the fake plug-in below saw, and how it misbehaves.
double seenParameters[10];
double seenValue;
int misbehaviour;

// Reads its parameters like the plug-in: the node handle truncated to a pointer-sized integer.
double fakePlugin(int, int, int, int, int, int, void *callContext) {
    for (int i = 1; i <= 9; ++i)
        seenParameters[i] = hostParval(i, callContext);
    auto *node = reinterpret_cast<linkedlist *>(
        static_cast<uintptr_t>(static_cast<int64_t>(seenParameters[1])));
    const double tail = misbehaviour == 4 ? 1.0 : 0.0;
    if (misbehaviour == 1) hostParval(1, &seenValue);
    if (misbehaviour == 2) hostParval(10, callContext);
    if (misbehaviour == 3) node = reinterpret_cast<linkedlist *>(&seenValue);
    seenValue = hostNodefunction(node, 1.5, -2.0, 0, 0, 0, 0, 0, 0, 0, tail);
    return 0.25;
}

constexpr uintptr_t kNodeHandle = 0x5000;

TEST(DrawThroughPlugin, AnswersParvalAndNodefunctionForItsOwnCall) {
    HostCall call;
    call.node = [](double x, double y) { return 10.0 * x + y; };
    setPlotParameters(call, kNodeHandle, -3.0, 0.1, 25, 4, 2.0, -2.0, 7, 1);
    misbehaviour = 0;
    EXPECT_EQ(drawThroughPlugin(fakePlugin, call), 0.25);
    const double expected[10] = {0, kNodeHandle, -3.0, 0.1, 25, 4, 2.0, -2.0, 7, 1};
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(seenParameters[i], expected[i]) << i;
    EXPECT_EQ(seenValue, 13.0);
    EXPECT_EQ(call.parvalCalls, 9);
    EXPECT_EQ(call.nodeCalls, 1);
    EXPECT_EQ(call.strayCalls, 0);
}

TEST(DrawThroughPlugin, CountsCallsWithAnotherContextIndexNodeOrArgument) {
    for (int kind = 1; kind <= 4; ++kind) {
        HostCall call;
        call.node = [](double x, double) { return x; };
        setPlotParameters(call, kNodeHandle, 0, 1, 2, 1, 0, 1, 2, 1);
        misbehaviour = kind;
        drawThroughPlugin(fakePlugin, call);
        EXPECT_EQ(call.strayCalls, 1) << kind;
        EXPECT_EQ(std::isnan(seenValue), kind == 3) << kind;
    }
    // Outside a call there is nothing to answer; the calls are counted.
    const long before = hostCallsOutsidePlots();
    EXPECT_EQ(hostParval(1, nullptr), 0.0);
    EXPECT_TRUE(std::isnan(hostNodefunction(reinterpret_cast<linkedlist *>(kNodeHandle), 0, 0, 0, 0,
                                            0, 0, 0, 0, 0, 0)));
    EXPECT_EQ(hostCallsOutsidePlots(), before + 2);
}

}  // namespace
