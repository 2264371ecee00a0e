// The floating-point environment of the calling thread: the SSE control and status register
// (MXCSR) and the x87 environment (control word, status word with its flags, tags). The plot runs
// in the plug-in's own environment whatever the host's is, and hands the host's back unchanged.
#pragma once

#include <cstdint>

// The host's environment as it was at the plot's entry, for putting back.
struct FloatEnvironment {
    uint32_t mxcsr;
    uint32_t x87[7];  // the 28-byte image that FNSTENV stores and FLDENV loads
};

// Stores the calling thread's environment in `saved`, then puts the plug-in's in force: round to
// nearest, every exception masked, no flush-to-zero nor denormals-are-zero, no flag raised; the
// x87 as its initialisation leaves it (64-bit precision), its stack untouched.
void enterPluginEnvironment(FloatEnvironment *saved);

// Puts back the environment that `saved` holds, exactly as it was stored, flags included.
void restoreFloatEnvironment(const FloatEnvironment *saved);
