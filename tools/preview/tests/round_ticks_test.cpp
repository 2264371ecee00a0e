// Ticks at round numbers: the step is 1, 2 or 5 times a power of ten, every tick a multiple of
// it, and its label as short as the step allows.
#include "tools/preview/scene/round_ticks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> labels(double low, double high, int most) {
    std::vector<std::string> out;
    for (const Tick &t : roundTicks(low, high, most))
        out.push_back(t.label);
    return out;
}

TEST(RoundTicks, StepsOfOneTwoOrFive) {
    const struct {
        double low, high;
        int most;
        std::vector<std::string> ticks;
    } cases[] = {
        {-0.6543, 0.8098, 5, {"-0.5", "0.0", "0.5"}},
        {-3, 3, 7, {"-3", "-2", "-1", "0", "1", "2", "3"}},
        {-3, 3, 4, {"-2", "0", "2"}},
        {0, 7, 3, {"0", "5"}},
        {3, -3, 4, {"-2", "0", "2"}},  // either order
        {0.001, 0.0042, 5, {"0.001", "0.002", "0.003", "0.004"}},
        {-650.9, 809.8, 4, {"-500", "0", "500"}},
        {1e9, 1e9 + 0.5, 3, {"1.0000000000e+09", "1.0000000005e+09"}},
        {2e7, 8e7, 4, {"2e+07", "4e+07", "6e+07", "8e+07"}},
        {1.0, 1.0, 5, {}},  // nothing to tick
    };
    for (const auto &c : cases)
        EXPECT_EQ(labels(c.low, c.high, c.most), c.ticks) << c.low << " to " << c.high;
    EXPECT_TRUE(roundTicks(0.0, 1.0 / 0.0, 5).empty());
    EXPECT_DOUBLE_EQ(roundStep(6.0, 4), 2.0);
    EXPECT_DOUBLE_EQ(roundStep(1.45, 5), 0.5);
}

TEST(RoundTicks, NeverMoreThanAsked) {
    for (double span : {0.7, 1.0, 3.3, 9.99, 10.0, 47.0})
        for (int most = 2; most <= 10; ++most)
            EXPECT_LE(roundTicks(0.0, span, most).size(), static_cast<size_t>(most))
                << span << " " << most;
}

}  // namespace
