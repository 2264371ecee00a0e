// What the fuzz programs share: doubles decoded from the fuzz input so that the special values
// (NaN, infinities, the extremes, subnormals, signed zeros) come up often, and the check that
// turns a broken invariant into a crash that libFuzzer keeps as a finding.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

// Aborts with `what` on standard error unless `holds`.
void require(bool holds, const char *what);

// A double from the input: a short binary fraction, a special value, or any 64-bit pattern.
double fuzzedDouble(FuzzedDataProvider &input);

// True for the values whose spline arithmetic cannot overflow: finite and at most 2^1000 in size.
bool isModerate(double value);

// The size that the heap was asked for when it gave out `block` (the sanitizer's allocator knows).
size_t allocatedBytes(const void *block);
