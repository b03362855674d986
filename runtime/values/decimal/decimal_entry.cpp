// decimal_entry.cpp - normalising, importing and inspecting decimal entries.
#include "values/decimal/decimal_entry.h"
#include "values/decimal/decimal_words.h"

namespace t60 {

// Sets, cleans and inspects entries for the arithmetic. Callers write digits and then let
// dec_finish, given the word range that may hold non-zero digits, derive sign, low, high and kind
// from them. dec_import runs an outside entry through the same finisher. dec_place_limbs writes
// base-10^8 limbs into the digits and hands dec_finish the exact non-zero word range.
// dec_top_digit and dec_bottom_digit scan whole 8-digit words from high or low, which is valid
// only because a clean entry has zeros outside low..high.
void dec_set_zero(DecimalEntry& e, int8_t kind) {
    decw::clear_words(e);
    e.sign = 0;
    e.low = kDecUnits;
    e.high = kDecUnits;
    e.kind = kind;
}

void dec_finish(DecimalEntry& e, int sign, int wlo, int whi) {
    int lo = wlo;
    uint64_t w = 0;
    while (lo <= whi && (w = decw::load(e, lo)) == 0) ++lo;
    if (lo > whi) {
        e.sign = 0;
        e.low = kDecUnits;
        e.high = kDecUnits;
        e.kind = kDecGeneral;
        return;
    }
    // Digit index of the lowest non-zero digit: with word 4 and its lowest non-zero byte at 3,
    // bottom is 35.
    int bottom = 8 * lo + decw::lowest_byte(w);
    int hi = whi;
    uint64_t v;
    while ((v = decw::load(e, hi)) == 0) --hi;
    int top = 8 * hi + decw::highest_byte(v);
    // A lone digit 1 makes the entry an exact power of ten: a 1 only at index 30 (0.01) gives kind
    // -2.
    e.kind = (top == bottom && e.digits[top] == 1) ? static_cast<int8_t>(top - kDecUnits)
                                                   : kDecGeneral;
    e.sign = static_cast<int8_t>(sign);
    // low never rises above the units index and high never falls below it, even when every digit
    // lies on one side.
    e.low = static_cast<uint8_t>(bottom < kDecUnits ? bottom : kDecUnits);
    e.high = static_cast<uint8_t>(top > kDecUnits ? top : kDecUnits);
}

void dec_import(DecimalEntry& out, const DecimalEntry& in) {
    int low = in.low > kDecUnits ? kDecUnits : in.low;
    // Indexes are clamped to 0..63 and to the units position so that the copy below stays inside
    // digits.
    int high = in.high < kDecUnits ? kDecUnits : (in.high > 63 ? 63 : in.high);
    int sign = in.sign > 0 ? 1 : (in.sign < 0 ? -1 : 0);
    decw::clear_words(out);
    if (sign != 0) {
        for (int i = low; i <= high; ++i) out.digits[i] = in.digits[i] > 9 ? 9 : in.digits[i];
    }
    // Every word is scanned because nothing about the incoming entry's range is trusted.
    dec_finish(out, sign, 0, decw::kWords - 1);
}

void dec_place_limbs(DecimalEntry& a, const uint32_t* limb, int sign) {
    int lo = decw::kWords, hi = -1;
    // Limbs are taken in pairs, one 16-byte block each; an all-zero pair clears its block, so the
    // old digits of a are overwritten everywhere.
    for (int w = 0; w < decw::kWords; w += 2) {
        if ((limb[w] | limb[w + 1]) != 0) {
            decw::from_limbs2(a.digits + 8 * w, limb[w], limb[w + 1]);
            if (lo == decw::kWords) lo = limb[w] ? w : w + 1;
            hi = limb[w + 1] ? w + 1 : w;
        } else {
            decw::set_block(a, w >> 1, _mm_setzero_si128());
        }
    }
    dec_finish(a, sign, lo, hi);
}

int dec_top_digit(const DecimalEntry& e) {
    for (int w = e.high >> 3; w >= 0; --w) {
        uint64_t v = decw::load(e, w);
        if (v != 0) return 8 * w + decw::highest_byte(v);
    }
    return kDecUnits;
}

int dec_bottom_digit(const DecimalEntry& e) {
    for (int w = e.low >> 3; w < decw::kWords; ++w) {
        uint64_t v = decw::load(e, w);
        if (v != 0) return 8 * w + decw::lowest_byte(v);
    }
    return kDecUnits;
}

}  // namespace t60
