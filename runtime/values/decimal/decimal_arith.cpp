// decimal_arith.cpp - arithmetic, rounding and comparison on decimal entries.
//
// Addition works on eight packed digits per word (decimal_words.h). Multiplication and
// division turn the words in use into base-10^8 limbs, work on those with fixed arrays
// (no allocation), and turn the result back; powers of ten take a shift instead. The
// 64-bit build has faster forms for operands of up to 32 digits (T60_DEC_WIDE): a
// vector multiplication of base-10^4 limbs (decimal_product.h; on processors with AVX2
// dec_mul goes to decimal_multiply_avx2.cpp instead), and a division sixteen digits a
// step.
#include "values/decimal/decimal_arith.h"

#include <atomic>

#include "values/decimal/decimal_product.h"
#include "values/decimal/decimal_words.h"

namespace t60 {

using namespace decw;

namespace {

inline int word_low(const DecimalEntry& e) { return e.low >> 3; }
inline int word_high(const DecimalEntry& e) { return e.high >> 3; }
inline int imin(int a, int b) { return a < b ? a : b; }
inline int imax(int a, int b) { return a > b ? a : b; }

int compare_magnitude(const DecimalEntry& a, const DecimalEntry& b) {
    int bottom = imin(word_low(a), word_low(b));
    for (int w = imax(word_high(a), word_high(b)); w >= bottom; --w) {
        uint64_t x = load(a, w), y = load(b, w);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Adds 1 at digit index p (0..63) with carries. Returns the highest word touched, or -1
// when the carry ran out of index 63.
int add_unit(DecimalEntry& e, int p) {
    int w = p >> 3;
    uint64_t addend = 1ull << (8 * (p & 7));
    unsigned carry = 0;
    for (;;) {
        store(e, w, add(load(e, w), addend, carry));
        if (!carry) return w;
        if (++w == kWords) return -1;
        addend = 0;
    }
}

// Moves every digit k places up (k > 0) or down (k < 0), |k| < 64, as eight words seen
// as one 512-bit number; digits leaving indexes 0..63 are lost.
void shift_digits(DecimalEntry& e, int k) {
    uint64_t in[kWords];
    for (int w = 0; w < kWords; ++w) in[w] = load(e, w);
    int q = k >> 3;             // k = 8q + r with r in 0..7 (floor division)
    int bits = 8 * (k & 7);
    for (int w = 0; w < kWords; ++w) {
        int s = w - q;
        uint64_t v = (s >= 0 && s < kWords) ? in[s] << bits : 0;
        if (bits != 0 && s - 1 >= 0 && s - 1 < kWords) v |= in[s - 1] >> (64 - bits);
        store(e, w, v);
    }
}

// a := |a| * 10^k with the given sign, under the limits of a product (quotient false)
// or of a quotient (quotient true); digits shifted below index 0 are rounded off.
void scale(DecimalEntry& a, int k, int sign, bool quotient) {
    int top = dec_top_digit(a) + k;
    if (quotient ? top >= 63 : top > 63) {
        dec_set_zero(a, kDecOverflow);
        return;
    }
    if (quotient ? top <= 0 : top < 0) {
        dec_set_zero(a);
        return;
    }
    if (k == 0) {
        a.sign = static_cast<int8_t>(sign);
        return;
    }
    bool up = k < 0 && a.digits[-1 - k] >= 5;   // the digit that lands at index -1
    shift_digits(a, k);
    if (up) add_unit(a, 0);   // cannot run out: top is at most 62 after a downward shift
    dec_finish(a, sign, 0, kWords - 1);
}

// The limbs of words lo..hi of e into out[0 .. hi-lo], two words at a time; out[hi-lo+1]
// may be written too (with the limb of a zero word) when that word exists.
inline void read_limbs(const DecimalEntry& e, int lo, int hi, uint32_t* out) {
    int i = lo;
    for (; i < hi || (i == hi && i + 1 < kWords); i += 2) to_limbs2(e.digits + 8 * i, out[i - lo], out[i - lo + 1]);
    if (i == hi) out[i - lo] = to_limb(load(e, i));
}

// Places base-10^8 limbs 0..7 of a non-zero result (limb i = word i) into a and finishes
// it over the words that hold digits.
void place_limbs(DecimalEntry& a, const uint32_t* limb, int sign) {
    int lo = kWords, hi = -1;
    for (int w = 0; w < kWords; w += 2) {
        if ((limb[w] | limb[w + 1]) != 0) {
            from_limbs2(a.digits + 8 * w, limb[w], limb[w + 1]);
            if (lo == kWords) lo = limb[w] ? w : w + 1;
            hi = limb[w + 1] ? w + 1 : w;
        } else {
            store(a, w, 0);
            store(a, w + 1, 0);
        }
    }
    dec_finish(a, sign, lo, hi);
}

// The product of up to four limbs each (32 digits, the common case) into z[0..7]
// (limb k weighs 10^(8k) times the operands' lowest limbs). The sixteen products are
// summed per column (each below 4 * 10^16), and the columns are split independently of
// one another; the carries they pass on (below 4 * 10^8 after the first split, below 5
// after the second) are added once each, so no long carry chain is formed. A limb that
// then reaches 10^8 is rare and gets a short ripple at the end.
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

#if T60_DEC_WIDE
// a := a * b when a's digits lie in words sa .. sa+3 and b's in sb .. sb+3 with
// sa + sb = 4, so that the product (at most 64 digits) has its limb k at word k: it
// is exact, needs no rounding and cannot overflow. Returns false, a untouched, in the
// rare case that the carries below do not settle in one pass.
//
// The operands become eight base-10^4 limbs each and their product sixteen base-10^4
// columns (product_columns); column pairs then become base-10^8 columns, whose carries
// are settled once (see below); a limb that still reaches 10^8 is rare and left to the
// general multiplication.
bool mul_words(DecimalEntry& a, int sa, const DecimalEntry& b, int sb, int sign) {
    __m128i col[4];
    product_columns(quads_of(a, sa), quads_of(b, sb), col);
    // T_j = s_2j + 10^4 s_2j+1 (below 2^43) for j = 0..7, then split into a limb below
    // 10^8 and a carry c_j = T_j / 10^8 (below 10^5); word j gets its limb plus c_j-1
    // (c_7 is 0: the product has at most 64 digits). This runs on the integer side,
    // which is idle meanwhile, and has a shorter chain than doing it in the vector unit.
    const __m128i low32 = _mm_set1_epi64x(0xFFFFFFFF), k10000 = _mm_set1_epi32(10000);
    alignas(16) uint64_t t[kWords];
    for (int g = 0; g < 4; ++g)
        _mm_store_si128(reinterpret_cast<__m128i*>(t + 2 * g),
                        _mm_add_epi64(_mm_and_si128(col[g], low32), _mm_mul_epu32(_mm_srli_epi64(col[g], 32), k10000)));
    uint64_t limb[kWords], carry = 0;
    bool ripple = false;
    for (int j = 0; j < kWords; ++j) {
        uint64_t c = t[j] / kLimbBase;
        limb[j] = t[j] - c * kLimbBase + carry;
        ripple |= limb[j] >= kLimbBase;
        carry = c;
    }
    if (ripple) return false;
    __m128i z[4];
    for (int g = 0; g < 4; ++g)
        z[g] = _mm_set_epi64x(static_cast<long long>(limb[2 * g + 1]), static_cast<long long>(limb[2 * g]));
    __m128i d0, d1, d2, d3;
    digits_of_limbs(z[0], z[1], d0, d1);
    digits_of_limbs(z[2], z[3], d2, d3);
    __m128i* out = reinterpret_cast<__m128i*>(a.digits);
    _mm_storeu_si128(out, d0);
    _mm_storeu_si128(out + 1, d1);
    _mm_storeu_si128(out + 2, d2);
    _mm_storeu_si128(out + 3, d3);
    finish_from_mask(a, sign, nonzero_bytes(d0) | nonzero_bytes(d1) << 16 | nonzero_bytes(d2) << 32 |
                                  nonzero_bytes(d3) << 48);
    return true;
}
#endif

void mul_general(DecimalEntry& a, const DecimalEntry& b, int sign) {
    int a0 = word_low(a), a1 = word_high(a), b0 = word_low(b), b1 = word_high(b);
#if T60_DEC_WIDE
    {
        int sa = product_start(a, b);
        if (sa >= 0 && mul_words(a, sa, b, 4 - sa, sign)) return;
    }
#endif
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
    place_limbs(a, limb + 4, sign);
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
// and larger is safe.
void long_divide(uint32_t* u, int ulen, const uint32_t* v, int n, uint32_t* q) {
    const double base = kLimbBase;
    const double vtop = static_cast<double>(v[n - 1]) * base + static_cast<double>(v[n - 2]);
    // q <= (top + 1) * 10^8 / vtop; the bias of 2^-48 outweighs the rounding of the few
    // floating operations.
    const double scale = base * (1.0 + 0x1p-48) / vtop;
    const int64_t B = kLimbBase;
    u[ulen] = 0;
    // The first window is u[ulen-n .. ulen] with a zero on top: its quotient limb is 0
    // when u's top n limbs are below v, and the division can start one limb lower.
    int first = ulen - n;
    int m = n - 1;
    while (m > 0 && u[first + m] == v[m]) --m;
    if (u[first + m] < v[m]) q[first--] = 0;
    if (first < 0) return;
    int64_t top = int64_t{u[first + n]} * B + u[first + n - 1];   // the window's top two limbs
    for (int j = first; j >= 0; --j) {
        double estimate = static_cast<double>(top + 1) * scale;
        uint64_t qhat = estimate >= base ? kLimbBase - 1 : static_cast<uint64_t>(estimate);
        uint32_t lo[2 * kWords + 1], hi[2 * kWords + 1];
        for (int i = 0; i < n; ++i) hi[i] = split_limb(qhat * v[i], lo[i]);
        // The next window's top two limbs, before the borrow out of limb n-3 (wrapping
        // arithmetic: the true value is small).
        uint64_t d_n = uint64_t{u[j + n]} - hi[n - 1];
        uint64_t d_n1 = uint64_t{u[j + n - 1]} - lo[n - 1] - hi[n - 2];
        uint64_t d_n2 = uint64_t{u[j + n - 2]} - lo[n - 2] - (n > 2 ? hi[n - 3] : 0);
        top = static_cast<int64_t>((d_n * B + d_n1) * B + d_n2);
        uint32_t hi_prev = 0;
        int64_t borrow = 0;
        for (int i = 0; i < n; ++i) {
            int64_t t = static_cast<int64_t>(u[i + j]) - lo[i] - hi_prev - borrow;
            int64_t c1 = t < 0;          // t >= -2 * 10^8, so at most two borrows
            t += c1 * B;
            int64_t c2 = t < 0;
            t += c2 * B;
            borrow = c1 + c2;
            u[i + j] = static_cast<uint32_t>(t);
            hi_prev = hi[i];
        }
        int64_t t = static_cast<int64_t>(u[j + n]) - hi_prev - borrow;
        if (t < 0) {   // qhat was too large: add the divisor back
            do {
                --qhat;
                uint32_t c = 0;
                for (int i = 0; i < n; ++i) {
                    uint32_t s = u[i + j] + v[i] + c;
                    c = s >= kLimbBase;
                    u[i + j] = s - (c ? kLimbBase : 0);
                }
                t += c;
            } while (t < 0);
            top = int64_t{u[j + n - 1]} * B + u[j + n - 2];
        }
        u[j + n] = static_cast<uint32_t>(t);
        q[j] = static_cast<uint32_t>(qhat);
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

#if T60_DEC_WIDE
// Index of the highest (lowest) non-zero digit of a non-zero entry. The stored high
// (low) is exact unless it sits at the units position, where it may be a clamp.
inline int top_digit(const DecimalEntry& e) {
    return (e.high != kDecUnits || e.digits[kDecUnits] != 0) ? e.high : dec_top_digit(e);
}
inline int bottom_digit(const DecimalEntry& e) {
    return (e.low != kDecUnits || e.digits[kDecUnits] != 0) ? e.low : dec_bottom_digit(e);
}

// The eight digits at indexes top-7 .. top of e as a word (the digit at top in the
// highest byte; indexes below 0 give 0). It is put together from aligned words: a
// word read across the boundary of the stores that wrote the entry would have to wait
// for them to complete.
inline uint64_t digits_below(const DecimalEntry& e, int top) {
    if (top < 0) return 0;
    int w = top >> 3, r = 8 * (7 - (top & 7));
    uint64_t v = load(e, w) << r;
    return (r == 0 || w == 0) ? v : v | load(e, w - 1) >> (64 - r);
}

// True when the digits of a, read from its top digit ta down, are below those of b
// read from tb down (so that a / b has its leading digit one place below ta - tb).
bool leads_below(const DecimalEntry& a, int ta, const DecimalEntry& b, int tb) {
    if (a.digits[ta] != b.digits[tb]) return a.digits[ta] < b.digits[tb];   // mostly enough
    for (int i = 0; ta - i >= 0 || tb - i >= 0; i += 8) {
        uint64_t x = digits_below(a, ta - i), y = digits_below(b, tb - i);
        if (x != y) return x < y;
    }
    return false;
}

// Division in the 64-bit build: the quotient is developed sixteen digits at a time,
// with the partial remainder held in a 128-bit integer (which a divisor of up to 32
// digits allows), so that two steps give the 32 digits of a quotient such as 0.14...;
// the general division takes eight digits a step.
using u128 = unsigned __int128;
constexpr uint64_t kChunkBase = 10000000000000000ull;   // 10^16

// t / d (returned) and t % d (r) for t / d below 2^64, in one instruction (the compiler
// would call its 128-bit division routine).
inline uint64_t divide_wide(u128 t, uint64_t d, uint64_t& r) {
    uint64_t q;
    __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(static_cast<uint64_t>(t)), "d"(static_cast<uint64_t>(t >> 64)), "r"(d));
    return q;
}

// Words w, w+1 of e as a number below 10^16 (words outside the entry read as 0).
inline uint64_t chunk_of(const DecimalEntry& e, int w) {
    return to_value16(word_at(e, w), word_at(e, w + 1));
}

// Words w .. w+3 of e as a number below 10^32 (words outside the entry read as 0).
inline u128 value_of(const DecimalEntry& e, int w) {
    uint64_t lo, hi;
    if (static_cast<unsigned>(w) <= static_cast<unsigned>(kWords - 4)) {
        to_values32(e, w, lo, hi);
    } else {
        lo = chunk_of(e, w);
        hi = chunk_of(e, w + 2);
    }
    return u128{hi} * kChunkBase + lo;
}

// The quotient's four 16-digit chunks (not all 0) into words 0 .. 7 of a, and sign,
// low, high and kind set.
inline void put_chunks(DecimalEntry& a, const uint64_t* chunk, int sign) {
    uint64_t mask = 0;
    __m128i* out = reinterpret_cast<__m128i*>(a.digits);
    for (int h = 0; h < kWords / 4; ++h) {
        __m128i d0 = _mm_setzero_si128(), d1 = d0;
        if ((chunk[2 * h] | chunk[2 * h + 1]) != 0) {
            digits_of_chunks(chunk[2 * h], chunk[2 * h + 1], d0, d1);
            mask |= (nonzero_bytes(d0) | nonzero_bytes(d1) << 16) << (32 * h);
        }
        _mm_storeu_si128(out + 2 * h, d0);
        _mm_storeu_si128(out + 2 * h + 1, d1);
    }
    finish_from_mask(a, sign, mask);
}

// a := a / b (a and b not 0, b already rounded and not a power of ten) when b's digits
// fit four words and a has none below word sb-4 (see below); otherwise it returns
// false, a untouched, for the general division.
//
// With b's digits taken from word sb up as V (four words, at most 32 digits) and a's
// words read from word sb-4 up as U, the quotient a / b * 10^32 is U / V, whose limb k
// lies at word k. Its leading digit is known in advance, so the division starts at the
// pair of limbs that holds it: the partial remainder R is U's part above that pair
// (below V), and each step takes R * 10^16 plus the next two limbs of U, divides by V
// and keeps the remainder. For V of 64 bits or fewer that is one hardware division a
// step. For a larger V the step's quotient q is estimated from R's top 64 bits times a
// 64-bit reciprocal of V's top 64 bits, computed once; the estimate is within one of q,
// and the remainder, computed modulo 2^128 (its true value lies between -V and 2V),
// shows which way to correct.
bool div_chunks(DecimalEntry& a, const DecimalEntry& b, int sign) {
    const int ta = top_digit(a), tb = top_digit(b);
    const int sb = imax((tb >> 3) - 3, 0), off = sb - 4;
    const int a0 = bottom_digit(a) >> 3;
    if ((bottom_digit(b) >> 3) < sb || a0 < off) return false;
    // The comparison decides by a branch: as data it would hold up the loads below.
    int qtop = ta - tb + kDecUnits;
    if (leads_below(a, ta, b, tb)) {
        __asm__ volatile("");
        --qtop;
    }
    if (qtop >= 63) {
        dec_set_zero(a, kDecOverflow);
        return true;
    }
    if (qtop <= 0) {
        dec_set_zero(a);
        return true;
    }
    const u128 v = value_of(b, sb);
    const int top_pair = (qtop >> 3) | 1;   // the odd limb of the pair holding qtop
    u128 r = value_of(a, top_pair + 1 + off);
    // Chunk k comes from the step at p = 2k+1; the steps are unrolled, so that every
    // chunk has a constant index and stays in a register on its way to put_chunks.
    uint64_t chunk[kWords / 2] = {};
    if ((v >> 64) == 0) {
        uint64_t d = static_cast<uint64_t>(v), rest = static_cast<uint64_t>(r);
#pragma GCC unroll 4
        for (int k = kWords / 2 - 1; k >= 0; --k) {
            const int p = 2 * k + 1;
            if (p > top_pair) continue;
            uint64_t next = p + off < a0 ? 0 : chunk_of(a, p - 1 + off);
            chunk[k] = divide_wide(u128{rest} * kChunkBase + next, d, rest);
        }
        r = rest;
    } else {
        const int shift = 64 - __builtin_clzll(static_cast<uint64_t>(v >> 64));
        const uint64_t vtop = static_cast<uint64_t>(v >> shift);   // bit 63 set
        // reciprocal = 10^16 * 2^73 / vtop, between 2^62 and 2^64 (10^16 * 2^9 < 2^63)
        uint64_t unused;
        const uint64_t reciprocal = divide_wide(u128{kChunkBase << 9} << 64, vtop, unused);
#pragma GCC unroll 4
        for (int k = kWords / 2 - 1; k >= 0; --k) {
            const int p = 2 * k + 1;
            if (p > top_pair) continue;
            uint64_t next = p + off < a0 ? 0 : chunk_of(a, p - 1 + off);
            uint64_t q = static_cast<uint64_t>((u128{static_cast<uint64_t>(r >> shift)} * reciprocal) >> 73);
            u128 t = r * kChunkBase + next - u128{q} * v;
            if (static_cast<__int128>(t) < 0) {
                t += v;
                --q;
            } else if (t >= v) {
                t -= v;
                ++q;
            }
            chunk[k] = q;
            r = t;
        }
    }
    if (r >= v - r) {   // the rest is at least half the divisor: round up
        ++chunk[0];
#pragma GCC unroll 3
        for (int k = 0; k < kWords / 2 - 1; ++k) {   // a carry never goes beyond chunk 3
            if (chunk[k] != kChunkBase) break;
            chunk[k] = 0;
            ++chunk[k + 1];
        }
    }
    put_chunks(a, chunk, sign);
    return true;
}
#endif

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
    place_limbs(a, q, sign);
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

void set_one(DecimalEntry& e) {
    dec_set_zero(e);
    e.digits[kDecUnits] = 1;
    e.sign = 1;
    e.kind = 0;
}

}  // namespace

void dec_add(DecimalEntry& a, const DecimalEntry& b, bool subtract) {
    int sb = subtract ? -b.sign : b.sign;
    if (sb == 0) return;
    if (a.sign == 0) {
        a = b;
        a.sign = static_cast<int8_t>(sb);
        return;
    }
    int lo = imin(word_low(a), word_low(b)), hi = imax(word_high(a), word_high(b));
    if (a.sign == sb) {
        unsigned carry = 0;
        for (int w = lo; w <= hi; ++w) store(a, w, add(load(a, w), load(b, w), carry));
        if (carry) {
            // A sum of 10^32 or more: the entry has no 33rd integer position.
            if (hi == kWords - 1) {
                dec_set_zero(a, kDecOverflow);
                return;
            }
            store(a, ++hi, 1);
        }
        dec_finish(a, sb, lo, hi);
        return;
    }
    int order = compare_magnitude(a, b);
    if (order == 0) {
        dec_set_zero(a);
        return;
    }
    unsigned borrow = 0;
    int sign;
    if (order > 0) {
        for (int w = lo; w <= hi; ++w) store(a, w, sub(load(a, w), load(b, w), borrow));
        sign = a.sign;
    } else {
        for (int w = lo; w <= hi; ++w) store(a, w, sub(load(b, w), load(a, w), borrow));
        sign = sb;
    }
    dec_finish(a, sign, lo, hi);
}

#if T60_DEC_WIDE
namespace {

using MulFunction = void (*)(DecimalEntry&, const DecimalEntry&);

bool avx2_available() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

void mul_first_call(DecimalEntry& a, const DecimalEntry& b);

// The multiplication for this processor, chosen at the first call.
std::atomic<MulFunction> g_mul{mul_first_call};

void mul_first_call(DecimalEntry& a, const DecimalEntry& b) {
    MulFunction chosen = avx2_available() ? dec_mul_avx2 : dec_mul_portable;
    g_mul.store(chosen, std::memory_order_relaxed);
    chosen(a, b);
}

}  // namespace

bool dec_use_avx2(bool on) {
    on = on && avx2_available();
    g_mul.store(on ? dec_mul_avx2 : dec_mul_portable, std::memory_order_relaxed);
    return on;
}

void dec_mul(DecimalEntry& a, const DecimalEntry& b) { g_mul.load(std::memory_order_relaxed)(a, b); }
#else
bool dec_use_avx2(bool) { return false; }

void dec_mul(DecimalEntry& a, const DecimalEntry& b) { dec_mul_portable(a, b); }
#endif

void dec_mul_portable(DecimalEntry& a, const DecimalEntry& b) {
    if (a.sign == 0 || b.sign == 0) {
        dec_set_zero(a);
        return;
    }
    int sign = a.sign * b.sign;
    if (dec_is_power_of_ten(b)) {
        scale(a, b.kind, sign, false);
    } else if (dec_is_power_of_ten(a)) {
        int k = a.kind;
        a = b;
        scale(a, k, sign, false);
    } else {
        mul_general(a, b, sign);
    }
}

T60_DEC_KEEP_LOOPS void dec_div(DecimalEntry& a, const DecimalEntry& b) {
    if (a.sign == 0) {
        dec_set_zero(a);
        return;
    }
    if (&a == &b) {
        set_one(a);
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
        scale(a, -divisor->kind, sign, true);
#if T60_DEC_WIDE
    else if (!div_chunks(a, *divisor, sign))
        div_general(a, *divisor, sign);
#else
    else
        div_general(a, *divisor, sign);
#endif
}

T60_DEC_KEEP_LOOPS void dec_round_at(DecimalEntry& e, int p) {
    if (e.sign == 0 || p <= e.low) return;
    if (p - 1 > e.high) {
        dec_set_zero(e);
        return;
    }
    // Here low < p <= high + 1 <= 64.
    bool up = e.digits[p - 1] >= 5;
    int wp = p >> 3, hi = word_high(e);
    for (int w = word_low(e); w < wp; ++w) store(e, w, 0);
    if (wp < kWords) store(e, wp, load(e, wp) & mask_from(p & 7));
    if (up) {
        int top = p < kDecDigits ? add_unit(e, p) : -1;
        if (top < 0) {
            dec_set_zero(e, kDecOverflow);
            return;
        }
        hi = imax(hi, top);
    }
    if (wp >= kWords) {
        dec_set_zero(e);
        return;
    }
    dec_finish(e, e.sign, wp, hi);
}

void dec_round_unit(DecimalEntry& e, const DecimalEntry& unit) {
    dec_round_at(e, unit.sign == 0 ? kDecUnits : dec_top_digit(unit));
}

void dec_int(DecimalEntry& e) {
    if (e.sign == 0 || e.low >= kDecUnits) return;
    for (int w = 0; w < kDecUnits / 8; ++w) store(e, w, 0);
    dec_finish(e, e.sign, kDecUnits / 8, word_high(e));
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

int dec_compare(const DecimalEntry& a, const DecimalEntry& b) {
    if (a.sign != b.sign) return a.sign < b.sign ? -1 : 1;
    if (a.sign == 0) return 0;
    int m = compare_magnitude(a, b);
    return a.sign > 0 ? m : -m;
}

}  // namespace t60
