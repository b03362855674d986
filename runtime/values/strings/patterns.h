// patterns.h - MATCH and STRPOS (wildcards, regular expressions, soundex), QUOTE and
// UNQUOTE.
#pragma once
#include <cstddef>
#include <cstdint>
#include "values/stack/value_stack.h"
#include "values/strings/locale_tables.h"

namespace t60 {

// MATCH modes: the kind in the low bits, kMatchNoCase added to compare letters by their
// upper-case partners.
enum MatchMode : int32_t {
    kMatchWild = 0,       // "*" any run of characters, "?" any one character
    kMatchRegular = 1,    // a regular expression (below) matching the whole text
    kMatchSoundex = 2,    // equal soundex codes
    kMatchSimple = 3,     // equal texts (trailing blanks do not count)
    kMatchNoCase = 16,
};

// Regular expressions: a character stands for itself; "." any character; "[...]" a
// class ("^" first negates it, "a-z" a range, "]" first stands for itself); "\" takes
// the next character as it is; "*", "+" and "?" after an item repeat it (none or more,
// one or more, none or one); "^" at the start and "$" at the end anchor the match. A
// pattern has at most kMaxPatternItems items: the matcher runs in time proportional to
// the text's length times the pattern's, whatever they hold.
constexpr int kMaxPatternItems = 255;

// MATCH(text, pattern, mode): 1 when the text (trailing blanks removed) matches the
// pattern (trailing blanks removed) by the mode, else 0 (an invalid or too long
// pattern matches nothing).
bool match_text(const LocaleTables& tables, const char* text, size_t length, const char* pattern,
                size_t pattern_length, int32_t mode);

// STRPOS(text, pattern, mode): the 1-based position where the leftmost match of the
// regular expression begins in the text, 0 when there is none. Only kMatchNoCase of the
// mode counts.
int32_t regex_position(const LocaleTables& tables, const char* text, size_t length, const char* pattern,
                       size_t pattern_length, int32_t mode);

// The soundex code of a text: its first letter (upper case) and three digits; the
// empty text for a text without letters. out holds 5 bytes, NUL-terminated.
void soundex(const char* text, size_t length, char (&out)[5]);

// --- on the stack
// -2: MATCH of the top (the text) against the entry below it (the pattern).
int pop_match(ValueStack& stack, int32_t mode);
// -2: STRPOS of the top (the text) with the entry below it (the pattern).
int pop_strpos(ValueStack& stack, int32_t mode);
// 0: QUOTE: every single quote of the top doubled, and with a non-zero flag every "<"
// and "{" as well (the escapes of a string literal). UNQUOTE: each such pair made one
// again. When no memory can be had the top is left as it was.
void quote_top(ValueStack& stack, int32_t flag);
void unquote_top(ValueStack& stack);

}  // namespace t60
