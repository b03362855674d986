// string_entries.h - the string operations on value-stack entries: what SUB, CLIP,
// alignment, ALL, case conversion, comparison and the truth test do to an entry's text
// and to its storage.
//
// Each operation first makes the entry a plain string (value_stack.h). Borrowed text is
// never written through: an operation that changes bytes works on an owned or inline
// copy. An operation that only shortens the text re-aims a borrowed entry, moves an
// inline one to the front of its buffer, and keeps an owned block when the part starts
// at its front. Failure of an allocation is stated with each operation; none raises.
#pragma once
#include <cstdint>
#include "values/stack/value_stack.h"
#include "values/strings/strings.h"

namespace t60 {

// SUB(e, start, length) in place (sub_range gives the part). A part of an owned block
// that does not start at its front is copied, inline when it fits; when the copy
// cannot be allocated the result is the empty string.
void sub_entry(StackEntry& e, int32_t start, int32_t length);

// CLIP: the text without its trailing blanks; an ASTRING (which has none) is left as it
// is. Nothing is copied.
void clip_entry(StackEntry& e);

// LEFT, RIGHT or CENTER in a field of width bytes (negative: the text's own length).
// A result of up to 24 bytes is built inline; a longer one that cannot be allocated
// leaves the entry as it was.
void align_entry(StackEntry& e, Alignment how, int32_t width);

// ALL: the text (a pattern; empty counts as one blank) repeated to exactly count bytes
// (negative: 0). Inline up to 24 bytes; a longer result that cannot be allocated gives
// the empty string.
void repeat_entry(StackEntry& e, int32_t count);

// UPPER and LOWER in place by the locale's case partners; a borrowed text is copied
// first, and when the copy cannot be allocated the entry is left as it was. An ASTRING
// becomes its upper-case atom under UPPER (and stays when that cannot be made).
void upper_entry(StackEntry& e);
void lower_entry(StackEntry& e);

// The order of left against right (negative, 0, positive): the same atom is equal at
// once; when a BSTRING or VARIANT takes part the platform's variant comparison decides;
// otherwise the collation of the two texts. Both entries may be made plain strings.
int compare_entries(StackEntry& left, StackEntry& right);

// The variant comparison, installed by the Windows build (no such entry exists natively).
extern int (*g_variant_compare)(StackEntry& left, StackEntry& right);

// The truth of an entry: it holds a non-blank character (an ASTRING: it is not the null
// atom; a null BSTRING: false).
bool entry_truth(StackEntry& e);

// --- on the stack (stack effects as in the public header; each may raise the stack's
// faults)

// -2: the order of the second against the top.
int pop_compare(ValueStack& stack);
// -1: the order of the remaining top against the popped one.
int compare_with_top(ValueStack& stack);
// -1: the truth of the top.
bool pop_truth(ValueStack& stack);
// -2: INSTRING(top, second, step, start) (see instring).
int pop_instring(ValueStack& stack, int32_t step, int32_t start);
// -(count+1): the number of the first of the count items below the top (item 1 just
// below it) that equals the top, 0 for none; a negative count is 0.
int pop_inlist(ValueStack& stack, int32_t count);
// -1: the length of the top (entry_length).
uint32_t pop_length(ValueStack& stack);
// -1: NUMERIC of the top (is_numeric_text).
bool pop_numeric(ValueStack& stack);
// -1: VAL of the top: its first byte, 32 for the empty text.
int pop_first_byte(ValueStack& stack);

}  // namespace t60
