// The test hosts' _parval and nodefunction (see host_calls.h).
#include "tests/support/host_calls.h"

HostCalls hostCalls;

namespace {
int callContext;
}  // namespace

void resetHostCalls() {
    hostCalls = HostCalls{};
}

void *hostCallContext() {
    return &callContext;
}

extern "C" double hostParval(int index, void *context) {
    ++hostCalls.parval;
    if (context != &callContext) ++hostCalls.foreignContext;
    // node, x0, x1, columns, column subdivisions, y0, y1, rows, row subdivisions
    static const double parameters[9] = {plotNodeHandle, 0.0, 1.0, 3.0, 1.0, 0.0, 1.0, 2.0, 1.0};
    return index >= 1 && index <= 9 ? parameters[index - 1] : 0.0;
}

extern "C" double hostNodefunction(linkedlist *node, double x, double y, double, double, double,
                                   double, double, double, double, double) {
    if (hostCalls.nodefunction++ == 0) hostCalls.firstNode = node;
    return x + 2.0 * y;
}
