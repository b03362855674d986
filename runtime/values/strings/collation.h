// collation.h - ordering of texts by the locale's collation weights and digraphs.
#pragma once
#include <cstddef>
#include <cstdint>

#include "values/strings/locale_tables.h"

namespace t60 {

// Orders text a against text b as the language compares strings: byte by byte, a text
// that is exhausted reading as blanks (so trailing blanks never matter), the first
// differing pair deciding by the difference of their weights. A byte of the digraph
// table reads as its two-character expansion. Returns a value whose sign is the order;
// callers test only the sign.
int compare_text(const LocaleTables& tables, const char* a, std::size_t a_len, const char* b,
                 std::size_t b_len);

inline int compare_text(const char* a, std::size_t a_len, const char* b, std::size_t b_len) {
    return compare_text(process_locale(), a, a_len, b, b_len);
}

// The loops that look for the first difference, by instruction set. The best the
// processor offers is chosen at the first comparison; tests choose each in turn (the
// choice is process-wide). False when the processor lacks the set.
enum class CompareLoop { plain, sse2, avx2, best };
bool choose_compare_loop(CompareLoop loop);

// Compares exactly n bytes by weight (no blank padding, no digraphs).
int compare_weights(const LocaleTables& tables, const unsigned char* a, const unsigned char* b,
                    std::size_t n);
// Compares exactly n bytes by the weights of their upper-case forms.
int compare_weights_upper(const LocaleTables& tables, const unsigned char* a,
                          const unsigned char* b, std::size_t n);

// The weights of the first (at most 4) bytes of a text packed into one value, each
// further byte shifted in at the low end ("AB" gives weight(A) << 8 | weight(B)).
uint32_t collation_value(const LocaleTables& tables, const char* text, std::size_t len);
// The text whose collation value is `value`: one byte per weight from the highest
// non-zero byte of the value down to its lowest; 0 gives the empty text. Writes at most
// 4 bytes to `out` and returns their number.
std::size_t collation_text(const LocaleTables& tables, uint32_t value, char* out);

}  // namespace t60
