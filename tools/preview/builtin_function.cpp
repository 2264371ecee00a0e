// Surface functions on a build without an expression library: the built-in functions by name.
#include "tools/preview/surface_function.h"

bool compileSurfaceFunction(const std::string &text, SurfaceFunction &function,
                            std::string &error) {
    if (const BuiltInFunction *builtIn = findBuiltInFunction(text)) {
        function = builtIn->evaluate;
        return true;
    }
    error = "--function \"" + text + "\": not a built-in function; this build draws " +
            builtInFunctionNames();
    return false;
}

std::string surfaceFunctionHelp() {
    return "FUNCTIONS\n"
           "  --function takes the name of a built-in function (this build has no expression\n"
           "  parser):\n" +
           builtInFunctionTable();
}
