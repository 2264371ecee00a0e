// Numbers as the messages, the legend and the error map show them: short, and never two ends of
// a range that read the same although they differ.
#pragma once

#include <string>

// `value` with up to `digits` significant digits ("nan" for a NaN).
std::string shortNumber(double value, int digits = 4);

struct RangeText {
    std::string low, high;
};

// The ends of a range with `digits` significant digits each, or as many more as it takes to
// tell them apart when they differ (17 tell any two doubles apart).
RangeText rangeText(double low, double high, int digits = 4);
