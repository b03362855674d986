// decimal_round.cpp - rounding, truncation and shifts by powers of ten.
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_words.h"

namespace t60 {

using namespace decw;

namespace {

// Moves every digit k places up (k > 0) or down (k < 0), |k| < 64, as eight words seen
// as one 512-bit number; digits leaving indexes 0..63 are lost.
void shift_digits(DecimalEntry& e, int k) {
    uint64_t in[kWords];
    for (int w = 0; w < kWords; ++w) in[w] = load(e, w);
    int q = k >> 3;   // k = 8q + r with r in 0..7 (floor division)
    int bits = 8 * (k & 7);
    for (int w = 0; w < kWords; ++w) {
        int s = w - q;
        uint64_t v = (s >= 0 && s < kWords) ? in[s] << bits : 0;
        if (bits != 0 && s - 1 >= 0 && s - 1 < kWords) v |= in[s - 1] >> (64 - bits);
        store(e, w, v);
    }
}

}  // namespace

int dec_add_unit(DecimalEntry& e, int p) {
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

void dec_shift(DecimalEntry& a, int k, int sign, bool quotient) {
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
    if (up) dec_add_unit(a, 0);   // cannot run out: top is at most 62 after a downward shift
    dec_finish(a, sign, 0, kWords - 1);
}

T60_DEC_KEEP_LOOPS void dec_round_at(DecimalEntry& e, int p) {
    if (e.sign == 0 || p <= e.low) return;
    if (p - 1 > e.high) {
        dec_set_zero(e);
        return;
    }
    // Here low < p <= high + 1 <= 64.
    bool up = e.digits[p - 1] >= 5;
    int wp = p >> 3, hi = e.high >> 3;
    for (int w = e.low >> 3; w < wp; ++w) store(e, w, 0);
    if (wp < kWords) store(e, wp, load(e, wp) & mask_from(p & 7));
    if (up) {
        int top = p < kDecDigits ? dec_add_unit(e, p) : -1;
        if (top < 0) {
            dec_set_zero(e, kDecOverflow);
            return;
        }
        hi = top > hi ? top : hi;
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
    dec_finish(e, e.sign, kDecUnits / 8, e.high >> 3);
}

}  // namespace t60
