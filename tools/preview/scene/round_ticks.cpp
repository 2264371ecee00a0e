// 1-2-5 steps and their labels.
#include "tools/preview/scene/round_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A tick's label: fixed decimals as the step needs them, or an exponent for numbers too large or
// small for that to stay short.
std::string label(double value, double step) {
    char text[64];
    const double magnitude = std::max(std::fabs(value), step);
    if (magnitude >= 1e6 || step < 1e-4) {
        // As many significant digits as tell the value from its neighbours.
        const int digits = std::clamp(
            static_cast<int>(std::floor(std::log10(magnitude)) - std::floor(std::log10(step))), 0,
            16);
        (void)std::snprintf(text, sizeof text, "%.*e", digits, value);  // 17 digits fit
    } else {
        const int decimals =
            std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 16);
        (void)std::snprintf(text, sizeof text, "%.*f", decimals, value);  // below 1e6: fits
    }
    std::string out = text;
    // No "-0", "-0.0": a tick at zero is zero.
    if (out[0] == '-' && out.find_first_not_of("-0.e+") == std::string::npos) out.erase(0, 1);
    return out;
}

}  // namespace

double roundStep(double span, int most) {
    const double raw = span / std::max(1, most - 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= raw * (1.0 - 1e-12)) return factor * power;
    return 10.0 * power;
}

std::vector<Tick> roundTicks(double low, double high, int most) {
    if (low > high) std::swap(low, high);
    std::vector<Tick> ticks;
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low) || most < 2) return ticks;
    const double step = roundStep(high - low, most);
    if (!(step > 0.0) || !std::isfinite(step)) return ticks;
    // Multiples of the step, so that each tick is as round as the step itself.
    const double first = std::ceil(low / step - 1e-9), last = std::floor(high / step + 1e-9);
    // At most `most` + 1 ticks; k, the multiple, goes up by one with each.
    double k = first;
    for (int count = 0; count <= most && k <= last; ++count) {
        const double value = k * step;
        ticks.push_back({value, label(value, step)});
        k += 1.0;
    }
    return ticks;
}
