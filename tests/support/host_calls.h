// The host's side of a plot call in the test host programs: _parval answers the nine parameters
// of a small plot (3 columns by 2 rows, no subdivision), nodefunction evaluates x + 2y, and both
// count their calls. The programs export them through add_host_program.
#pragma once

#include "hostlink/host_interface.h"

struct HostCalls {
    int parval;             // _parval calls
    int foreignContext;     // of those, calls whose context was not the one handed to the plot
    int nodefunction;       // nodefunction calls
    linkedlist *firstNode;  // the handle of the first nodefunction call
};

extern HostCalls hostCalls;

void resetHostCalls();

// The call context that the host hands drawSplineFunction; _parval expects it back.
void *hostCallContext();

// What the plot above reads and samples: 9 parameters, 3 x 2 points, node handle 0x5000.
inline constexpr int plotParameterReads = 9;
inline constexpr int plotSamples = 6;
inline constexpr unsigned long plotNodeHandle = 0x5000;

extern "C" double hostParval(int index, void *callContext);
extern "C" double hostNodefunction(linkedlist *node, double a1, double a2, double a3, double a4,
                                   double a5, double a6, double a7, double a8, double a9,
                                   double a10);
