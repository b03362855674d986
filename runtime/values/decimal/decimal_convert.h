// decimal_convert.h - decimal entries from and to integers, reals and compiled constants.
#pragma once
#include <cstdint>
#include "values/decimal/decimal_entry.h"

namespace t60 {

void dec_from_long(DecimalEntry& e, int32_t v);
void dec_from_ulong(DecimalEntry& e, uint32_t v);

// The integer part (fraction truncated toward zero) taken modulo 2^32, then negated when
// the value is negative: -7.9 gives -7, 4294967296 gives 0.
int32_t dec_to_long(const DecimalEntry& e);
// The integer part of the magnitude modulo 2^32; the sign is ignored.
uint32_t dec_to_ulong(const DecimalEntry& e);

// The value rounded to 15 significant digits: the 16-digit conversion of the C library,
// rounded half up at the 16th digit, so 0.1 becomes exactly 0.1. A value of 10^32 or
// more (or an infinity) gives zero with kind kDecOverflow, a NaN zero; digits below
// 10^-32 are dropped.
void dec_from_real(DecimalEntry& e, double v);
// The 16 most significant digits, scaled by their power of ten; further digits are
// ignored.
double dec_to_real(const DecimalEntry& e);

// A compiled constant: count digit bytes (0-9, most significant first; a byte above 9
// counts as 9), the last places of them fractional, negative when the flag is set.
// Digits outside the 64 positions are dropped; a null array or count 0 gives zero.
void dec_from_constant(DecimalEntry& e, const uint8_t* digits, int32_t count, int32_t places,
                       int32_t negative);

}  // namespace t60
