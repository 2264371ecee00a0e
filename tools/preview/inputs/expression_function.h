// --function: a built-in function's name, or an expression in x and y (muparser) in which the
// built-in functions can be called. Compiling reports a mistake as one line; evaluating never
// throws.
#pragma once

#include <string>

#include "tools/preview/inputs/surface_function.h"

// Compiles `text` into `function`. On failure returns false and sets `error` to one line that
// quotes the text and, where it can, says where the mistake is.
bool compileSurfaceFunction(const std::string &text, SurfaceFunction &function, std::string &error);

// What --help says about --function.
std::string surfaceFunctionHelp();
