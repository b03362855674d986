// decimal_product.h - the 64-bit build's product of two operands of up to 32 digits,
// the parts that its two forms share.
//
// Both forms read each operand's 32 digits as eight base-10^4 limbs and sum the 64 limb
// products into sixteen base-10^4 columns in the vector unit; they differ in how the
// columns become digits again. The portable form (decimal_arith.cpp, SSE2, which every
// x86-64 processor has) settles the carries on the integer side; the AVX2 form
// (decimal_multiply_avx2.cpp) keeps everything in 256-bit registers. dec_mul takes the
// AVX2 form when the processor has it.
#pragma once
#include "values/decimal/decimal_words.h"

namespace t60 {

// The multiplication without the AVX2 form (the whole of dec_mul on other processors
// and in the other builds).
void dec_mul_portable(DecimalEntry& a, const DecimalEntry& b);

#if T60_DEC_WIDE
// dec_mul with the AVX2 form; only for processors that have AVX2.
void dec_mul_avx2(DecimalEntry& a, const DecimalEntry& b);

namespace decw {

// The start words sa and sb = 4 - sa for a product of words: a's digits must lie in
// words sa .. sa+3 and b's in sb .. sb+3, so that the product (below 10^64) has its
// base-10^8 limb k at word k of the result: exact, with no rounding and no overflow.
// The lowest candidate is tried; -1 when there is none.
inline int product_start(const DecimalEntry& a, const DecimalEntry& b) {
    const int a0 = a.low >> 3, a1 = a.high >> 3, b0 = b.low >> 3, b1 = b.high >> 3;
    int sa = a1 - 3 > 4 - b0 ? a1 - 3 : 4 - b0;
    if (sa < 0) sa = 0;
    return (sa <= a0 && sa <= 4 && sa <= 7 - b1) ? sa : -1;
}

// The 32 digits of words w .. w+3 of e as eight base-10^4 limbs in 16-bit lanes.
inline __m128i quads_of(const DecimalEntry& e, int w) {
    return _mm_packs_epi32(groups_of_digits(load_pair(e, w)), groups_of_digits(load_pair(e, w + 2)));
}

// The upper half of p and the lower half of q.
inline __m128i high_low(__m128i p, __m128i q) {
    return _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(p), _mm_castsi128_pd(q), 1));
}

// The product of x and y (eight base-10^4 limbs each, 16-bit lanes) as sixteen columns
// s_k = sum of x_i y_m over i + m = k (each below 8 * 10^8), column 4g + l in 32-bit
// lane l of col[g]; s_15 is 0.
//
// pmaddwd on a register holding the limb pair (x_i, x_i+1) in every 32-bit lane,
// against one holding the pairs (y_m, y_m-1), gives x_i*y_m + x_i+1*y_m-1 for the
// column i+m in lane m.
inline void product_columns(__m128i x, __m128i y, __m128i col[4]) {
    const __m128i yp = _mm_slli_si128(y, 2);                        // lane m: y_m-1
    const __m128i b0 = _mm_unpacklo_epi16(y, yp), b1 = _mm_unpackhi_epi16(y, yp);
    const __m128i b2 = _mm_slli_si128(_mm_srli_si128(y, 14), 2);    // (0, y7): column 8
    const __m128i x01 = _mm_shuffle_epi32(x, 0x00), x23 = _mm_shuffle_epi32(x, 0x55);
    const __m128i x45 = _mm_shuffle_epi32(x, 0xAA), x67 = _mm_shuffle_epi32(x, 0xFF);
    // Columns 0-3, 4-7, 8-11, 12-15 from the pairs at x0 and x4; those from x2 and x6
    // start two columns higher and are moved into place.
    col[0] = _mm_madd_epi16(x01, b0);
    col[1] = _mm_add_epi32(_mm_madd_epi16(x01, b1), _mm_madd_epi16(x45, b0));
    col[2] = _mm_add_epi32(_mm_madd_epi16(x01, b2), _mm_madd_epi16(x45, b1));
    col[3] = _mm_madd_epi16(x45, b2);
    const __m128i g0 = _mm_madd_epi16(x23, b0);
    const __m128i g1 = _mm_add_epi32(_mm_madd_epi16(x23, b1), _mm_madd_epi16(x67, b0));
    const __m128i g2 = _mm_add_epi32(_mm_madd_epi16(x23, b2), _mm_madd_epi16(x67, b1));
    const __m128i g3 = _mm_madd_epi16(x67, b2);
    col[0] = _mm_add_epi32(col[0], _mm_slli_si128(g0, 8));
    col[1] = _mm_add_epi32(col[1], high_low(g0, g1));
    col[2] = _mm_add_epi32(col[2], high_low(g1, g2));
    col[3] = _mm_add_epi32(col[3], high_low(g2, g3));
}

}  // namespace decw
#endif

}  // namespace t60
