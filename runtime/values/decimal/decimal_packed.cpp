// decimal_packed.cpp - unpacking a packed decimal stack slot, and the operations on
// slots that do not stay packed.
#include "values/decimal/decimal_packed.h"
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_memory.h"
#include "values/decimal/decimal_words.h"

namespace t60 {

using namespace decw;

// The coefficient is read with block before put_window overwrites the digit bytes, and the places
// are taken from low first.
void dec_unpack_slot(DecimalEntry& e) {
    __m128i lo, hi;
    digits_of_bcd(block(e, 0), lo, hi);
    // Nibble j is the digit of 10^(j - places), so it lands at index o + j; with 2 places, nibble
    // 0 goes to kDecUnits - 2.
    const int o = kDecUnits - e.low, sign = e.sign;
    put_window(e, lo, hi, o);
    // One mask bit per digit: lo's sixteen in bits 0-15, hi's in bits 16-31.
    finish_from_window(e, sign, nonzero_bytes(lo) | nonzero_bytes(hi) << 16, o);
}

void dec_store_unpacked(DecimalEntry& slot, void* field, int32_t size, int32_t places, bool ibm) {
    dec_unpack(slot);
    if (ibm) dec_store_pdecimal(slot, field, size, places);
    else dec_store_decimal(slot, field, size, places);
}

void dec_add_unpacked(DecimalEntry& a, DecimalEntry& b, bool subtract) {
    dec_unpack(a);
    dec_unpack(b);
    dec_add(a, b, subtract);
}

// Both operands are unpacked, so b stays unpacked after the product.
void dec_mul_unpacked(DecimalEntry& a, DecimalEntry& b) {
    dec_unpack(a);
    dec_unpack(b);
    dec_mul(a, b);
}

}  // namespace t60
