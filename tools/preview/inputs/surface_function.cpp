// The built-in functions, the same on every build.
#include "tools/preview/inputs/surface_function.h"

#include <cmath>

namespace {

// The classic three-peaked landscape, scaled by a tenth.
double peaks(double x, double y) {
    const double hill = 3.0 * (1.0 - x) * (1.0 - x) * std::exp(-x * x - (y + 1.0) * (y + 1.0));
    const double ridge = 10.0 * (x / 5.0 - x * x * x - std::pow(y, 5.0)) * std::exp(-x * x - y * y);
    const double hollow = std::exp(-(x + 1.0) * (x + 1.0) - y * y) / 3.0;
    return 0.1 * (hill - ridge - hollow);
}

// Rings around the origin that die away outwards.
double ripple(double x, double y) {
    const double r = std::sqrt(x * x + y * y);
    return 0.4 * std::cos(2.5 * r) / (1.0 + 0.6 * r);
}

// A saddle: rising along x, falling along y.
double saddle(double x, double y) {
    return (x * x - y * y) / 18.0;
}

// A grid of hills and hollows.
double waves(double x, double y) {
    return 0.3 * std::sin(1.5 * x) * std::cos(1.5 * y);
}

}  // namespace

const BuiltInFunction kBuiltInFunctions[] = {
    {"peaks", "three peaks and two hollows (the default)", peaks},
    {"ripple", "rings around the origin, dying away outwards", ripple},
    {"saddle", "(x^2 - y^2) / 18", saddle},
    {"waves", "0.3 sin(1.5 x) cos(1.5 y)", waves},
};
const int kBuiltInFunctionCount = sizeof(kBuiltInFunctions) / sizeof(kBuiltInFunctions[0]);

const BuiltInFunction *findBuiltInFunction(const std::string &name) {
    for (const BuiltInFunction &function : kBuiltInFunctions)
        if (name == function.name) return &function;
    return nullptr;
}

std::string builtInFunctionNames() {
    std::string names;
    for (int i = 0; i < kBuiltInFunctionCount; ++i) {
        if (i > 0) names += ", ";
        names += kBuiltInFunctions[i].name;
    }
    return names;
}

std::string builtInFunctionTable() {
    std::string table;
    for (const BuiltInFunction &function : kBuiltInFunctions) {
        std::string name = function.name;
        name.resize(8, ' ');
        table += "  " + name + function.description + "\n";
    }
    return table;
}
