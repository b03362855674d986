// decimal_memory.cpp - DECIMAL and PDECIMAL fields in memory.
//
// Both formats are handled by one pair of routines: a field has 2s-1 digit nibbles in a
// row; a DECIMAL's start at nibble 1 (nibble 0 is its sign), a PDECIMAL's at nibble 0
// (its sign is the last nibble).
//
// Every field of up to 16 bytes whose places lie within its digits and within the
// entry's fraction (all that compiled code declares) moves between memory and the entry
// in SSE2 registers: the field's bytes are read (or written) with a few loads (stores)
// that touch exactly its bytes; its 32 nibbles become 32 digit bytes with the field's
// last nibble first; those move to the entry's digit positions by a shift of the whole
// window, and the entry is written (read) as its four 16-byte blocks. Other fields go
// digit by digit.
#include "values/decimal/decimal_memory.h"
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_words.h"

namespace t60 {

using namespace decw;

namespace {

// --- fields of up to 16 bytes (read_field, write_field and reverse_bytes are in
// decimal_words.h)

// The 32 nibbles of v as bytes, the last nibble first: byte j of (lo, hi) is nibble
// 31 - j of v (nibble 0 is the high nibble of byte 0).
inline void nibbles_of(__m128i v, __m128i& lo, __m128i& hi) { digits_of_bcd(reverse_bytes(v), lo, hi); }

// The inverse of nibbles_of, for bytes below 16.
inline __m128i bytes_of_nibbles(__m128i lo, __m128i hi) { return reverse_bytes(bcd_of_digits(lo, hi)); }

// Stores into a field of 1..16 bytes with 0 <= places <= 2s-1.
template <bool ibm>
inline void store_window(const DecimalEntry& v, uint8_t* f, int size, int places) {
    const int nd = 2 * size - 1;
    const int o = kDecUnits - places;   // index of the field's last place: 1..32
    // Nibble j from the field's end: a DECIMAL's digits are j = 0 .. nd-1 (its sign is
    // j = nd); a PDECIMAL's sign is j = 0 and its digits j = 1 .. nd. The window holds
    // the entry's digits from index o - j0 on, so that byte j is nibble j's digit.
    const int j0 = ibm ? 1 : 0;
    __m128i w0, w1;
    get_window(v, o - j0, w0, w1);
    const __m128i nine = _mm_set1_epi8(9), ten = _mm_set1_epi8(10);
    const __m128i index0 = byte_index(0), index1 = byte_index(16);
    // Whether the value has a digit at or above the field's last place: above the units
    // its high is exact; below, the window reaches up to the units (or index 31).
    bool nonzero = v.high > kDecUnits || v.digits[kDecUnits] != 0 ||
                   ((nonzero_bytes(w0) | nonzero_bytes(w1) << 16) >> j0) != 0;
    const __m128i end = _mm_set1_epi8(static_cast<char>(nd + j0));
    w0 = _mm_and_si128(w0, _mm_cmpgt_epi8(end, index0));
    w1 = _mm_and_si128(w1, _mm_cmpgt_epi8(end, index1));
    if (ibm) w0 = _mm_and_si128(w0, _mm_set_epi32(-1, -1, -1, static_cast<int>(0xFFFFFF00)));
    if (__builtin_expect(v.digits[o - 1] >= 5, 0)) {
        // Half away from zero: the digits from j0 up to k-1 are nines and become 0, and
        // digit k goes up by one (a carry out of the field's top is dropped with it).
        const uint32_t nines = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(w0, nine))) |
                               static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(w1, nine))) << 16 |
                               ((1u << j0) - 1);
        const int k = ~nines ? __builtin_ctz(~nines) : 32;
        const __m128i through = _mm_set1_epi8(static_cast<char>(k + 1));
        w0 = _mm_sub_epi8(w0, _mm_cmpgt_epi8(through, index0));
        w1 = _mm_sub_epi8(w1, _mm_cmpgt_epi8(through, index1));
        w0 = _mm_sub_epi8(w0, _mm_and_si128(_mm_cmpgt_epi8(w0, nine), ten));
        w1 = _mm_sub_epi8(w1, _mm_and_si128(_mm_cmpgt_epi8(w1, nine), ten));
        w0 = _mm_and_si128(w0, _mm_cmpgt_epi8(end, index0));
        w1 = _mm_and_si128(w1, _mm_cmpgt_epi8(end, index1));
        if (ibm) w0 = _mm_and_si128(w0, _mm_set_epi32(-1, -1, -1, static_cast<int>(0xFFFFFF00)));
        nonzero = true;
    }
    write_field(f, size, bytes_of_nibbles(w0, w1));
    const bool negative = nonzero && v.sign < 0;   // a value that rounds to zero is stored positive
    if (ibm) f[size - 1] |= negative ? 0x0D : 0x0F;
    else if (negative) f[0] |= 0xF0;
}

// Loads a field of 1..16 bytes with 0 <= places <= 31.
template <bool ibm>
inline void load_window(DecimalEntry& e, const uint8_t* f, int size, int places) {
    __m128i lo, hi;
    nibbles_of(read_field<ibm>(f, size), lo, hi);
    const __m128i ten = _mm_set1_epi8(10);   // a digit nibble above 9 reads as 0
    lo = _mm_and_si128(lo, _mm_cmpgt_epi8(ten, lo));
    hi = _mm_and_si128(hi, _mm_cmpgt_epi8(ten, hi));
    // Nibble j from the end goes to index o + j (0 <= o <= 32): a DECIMAL's last digit
    // (j = 0) to the field's last place, a PDECIMAL's (j = 1, after its sign) too.
    const int o = kDecUnits - places - (ibm ? 1 : 0);
    put_window(e, lo, hi, o);
    const bool negative = ibm ? (f[size - 1] & 0x0F) == 0x0D : (f[0] >> 4) != 0;
    finish_from_window(e, negative ? -1 : 1, nonzero_bytes(lo) | nonzero_bytes(hi) << 16, o);
}

// --- any other field, digit by digit

// Digit of e at index i, 0 outside the entry (e is clean, so outside low..high too).
inline uint8_t digit_at(const DecimalEntry& e, int64_t i) {
    return i >= 0 && i < kDecDigits ? e.digits[i] : 0;
}

__attribute__((noinline)) void store_digits(const DecimalEntry& value, uint8_t* f, int32_t size, int32_t places,
                                            bool ibm) {
    const int64_t nd = 2 * int64_t{size} - 1;   // digit nibbles
    const DecimalEntry* v = &value;
    DecimalEntry rounded;
    int sign = 0;
    if (places <= nd) {
        int64_t p = int64_t{kDecUnits} - places;   // index of the field's last place
        if (p < 0) p = 0;
        if (v->sign != 0 && p > v->low) {
            rounded = value;
            dec_round_at(rounded, p > 65 ? 65 : static_cast<int>(p));
            v = &rounded;
        }
        sign = v->sign;
    }
    // Nibble n of the field (0 = high nibble of byte 0) holds the digit of index
    // last - n, where last is the index of nibble 0's digit position.
    const int64_t last = int64_t{kDecUnits} - places + nd - (ibm ? 1 : 0);
    for (int32_t b = 0; b < size; ++b) {
        uint8_t hi = 0, lo = 0;
        if (sign != 0) {
            hi = digit_at(*v, last - 2 * int64_t{b});
            lo = digit_at(*v, last - 2 * int64_t{b} - 1);
        }
        f[b] = static_cast<uint8_t>(hi << 4 | lo);
    }
    if (ibm)
        f[size - 1] = static_cast<uint8_t>((f[size - 1] & 0xF0) | (sign < 0 ? 0xD : 0xF));
    else   // nibble 0 is the sign, not the digit above the field's top
        f[0] = static_cast<uint8_t>((f[0] & 0x0F) | (sign < 0 ? 0xF0 : 0x00));
}

__attribute__((noinline)) void load_digits(DecimalEntry& e, const uint8_t* f, int32_t size, int32_t places, bool ibm) {
    dec_set_zero(e);
    const int64_t nd = 2 * int64_t{size} - 1;
    const int64_t last = int64_t{kDecUnits} - places + nd - (ibm ? 1 : 0);
    const int first_digit = ibm ? 0 : 1;
    const int64_t n_last = first_digit + nd - 1;   // the last digit nibble
    // Only the nibbles whose index lies in 0..63: n from last - 63 to last.
    int64_t n_begin = last - 63 > first_digit ? last - 63 : first_digit;
    int64_t n_end = last < n_last ? last : n_last;
    for (int64_t n = n_begin; n <= n_end; ++n) {
        uint8_t byte = f[n >> 1];
        uint8_t d = (n & 1) ? (byte & 0x0F) : (byte >> 4);
        e.digits[last - n] = d > 9 ? 0 : d;
    }
    bool negative = ibm ? (f[size - 1] & 0x0F) == 0x0D : (f[0] >> 4) != 0;
    dec_finish(e, negative ? -1 : 1, 0, kWords - 1);   // no non-zero digit: zero
}

template <bool ibm>
inline void store_packed(const DecimalEntry& v, uint8_t* f, int32_t size, int32_t places) {
    if (__builtin_expect(f == nullptr || size <= 0, 0)) return;
    if (size <= 16 && places >= 0 && places <= 2 * size - 1) store_window<ibm>(v, f, size, places);
    else store_digits(v, f, size, places, ibm);
}

template <bool ibm>
inline void load_packed(DecimalEntry& e, const uint8_t* f, int32_t size, int32_t places) {
    if (__builtin_expect(f == nullptr || size <= 0, 0)) dec_set_zero(e);
    else if (size <= 16 && places >= 0 && places <= 31) load_window<ibm>(e, f, size, places);
    else load_digits(e, f, size, places, ibm);
}

}  // namespace

void dec_store_decimal(const DecimalEntry& v, void* field, int32_t size, int32_t places) {
    store_packed<false>(v, static_cast<uint8_t*>(field), size, places);
}

void dec_store_pdecimal(const DecimalEntry& v, void* field, int32_t size, int32_t places) {
    store_packed<true>(v, static_cast<uint8_t*>(field), size, places);
}

void dec_load_decimal(DecimalEntry& e, const void* field, int32_t size, int32_t places) {
    load_packed<false>(e, static_cast<const uint8_t*>(field), size, places);
}

void dec_load_pdecimal(DecimalEntry& e, const void* field, int32_t size, int32_t places) {
    load_packed<true>(e, static_cast<const uint8_t*>(field), size, places);
}

T60_DEC_KEEP_LOOPS void dec_clear_field(void* field, int32_t size, int32_t type, int32_t value) {
    uint8_t* f = static_cast<uint8_t*>(field);
    if (f == nullptr || size <= 0) return;
    uint8_t fill = value == 0 ? 0x00 : 0x99;
    for (int32_t b = 0; b < size; ++b) f[b] = fill;
    if (type == kDecTypePdecimal)
        f[size - 1] = static_cast<uint8_t>((f[size - 1] & 0xF0) | (value < 0 ? 0xD : 0xF));
    else
        f[0] &= value > 0 ? 0x0F : 0x8F;
}

}  // namespace t60
