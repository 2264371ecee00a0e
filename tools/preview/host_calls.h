// The two host functions that the plug-in calls, answered by the preview: _parval from the plot
// parameters of the call in progress, nodefunction from the preview's node, f(x, y). The other
// host exports of the program are stubs that the plug-in binds and never calls.
#pragma once

#include "hostlink/host_interface.h"
#include "tools/preview/plugin.h"
#include "tools/preview/surface_function.h"

// The host's node class, as far as the preview has one: a node is a function of two variables.
struct linkedlist {
    SurfaceFunction function;
};

// One call of the plug-in, the context that it hands back to _parval.
struct PreviewCall {
    double parameters[9] = {};  // _parval(1) .. _parval(9)
    long parvalCalls = 0;
    long nodeCalls = 0;
    long strayCalls = 0;  // calls with a context, node or index that this call never gave
};

// The nine plot parameters for `node`, in _parval's order: node handle, x0, x1, Nx, Sx, y0, y1,
// Ny, Sy. The handle is the node's address, carried in a double as the host does.
void setPlotParameters(PreviewCall &call, const linkedlist &node, double x0, double x1, int nx,
                       int sx, double y0, double y1, int ny, int sy);

// Calls the plug-in's drawSplineFunction with `call` as its context, `node` being the node that
// nodefunction answers for, on the thread whose GL context is current.
void drawThroughPlugin(DrawSplineFunction draw, linkedlist &node, PreviewCall &call);

extern "C" double hostParval(int index, void *callContext);
extern "C" double hostNodefunction(linkedlist *node, double a1, double a2, double a3, double a4,
                                   double a5, double a6, double a7, double a8, double a9,
                                   double a10);
