// decimal_packed_ops.h - the operations on packed decimal stack slots (decimal_packed.h),
// inline, so that each export is one function from the stack to the field.
//
// The coefficient is handled in one SSE2 register as two 64-bit lanes. BCD addition adds
// 6 to every digit of one operand, so that a digit sum of 10 or more carries into the
// next nibble by itself, adds in binary, and takes the 6 off again from the digits that
// did not carry; subtraction subtracts in binary and takes 6 off the digits that
// borrowed. The carries into every bit are the bits of x ^ y ^ sum. A carry between the
// two lanes is found from the top bits of the operands and the lane's sum.
#pragma once
#include <cstdint>
#include "values/decimal/decimal_memory.h"
#include "values/decimal/decimal_packed.h"
#include "values/decimal/decimal_words.h"

namespace t60 {

namespace decp {

using namespace decw;

inline __m128i count(int n) { return _mm_cvtsi32_si128(n); }

// v * 2^n and v / 2^n as 128-bit numbers, 0 <= n <= 128. An SSE2 shift by 64 or more
// (a negative n as well, read as a huge count) gives 0, so the three terms need no
// choice between the cases n < 64 and n >= 64.
inline __m128i shift_up(__m128i v, int n) {
    const __m128i moved = _mm_slli_si128(v, 8);   // the low lane in the high one
    return _mm_or_si128(_mm_or_si128(_mm_sll_epi64(v, count(n)), _mm_srl_epi64(moved, count(64 - n))),
                        _mm_sll_epi64(moved, count(n - 64)));
}

inline __m128i shift_down(__m128i v, int n) {
    const __m128i moved = _mm_srli_si128(v, 8);   // the high lane in the low one
    return _mm_or_si128(_mm_or_si128(_mm_srl_epi64(v, count(n)), _mm_sll_epi64(moved, count(64 - n))),
                        _mm_srl_epi64(moved, count(n - 64)));
}

// One digit up and down.
inline __m128i digit_up(__m128i v) {
    return _mm_or_si128(_mm_slli_epi64(v, 4), _mm_srli_epi64(_mm_slli_si128(v, 8), 60));
}

inline __m128i digit_down(__m128i v) {
    return _mm_or_si128(_mm_srli_epi64(v, 4), _mm_slli_epi64(_mm_srli_si128(v, 8), 60));
}

inline bool is_zero(__m128i v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF; }

// The carries (borrows) out of each lane's top bit, in bit 63 of the lane, of the sum
// s = x + y (difference s = x - y) with any carry (borrow) into the lane.
inline __m128i lane_carries(__m128i x, __m128i y, __m128i s) {
    return _mm_or_si128(_mm_and_si128(x, y), _mm_andnot_si128(s, _mm_or_si128(x, y)));
}

inline __m128i lane_borrows(__m128i x, __m128i y, __m128i s) {
    return _mm_or_si128(_mm_andnot_si128(x, y), _mm_andnot_si128(_mm_xor_si128(x, y), s));
}

// Bit 0 of every nibble, the weight of 6 in each digit.
inline __m128i nibble_ones() { return _mm_set1_epi8(0x11); }

inline __m128i times_six(__m128i bits) { return _mm_or_si128(_mm_slli_epi64(bits, 1), _mm_slli_epi64(bits, 2)); }

// x + y; carry is set when the sum has a 33rd digit, which is dropped.
inline __m128i bcd_add(__m128i x, __m128i y, bool& carry) {
    const __m128i t = _mm_add_epi64(x, _mm_set1_epi8(0x66));   // digits 6..15: no carry yet
    __m128i s = _mm_add_epi64(t, y);
    s = _mm_add_epi64(s, _mm_slli_si128(_mm_srli_epi64(lane_carries(t, y, s), 63), 8));
    const __m128i out = lane_carries(t, y, s);   // the high lane's bit 63: out of the top
    // The carry out of nibble k is the carry into bit 4k + 4; out of nibble 31, out's.
    const __m128i in = _mm_xor_si128(_mm_xor_si128(t, y), s);
    __m128i carried = _mm_or_si128(digit_down(in), _mm_and_si128(_mm_srli_epi64(out, 3), _mm_set_epi32(1 << 28, 0, 0, 0)));
    carry = (_mm_movemask_epi8(out) & 0x8000) != 0;
    return _mm_sub_epi64(s, times_six(_mm_andnot_si128(carried, nibble_ones())));
}

// x - y for x >= y.
inline __m128i bcd_sub(__m128i x, __m128i y) {
    __m128i d = _mm_sub_epi64(x, y);
    d = _mm_sub_epi64(d, _mm_slli_si128(_mm_srli_epi64(lane_borrows(x, y, d), 63), 8));
    // A digit that borrowed holds its difference + 16; it is to be + 10.
    const __m128i borrowed = digit_down(_mm_xor_si128(_mm_xor_si128(x, y), d));
    return _mm_sub_epi64(d, times_six(_mm_and_si128(borrowed, nibble_ones())));
}

// The comparison of x with y as numbers (negative, 0, positive): of the masks of the
// bytes where x is greater and where y is, the larger holds the highest differing byte.
inline int compare(__m128i x, __m128i y) {
    const __m128i larger = _mm_max_epu8(x, y), differ = _mm_xor_si128(_mm_cmpeq_epi8(x, y), _mm_set1_epi8(-1));
    const int greater = _mm_movemask_epi8(_mm_and_si128(differ, _mm_cmpeq_epi8(larger, x)));
    const int less = _mm_movemask_epi8(_mm_and_si128(differ, _mm_cmpeq_epi8(larger, y)));
    return greater - less;
}

// Nibbles above 9 read as 0: a nibble with bit 3 and bit 2 or 1 set is cleared.
inline __m128i valid_digits(__m128i v) {
    const __m128i above = _mm_and_si128(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0x88))),
                                        _mm_or_si128(_mm_slli_epi32(v, 1), _mm_slli_epi32(v, 2)));
    return _mm_andnot_si128(_mm_or_si128(above, _mm_sub_epi32(above, _mm_srli_epi32(above, 3))), v);
}

inline __m128i coefficient(const DecimalEntry& e) { return block(e, 0); }

// The four bytes after the digits (sign, low, high, kind), read as one word, as every
// slot operation writes them: a read of one of them would wait for the word's store to
// reach the cache.
struct Header {
    uint32_t word;
    bool packed() const { return word >> 24 == static_cast<uint8_t>(kDecPacked); }
    int sign() const { return static_cast<int8_t>(word); }
    int places() const { return (word >> 8) & 0xFF; }
};

inline Header header_of(const DecimalEntry& e) {
    Header h;
    __builtin_memcpy(&h.word, &e.sign, 4);
    return h;
}

inline void set_packed(DecimalEntry& e, __m128i v, int sign, int places) {
    set_block(e, 0, v);
    const uint32_t header = static_cast<uint8_t>(sign) | static_cast<uint32_t>(places) << 8 |
                            static_cast<uint32_t>(static_cast<uint8_t>(kDecPacked)) << 24;
    __builtin_memcpy(&e.sign, &header, 4);
}

// --- fields

// The sign nibble of a DECIMAL of s bytes in its coefficient: the high nibble of byte
// s-1, as a mask (row s-1).
struct alignas(16) SignNibbleRows {
    uint8_t rows[16][16];
    constexpr SignNibbleRows() : rows() {
        for (int s = 0; s < 16; ++s) rows[s][s] = 0xF0;
    }
};
inline constexpr SignNibbleRows kSignNibbleRows{};
inline constexpr const uint8_t (&kSignNibbles)[16][16] = kSignNibbleRows.rows;

// A field of 1..16 bytes with 0..31 places into the slot, packed; false for others.
template <bool ibm>
__attribute__((always_inline)) inline bool push_field(DecimalEntry& slot, const void* field, int32_t size, int32_t places) {
    const uint8_t* f = static_cast<const uint8_t*>(field);
    if (__builtin_expect(f == nullptr || size <= 0 || size > 16 || places < 0 || places > 31, 0)) return false;
    // The field's bytes, its last byte lowest, are its nibbles as a number: a DECIMAL's
    // digits from nibble 0 on, a PDECIMAL's from nibble 1 (the sign, read as 0, is 0).
    __m128i v = reverse_bytes(read_field<ibm>(f, size));
    if (ibm) v = digit_down(v);
    const bool negative = ibm ? (f[size - 1] & 0x0F) == 0x0D : (f[0] >> 4) != 0;
    set_packed(slot, valid_digits(v), negative ? -1 : 1, places);
    return true;
}

// A packed slot into a field of 1..16 bytes with 0..2s-1 places; false for others.
template <bool ibm>
__attribute__((always_inline)) inline bool pop_field(const DecimalEntry& slot, void* field, int32_t size,
                                                     int32_t places) {
    uint8_t* f = static_cast<uint8_t*>(field);
    const Header h = header_of(slot);
    if (__builtin_expect(!h.packed() || f == nullptr || size <= 0 || size > 16 || places < 0 || places > 2 * size - 1,
                         0))
        return false;
    __m128i v = coefficient(slot);
    const int p = h.places();
    bool nonzero;
    if (places == p) {
        nonzero = !is_zero(v);
    } else if (places > p) {
        nonzero = !is_zero(v);   // digits moved past the field's top still count
        v = shift_up(v, 4 * (places - p));
    } else {
        // Rounded half away from zero at the field's last place.
        v = shift_down(v, 4 * (p - places - 1));
        const bool up = (_mm_cvtsi128_si32(v) & 0x0F) >= 5;
        v = digit_down(v);
        bool unused;
        if (up) v = bcd_add(v, _mm_cvtsi32_si128(1), unused);   // the shift left room at the top
        nonzero = !is_zero(v);
    }
    // The field's nibbles, its last one lowest: a DECIMAL's digits with its sign in
    // nibble 2s-1, a PDECIMAL's sign in nibble 0 with its digits above it. Digits above
    // the field are not written.
    const bool negative = nonzero && h.sign() < 0;   // a value that rounds to zero is stored positive
    if (ibm) {
        v = _mm_or_si128(digit_up(v), _mm_cvtsi32_si128(negative ? 0x0D : 0x0F));
    } else {
        const __m128i sign_nibble = _mm_load_si128(reinterpret_cast<const __m128i*>(kSignNibbles[size - 1]));
        v = _mm_or_si128(_mm_andnot_si128(sign_nibble, v), negative ? sign_nibble : _mm_setzero_si128());
    }
    write_field(f, size, reverse_bytes(v));
    return true;
}

// --- arithmetic

// a := a + b (a - b when subtract is set) when both slots are packed and the sum stays
// packed; false, with a unchanged, otherwise.
__attribute__((always_inline)) inline bool add_packed(DecimalEntry& a, const DecimalEntry& b, bool subtract) {
    const Header ha = header_of(a), hb = header_of(b);
    if (!ha.packed() || !hb.packed()) return false;
    __m128i x = coefficient(a), y = coefficient(b);
    int places = ha.places();
    if (places != hb.places()) {
        // The operand with fewer places moves up, if its top digits are free.
        const int k = 4 * (hb.places() - places);
        if (k > 0) {
            if (!is_zero(shift_down(x, 128 - k))) return false;
            x = shift_up(x, k);
            places = hb.places();
        } else {
            if (!is_zero(shift_down(y, 128 + k))) return false;
            y = shift_up(y, -k);
        }
    }
    const int sb = subtract ? -hb.sign() : hb.sign();
    int sign = ha.sign();
    __m128i r;
    if (sign == sb) {
        bool carry;
        r = bcd_add(x, y, carry);
        if (carry) return false;
    } else {
        const int order = compare(x, y);
        if (order < 0) {   // |b| > |a|
            r = bcd_sub(y, x);
            sign = sb;
        } else {
            r = bcd_sub(x, y);   // equal magnitudes give a zero coefficient
        }
    }
    set_packed(a, r, sign, places);
    return true;
}

// The low 16 digits of v (nibbles 0..15) as two base-10^8 limbs.
inline void low_limbs(__m128i v, uint32_t& lo, uint32_t& hi) {
    __m128i digits, unused;
    digits_of_bcd(v, digits, unused);
    const __m128i limbs = limbs_of_digits(digits);
    lo = static_cast<uint32_t>(_mm_cvtsi128_si32(limbs));
    hi = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(limbs, 8)));
}

inline bool below_10_8(__m128i v) {
    return (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) & 0xFFF0) == 0xFFF0;
}

// The low 8 digits of v as a number: the digit pairs, then the pairs of pairs, joined
// side by side in one word.
inline uint32_t limb_of_bcd(__m128i v) {
    uint32_t x = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
    x = (x & 0x0F0F0F0F) + ((x >> 4) & 0x0F0F0F0F) * 10;
    x = (x & 0x00FF00FF) + ((x >> 8) & 0x00FF00FF) * 100;
    return (x & 0xFFFF) + (x >> 16) * 10000;
}

inline bool below_10_16(__m128i v) {
    return (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) & 0xFF00) == 0xFF00;
}

// a := a * b when both slots are packed, their coefficients are below 10^16 each and
// their places add up to at most 32: the product, below 10^32, is exact and stays
// packed. False, with a unchanged, otherwise.
__attribute__((always_inline)) inline bool mul_packed(DecimalEntry& a, const DecimalEntry& b) {
    const Header ha = header_of(a), hb = header_of(b);
    if (!ha.packed() || !hb.packed()) return false;
    const int places = ha.places() + hb.places();
    const __m128i x = coefficient(a), y = coefficient(b);
    if (places > 32 || !below_10_16(x) || !below_10_16(y)) return false;
    __m128i first, second;
    uint32_t r0, r1;
    if (below_10_8(x) && below_10_8(y)) {
        // One limb each, as most amounts and rates are: one product, two limbs.
        r1 = split_limb(uint64_t{limb_of_bcd(x)} * limb_of_bcd(y), r0);
        digits_of_limbs(_mm_set_epi32(0, static_cast<int>(r1), 0, static_cast<int>(r0)), _mm_setzero_si128(), first,
                        second);
        set_packed(a, bcd_of_digits(first, _mm_setzero_si128()), ha.sign() * hb.sign(), places);
        return true;
    }
    uint32_t x0, x1, y0, y1, r2, r3;
    low_limbs(x, x0, x1);
    low_limbs(y, y0, y1);
    // Column sums stay below 2^58, as split_limb needs.
    uint32_t q = split_limb(uint64_t{x0} * y0, r0);
    q = split_limb(uint64_t{x0} * y1 + uint64_t{x1} * y0 + q, r1);
    r3 = split_limb(uint64_t{x1} * y1 + q, r2);
    digits_of_limbs(_mm_set_epi32(0, static_cast<int>(r1), 0, static_cast<int>(r0)),
                    _mm_set_epi32(0, static_cast<int>(r3), 0, static_cast<int>(r2)), first, second);
    set_packed(a, bcd_of_digits(first, second), ha.sign() * hb.sign(), places);
    return true;
}

}  // namespace decp

__attribute__((always_inline)) inline void dec_push_decimal(DecimalEntry& slot, const void* field, int32_t size, int32_t places) {
    if (!decp::push_field<false>(slot, field, size, places)) dec_load_decimal(slot, field, size, places);
}

__attribute__((always_inline)) inline void dec_push_pdecimal(DecimalEntry& slot, const void* field, int32_t size, int32_t places) {
    if (!decp::push_field<true>(slot, field, size, places)) dec_load_pdecimal(slot, field, size, places);
}

__attribute__((always_inline)) inline void dec_pop_decimal(DecimalEntry& slot, void* field, int32_t size, int32_t places) {
    if (!decp::pop_field<false>(slot, field, size, places)) dec_store_unpacked(slot, field, size, places, false);
}

__attribute__((always_inline)) inline void dec_pop_pdecimal(DecimalEntry& slot, void* field, int32_t size, int32_t places) {
    if (!decp::pop_field<true>(slot, field, size, places)) dec_store_unpacked(slot, field, size, places, true);
}

__attribute__((always_inline)) inline void dec_add_slots(DecimalEntry& a, DecimalEntry& b, bool subtract) {
    if (decp::add_packed(a, b, subtract)) return;
    dec_add_unpacked(a, b, subtract);
}

__attribute__((always_inline)) inline void dec_mul_slots(DecimalEntry& a, DecimalEntry& b) {
    if (decp::mul_packed(a, b)) return;
    dec_mul_unpacked(a, b);
}

}  // namespace t60
