// A shared library that calls the C library's round and trunc, as any library in a host process
// may: a host program whose exports captured those calls would answer them with its stub.
#include <cmath>

extern "C" __attribute__((visibility("default"))) double probeRound(double x) {
    return std::round(x);
}

extern "C" __attribute__((visibility("default"))) double probeTrunc(double x) {
    return std::trunc(x);
}
