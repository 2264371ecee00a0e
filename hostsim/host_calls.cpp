// _parval and nodefunction of a host program (see host_calls.h).
#include "hostsim/host_calls.h"

#include <cmath>

namespace {

// The call in progress: the plug-in's callbacks are checked against it.
HostCall *activeCall = nullptr;
// Runs on for the life of the process; nothing resets it between calls.
long outsidePlots = 0;

}  // namespace

// Position i here answers _parval(i + 1). The handle survives the conversion to double exactly up
// to 2^53, and hostNodefunction converts it back to compare. The counters and `node` are left
// alone.
void setPlotParameters(HostCall &call, uintptr_t nodeHandle, double x0, double x1, int nx, int sx,
                       double y0, double y1, int ny, int sy) {
    const double values[9] = {static_cast<double>(nodeHandle), x0, x1, static_cast<double>(nx),
                              static_cast<double>(sx),         y0, y1, static_cast<double>(ny),
                              static_cast<double>(sy)};
    for (int i = 0; i < 9; ++i)
        call.parameters[i] = values[i];
}

// Not for nested use: an inner call would clear activeCall while the outer one is still running.
double drawThroughPlugin(DrawSplineFunction draw, HostCall &call) {
    activeCall = &call;
    // The six integers are the host's own; the plug-in ignores them.
    const double result = draw(1, 2, 3, 4, 5, 6, &call);
    activeCall = nullptr;
    return result;
}

long hostCallsOutsidePlots() {
    return outsidePlots;
}

extern "C" double hostParval(int index, void *callContext) {
    if (activeCall == nullptr) {
        ++outsidePlots;
        return 0.0;
    }
    // The context is only compared, never dereferenced, so a wrong pointer is counted and answered
    // with 0.
    if (callContext != activeCall || index < 1 || index > 9) {
        ++activeCall->strayCalls;
        return 0.0;
    }
    ++activeCall->parvalCalls;
    return activeCall->parameters[index - 1];
}

extern "C" double hostNodefunction(linkedlist *node, double a1, double a2, double a3, double a4,
                                   double a5, double a6, double a7, double a8, double a9,
                                   double a10) {
    if (activeCall == nullptr) {
        ++outsidePlots;
        return std::nan("");
    }
    // A foreign node is never evaluated; the NaN marks the answer as no value.
    if (reinterpret_cast<uintptr_t>(node) != static_cast<uintptr_t>(activeCall->parameters[0])) {
        ++activeCall->strayCalls;
        return std::nan("");
    }
    // Several nonzero arguments count as one stray call, and the node is still evaluated and
    // counted.
    const double tail[8] = {a3, a4, a5, a6, a7, a8, a9, a10};
    for (double value : tail)
        if (value != 0.0) {
            ++activeCall->strayCalls;
            break;
        }
    ++activeCall->nodeCalls;
    return activeCall->node(a1, a2);
}
