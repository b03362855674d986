// tick_clock.h - the processor's tick counter as the clock of the paired benchmarks,
// which time neighbouring batches of two sides and report the median of their ratios.
#pragma once
#include <x86intrin.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

// Processor ticks per nanosecond, measured once against the steady clock.
inline double ticks_per_ns() {
    static const double rate = [] {
        auto start = std::chrono::steady_clock::now();
        uint64_t first = __rdtsc();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(20)) {}
        uint64_t ticks = __rdtsc() - first;
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
        return static_cast<double>(ticks) / static_cast<double>(ns.count());
    }();
    return rate;
}

// The middle value; reorders `values`.
inline double median(std::vector<double>& values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}
