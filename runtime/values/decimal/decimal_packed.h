// decimal_packed.h - decimal stack slots in packed form: a value pushed from a field kept
// as BCD digits until an operation needs the unpacked entry.
#pragma once
#include <cstdint>
#include "values/decimal/decimal_entry.h"

namespace t60 {

// A statement on DECIMAL fields (push, push, add or multiply, pop) moves values whose
// digits are already packed two to a byte. A decimal stack slot may hold such a value in
// that form, so that the push, the addition and the pop never spread the nibbles over an
// entry's 64 digit bytes and gather them again. A slot in packed form:
//
//   offset  0  digits[0..15]  the coefficient: 32 BCD digits as one little-endian 128-bit
//                             number; nibble j (bits 4j .. 4j+3) is the digit of
//                             10^(j - places), each 0-9
//   offset 16  digits[16..63] not used
//   offset 64  sign           1 or -1; a zero coefficient is zero whatever the sign
//   offset 65  low            places, 0..32
//   offset 66  high           0
//   offset 67  kind           kDecPacked
//
// With at most 32 places and 32 digits, a packed value is exactly the value of some
// entry (at most 32 integer digits). The form lives in decimal stack slots only: the
// checked primitives dec_pop_slot and dec_peek_slot unpack a slot before anything else
// reads it, and no other function of the engine takes or gives a packed entry.
constexpr int8_t kDecPacked = 0x7E;

inline bool dec_is_packed(const DecimalEntry& e) { return e.kind == kDecPacked; }

// Turns a packed slot into the normalised, clean entry of the same value.
void dec_unpack_slot(DecimalEntry& e);

inline void dec_unpack(DecimalEntry& e) {
    if (__builtin_expect(dec_is_packed(e), 0)) dec_unpack_slot(e);
}

// The operations on slots are in decimal_packed_ops.h:
//   dec_push_decimal, dec_push_pdecimal (slot, field, size, places): a field of 1..16
//     bytes with 0..31 places goes into the slot in packed form, any other as
//     dec_load_decimal (dec_load_pdecimal) loads it; the value is the one those give.
//   dec_pop_decimal, dec_pop_pdecimal (slot, field, size, places): the slot's value
//     (packed or not) stored as dec_store_decimal (dec_store_pdecimal) stores it.
//   dec_add_slots (a, b, subtract), dec_mul_slots (a, b): a := a + b (a - b) and
//     a := a * b on slots, either of which may be packed, with the results of dec_add
//     and dec_mul. Two packed operands give a packed result when it has at most 32
//     digits and 32 places; a sum with a 33rd digit, and a product of factors above 16
//     digits or with more than 32 places, go through the unpacked entries (below), and b
//     may be left unpacked.

// The same on the unpacked entries: each unpacks what is packed first.
void dec_store_unpacked(DecimalEntry& slot, void* field, int32_t size, int32_t places, bool ibm);
void dec_add_unpacked(DecimalEntry& a, DecimalEntry& b, bool subtract);
void dec_mul_unpacked(DecimalEntry& a, DecimalEntry& b);

}  // namespace t60
