// The C library's round and trunc, called from a shared library of their own (Linux).
#pragma once

extern "C" double probeRound(double x);
extern "C" double probeTrunc(double x);
