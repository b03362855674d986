// char_class.h - character classes and case conversion by the locale tables.
#pragma once
#include <cstddef>

#include "values/strings/locale_tables.h"

namespace t60 {

// Replaces every lower-case byte by its upper-case partner (and the reverse for
// lower_text); other bytes are left as they are.
void upper_text(const LocaleTables& tables, char* text, std::size_t len);
void lower_text(const LocaleTables& tables, char* text, std::size_t len);

inline unsigned char upper_char(const LocaleTables& t, unsigned char c) { return t.to_upper[c]; }
inline unsigned char lower_char(const LocaleTables& t, unsigned char c) { return t.to_lower[c]; }
inline bool is_upper_char(const LocaleTables& t, unsigned char c) { return (t.classes[c] & kClassUpper) != 0; }
inline bool is_lower_char(const LocaleTables& t, unsigned char c) { return (t.classes[c] & kClassLower) != 0; }
// A letter is a byte with a case partner.
inline bool is_alpha_char(const LocaleTables& t, unsigned char c) { return t.partners[c] != 0; }
inline bool is_alnum_char(const LocaleTables& t, unsigned char c) { return t.classes[c] != 0; }

}  // namespace t60
