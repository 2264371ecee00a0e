// Fuzzes the plot entry through a fuzzed host: the nine parameters of the call (any doubles, NaN
// and infinities included; counts in the 32-bit range are folded, and halved until the drawn grid
// is small enough that a run stays short), the node's results, and a heap that fails at a fuzzed
// allocation. The GL is the checking one.
// Every run checks what the host sees: the parameters read, each sample point evaluated once in
// order with the given arguments, a drawing of the right size or none at all, the GL protocol
// kept and both stacks balanced, 0.0 returned, and no block of the heap left allocated.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "hostlink/host_interface.h"
#include "hostlink/host_table.h"
#include "plot/plot_entry.h"
#include "tests/support/checking_gl.h"
#include "tests/support/double_bits.h"
#include "tests/support/test_heap.h"

namespace {

// Per direction, after folding: long enough for lines and subdivisions beyond the blocks of 64
// that the refinement works in.
constexpr int kMostSamples = 1024;
constexpr int kMostSubdivisions = 1024;
// Values of the drawn grid (the refined one, or the sampled one), which bound a run's work.
constexpr int64_t kMostDrawnValues = 1 << 12;

// One call of the plot as the fuzzed host makes it.
struct FuzzedCall {
    double parameters[9];
    std::vector<double> nodeResults;  // handed out in turn, from the first again when used up
    int parameterReads[9];
    int firstReadOrder[9];
    int reads;
    int64_t nodeCalls;
    bool countsKnown;  // every count parameter converts as a 32-bit value does
    int rows, columns, rowSubdivisions, columnSubdivisions;
    bool handleKnown;
    linkedlist *handle;
};

FuzzedCall *current;

// A count parameter: any double, but one whose truncation fits 32 bits and exceeds `most` is
// folded below it (keeping its fraction), so that the grids stay small.
double countParameter(FuzzedDataProvider &input, int most) {
    const double value = fuzzedDouble(input);
    if (std::isfinite(value) && std::fabs(value) >= most && std::fabs(value) < 2147483648.0)
        return std::fmod(value, most);
    return value;
}

// The count that the plot draws with for a count parameter, or 0 when the plot refuses the value
// (NaN, or a truncation above the 32-bit range). Values below the range get the lower bound.
int64_t plotCount(double value, int lowerBound) {
    if (!(value < 2147483648.0)) return 0;
    const double truncated = std::trunc(value);
    return truncated < lowerBound ? lowerBound : static_cast<int64_t>(truncated);
}

// Halves count parameters (p[3], p[4] along x, p[7], p[8] along y) until the drawn grid has at
// most kMostDrawnValues values: in the longer direction, the subdivisions or the samples, whichever
// is the greater count. A halved value keeps a fraction of its own.
void boundDrawnGrid(double *p) {
    for (;;) {
        const int64_t columns = plotCount(p[3], 2), columnSubdivisions = plotCount(p[4], 1);
        const int64_t rows = plotCount(p[7], 2), rowSubdivisions = plotCount(p[8], 1);
        if (columns == 0 || columnSubdivisions == 0 || rows == 0 || rowSubdivisions == 0) return;
        const int64_t drawnColumns = (columns - 1) * columnSubdivisions + 1;
        const int64_t drawnRows = (rows - 1) * rowSubdivisions + 1;
        if (drawnColumns * drawnRows <= kMostDrawnValues) return;
        const bool alongX = drawnColumns >= drawnRows;
        const int64_t samples = alongX ? columns : rows;
        const int64_t subdivisions = alongX ? columnSubdivisions : rowSubdivisions;
        double &halved =
            subdivisions >= samples || samples == 2 ? p[alongX ? 4 : 8] : p[alongX ? 3 : 7];
        halved /= 2;
    }
}

// The count that the plot uses for a parameter whose truncation fits 32 bits, or false.
bool expectedCount(double value, int lowerBound, int *count) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
    const int truncated = static_cast<int>(value);
    *count = truncated < lowerBound ? lowerBound : truncated;
    return true;
}

double fuzzParval(int index, void *callContext) {
    FuzzedCall &call = *current;
    require(callContext == &call, "_parval gets the call context unchanged");
    require(index >= 1 && index <= 9, "_parval is asked for parameters 1 to 9 only");
    if (call.parameterReads[index - 1]++ == 0) call.firstReadOrder[index - 1] = call.reads++;
    return call.parameters[index - 1];
}

double fuzzNodefunction(linkedlist *node, double x, double y, double a3, double a4, double a5,
                        double a6, double a7, double a8, double a9, double a10) {
    FuzzedCall &call = *current;
    if (call.handleKnown) require(node == call.handle, "the node handle is parameter 1 truncated");
    const double rest[] = {a3, a4, a5, a6, a7, a8, a9, a10};
    for (double a : rest)
        require(sameBits(a, 0.0), "arguments 3 to 10 are 0.0");
    if (call.countsKnown) {
        require(call.nodeCalls < int64_t{call.rows} * call.columns, "one evaluation per sample");
        const int i = static_cast<int>(call.nodeCalls / call.columns);
        const int j = static_cast<int>(call.nodeCalls % call.columns);
        const double *p = call.parameters;
        const double expectedX = p[1] + (j / static_cast<double>(call.columns - 1)) * (p[2] - p[1]);
        const double expectedY = p[5] + (i / static_cast<double>(call.rows - 1)) * (p[6] - p[5]);
        require(sameBits(x, expectedX), "x of the sample, row by row with x fastest");
        require(sameBits(y, expectedY), "y of the sample");
    }
    const int64_t k = call.nodeCalls++;
    if (call.nodeResults.empty()) return 0.0;
    return call.nodeResults[static_cast<size_t>(k % static_cast<int64_t>(call.nodeResults.size()))];
}

// Stands in for the host functions that the library binds and never calls.
void unusedHostFunction() {
    require(false, "a host function other than the two was called");
}

// The fuzzing host's exports: the two functions above, and every other name bound to one stub.
void *lookUpFuzzHost(void *, const char *name) {
    if (std::strcmp(name, "_parval") == 0) return reinterpret_cast<void *>(&fuzzParval);
    if (std::strcmp(name, "nodefunction") == 0) return reinterpret_cast<void *>(&fuzzNodefunction);
    return reinterpret_cast<void *>(&unusedHostFunction);
}

void refuseFailureReport(const char *text) {
    std::fputs(text, stderr);
    require(false, "the fuzzing host exports every name");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    require(bindHostTable(&lookUpFuzzHost, nullptr, &refuseFailureReport) == 1, "binding");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider input(data, size);
    FuzzedCall call{};
    double *p = call.parameters;
    p[0] = fuzzedDouble(input);
    p[1] = fuzzedDouble(input);
    p[2] = fuzzedDouble(input);
    p[3] = countParameter(input, kMostSamples);
    p[4] = countParameter(input, kMostSubdivisions);
    p[5] = fuzzedDouble(input);
    p[6] = fuzzedDouble(input);
    p[7] = countParameter(input, kMostSamples);
    p[8] = countParameter(input, kMostSubdivisions);
    boundDrawnGrid(p);
    const int failAt = input.ConsumeIntegralInRange(0, 300);
    while (input.remaining_bytes() > 0 && call.nodeResults.size() < 64)
        call.nodeResults.push_back(fuzzedDouble(input));

    call.countsKnown =
        expectedCount(p[3], 2, &call.columns) && expectedCount(p[4], 1, &call.columnSubdivisions) &&
        expectedCount(p[7], 2, &call.rows) && expectedCount(p[8], 1, &call.rowSubdivisions);
    // Parameter 1 truncated to 64 bits, whose pointer-wide low part is the handle.
    call.handleKnown = p[0] >= -9223372036854775808.0 && p[0] < 9223372036854775808.0;
    if (call.handleKnown)
        call.handle = reinterpret_cast<linkedlist *>(
            static_cast<uintptr_t>(static_cast<uint64_t>(static_cast<int64_t>(p[0]))));

    current = &call;
    resetTestHeap();
    resetCheckingGl();
    failTestHeapAt(failAt);
    const double result = drawSplineFunction(0, 0, 0, 0, 0, 0, &call);
    const bool failed = failAt > 0 && testHeapAllocations() >= failAt;
    failTestHeapAt(0);
    current = nullptr;

    require(sameBits(result, 0.0), "the plot returns 0.0");
    require(testHeapLiveBlocks() == 0, "the plot left blocks allocated");
    require(checkingGlClean(), "the GL protocol is kept and both stacks are balanced");
    for (int n = 0; n < 9; ++n) {
        require(call.parameterReads[n] > 0, "all nine parameters are read");
        require(call.firstReadOrder[n] == n, "parameters are first read in the order 1 to 9");
    }

    const CheckingGlCounts &gl = checkingGlCounts();
    if (failed) require(gl.calls == 0, "a failed allocation leaves the GL untouched");
    if (!call.countsKnown) return 0;

    const int64_t samples = int64_t{call.rows} * call.columns;
    require(call.nodeCalls == 0 || call.nodeCalls == samples, "every sample is evaluated");
    if (failed) return 0;
    require(call.nodeCalls == samples, "no allocation failed, yet samples were left out");
    // The refined grid, or the sampled one when neither direction is subdivided.
    const int64_t rows = (call.rows - 1) * int64_t{call.rowSubdivisions} + 1;
    const int64_t columns = (call.columns - 1) * int64_t{call.columnSubdivisions} + 1;
    require(gl.polygons == (rows - 1) * (columns - 1), "one polygon per cell of the drawn grid");
    require(gl.otherPrimitives == 2, "the base plate and the axes");
    require(gl.vertices == 4 * gl.polygons + 4 + 20, "four corners per cell, plate and axes");
    return 0;
}
