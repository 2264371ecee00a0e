// The two host functions that the plug-in calls, as a host answers them: _parval gives the
// parameters of the call in progress, nodefunction evaluates that call's node as f(x, y). The
// program exports them under the host's names through add_host_program; the plug-in binds the
// other exports and never calls them.
#pragma once

#include <cstdint>
#include <functional>

#include "hostlink/host_interface.h"
#include "hostsim/draw_spline_function.h"

// One call of the plug-in, the context that it hands back to _parval.
struct HostCall {
    double parameters[9] = {};                       // _parval(1) .. _parval(9)
    std::function<double(double x, double y)> node;  // the node of parameter 1, as f(x, y)
    long parvalCalls = 0;
    long nodeCalls = 0;
    // Calls with a context, index or node that this call never gave, or with a nonzero argument
    // after x and y.
    long strayCalls = 0;
};

// The nine plot parameters in _parval's order: node handle, x0, x1, Nx, Sx, y0, y1, Ny, Sy. The
// handle is carried in a double, as the host carries a node's address.
void setPlotParameters(HostCall &call, uintptr_t nodeHandle, double x0, double x1, int nx, int sx,
                       double y0, double y1, int ny, int sy);

// Calls the plug-in's drawSplineFunction with `call` as its context, answering _parval and
// nodefunction for it on this thread, and returns what the plug-in returns.
double drawThroughPlugin(DrawSplineFunction draw, HostCall &call);

// _parval and nodefunction calls made while no call of the plug-in was in progress.
long hostCallsOutsidePlots();

extern "C" double hostParval(int index, void *callContext);
extern "C" double hostNodefunction(linkedlist *node, double a1, double a2, double a3, double a4,
                                   double a5, double a6, double a7, double a8, double a9,
                                   double a10);
