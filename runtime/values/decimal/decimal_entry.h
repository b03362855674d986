// decimal_entry.h - the unpacked decimal entry and the packed DECIMAL and PDECIMAL layouts.
#pragma once
#include <cstddef>
#include <cstdint>

namespace t60 {

// DecimalEntry: one unpacked decimal number. It is the decimal stack's slot and the form
// in which compiled code hands decimals to the runtime (Tsl$storedec, Tsl$loaddec), so
// its 68-byte layout is fixed:
//
//   offset  0  digits[64]  one digit 0-9 per byte. Index 32 is the units digit, index
//                          32+k the digit of 10^k (k = 0..31), index 32-k the digit of
//                          10^-k (k = 1..32): 32 integer and 32 fraction positions.
//   offset 64  sign        0 the value is zero, 1 positive, -1 negative
//   offset 65  low         lowest index in use: the lowest non-zero digit, but never
//                          above 32
//   offset 66  high        highest index in use: the highest non-zero digit, but never
//                          below 32
//   offset 67  kind        kDecGeneral; k (-32..31) when the value is exactly +-10^k
//                          (a single 1 at index 32+k), which lets multiplication and
//                          division by 1, 10, 0.01 ... become shifts; kDecOverflow when
//                          the value was set to zero because a result did not fit
//
// Zero is sign 0, low = high = 32, every digit 0, kind kDecGeneral (or kDecOverflow).
//
// Every entry that the engine produces is normalised as above and, beyond that, clean:
// all digits outside low..high are 0. The arithmetic works on eight digits per 64-bit
// word and relies on this; an entry that comes from outside the engine (one that
// compiled code holds) goes through dec_import first. A decimal stack slot may instead
// hold its value in packed form (kind kDecPacked, decimal_packed.h) until something other
// than a field push, an addition, a multiplication or a field pop reads it.
//
// The packed formats in memory (s bytes, p places; both are BCD, two digit nibbles a
// byte, the high nibble first, 2s-1 digit nibbles in all, the last p of them after the
// implied decimal point):
//
//   DECIMAL   nibble 0 (the high nibble of byte 0) is the sign: 0 positive, any other
//             value negative. The runtime writes 0xF for negative values, and 0x8 when a
//             variable is cleared to its lowest value. Digit nibbles 1 .. 2s-1 follow.
//               s = 4, p = 2, -1234.5:   F0 12 34 50
//   PDECIMAL  (IBM packed decimal) digit nibbles 0 .. 2s-2, then the sign in the low
//             nibble of the last byte: 0xD negative, any other value positive. The
//             runtime writes 0xF for positive values and zero, 0xD for negative ones.
//               s = 4, p = 2, -1234.5:   01 23 45 0D
//
// A 16-byte DECIMAL (31 digits) is the largest field whose digits all fit the entry's
// 32 integer positions.
struct DecimalEntry {
    uint8_t digits[64];
    int8_t sign;
    uint8_t low;
    uint8_t high;
    int8_t kind;
};

static_assert(sizeof(DecimalEntry) == 68);
static_assert(offsetof(DecimalEntry, sign) == 64);
static_assert(offsetof(DecimalEntry, low) == 65);
static_assert(offsetof(DecimalEntry, high) == 66);
static_assert(offsetof(DecimalEntry, kind) == 67);

constexpr int kDecUnits = 32;        // index of the units digit
constexpr int kDecDigits = 64;       // digit positions in an entry
constexpr int kDecFractionDigits = 32;
constexpr int8_t kDecGeneral = static_cast<int8_t>(0x80);
constexpr int8_t kDecOverflow = 0x7F;

// Sets e to zero, with kind kDecGeneral or kDecOverflow.
void dec_set_zero(DecimalEntry& e, int8_t kind = kDecGeneral);

// True when e is the exact power of ten 10^k with |e| = 1 (k = 0), i.e. kind 0.
inline bool dec_is_power_of_ten(const DecimalEntry& e) {
    return e.sign != 0 && e.kind >= -32 && e.kind <= 31;
}

// Copies an entry that the engine did not make into a clean, normalised one: indexes
// outside their ranges are clamped, a digit byte above 9 reads as 9, digits outside
// low..high are ignored, and sign, low, high and kind are recomputed from the digits.
void dec_import(DecimalEntry& out, const DecimalEntry& in);

// Index of the highest (lowest) non-zero digit of a non-zero entry, without the
// clamping to the units position that high (low) has.
int dec_top_digit(const DecimalEntry& e);
int dec_bottom_digit(const DecimalEntry& e);

}  // namespace t60
