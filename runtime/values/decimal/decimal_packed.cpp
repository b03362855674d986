// decimal_packed.cpp - decimal stack slots in packed form: pushes from fields, addition,
// multiplication and pops into fields on the BCD coefficient, and the unpacking that
// every other reader of a slot gets first.
//
// The coefficient is handled in one SSE2 register as two 64-bit lanes. BCD addition adds
// 6 to every digit of one operand, so that a digit sum of 10 or more carries into the
// next nibble by itself, adds in binary, and takes the 6 off again from the digits that
// did not carry; subtraction subtracts in binary and takes 6 off the digits that
// borrowed. The carries into every bit are the bits of x ^ y ^ sum. A carry between the
// two lanes is found from the top bits of the operands and the lane's sum.
#include "values/decimal/decimal_packed.h"
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_memory.h"
#include "values/decimal/decimal_words.h"

namespace t60 {

using namespace decw;

namespace {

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

// x - y for x >= y; borrow is set (and the result is not a difference) when x < y.
inline __m128i bcd_sub(__m128i x, __m128i y, bool& borrow) {
    __m128i d = _mm_sub_epi64(x, y);
    d = _mm_sub_epi64(d, _mm_slli_si128(_mm_srli_epi64(lane_borrows(x, y, d), 63), 8));
    borrow = (_mm_movemask_epi8(lane_borrows(x, y, d)) & 0x8000) != 0;
    // A digit that borrowed holds its difference + 16; it is to be + 10.
    const __m128i borrowed = digit_down(_mm_xor_si128(_mm_xor_si128(x, y), d));
    return _mm_sub_epi64(d, times_six(_mm_and_si128(borrowed, nibble_ones())));
}

// Nibbles above 9 read as 0: a nibble with bit 3 and bit 2 or 1 set is cleared.
inline __m128i valid_digits(__m128i v) {
    const __m128i above = _mm_and_si128(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0x88))),
                                        _mm_or_si128(_mm_slli_epi32(v, 1), _mm_slli_epi32(v, 2)));
    return _mm_andnot_si128(_mm_or_si128(above, _mm_sub_epi32(above, _mm_srli_epi32(above, 3))), v);
}

inline __m128i coefficient(const DecimalEntry& e) { return block(e, 0); }

inline void set_packed(DecimalEntry& e, __m128i v, int sign, int places) {
    set_block(e, 0, v);
    const uint32_t header = static_cast<uint8_t>(sign) | static_cast<uint32_t>(places) << 8 |
                            static_cast<uint32_t>(static_cast<uint8_t>(kDecPacked)) << 24;
    __builtin_memcpy(&e.sign, &header, 4);
}

// --- fields

template <bool ibm>
inline void push_field(DecimalEntry& slot, const void* field, int32_t size, int32_t places) {
    const uint8_t* f = static_cast<const uint8_t*>(field);
    if (__builtin_expect(f == nullptr || size <= 0 || size > 16 || places < 0 || places > 31, 0)) {
        if (ibm) dec_load_pdecimal(slot, field, size, places);
        else dec_load_decimal(slot, field, size, places);
        return;
    }
    // The field's bytes, its last byte lowest, are its nibbles as a number: a DECIMAL's
    // digits from nibble 0 on, a PDECIMAL's from nibble 1 (the sign, read as 0, is 0).
    __m128i v = reverse_bytes(read_field<ibm>(f, size));
    if (ibm) v = digit_down(v);
    const bool negative = ibm ? (f[size - 1] & 0x0F) == 0x0D : (f[0] >> 4) != 0;
    set_packed(slot, valid_digits(v), negative ? -1 : 1, places);
}

template <bool ibm>
inline void pop_field(DecimalEntry& slot, void* field, int32_t size, int32_t places) {
    uint8_t* f = static_cast<uint8_t*>(field);
    if (__builtin_expect(!dec_is_packed(slot) || f == nullptr || size <= 0 || size > 16 || places < 0 ||
                             places > 2 * size - 1,
                         0)) {
        dec_unpack(slot);
        if (ibm) dec_store_pdecimal(slot, field, size, places);
        else dec_store_decimal(slot, field, size, places);
        return;
    }
    __m128i v = coefficient(slot);
    const int p = slot.low;
    bool nonzero;
    if (places >= p) {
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
    // The field's nibbles, its last one lowest: a DECIMAL's digits, its sign above them;
    // a PDECIMAL's sign, its digits above it. Digits above the field are not written.
    if (ibm) v = digit_up(v);
    write_field(f, size, reverse_bytes(v));
    const bool negative = nonzero && slot.sign < 0;   // a value that rounds to zero is stored positive
    if (ibm) f[size - 1] = static_cast<uint8_t>((f[size - 1] & 0xF0) | (negative ? 0x0D : 0x0F));
    else f[0] = static_cast<uint8_t>((f[0] & 0x0F) | (negative ? 0xF0 : 0x00));
}

// --- arithmetic

// a := a + b (b's sign taken as sb) on two packed slots; false, with a unchanged, when
// the sum does not stay packed.
inline bool add_packed(DecimalEntry& a, const DecimalEntry& b, int sb) {
    __m128i x = coefficient(a), y = coefficient(b);
    int places = a.low;
    if (places != b.low) {
        // The operand with fewer places moves up, if its top digits are free.
        const int k = 4 * (b.low - places);
        if (k > 0) {
            if (!is_zero(shift_down(x, 128 - k))) return false;
            x = shift_up(x, k);
            places = b.low;
        } else {
            if (!is_zero(shift_down(y, 128 + k))) return false;
            y = shift_up(y, -k);
        }
    }
    int sign = a.sign;
    __m128i r;
    if (sign == sb) {
        bool carry;
        r = bcd_add(x, y, carry);
        if (carry) return false;
    } else {
        bool borrow;
        r = bcd_sub(x, y, borrow);
        if (borrow) {
            r = bcd_sub(y, x, borrow);
            sign = sb;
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

inline bool below_10_16(__m128i v) {
    return (_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) & 0xFF00) == 0xFF00;
}

// a := a * b on two packed slots whose coefficients are below 10^16 each and whose
// places add up to at most 32: the product, below 10^32, is exact and stays packed.
inline bool mul_packed(DecimalEntry& a, const DecimalEntry& b) {
    const int places = a.low + b.low;
    const __m128i x = coefficient(a), y = coefficient(b);
    if (places > 32 || !below_10_16(x) || !below_10_16(y)) return false;
    uint32_t x0, x1, y0, y1, r0, r1, r2, r3;
    low_limbs(x, x0, x1);
    low_limbs(y, y0, y1);
    // Column sums stay below 2^58, as split_limb needs.
    uint32_t q = split_limb(uint64_t{x0} * y0, r0);
    q = split_limb(uint64_t{x0} * y1 + uint64_t{x1} * y0 + q, r1);
    r3 = split_limb(uint64_t{x1} * y1 + q, r2);
    __m128i first, second;
    digits_of_limbs(_mm_set_epi32(0, static_cast<int>(r1), 0, static_cast<int>(r0)),
                    _mm_set_epi32(0, static_cast<int>(r3), 0, static_cast<int>(r2)), first, second);
    set_packed(a, bcd_of_digits(first, second), a.sign * b.sign, places);
    return true;
}

}  // namespace

void dec_unpack_slot(DecimalEntry& e) {
    __m128i lo, hi;
    digits_of_bcd(coefficient(e), lo, hi);
    const int o = kDecUnits - e.low, sign = e.sign;
    put_window(e, lo, hi, o);
    finish_from_window(e, sign, nonzero_bytes(lo) | nonzero_bytes(hi) << 16, o);
}

void dec_push_decimal(DecimalEntry& slot, const void* field, int32_t size, int32_t places) {
    push_field<false>(slot, field, size, places);
}

void dec_push_pdecimal(DecimalEntry& slot, const void* field, int32_t size, int32_t places) {
    push_field<true>(slot, field, size, places);
}

void dec_pop_decimal(DecimalEntry& slot, void* field, int32_t size, int32_t places) {
    pop_field<false>(slot, field, size, places);
}

void dec_pop_pdecimal(DecimalEntry& slot, void* field, int32_t size, int32_t places) {
    pop_field<true>(slot, field, size, places);
}

void dec_add_slots(DecimalEntry& a, DecimalEntry& b, bool subtract) {
    if (dec_is_packed(a) && dec_is_packed(b) && add_packed(a, b, subtract ? -b.sign : b.sign)) return;
    dec_unpack(a);
    dec_unpack(b);
    dec_add(a, b, subtract);
}

void dec_mul_slots(DecimalEntry& a, DecimalEntry& b) {
    if (dec_is_packed(a) && dec_is_packed(b) && mul_packed(a, b)) return;
    dec_unpack(a);
    dec_unpack(b);
    dec_mul(a, b);
}

}  // namespace t60
