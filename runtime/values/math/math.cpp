// math.cpp - the mathematical built-ins.
#include "values/math/math.h"
#include <atomic>
#include <chrono>
#include <cmath>
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_convert.h"

namespace t60 {

double math_function(MathFunction which, double x) {
    switch (which) {
    case MathFunction::sin: return std::sin(x);
    case MathFunction::cos: return std::cos(x);
    case MathFunction::tan: return std::tan(x);
    case MathFunction::asin: return std::asin(x);
    case MathFunction::acos: return std::acos(x);
    case MathFunction::atan: return std::atan(x);
    case MathFunction::sqrt: return std::sqrt(x);
    case MathFunction::log10: return std::log10(x);
    case MathFunction::loge: return std::log(x);
    }
    return 0.0;
}

// Rounds by way of decimal entries: x and unit are converted, dec_round_unit rounds value by the
// unit, and the result is converted back to a double.
double round_real(double x, double unit) {
    DecimalEntry value, by;
    dec_from_real(value, x);
    dec_from_real(by, unit);
    dec_round_unit(value, by);
    return dec_to_real(value);
}

namespace {

// splitmix64 over one shared counter: each call takes the next state atomically, so
// threads never share a result or corrupt the state.
std::atomic<uint64_t> g_random_state{0};

uint64_t next_random() {
    uint64_t state = g_random_state.load(std::memory_order_relaxed);
    // A zero state means not yet seeded; the clock seed is or-ed with 1 so it is never zero, and
    // the compare-exchange keeps only the first thread's seed.
    if (state == 0) {
        uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1u;
        g_random_state.compare_exchange_strong(state, seed, std::memory_order_relaxed);
    }
    // fetch_add hands each caller a distinct old state, and adding the step again gives the state
    // this call now owns.
    uint64_t z = g_random_state.fetch_add(0x9E3779B97F4A7C15ull, std::memory_order_relaxed) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

int32_t random_between(int32_t low, int32_t high) {
    // Bounds may come in either order; after the swap low <= high, so span is at least 1 and the
    // modulo below never divides by zero.
    if (low > high) {
        int32_t t = low;
        low = high;
        high = t;
    }
    // Widened to 64 bits: low = -2^31, high = 2^31-1 gives span 2^32, which would overflow 32
    // bits.
    uint64_t span = static_cast<uint64_t>(int64_t{high} - int64_t{low}) + 1;
    return static_cast<int32_t>(int64_t{low} + static_cast<int64_t>(next_random() % span));
}

}  // namespace t60
