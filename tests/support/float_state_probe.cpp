// Direct reads and loads of MXCSR and the x87 control and status words (float_state_probe.h).
#include "tests/support/float_state_probe.h"

#include <cstdio>
#include <ostream>

namespace {

// The x87 environment image of FNSTENV and FLDENV in its 28-byte form, word by word.
struct X87Image {
    uint32_t control;  // the control word in the low half
    uint32_t status;   // the status word in the low half
    uint32_t rest[5];
};

}  // namespace

__attribute__((noinline)) FloatState readFloatState() {
    uint32_t mxcsr = 0;
    uint16_t control = 0;
    uint16_t status = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    __asm__ volatile("fnstcw %0" : "=m"(control));
    __asm__ volatile("fnstsw %0" : "=m"(status));
    return {mxcsr, control, static_cast<uint16_t>(status & 0xFFu)};
}

__attribute__((noinline)) void loadFloatState(const FloatState &state) {
    X87Image image;
    __asm__ volatile("fnstenv %0" : "=m"(image));
    image.control = (image.control & 0xFFFF0000u) | state.x87Control;
    image.status = (image.status & 0xFFFFFF00u) | (state.x87Flags & 0xFFu);
    __asm__ volatile("fldenv %0" : : "m"(image) : "memory");
    __asm__ volatile("ldmxcsr %0" : : "m"(state.mxcsr) : "memory");
}

bool operator==(const FloatState &a, const FloatState &b) {
    return a.mxcsr == b.mxcsr && a.x87Control == b.x87Control && a.x87Flags == b.x87Flags;
}

void PrintTo(const FloatState &state, std::ostream *out) {
    char text[64];
    std::snprintf(text, sizeof text, "MXCSR %04x, x87 control %04x, x87 flags %02x",
                  static_cast<unsigned>(state.mxcsr), static_cast<unsigned>(state.x87Control),
                  static_cast<unsigned>(state.x87Flags));
    *out << text;
}
