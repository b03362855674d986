// decimal_memory.h - DECIMAL and PDECIMAL fields in memory (layouts in decimal_entry.h).
#pragma once
#include <cstdint>
#include "values/decimal/decimal_entry.h"

namespace t60 {

// Type codes of the two packed kinds, as the typed-variable objects number them.
constexpr int32_t kDecTypeDecimal = 10;
constexpr int32_t kDecTypePdecimal = 11;

// Stores v into the field of size bytes with places places. The field is first zero
// (positive); places above 2*size-1 leave it so. The value is rounded half away from zero
// at the field's last place (places beyond 32 round at the 32nd); digits above the
// field's top position are dropped without notice, so 12345.678 in a 3-byte field with
// 2 places gives 345.68. A null field or a size below 1 writes nothing.
void dec_store_decimal(const DecimalEntry& v, void* field, int32_t size, int32_t places);
void dec_store_pdecimal(const DecimalEntry& v, void* field, int32_t size, int32_t places);

// Loads the field into e. A null field or a size below 1 gives zero. Digits that fall
// outside the entry's 64 positions are dropped, and a digit nibble above 9 reads as 0.
void dec_load_decimal(DecimalEntry& e, const void* field, int32_t size, int32_t places);
void dec_load_pdecimal(DecimalEntry& e, const void* field, int32_t size, int32_t places);

// CLEAR of a DECIMAL (type kDecTypeDecimal, or any other code) or PDECIMAL
// (kDecTypePdecimal) variable: value 0 zero, value > 0 the highest value (all nines,
// positive), value < 0 the lowest (all nines, negative; a DECIMAL gets sign nibble 8).
void dec_clear_field(void* field, int32_t size, int32_t type, int32_t value);

}  // namespace t60
