// The library's one export: samples a host node as z = f(x, y) on a grid, refines the grid when
// asked and draws it. Always returns 0.0; reports nothing at draw time.
#pragma once

#if defined(_WIN32)
#define PLUGIN_EXPORT
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

// Called by the host while it draws a view. Reads its nine parameters through _parval with
// `callContext`; never reads the six leading arguments.
extern "C" PLUGIN_EXPORT double drawSplineFunction(int, int, int, int, int, int, void *callContext);
