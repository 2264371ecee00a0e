// _parval and nodefunction of the preview's host program.
#include "tools/preview/host_calls.h"

#include <cmath>
#include <cstdint>

namespace {

// The call in progress and its node: the plug-in's callbacks are checked against them.
PreviewCall *activeCall = nullptr;
// Set and cleared together with activeCall, so the callbacks test only activeCall for null.
linkedlist *activeNode = nullptr;

}  // namespace

void setPlotParameters(PreviewCall &call, const linkedlist &node, double x0, double x1, int nx,
                       int sx, double y0, double y1, int ny, int sy) {
    // A double holds integers exactly up to 2^53, so an address below that survives the round trip
    // unchanged.
    const double handle = static_cast<double>(reinterpret_cast<uintptr_t>(&node));
    const double values[9] = {handle,
                              x0,
                              x1,
                              static_cast<double>(nx),
                              static_cast<double>(sx),
                              y0,
                              y1,
                              static_cast<double>(ny),
                              static_cast<double>(sy)};
    for (int i = 0; i < 9; ++i)
        call.parameters[i] = values[i];
}

// The two pointers are plain globals, so calls must not nest or overlap: an inner call would clear
// them for the outer one.
void drawThroughPlugin(DrawSplineFunction draw, linkedlist &node, PreviewCall &call) {
    activeCall = &call;
    activeNode = &node;
    draw(0, 0, 0, 0, 0, 0, &call);
    activeCall = nullptr;
    activeNode = nullptr;
}

// Indices count from 1: index 2 reads parameters[1], which is x0. Index 0 or 10 counts as stray
// and gives 0; outside a call nothing is counted.
extern "C" double hostParval(int index, void *callContext) {
    if (activeCall == nullptr) return 0.0;
    if (callContext != activeCall || index < 1 || index > 9) {
        ++activeCall->strayCalls;
        return 0.0;
    }
    ++activeCall->parvalCalls;
    return activeCall->parameters[index - 1];
}

extern "C" double hostNodefunction(linkedlist *node, double a1, double a2, double, double, double,
                                   double, double, double, double, double) {
    if (activeCall == nullptr) return std::nan("");
    // Compared before any dereference, so a pointer that is not the active node is never followed.
    if (node != activeNode) {
        ++activeCall->strayCalls;
        return std::nan("");
    }
    ++activeCall->nodeCalls;
    // Only the first two arguments matter; the node must hold a callable function.
    return node->function(a1, a2);
}
