// Short numbers, and the ends of a range written apart.
#include "tools/preview/output/number_text.h"

#include <cmath>
#include <cstdio>

std::string shortNumber(double value, int digits) {
    if (std::isnan(value)) return "nan";
    char text[32];  // room for 17 digits, a sign, a point and an exponent
    (void)std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

RangeText rangeText(double low, double high, int digits) {
    RangeText text{shortNumber(low, digits), shortNumber(high, digits)};
    for (int more = digits + 1; more <= 17 && low != high && text.low == text.high; ++more)
        text = {shortNumber(low, more), shortNumber(high, more)};
    return text;
}
