// decimal_arith.h - arithmetic, rounding and comparison on decimal entries: addition,
// subtraction and comparison (decimal_add.cpp), multiplication and powers
// (decimal_multiply.cpp), division (decimal_divide.cpp), rounding and truncation
// (decimal_round.cpp).
//
// Every function takes clean, normalised entries (decimal_entry.h) and leaves its result
// so. None fails: a result that does not fit the 32 integer positions becomes zero with
// kind kDecOverflow, and division by zero gives zero.
#pragma once
#include <cstdint>
#include "values/decimal/decimal_entry.h"

namespace t60 {

// a := a + b, or a - b when subtract is set. Exact; a sum of 10^32 or more overflows.
void dec_add(DecimalEntry& a, const DecimalEntry& b, bool subtract = false);

// a := a * b. The exact product rounded half away from zero at 32 fraction digits; a
// product whose highest digit lies below 10^-32 is zero; one of 10^32 or more overflows.
void dec_mul(DecimalEntry& a, const DecimalEntry& b);

// a := a / b. Cases in order: a zero dividend gives zero; an entry divided by itself
// (the same object) gives 1; the divisor is rounded to 29 fraction digits, and a divisor
// that is then zero gives zero. Otherwise the exact quotient is rounded half away from
// zero at 32 fraction digits, except that a quotient of 10^31 or more (leading digit at
// index 63 or above) overflows and one below 10^-31 (leading digit at index 0 or below)
// is zero.
void dec_div(DecimalEntry& a, const DecimalEntry& b);

// Rounds the magnitude half up at digit index p (the digits below p are dropped, and
// the digit at p goes up by one when the one at p-1 is 5 or more). p not above low
// changes nothing; p-1 above high gives zero.
void dec_round_at(DecimalEntry& e, int p);

// Rounds e to the position of the most significant digit of unit (the units position
// for a zero unit): a unit of 0.01 or of 0.05 rounds to hundredths.
void dec_round_unit(DecimalEntry& e, const DecimalEntry& unit);

// Drops the fraction (truncation toward zero).
void dec_int(DecimalEntry& e);

inline void dec_negate(DecimalEntry& e) { e.sign = static_cast<int8_t>(-e.sign); }
inline void dec_abs(DecimalEntry& e) { if (e.sign < 0) e.sign = 1; }

// e := e^n. e^0 is 1 unless e is zero; zero to any power (0 included) is zero; a
// negative n gives 1 / e^|n|. Overflow on the way gives zero with kind kDecOverflow.
void dec_power(DecimalEntry& e, int32_t n);
void dec_power_unsigned(DecimalEntry& e, uint32_t n);

// Compares a with b: negative, 0 or positive.
int dec_compare(const DecimalEntry& a, const DecimalEntry& b);

}  // namespace t60
