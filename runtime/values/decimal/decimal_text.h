// decimal_text.h - decimal numbers from and to plain text.
#pragma once
#include <cstddef>
#include <cstdint>
#include "values/decimal/decimal_entry.h"

namespace t60 {

// The longest plain text of an entry: "-", 32 integer digits, ".", 32 fraction digits.
constexpr int kDecMaxText = 66;

// Parses the number at the start of text, reading at most length bytes and stopping at
// a NUL: white space is skipped; an optional "-" makes it negative; "." or "," starts
// the fraction; "E" or "e" with an optional sign and digits scales it by that power of
// ten; the first other character ends it. Text without digits is zero, and digits that
// land outside the 64 positions are dropped (a fraction beyond 32 places is truncated,
// integer digits above 10^31 are lost). A null text is zero.
void dec_parse_text(DecimalEntry& e, const char* text, size_t length);
inline void dec_parse_cstring(DecimalEntry& e, const char* text) {
    dec_parse_text(e, text, SIZE_MAX);
}

// Writes the plain text of e to out (no NUL): an optional "-", the integer digits (at
// least one), and, when there is a fraction, "." and its digits down to the last
// non-zero one. Returns the length, or 0 with nothing written when the text would be
// longer than capacity.
int dec_to_text(const DecimalEntry& e, char* out, int capacity);

}  // namespace t60
