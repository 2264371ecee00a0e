// The calling thread's floating-point control and status, read and loaded directly, for the tests
// that play a host in an environment of its own: the SSE register MXCSR, and the x87 control word
// and the low byte of its status word (the six exception flags, stack fault, error summary).
#pragma once

#include <cstdint>
#include <iosfwd>

struct FloatState {
    uint32_t mxcsr;
    uint16_t x87Control;
    uint16_t x87Flags;
};

bool operator==(const FloatState &a, const FloatState &b);
// "MXCSR 1f80, x87 control 037f, x87 flags 00", for GoogleTest's messages.
void PrintTo(const FloatState &state, std::ostream *out);

// Each value as its register holds it now. Not inlined: the x87 stack is empty at a call, so the
// reading never meets a value that the caller still holds there.
FloatState readFloatState();

// Loads all three. The x87 flags can only be written through an environment image: the current
// image is stored, changed in the control word and the low byte of the status word, and loaded.
// Flags of an unmasked exception make the caller's next x87 instruction trap.
void loadFloatState(const FloatState &state);
