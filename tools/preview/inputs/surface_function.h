// The function that the preview hands the plug-in as its node: f(x, y), one of the built-in
// functions, an expression in x and y (expression_function.h) or a grid file's table
// (grid_file.h).
#pragma once

#include <functional>
#include <string>

using SurfaceFunction = std::function<double(double x, double y)>;

struct BuiltInFunction {
    const char *name;
    const char *description;
    double (*evaluate)(double x, double y);
};

// The built-in functions, shaped for the default x and y range of -3 to 3: their values stay
// within about -0.8 to 0.8, so that they look well over the plot's unit square.
extern const BuiltInFunction kBuiltInFunctions[];
extern const int kBuiltInFunctionCount;

// The built-in function of that name, or null.
const BuiltInFunction *findBuiltInFunction(const std::string &name);

// The built-in names separated by ", ".
std::string builtInFunctionNames();

// One line per built-in function: its name and what it draws.
std::string builtInFunctionTable();
