// Test values that are the same doubles on every platform: splitmix64 mapped onto [-1, 1).
#pragma once

#include <cstdint>

struct ValueSource {
    uint64_t state;
    double next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1p-52 - 1.0;
    }
};
