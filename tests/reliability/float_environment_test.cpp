// The shipped module in hosts that run in a floating-point environment of their own, as real hosts
// do: exceptions unmasked, other rounding, flush-to-zero and denormals-are-zero, x87 precision cut,
// flags already raised. Each plot must leave the host's environment exactly as it was, flags
// included, must not trap, and must ask the host and draw exactly what it does for a host in the
// default environment, to the last bit. The program plays the host: it exports the host's
// functions and the recording GL's entry points; on Linux the module's GL calls reach those
// exports first, on Windows the DLL's OpenGL imports are redirected to them.
// Built with FLOAT_ENVIRONMENT_INERT, the program lacks one of the host's names, so the Linux
// module stays loaded but inert, and must still leave the environment as it found it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "hostsim/host_calls.h"
#include "hostsim/plugin.h"
#include "tests/support/float_state_probe.h"
#include "tests/support/recording_gl.h"
#if defined(_WIN32)
#include "tests/support/win32_import_redirect.h"
#endif

namespace {

// The default: round to nearest, every exception masked, no flush-to-zero nor denormals-are-zero;
// the x87 as its initialisation leaves it (64-bit precision).
constexpr FloatState kDefault = {0x1F80, 0x037F, 0};

struct HostEnvironment {
    const char *what;
    FloatState state;
};

const HostEnvironment hostEnvironments[] = {
    {"the default", kDefault},
    {"x87 precision 53 bits", {0x1F80, 0x027F, 0}},
    {"x87 precision 24 bits", {0x1F80, 0x007F, 0}},
    {"rounding down", {0x3F80, 0x077F, 0}},
    {"rounding up", {0x5F80, 0x0B7F, 0}},
    {"rounding toward zero", {0x7F80, 0x0F7F, 0}},
    {"flush to zero", {0x9F80, 0x037F, 0}},
    {"denormals are zero", {0x1FC0, 0x037F, 0}},
    {"flush to zero and denormals are zero", {0x9FC0, 0x037F, 0}},
    {"invalid, divide-by-zero and overflow unmasked", {0x1980, 0x0372, 0}},
    {"every exception flag raised already", {0x1FBF, 0x037F, 0x003F}},
    {"all at once: those traps, toward zero, FTZ and DAZ, x87 precision 24 bits",
     {0xF9C0, 0x0C72, 0}},
};

// The values that the host's node gives, in the order that the plug-in asks for them, with the
// counts of the plot.
struct ValueSet {
    const char *what;
    int columns, columnSubdivisions, rows, rowSubdivisions;
    double scale;    // of a smooth surface, whose last bits follow the rounding
    bool nonFinite;  // infinities, a NaN and values whose differences overflow among them
};

const ValueSet valueSets[] = {
    {"smooth, refined", 7, 3, 6, 2, 1.0, false},
    {"smooth, unrefined", 7, 1, 6, 1, 1.0, false},
    {"near the smallest normal number, refined", 7, 3, 6, 2, 2e-307, false},
    {"subnormal, refined", 7, 3, 6, 2, 1e-310, false},
    {"infinite, NaN and huge among them, unrefined", 7, 1, 6, 1, 1.0, true},
    {"infinite, NaN and huge among them, refined", 7, 3, 6, 2, 1.0, true},
};

// Computed in the program's own environment, before any plot.
std::vector<double> nodeValues(const ValueSet &set) {
    std::vector<double> values;
    for (int i = 0; i < set.rows; ++i)
        for (int j = 0; j < set.columns; ++j)
            values.push_back(std::sin(0.7 * j + 0.3) * std::cos(0.45 * i + 0.2) * set.scale);
    if (set.nonFinite) {
        const double infinity = std::numeric_limits<double>::infinity();
        const auto at = [&](int i, int j) -> double & {
            return values[static_cast<size_t>(i * set.columns + j)];
        };
        at(1, 2) = infinity;
        at(3, 4) = -infinity;
        at(2, 5) = std::numeric_limits<double>::quiet_NaN();
        at(4, 1) = 1.7e308;
        at(4, 2) = -1.7e308;
    }
    return values;
}

// What one plot asked of the host and drew, and the environment around it.
struct Plot {
    FloatState before, after;
    double result;
    HostCall call;
    std::vector<uint64_t> nodeArgumentBits;  // x and y of each node call, in order
    std::vector<GlCall> gl;
};

uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

Plugin plugin;

// One plot in the host environment `host`: the program's own environment is put back at once
// after the call, before any arithmetic of its own.
Plot plotIn(const FloatState &host, const ValueSet &set) {
    const std::vector<double> values = nodeValues(set);
    Plot plot;
    size_t next = 0;
    plot.call.node = [&](double x, double y) {
        plot.nodeArgumentBits.push_back(bitsOf(x));
        plot.nodeArgumentBits.push_back(bitsOf(y));
        return next < values.size() ? values[next++] : 0.0;
    };
    setPlotParameters(plot.call, 1, -1.5, 2.0, set.columns, set.columnSubdivisions, 0.25, -0.8,
                      set.rows, set.rowSubdivisions);
    clearRecordedGl();

    const FloatState own = readFloatState();
    loadFloatState(host);
    plot.before = readFloatState();
    plot.result = drawThroughPlugin(plugin.draw, plot.call);
    plot.after = readFloatState();
    loadFloatState(own);

    plot.gl = recordedGl();
    return plot;
}

#if defined(_WIN32)
// A trap in the plot ends the program at once, with its code and address, rather than in a
// debugger that waits for someone.
LONG WINAPI reportTrap(EXCEPTION_POINTERS *exception) {
    std::fprintf(stderr, "the plot trapped: exception %08lx at %p\n",
                 exception->ExceptionRecord->ExceptionCode,
                 exception->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}
#endif

class FloatEnvironment : public testing::Test {
  protected:
    static void SetUpTestSuite() {
#if defined(_WIN32)
        plugin.path = "mydll.dll";  // from the working folder, the host's plug-in folder
#else
        plugin.path = MYDLL_PATH;
#endif
        std::string error;
        ASSERT_TRUE(loadPlugin(plugin, error)) << error;
#if defined(_WIN32)
        SetUnhandledExceptionFilter(reportTrap);
        const char *missing = nullptr;
        ASSERT_TRUE(redirectGlImports(static_cast<HMODULE>(plugin.module), &missing))
            << "mydll.dll imports " << missing << " from opengl32.dll";
#endif
    }
};

#if defined(FLOAT_ENVIRONMENT_INERT)

TEST_F(FloatEnvironment, AnInertModuleLeavesEveryEnvironmentAsItFoundIt) {
    ASSERT_FALSE(plugin.report.empty()) << "the module was expected to report a failed binding";
    for (const HostEnvironment &host : hostEnvironments) {
        SCOPED_TRACE(host.what);
        const Plot plot = plotIn(host.state, valueSets[0]);
        EXPECT_EQ(plot.after, plot.before);
        EXPECT_EQ(plot.result, 0.0);
        EXPECT_EQ(plot.call.parvalCalls + plot.call.nodeCalls, 0);
        EXPECT_TRUE(plot.gl.empty());
    }
}

#else

TEST_F(FloatEnvironment, EachHostEnvironmentSurvivesIsLeftAsItWasAndGetsTheDefaultDrawing) {
    ASSERT_TRUE(plugin.report.empty()) << plugin.report;
    for (const ValueSet &set : valueSets) {
        SCOPED_TRACE(set.what);
        const Plot reference = plotIn(kDefault, set);
        ASSERT_EQ(reference.call.nodeCalls, set.rows * set.columns);
        ASSERT_GT(reference.gl.size(), 100u);
        for (const HostEnvironment &host : hostEnvironments) {
            SCOPED_TRACE(host.what);
            const Plot plot = plotIn(host.state, set);
            EXPECT_EQ(plot.after, plot.before);
            EXPECT_EQ(plot.result, 0.0);
            EXPECT_EQ(plot.call.parvalCalls, reference.call.parvalCalls);
            EXPECT_EQ(plot.call.nodeCalls, reference.call.nodeCalls);
            EXPECT_EQ(plot.call.strayCalls, 0);
            EXPECT_EQ(plot.nodeArgumentBits, reference.nodeArgumentBits);
            // The first call that differs, not thousands of them.
            ASSERT_EQ(plot.gl.size(), reference.gl.size());
            for (size_t k = 0; k < plot.gl.size(); ++k)
                if (plot.gl[k] != reference.gl[k]) {
                    ADD_FAILURE() << "GL call " << k << " of " << plot.gl.size() << ": "
                                  << describeGlCall(plot.gl[k]) << " instead of "
                                  << describeGlCall(reference.gl[k]);
                    break;
                }
        }
    }
}

#endif

}  // namespace
