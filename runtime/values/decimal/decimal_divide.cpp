// decimal_divide.cpp - division of decimal entries.
//
// A divisor that is a power of ten shifts the dividend. Otherwise both operands become
// base-10^8 limbs and the quotient is developed to 32 places by long division, a limb a
// step, each quotient limb estimated in floating point (long_divide).
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_words.h"

namespace t60 {

using namespace decw;

namespace {

inline int imax(int a, int b) { return a > b ? a : b; }

// (t2 * 10^8 + t1) * 10^8 + t0 in SSE2 double precision. The build keeps plain double
// arithmetic on the x87 unit for REAL values, whose conversions to integers are slow.
inline __m128d window_value(int32_t t2, int32_t t1, int32_t t0) {
    const __m128d base = _mm_set_sd(kLimbBase);
    __m128d x = _mm_add_sd(_mm_mul_sd(_mm_cvtsi32_sd(_mm_setzero_pd(), t2), base), _mm_cvtsi32_sd(_mm_setzero_pd(), t1));
    return _mm_add_sd(_mm_mul_sd(x, base), _mm_cvtsi32_sd(_mm_setzero_pd(), t0));
}

// Long division in base 10^8: u (ulen limbs, and room for one more) by v (n >= 2 limbs,
// top limb non-zero); the quotient goes to q[0 .. ulen-n], the remainder stays in
// u[0 .. n-1].
//
// Each quotient limb is estimated from the top two limbs of the partial remainder,
// plus one, over the top two of the divisor, with a floating reciprocal. Reading the
// remainder high and the divisor low errs upward only, so the estimate is never too
// small; it may be too large (by one or two when the divisor's top limb is small),
// which the add-back step repairs. No normalisation pass is needed.
//
// The division is bound by the latency from one quotient limb to the next, so the next
// estimate's input is taken straight from the products: the top two limbs of the new
// remainder less the borrow from below, which can only make it larger (by at most 2),
// and larger is safe. That value is small, but its parts t2, t1 and t0 (the window's
// top two limbs are t2 * 10^8 + t1 and t0) may be negative.
void long_divide(uint32_t* u, int ulen, const uint32_t* v, int n, uint32_t* q) {
    // q <= (top + 1) * 10^8 / vtop; the bias of 2^-48 outweighs the rounding of the few
    // floating operations.
    const __m128d vtop = window_value(0, static_cast<int32_t>(v[n - 1]), static_cast<int32_t>(v[n - 2]));
    const __m128d scale = _mm_div_sd(_mm_set_sd(kLimbBase * (1.0 + 0x1p-48)), vtop);
    const int32_t B = kLimbBase;
    u[ulen] = 0;
    // The first window is u[ulen-n .. ulen] with a zero on top: its quotient limb is 0
    // when u's top n limbs are below v, and the division can start one limb lower.
    int first = ulen - n;
    int m = n - 1;
    while (m > 0 && u[first + m] == v[m]) --m;
    if (u[first + m] < v[m]) q[first--] = 0;
    if (first < 0) return;
    int32_t t2 = 0, t1 = static_cast<int32_t>(u[first + n]), t0 = static_cast<int32_t>(u[first + n - 1]);
    for (int j = first; j >= 0; --j) {
        const __m128d estimate = _mm_mul_sd(_mm_add_sd(window_value(t2, t1, t0), _mm_set_sd(1.0)), scale);
        uint32_t qhat = _mm_comige_sd(estimate, _mm_set_sd(kLimbBase)) ? kLimbBase - 1
                                                                         : static_cast<uint32_t>(_mm_cvttsd_si32(estimate));
        uint32_t lo[2 * kWords + 1], hi[2 * kWords + 1];
        for (int i = 0; i < n; ++i) hi[i] = split_limb(uint64_t{qhat} * v[i], lo[i]);
        // The next window's top two limbs, before the borrow out of limb n-3.
        t2 = static_cast<int32_t>(u[j + n] - hi[n - 1]);
        t1 = static_cast<int32_t>(u[j + n - 1] - lo[n - 1] - hi[n - 2]);
        t0 = static_cast<int32_t>(u[j + n - 2] - lo[n - 2] - (n > 2 ? hi[n - 3] : 0));
        uint32_t hi_prev = 0;
        int32_t borrow = 0;
        for (int i = 0; i < n; ++i) {
            int32_t t = static_cast<int32_t>(u[i + j] - lo[i] - hi_prev) - borrow;
            int32_t c1 = t < 0;   // t >= -2 * 10^8, so at most two borrows
            t += c1 * B;
            int32_t c2 = t < 0;
            t += c2 * B;
            borrow = c1 + c2;
            u[i + j] = static_cast<uint32_t>(t);
            hi_prev = hi[i];
        }
        int32_t t = static_cast<int32_t>(u[j + n] - hi_prev) - borrow;
        if (t < 0) {   // qhat was too large: add the divisor back
            do {
                --qhat;
                uint32_t c = 0;
                for (int i = 0; i < n; ++i) {
                    uint32_t s = u[i + j] + v[i] + c;
                    c = s >= kLimbBase;
                    u[i + j] = s - (c ? kLimbBase : 0);
                }
                t += static_cast<int32_t>(c);
            } while (t < 0);
            t2 = 0;
            t1 = static_cast<int32_t>(u[j + n - 1]);
            t0 = static_cast<int32_t>(u[j + n - 2]);
        }
        u[j + n] = static_cast<uint32_t>(t);
        q[j] = qhat;
    }
}

// True when 2r >= v, both n limbs.
bool twice_at_least(const uint32_t* r, const uint32_t* v, int n) {
    uint32_t twice[2 * kWords + 1];
    uint32_t c = 0;
    for (int i = 0; i < n; ++i) {
        uint32_t s = 2 * r[i] + c;
        c = s >= kLimbBase;
        twice[i] = s - (c ? kLimbBase : 0);
    }
    if (c) return true;
    for (int i = n - 1; i >= 0; --i)
        if (twice[i] != v[i]) return twice[i] > v[i];
    return true;
}

// Digits of v (1 for 0), for v below 10^8.
int decimal_length(uint32_t v) {
    return 1 + (v >= 10) + (v >= 100) + (v >= 1000) + (v >= 10000) + (v >= 100000) + (v >= 1000000) +
           (v >= 10000000);
}

// a := a / b for non-zero a and b; b is already rounded to 29 fraction digits.
T60_DEC_KEEP_LOOPS void div_general(DecimalEntry& a, const DecimalEntry& b, int sign) {
    int ta = dec_top_digit(a), tb = dec_top_digit(b);
    int lead = ta - tb + kDecUnits;   // the quotient's leading digit is at lead or lead-1
    if (lead - 1 >= 63) {
        dec_set_zero(a, kDecOverflow);
        return;
    }
    if (lead <= 0) {
        dec_set_zero(a);
        return;
    }
    int a0 = dec_bottom_digit(a) >> 3, a1 = ta >> 3;
    int b0 = dec_bottom_digit(b) >> 3, b1 = tb >> 3;
    // a/b * 10^32 = A * 10^(8(a0+4-b0)) / B, with A and B the limbs from a0 and b0 up:
    // the shift goes onto the dividend, or onto the divisor when it is negative.
    int s = a0 + 4 - b0;
    int us = s > 0 ? s : 0, vs = s < 0 ? -s : 0;
    int ulen = a1 - a0 + 1 + us, n = b1 - b0 + 1 + vs;
    if (ulen < n) {
        dec_set_zero(a);   // the quotient is below 10^-32
        return;
    }
    uint32_t u[2 * kWords + 12], v[2 * kWords + 1], q[2 * kWords + 12];
    for (int i = 0; i < us; ++i) u[i] = 0;
    read_limbs(a, a0, a1, u + us);
    for (int j = 0; j < vs; ++j) v[j] = 0;
    read_limbs(b, b0, b1, v + vs);
    for (int k = ulen - n + 1; k < kWords; ++k) q[k] = 0;
    bool up;
    if (n == 1) {
        uint32_t r = 0, d = v[0];
        for (int i = ulen - 1; i >= 0; --i) q[i] = divide_small(uint64_t{r} * kLimbBase + u[i], d, r);
        up = 2 * uint64_t{r} >= d;
    } else {
        long_divide(u, ulen, v, n, q);
        up = twice_at_least(u, v, n);
    }
    int hk = imax(ulen - n, kWords - 1);
    while (hk >= 0 && q[hk] == 0) --hk;
    int qlead = hk < 0 ? -1 : 8 * hk + decimal_length(q[hk]) - 1;
    if (qlead >= 63) {
        dec_set_zero(a, kDecOverflow);
        return;
    }
    if (qlead <= 0) {
        dec_set_zero(a);
        return;
    }
    if (up) {
        int k = 0;
        while (++q[k] == kLimbBase) q[k++] = 0;
    }
    dec_place_limbs(a, q, sign);
}

}  // namespace

T60_DEC_KEEP_LOOPS void dec_div(DecimalEntry& a, const DecimalEntry& b) {
    if (a.sign == 0) {
        dec_set_zero(a);
        return;
    }
    if (&a == &b) {
        dec_set_zero(a);
        a.digits[kDecUnits] = 1;
        a.sign = 1;
        a.kind = 0;
        return;
    }
    const DecimalEntry* divisor = &b;
    DecimalEntry rounded;
    if (b.low < 3) {
        rounded = b;
        dec_round_at(rounded, 3);
        divisor = &rounded;
    }
    if (divisor->sign == 0) {   // division by zero gives zero, without an error
        dec_set_zero(a);
        return;
    }
    int sign = a.sign * divisor->sign;
    if (dec_is_power_of_ten(*divisor))
        dec_shift(a, -divisor->kind, sign, true);
    else
        div_general(a, *divisor, sign);
}

}  // namespace t60
