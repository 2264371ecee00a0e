// Doubles by their bits, for the checks of fixed arithmetic: equal means the same 64 bits, the
// sign of zero and NaN payloads included, and a run of results is summed up in one number that
// every build must give.
#pragma once

#include <cstdint>
#include <cstring>

inline uint64_t bitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline double doubleWithBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline bool sameBits(double a, double b) {
    return bitsOf(a) == bitsOf(b);
}

// FNV-1a taken a whole double at a time: a fingerprint of the exact values added, in their order.
struct BitsFingerprint {
    uint64_t value = 14695981039346656037u;
    void add(double sample) { value = (value ^ bitsOf(sample)) * 1099511628211u; }
};
