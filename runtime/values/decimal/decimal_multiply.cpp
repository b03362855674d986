// decimal_multiply.cpp - multiplication and integer powers of decimal entries.
//
// A factor that is a power of ten shifts the other. Products that fit the entry without
// rounding (the common case) take one of two exact forms: operands of up to two 8-digit
// words each (an amount and a rate, a quantity and a price) are two base-10^8 limbs
// each, multiplied in integer registers (mul_small); operands of up to 32 digits are
// eight base-10^4 limbs each, multiplied in SSE2 registers from the digits to the digits
// (mul_words). Every other product goes through base-10^8 limbs, schoolbook, with
// rounding at 32 places (mul_general).
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_words.h"

namespace t60 {

using namespace decw;

namespace {

inline int imin(int a, int b) { return a < b ? a : b; }
inline int imax(int a, int b) { return a > b ? a : b; }

// --- operands of up to 32 digits, exact products

// The start words sa and sb = 4 - sa for a product of words: a's digits must lie in
// words sa .. sa+3 and b's in sb .. sb+3, so that the product (below 10^64) has its
// base-10^8 limb k at word k of the result: exact, with no rounding and no overflow.
// The lowest candidate is tried; -1 when there is none.
inline int product_start(const DecimalEntry& a, const DecimalEntry& b) {
    const int a0 = a.low >> 3, a1 = a.high >> 3, b0 = b.low >> 3, b1 = b.high >> 3;
    int sa = imax(imax(a1 - 3, 4 - b0), 0);
    return (sa <= a0 && sa <= 4 && sa <= 7 - b1) ? sa : -1;
}

// Words w and w+1 of e in one register. An odd pair straddles two of the 16-byte
// blocks in which the entry was written, so it is read as two words, kept apart from
// each other so that the compiler does not join them into one straddling load.
inline __m128i load_pair(const DecimalEntry& e, int w) {
    if ((w & 1) == 0) return block(e, w >> 1);
    __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(e.digits + 8 * w));
    __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(e.digits + 8 * w + 8));
    __asm__("" : "+x"(hi));
    return _mm_unpacklo_epi64(lo, hi);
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

// a := a * b when a's digits lie in words sa .. sa+3 and b's in sb .. sb+3 with
// sa + sb = 4 (product_start). Returns false, a untouched, in the rare case that the
// carries below do not settle in one pass.
//
// Column pairs become base-10^8 columns T_j = s_2j + 10^4 s_2j+1 (below 2^43, two to a
// register), each split into r_j = T_j mod 10^8 and the carry c_j = T_j / 10^8 (below
// 2^17); limb j is r_j + c_j-1 (c_7 is 0: the product is below 10^64). The quotient is
// estimated from T_j / 2^20 times floor(2^52 / 10^8), which errs low by at most one (by
// under 0.013 before the floor), so one comparison makes it exact. A limb that still
// reaches 10^8 is rare and left to the general multiplication.
__attribute__((noinline)) bool mul_words(DecimalEntry& a, int sa, const DecimalEntry& b, int sb, int sign) {
    __m128i col[4];
    product_columns(quads_of(a, sa), quads_of(b, sb), col);
    const __m128i low32 = _mm_set1_epi64x(0xFFFFFFFF), k10000 = _mm_set1_epi32(10000);
    const __m128i reciprocal = _mm_set1_epi32(45035996), base = _mm_set1_epi32(static_cast<int>(kLimbBase));
    const __m128i below_base = _mm_set1_epi32(static_cast<int>(kLimbBase - 1));
    __m128i c[4], limb[4];
#pragma GCC unroll 4
    for (int g = 0; g < 4; ++g) {
        const __m128i t = _mm_add_epi64(_mm_and_si128(col[g], low32), _mm_mul_epu32(_mm_srli_epi64(col[g], 32), k10000));
        const __m128i q = _mm_srli_epi64(_mm_mul_epu32(_mm_srli_epi64(t, 20), reciprocal), 32);
        const __m128i rest = _mm_sub_epi64(t, _mm_mul_epu32(q, base));   // below 2 * 10^8
        const __m128i over = _mm_cmpgt_epi32(rest, below_base);            // where q is one low
        c[g] = _mm_sub_epi32(q, over);
        limb[g] = _mm_sub_epi32(rest, _mm_and_si128(over, base));
    }
    limb[0] = _mm_add_epi32(limb[0], _mm_slli_si128(c[0], 8));
#pragma GCC unroll 4
    for (int g = 1; g < 4; ++g) limb[g] = _mm_add_epi32(limb[g], high_low(c[g - 1], c[g]));
    const __m128i ripple = _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi32(limb[0], below_base), _mm_cmpgt_epi32(limb[1], below_base)),
                                        _mm_or_si128(_mm_cmpgt_epi32(limb[2], below_base), _mm_cmpgt_epi32(limb[3], below_base)));
    if (_mm_movemask_epi8(ripple) != 0) return false;
    __m128i d[kBlocks];
    digits_of_limbs(limb[0], limb[1], d[0], d[1]);
    digits_of_limbs(limb[2], limb[3], d[2], d[3]);
    put_blocks(a, d, sign);
    return true;
}

// --- operands of up to two words each, exact products

// Words w and w+1 of e as two limbs.
inline void limbs_of_pair(const DecimalEntry& e, int w, uint32_t& lo, uint32_t& hi) {
    const __m128i v = limbs_of_digits(load_pair(e, w));
    lo = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
    hi = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(v, v)));
}

// a := a * b when a's digits lie in words a0, a0+1 and b's in b0, b0+1 (both at most
// 6) with 4 <= a0 + b0 <= 8: the product, below 10^32, has its limb k at word
// a0 + b0 - 4 + k, exact. The three column sums are split apart independently, so the
// three divisions overlap; the limbs' carries are passed on once at the end.
void mul_small(DecimalEntry& a, int a0, const DecimalEntry& b, int b0, int sign) {
    uint32_t x0, x1, y0, y1;
    limbs_of_pair(a, a0, x0, x1);
    limbs_of_pair(b, b0, y0, y1);
    uint32_t z[4], lo2;
    const uint32_t hi0 = split_limb(uint64_t{x0} * y0, z[0]);
    const uint32_t hi1 = split_limb(uint64_t{x0} * y1 + uint64_t{x1} * y0, z[1]);   // below 2 * 10^16
    z[3] = split_limb(uint64_t{x1} * y1, lo2);
    z[1] += hi0;
    z[2] = lo2 + hi1;
    for (int k = 1; k < 3; ++k) {   // z[1] below 2 * 10^8, z[2] below 3 * 10^8 + 1
        const uint32_t carry = z[k] / kLimbBase;
        z[k] -= carry * kLimbBase;
        z[k + 1] += carry;
    }
    __m128i d0, d1;
    digits_of_limbs(_mm_unpacklo_epi64(_mm_cvtsi32_si128(static_cast<int>(z[0])), _mm_cvtsi32_si128(static_cast<int>(z[1]))),
                    _mm_unpacklo_epi64(_mm_cvtsi32_si128(static_cast<int>(z[2])), _mm_cvtsi32_si128(static_cast<int>(z[3]))),
                    d0, d1);
    // Words c .. c+3 of the result: blocks q .. q+2, half a block up when c is odd.
    const int c = a0 + b0 - 4, q = c >> 1;
    const __m128i zero = _mm_setzero_si128();
    __m128i s0 = d0, s1 = d1, s2 = zero;
    if (c & 1) {
        s0 = _mm_slli_si128(d0, 8);
        s1 = _mm_or_si128(_mm_srli_si128(d0, 8), _mm_slli_si128(d1, 8));
        s2 = _mm_srli_si128(d1, 8);
    }
    __m128i d[kBlocks];
#pragma GCC unroll 4
    for (int i = 0; i < kBlocks; ++i) d[i] = i == q ? s0 : i == q + 1 ? s1 : i == q + 2 ? s2 : zero;
    put_blocks(a, d, sign);
}

// --- every other product

// The product of up to four limbs each (32 digits) into z[0..7] (limb k weighs 10^(8k)
// times the operands' lowest limbs). The sixteen products are summed per column (each
// below 4 * 10^16), and the columns are split independently of one another; the carries
// they pass on (below 4 * 10^8 after the first split, below 5 after the second) are
// added once each, so no long carry chain is formed. A limb that then reaches 10^8 is
// rare and gets a short ripple at the end.
inline void mul_4x4(const uint32_t* la, const uint32_t* lb, uint32_t* z) {
    uint64_t x0 = la[0], x1 = la[1], x2 = la[2], x3 = la[3];
    uint64_t y0 = lb[0], y1 = lb[1], y2 = lb[2], y3 = lb[3];
    uint64_t col[7] = {x0 * y0,
                       x0 * y1 + x1 * y0,
                       x0 * y2 + x1 * y1 + x2 * y0,
                       x0 * y3 + x1 * y2 + x2 * y1 + x3 * y0,
                       x1 * y3 + x2 * y2 + x3 * y1,
                       x2 * y3 + x3 * y2,
                       x3 * y3};
    uint32_t lo[8], hi[8];
    for (int k = 0; k < 7; ++k) hi[k + 1] = split_limb(col[k], lo[k]);
    lo[7] = 0;
    hi[0] = 0;
    uint32_t c[9];
    c[0] = 0;
    bool ripple = false;
    for (int k = 0; k < 8; ++k) {
        uint32_t x = lo[k] + hi[k];   // below 5 * 10^8
        c[k + 1] = x / kLimbBase;
        z[k] = x - c[k + 1] * kLimbBase;
    }
    for (int k = 0; k < 8; ++k) {
        z[k] += c[k];
        ripple |= z[k] >= kLimbBase;
    }
    if (ripple) {
        for (int k = 0; k < 7; ++k)
            if (z[k] >= kLimbBase) {
                z[k] -= kLimbBase;
                ++z[k + 1];
            }
    }
}

__attribute__((noinline)) void mul_general(DecimalEntry& a, const DecimalEntry& b, int sign) {
    int a0 = a.low >> 3, a1 = a.high >> 3, b0 = b.low >> 3, b1 = b.high >> 3;
    // Product limb k (weight 10^(8k-64)) is result limb k-4; limb[] is indexed by k.
    uint32_t limb[2 * kWords + 8] = {};
    int c0 = a0 + b0, top;
    if (a1 - a0 < 4 && b1 - b0 < 4) {
        // Limbs beyond an operand are zero; the product has at most 64 digits, so its
        // eight limbs hold all of it.
        uint32_t la[5] = {}, lb[5] = {};
        read_limbs(a, a0, a1, la);
        read_limbs(b, b0, b1, lb);
        mul_4x4(la, lb, limb + c0);
        top = c0 + 7;
    } else {
        uint32_t la[kWords + 1], lb[kWords + 1];   // indexed by word
        read_limbs(a, a0, a1, la + a0);
        read_limbs(b, b0, b1, lb + b0);
        // Each column is summed in a register (at most eight products below 10^16: no
        // overflow), then carried.
        int c1 = a1 + b1;
        uint32_t carry = 0;
        for (int k = c0; k <= c1; ++k) {
            int i_lo = imax(a0, k - b1), i_hi = imin(a1, k - b0);
            uint64_t t = carry;
            for (int i = i_lo; i <= i_hi; ++i) t += static_cast<uint64_t>(la[i]) * lb[k - i];
            carry = split_limb(t, limb[k]);
        }
        top = c1;
        limb[++top] = carry % kLimbBase;
        limb[++top] = carry / kLimbBase;
    }
    while (top >= c0 && limb[top] == 0) --top;
    if (top < 4) {   // the highest digit lies below 10^-32
        dec_set_zero(a);
        return;
    }
    if (top >= 12) {
        dec_set_zero(a, kDecOverflow);
        return;
    }
    if (limb[3] >= kLimbBase / 2) {   // the digit of 10^-33 is 5 or more
        int k = 4;
        while (++limb[k] == kLimbBase) limb[k++] = 0;
        if (k >= 12) {
            dec_set_zero(a, kDecOverflow);
            return;
        }
    }
    dec_place_limbs(a, limb + 4, sign);
}

// --- powers

void set_one(DecimalEntry& e) {
    dec_set_zero(e);
    e.digits[kDecUnits] = 1;
    e.sign = 1;
    e.kind = 0;
}

void power_magnitude(DecimalEntry& e, uint32_t n) {
    DecimalEntry base = e;
    for (int bit = 30 - __builtin_clz(n); bit >= 0; --bit) {
        dec_mul(e, e);
        if (e.sign == 0) return;   // overflow, or too small to represent
        if ((n >> bit) & 1) {
            dec_mul(e, base);
            if (e.sign == 0) return;
        }
    }
}

}  // namespace

void dec_mul(DecimalEntry& a, const DecimalEntry& b) {
    if (a.sign == 0 || b.sign == 0) {
        dec_set_zero(a);
        return;
    }
    const int sign = a.sign * b.sign;
    if (dec_is_power_of_ten(b)) {
        dec_shift(a, b.kind, sign, false);
    } else if (dec_is_power_of_ten(a)) {
        const int k = a.kind;
        a = b;
        dec_shift(a, k, sign, false);
    } else {
        const int a0 = a.low >> 3, b0 = b.low >> 3;
        if ((a.high >> 3) <= a0 + 1 && (b.high >> 3) <= b0 + 1 && a0 <= 6 && b0 <= 6 && a0 + b0 >= 4 && a0 + b0 <= 8) {
            mul_small(a, a0, b, b0, sign);
            return;
        }
        const int sa = product_start(a, b);
        if (sa < 0 || !mul_words(a, sa, b, 4 - sa, sign)) mul_general(a, b, sign);
    }
}

void dec_power_unsigned(DecimalEntry& e, uint32_t n) {
    if (e.sign == 0) {
        dec_set_zero(e);
    } else if (n == 0) {
        set_one(e);
    } else {
        power_magnitude(e, n);
    }
}

void dec_power(DecimalEntry& e, int32_t n) {
    if (n >= 0) {
        dec_power_unsigned(e, static_cast<uint32_t>(n));
        return;
    }
    if (e.sign == 0) return;
    power_magnitude(e, 0u - static_cast<uint32_t>(n));
    if (e.sign == 0) return;   // 1 / 0 is 0; an overflow keeps its mark
    DecimalEntry one;
    set_one(one);
    dec_div(one, e);
    e = one;
}

}  // namespace t60
