// Redirects one import of a loaded Windows module to a function of the test program, so that a
// test sees the module's calls to the system (its heap, its OpenGL, its message boxes).
#pragma once

#include <windows.h>

// Points the import of `function` from `dll` in `module`'s import table at `replacement`.
// Returns false when the module does not import it by that name.
bool redirectImport(HMODULE module, const char *dll, const char *function, const void *replacement);

// Redirects the module's imports of the OpenGL 1.1 entry points that the plot calls to this
// program's definitions of them (the recording or the checking GL that it links). Returns false
// when one of them is not imported, with its name in `missing`.
bool redirectGlImports(HMODULE module, const char **missing);
