// Saving, replacing and restoring the floating-point environment (float_environment.h). Both
// builds run on x86 processors, i686 and x86-64, which share these instructions.
//
// The x87 matters on both although the plot's arithmetic is SSE2: on i686 every double that the
// host's functions return comes back in an x87 register, and the code that the plot calls (the
// heap, OpenGL) may compute there. FNSTENV stores the whole x87 environment, the status word's
// flags included, and then masks every x87 exception; FLDENV loads it back as it was. The x87
// stack is empty at a call on both platforms' conventions, so the tags stored on entry are right
// again when they are loaded before the return.
//
// Neither function may be inlined: a call is where the compiler holds no value in an x87 register,
// so the restore cannot come after the result of the plot has been loaded into one.
#include "plot/float_environment.h"

namespace {

// Round to nearest, every exception masked, no flush-to-zero (bit 15) or denormals-are-zero
// (bit 6), no flag raised.
constexpr uint32_t kPluginMxcsr = 0x1F80;
// Every exception masked, round to nearest, 64-bit precision: the state that FNINIT leaves.
constexpr uint16_t kPluginX87Control = 0x037F;

}  // namespace

__attribute__((noinline)) void enterPluginEnvironment(FloatEnvironment *saved) {
    __asm__ volatile("fnstenv %0" : "=m"(saved->x87));
    __asm__ volatile("stmxcsr %0" : "=m"(saved->mxcsr));
    __asm__ volatile("ldmxcsr %0" : : "m"(kPluginMxcsr) : "memory");
    // FNSTENV has masked every x87 exception, so clearing the flags cannot trap.
    __asm__ volatile("fnclex\n\tfldcw %0" : : "m"(kPluginX87Control) : "memory");
}

__attribute__((noinline)) void restoreFloatEnvironment(const FloatEnvironment *saved) {
    __asm__ volatile("fldenv %0" : : "m"(saved->x87) : "memory");
    __asm__ volatile("ldmxcsr %0" : : "m"(saved->mxcsr) : "memory");
}
