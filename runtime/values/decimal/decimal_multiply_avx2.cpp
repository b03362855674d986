// decimal_multiply_avx2.cpp - dec_mul for processors with AVX2 (64-bit build).
//
// Operands of up to 32 digits whose product fits the entry without rounding take the
// path below, compiled for AVX2 as a whole so that nothing on it is a call; every other
// case goes to the portable multiplication. After the shared product stage
// (decimal_product.h), the columns' carries are settled and the limbs turned into digit
// bytes four limbs per 256-bit register, with no trip through integer registers.
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_product.h"

#if T60_DEC_WIDE
#include <immintrin.h>

namespace t60 {

using namespace decw;

namespace {

#define T60_AVX2 __attribute__((target("avx2"), always_inline)) inline

// quads_of with the digit pairs joined by one multiply-add of bytes.
T60_AVX2 __m128i quads_of_avx2(const DecimalEntry& e, int w) {
    __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(load_pair(e, w)), load_pair(e, w + 2), 1);
    v = _mm256_madd_epi16(_mm256_maddubs_epi16(v, _mm256_set1_epi16(0x0A01)), _mm256_set1_epi32(0x00640001));
    return _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

// Sixteen columns (product_columns) as the base-10^8 limbs 0-3 (lo) and 4-7 (hi) of
// the product, one per 64-bit lane. False when a limb reaches 10^8 (rare: a carry that
// would ripple on), and then lo and hi mean nothing.
//
// T_j = s_2j + 10^4 s_2j+1 (below 2^43) is split into r_j = T_j mod 10^8 and the carry
// c_j = T_j / 10^8 (below 2^17), and limb j is r_j + c_j-1 (c_7 is 0: the product is
// below 10^64). The quotient is estimated from T_j / 2^20 times floor(2^52 / 10^8),
// which errs low by at most one (by under 0.013 before the floor), so one correction
// makes it exact.
T60_AVX2 bool limbs_of_columns(const __m128i col[4], __m256i& lo, __m256i& hi) {
    const __m256i low32 = _mm256_set1_epi64x(0xFFFFFFFF), k10000 = _mm256_set1_epi64x(10000);
    const __m256i reciprocal = _mm256_set1_epi64x(45035996), base = _mm256_set1_epi64x(kLimbBase);
    const __m256i below_base = _mm256_set1_epi64x(kLimbBase - 1);
    __m256i c[2], r[2];
    for (int h = 0; h < 2; ++h) {
        const __m256i s = _mm256_inserti128_si256(_mm256_castsi128_si256(col[2 * h]), col[2 * h + 1], 1);
        const __m256i t = _mm256_add_epi64(_mm256_and_si256(s, low32), _mm256_mul_epu32(_mm256_srli_epi64(s, 32), k10000));
        __m256i q = _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(t, 20), reciprocal), 32);
        __m256i rest = _mm256_sub_epi64(t, _mm256_mul_epu32(q, base));
        const __m256i over = _mm256_cmpgt_epi64(rest, below_base);   // all ones where q is one low
        c[h] = _mm256_sub_epi64(q, over);
        r[h] = _mm256_sub_epi64(rest, _mm256_and_si256(over, base));
    }
    // The carries one lane up: [0, c0, c1, c2] and [c3, c4, c5, c6].
    const __m256i up_lo = _mm256_permute4x64_epi64(c[0], 0x93), up_hi = _mm256_permute4x64_epi64(c[1], 0x93);
    lo = _mm256_add_epi64(r[0], _mm256_blend_epi32(up_lo, _mm256_setzero_si256(), 0x03));
    hi = _mm256_add_epi64(r[1], _mm256_blend_epi32(up_hi, up_lo, 0x03));
    const __m256i ripple = _mm256_or_si256(_mm256_cmpgt_epi64(lo, below_base), _mm256_cmpgt_epi64(hi, below_base));
    return _mm256_testz_si256(ripple, ripple) != 0;
}

// digits_of_groups (decimal_words.h) on 256-bit registers: sixteen groups, the digits
// of groups 0-3 | 8-11 in first and 4-7 | 12-15 in second.
T60_AVX2 void digits_of_groups(__m256i y, __m256i& first, __m256i& second) {
    const __m256i q1 = _mm256_mulhi_epu16(y, _mm256_set1_epi16(6554));
    const __m256i q2 = _mm256_srli_epi16(_mm256_mulhi_epu16(y, _mm256_set1_epi16(5243)), 3);
    const __m256i q3 = _mm256_srli_epi16(_mm256_mulhi_epu16(y, _mm256_set1_epi16(8389)), 7);
    const __m256i k246 = _mm256_set1_epi16(246);
    const __m256i low = _mm256_sub_epi16(_mm256_add_epi16(y, _mm256_mullo_epi16(q1, k246)),
                                         _mm256_mullo_epi16(q2, _mm256_set1_epi16(2560)));
    const __m256i high = _mm256_add_epi16(q2, _mm256_mullo_epi16(q3, k246));
    first = _mm256_unpacklo_epi16(low, high);
    second = _mm256_unpackhi_epi16(low, high);
}

// Limbs 0-3 (lo) and 4-7 (hi) of a non-zero product, each below 10^8, as the 64 digits
// of a, which is then finished: digits_of_limbs (decimal_words.h) on 256-bit registers.
T60_AVX2 void put_limbs(DecimalEntry& a, __m256i lo, __m256i hi, int sign) {
    const __m256i reciprocal = _mm256_set1_epi64x(3518437209u), merge = _mm256_set1_epi64x(0xFFFFD8F0u);
    lo = _mm256_add_epi64(lo, _mm256_mul_epu32(_mm256_srli_epi64(_mm256_mul_epu32(lo, reciprocal), 45), merge));
    hi = _mm256_add_epi64(hi, _mm256_mul_epu32(_mm256_srli_epi64(_mm256_mul_epu32(hi, reciprocal), 45), merge));
    // Packing per 128-bit half orders the groups as limbs 0, 1, 4, 5 | 2, 3, 6, 7, so
    // that the digits come out as indexes 0-15, 16-31 (first) and 32-47, 48-63 (second).
    __m256i first, second;
    digits_of_groups(_mm256_packs_epi32(lo, hi), first, second);
    __m256i* out = reinterpret_cast<__m256i*>(a.digits);
    _mm256_storeu_si256(out, first);
    _mm256_storeu_si256(out + 1, second);
    const __m256i zero = _mm256_setzero_si256();
    const uint64_t low_mask = static_cast<uint32_t>(~_mm256_movemask_epi8(_mm256_cmpeq_epi8(first, zero)));
    const uint64_t high_mask = static_cast<uint32_t>(~_mm256_movemask_epi8(_mm256_cmpeq_epi8(second, zero)));
    finish_from_mask(a, sign, low_mask | high_mask << 32);
}

}  // namespace

__attribute__((target("avx2"))) void dec_mul_avx2(DecimalEntry& a, const DecimalEntry& b) {
    if (a.sign != 0 && b.sign != 0 && !dec_is_power_of_ten(a) && !dec_is_power_of_ten(b)) {
        const int sa = product_start(a, b);
        if (sa >= 0) {
            __m128i col[4];
            product_columns(quads_of_avx2(a, sa), quads_of_avx2(b, 4 - sa), col);
            __m256i lo, hi;
            if (limbs_of_columns(col, lo, hi)) {
                put_limbs(a, lo, hi, a.sign * b.sign);
                return;
            }
        }
    }
    dec_mul_portable(a, b);
}

}  // namespace t60
#endif
