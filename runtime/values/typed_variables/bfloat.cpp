// bfloat.cpp - conversions between doubles and the older BFLOAT layouts.
#include "values/typed_variables/bfloat.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace t60 {

namespace {

// Rounds `value` to its top bits by dropping `drop` low bits, ties to even. The result
// may carry into one bit more than it kept.
uint64_t round_off(uint64_t value, int drop) {
    if (drop <= 0) return value << -drop;
    uint64_t kept = value >> drop;
    uint64_t rest = value & ((uint64_t{1} << drop) - 1);
    uint64_t half = uint64_t{1} << (drop - 1);
    if (rest > half || (rest == half && (kept & 1))) ++kept;
    return kept;
}

}  // namespace

double load_bfloat(const void* memory, int size) {
    const auto* b = static_cast<const uint8_t*>(memory);
    int exponent = b[size - 1];
    if (exponent == 0) return 0.0;
    const int bits = size * 8 - 9;
    uint64_t word = 0;
    for (int i = size - 2; i >= 0; --i) word = word << 8 | b[i];
    bool negative = (word >> bits) & 1;
    uint64_t significand = (word & ((uint64_t{1} << bits) - 1)) | (uint64_t{1} << bits);
    // At most 53 significant bits, so the conversion to double below is exact.
    int drop = bits > 52 ? bits - 52 : 0;
    significand = round_off(significand, drop);
    double value = std::ldexp(static_cast<double>(significand), exponent - 129 - bits + drop);
    return negative ? -value : value;
}

void store_bfloat(void* memory, int size, double value) {
    auto* b = static_cast<uint8_t*>(memory);
    std::memset(b, 0, static_cast<size_t>(size));
    if (value == 0.0 || std::isnan(value)) return;
    const int bits = size * 8 - 9;
    const uint64_t mantissa_mask = (uint64_t{1} << bits) - 1;
    uint64_t mantissa = mantissa_mask;
    int biased = 255;
    if (!std::isinf(value)) {
        int e;
        double fraction = std::frexp(std::fabs(value), &e);   // value = fraction * 2^e, [0.5, 1)
        // 1.m as an integer of exactly 53 bits, then bits + 1 bits of it.
        auto significand = static_cast<uint64_t>(std::ldexp(fraction, 53));
        significand = round_off(significand, 52 - bits);
        if (significand >> (bits + 1)) {   // rounded up to the next power of two
            significand >>= 1;
            ++e;
        }
        biased = e - 1 + 129;
        if (biased <= 0) return;           // below the smallest: 0
        if (biased > 255) biased = 255;    // beyond the largest: the largest
        else mantissa = significand & mantissa_mask;
    }
    if (std::signbit(value)) mantissa |= uint64_t{1} << bits;
    for (int i = 0; i < size - 1; ++i) b[i] = static_cast<uint8_t>(mantissa >> (8 * i));
    b[size - 1] = static_cast<uint8_t>(biased);
}

}  // namespace t60
