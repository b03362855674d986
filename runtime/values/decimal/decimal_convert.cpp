// decimal_convert.cpp - decimal entries from and to integers, reals and compiled constants.
#include "values/decimal/decimal_convert.h"
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "values/decimal/decimal_words.h"

namespace t60 {

using namespace decw;

void dec_from_ulong(DecimalEntry& e, uint32_t v) {
    dec_set_zero(e);
    if (v == 0) return;
    store(e, 4, from_limb(v % kLimbBase));
    store(e, 5, from_limb(v / kLimbBase));
    dec_finish(e, 1, 4, 5);
}

void dec_from_long(DecimalEntry& e, int32_t v) {
    dec_from_ulong(e, v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v));
    if (v < 0) e.sign = -1;
}

uint32_t dec_to_ulong(const DecimalEntry& e) {
    if (e.sign == 0) return 0;
    // Limbs 4..7 carry the integer part; their weights 10^8, 10^16, 10^24 modulo 2^32
    // come from unsigned (wrapping) multiplication.
    constexpr uint32_t w8 = 100000000u, w16 = w8 * w8, w24 = w16 * w8;
    constexpr uint32_t weight[4] = {1, w8, w16, w24};
    uint32_t r = 0;
    for (int w = kDecUnits / 8; w <= (e.high >> 3); ++w)
        r += to_limb(load(e, w)) * weight[w - kDecUnits / 8];
    return r;
}

int32_t dec_to_long(const DecimalEntry& e) {
    uint32_t m = dec_to_ulong(e);
    return static_cast<int32_t>(e.sign < 0 ? 0u - m : m);
}

void dec_from_real(DecimalEntry& e, double v) {
    dec_set_zero(e);
    if (std::isnan(v) || v == 0) return;
    if (std::isinf(v)) {
        dec_set_zero(e, kDecOverflow);
        return;
    }
    // "d.ddddddddddddddde[+-]x": 16 significant digits. The character between the
    // first two digits depends on the locale and is skipped.
    char text[48];
    std::snprintf(text, sizeof text, "%.15e", std::fabs(v));
    uint8_t d[16];
    const char* p = text;
    int n = 0;
    for (; n < 16 && *p; ++p)
        if (*p >= '0' && *p <= '9') d[n++] = static_cast<uint8_t>(*p - '0');
    while (*p && *p != 'e' && *p != 'E') ++p;
    int exponent = *p ? std::atoi(p + 1) : 0;   // the weight of d[0] is 10^exponent
    if (n < 16) return;                          // no digits: not a number we can read
    if (d[15] >= 5) {
        int i = 14;
        while (i >= 0 && d[i] == 9) d[i--] = 0;
        if (i >= 0) {
            ++d[i];
        } else {
            d[0] = 1;
            ++exponent;
        }
    }
    int top = kDecUnits + exponent;
    if (top > 63) {
        dec_set_zero(e, kDecOverflow);
        return;
    }
    bool any = false;
    for (int j = 0; j < 15; ++j) {
        int index = top - j;
        if (index < 0) break;
        e.digits[index] = d[j];
        any |= d[j] != 0;
    }
    if (any) dec_finish(e, v < 0 ? -1 : 1, 0, kWords - 1);
}

double dec_to_real(const DecimalEntry& e) {
    if (e.sign == 0) return 0.0;
    int top = dec_top_digit(e);
    int bottom = dec_bottom_digit(e);
    if (bottom < top - 15) bottom = top - 15;
    uint64_t m = 0;
    for (int i = top; i >= bottom; --i) m = m * 10 + e.digits[i];
    int exponent = bottom - kDecUnits;
    double r;
    // Both factors exact as doubles: one correctly rounded operation, where the
    // arithmetic is done in double precision (on the x87 it may not be, so the library
    // conversion serves there).
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (FLT_EVAL_METHOD == 0 && m < (1ull << 53) && exponent >= -22 && exponent <= 22) {
        r = exponent >= 0 ? static_cast<double>(m) * kPow10[exponent]
                          : static_cast<double>(m) / kPow10[-exponent];
    } else {
        char text[40];
        std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(m), exponent);
        r = std::strtod(text, nullptr);
    }
    // A store drops any extra precision that the x87 would hand back to the caller.
    volatile double result = e.sign < 0 ? -r : r;
    return result;
}

void dec_from_constant(DecimalEntry& e, const uint8_t* digits, int32_t count, int32_t places,
                       int32_t negative) {
    dec_set_zero(e);
    if (digits == nullptr || count <= 0) return;
    bool any = false;
    // Digit j (0 = most significant) has the index 32 - places + (count - 1 - j).
    int64_t base = int64_t{kDecUnits} - places + count - 1;
    for (int64_t j = base > 63 ? base - 63 : 0; j < count; ++j) {
        int64_t index = base - j;
        if (index < 0) break;
        uint8_t d = digits[j] > 9 ? 9 : digits[j];
        e.digits[index] = d;
        any |= d != 0;
    }
    if (any) dec_finish(e, negative ? -1 : 1, 0, kWords - 1);
}

}  // namespace t60
