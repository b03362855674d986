// bfloat.h - the older (non-IEEE) floating layouts of BFLOAT4 and BFLOAT8 variables.
#pragma once

namespace t60 {

// A BFLOAT of `size` bytes (4 or 8), little-endian:
//   byte size-1           exponent, biased by 129; 0 means the value 0, whatever the rest
//   top bit of size-2     sign, 1 = negative
//   the other 23 or 55 bits, least significant byte first: the mantissa without its
//                         leading 1
//   value = sign * (1 + mantissa / 2^bits) * 2^(exponent - 129)
// Magnitudes run from 2^-128 to just below 2^127 (about 1.7e38) for both sizes; there is
// no negative zero, infinity or NaN.

// The value held; exact for BFLOAT4, rounded to the nearest double (ties to even) for
// BFLOAT8, whose 56-bit significand is wider than a double's.
double load_bfloat(const void* memory, int size);

// Stores `value` rounded to the nearest BFLOAT (ties to even). Zero, NaN and magnitudes
// that round below 2^-128 store 0; magnitudes beyond the largest, infinities included,
// store the largest of their sign.
void store_bfloat(void* memory, int size, double value);

}  // namespace t60
