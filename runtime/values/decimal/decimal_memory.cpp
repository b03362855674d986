// decimal_memory.cpp - DECIMAL and PDECIMAL fields in memory.
//
// Both formats are handled by one pair of routines: a field has 2s-1 digit nibbles in
// a row; a DECIMAL's start at nibble 1 (nibble 0 is its sign), a PDECIMAL's at nibble 0
// (its sign is the last nibble). The fields are written byte by byte, without memset
// or memcpy: they are short, and the C library's versions are slow for short lengths
// on the Windows side.
#include "values/decimal/decimal_memory.h"
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_words.h"

namespace t60 {

namespace {

// Digit of e at index i, 0 outside the entry (e is clean, so outside low..high too).
inline uint8_t digit_at(const DecimalEntry& e, int64_t i) {
    return i >= 0 && i < kDecDigits ? e.digits[i] : 0;
}

void store_packed(const DecimalEntry& value, uint8_t* f, int32_t size, int32_t places, bool ibm) {
    if (f == nullptr || size <= 0) return;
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
    if (sign != 0 && last <= 63 && last - 2 * int64_t{size} + 1 >= 0) {
        // Every nibble's index lies in the entry (any ordinary field): no checks.
        const uint8_t* d = v->digits + last;
        for (int32_t b = 0; b < size; ++b, d -= 2) f[b] = static_cast<uint8_t>(d[0] << 4 | d[-1]);
    } else {
        for (int32_t b = 0; b < size; ++b) {
            uint8_t hi = 0, lo = 0;
            if (sign != 0) {
                hi = digit_at(*v, last - 2 * int64_t{b});
                lo = digit_at(*v, last - 2 * int64_t{b} - 1);
            }
            f[b] = static_cast<uint8_t>(hi << 4 | lo);
        }
    }
    if (ibm)
        f[size - 1] = static_cast<uint8_t>((f[size - 1] & 0xF0) | (sign < 0 ? 0xD : 0xF));
    else   // nibble 0 is the sign, not the digit above the field's top
        f[0] = static_cast<uint8_t>((f[0] & 0x0F) | (sign < 0 ? 0xF0 : 0x00));
}

void load_packed(DecimalEntry& e, const uint8_t* f, int32_t size, int32_t places, bool ibm) {
    dec_set_zero(e);
    if (f == nullptr || size <= 0) return;
    const int64_t nd = 2 * int64_t{size} - 1;
    const int64_t last = int64_t{kDecUnits} - places + nd - (ibm ? 1 : 0);
    const int first_digit = ibm ? 0 : 1;
    const int64_t n_last = first_digit + nd - 1;   // the last digit nibble
    if (last - first_digit <= 63 && last - n_last >= 0) {
        // Every digit's index lies in the entry (any ordinary field): whole bytes, no
        // index checks; the sign nibble is skipped.
        uint8_t* d = e.digits + last;
        for (int32_t b = 0; b < size; ++b, d -= 2) {
            uint8_t hi = f[b] >> 4, lo = f[b] & 0x0F;
            if (b > 0 || ibm) d[0] = hi > 9 ? 0 : hi;
            if (b < size - 1 || !ibm) d[-1] = lo > 9 ? 0 : lo;
        }
    } else {
        // Only the nibbles whose index lies in 0..63: n from last - 63 to last.
        int64_t n_begin = last - 63 > first_digit ? last - 63 : first_digit;
        int64_t n_end = last < n_last ? last : n_last;
        for (int64_t n = n_begin; n <= n_end; ++n) {
            uint8_t byte = f[n >> 1];
            uint8_t d = (n & 1) ? (byte & 0x0F) : (byte >> 4);
            e.digits[last - n] = d > 9 ? 0 : d;
        }
    }
    bool negative = ibm ? (f[size - 1] & 0x0F) == 0x0D : (f[0] >> 4) != 0;
    dec_finish(e, negative ? -1 : 1, 0, decw::kWords - 1);   // no non-zero digit: zero
}

}  // namespace

void dec_store_decimal(const DecimalEntry& v, void* field, int32_t size, int32_t places) {
    store_packed(v, static_cast<uint8_t*>(field), size, places, false);
}

void dec_store_pdecimal(const DecimalEntry& v, void* field, int32_t size, int32_t places) {
    store_packed(v, static_cast<uint8_t*>(field), size, places, true);
}

void dec_load_decimal(DecimalEntry& e, const void* field, int32_t size, int32_t places) {
    load_packed(e, static_cast<const uint8_t*>(field), size, places, false);
}

void dec_load_pdecimal(DecimalEntry& e, const void* field, int32_t size, int32_t places) {
    load_packed(e, static_cast<const uint8_t*>(field), size, places, true);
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
