// Ticks at round numbers: steps of 1, 2 or 5 times a power of ten, as a reader of a scale
// expects, and their labels with as many decimals as the step needs.
#pragma once

#include <string>
#include <vector>

struct Tick {
    double value;
    std::string label;
};

// The ticks from `low` to `high` (either order; both ends included when they fall on a step) at
// the roundest step that gives at most `most` of them (at least 2 asked for). None when the
// range is empty or not finite.
std::vector<Tick> roundTicks(double low, double high, int most);

// The step that roundTicks takes: the smallest 1, 2 or 5 times a power of ten that is at least
// `span` / `most`.
double roundStep(double span, int most);
