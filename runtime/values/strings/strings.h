// strings.h - the text algorithms of the language's fixed-length strings, on
// (pointer, length) buffers: stores into STRING, CSTRING and PSTRING variables,
// clipping, SUB, alignment, ALL, INSTRING and NUMERIC.
#pragma once
#include <cstddef>
#include <cstdint>

namespace t60 {

// Stores a text into a STRING variable of dst_len bytes: the first min(lengths) bytes
// are copied (source and destination may overlap) and the rest is blank-padded.
// A null source fills the whole variable: with blanks when src_len is 0, with 0x00
// when it is negative, with 0xFF when it is positive (CLEAR(s), CLEAR(s,-1),
// CLEAR(s,1)). A dst_len of 0 or less stores nothing; a negative src_len with a source
// counts as 0.
void store_string(char* dst, int32_t dst_len, const char* src, int32_t src_len);

// Stores a text into a CSTRING of `size` bytes: at most size-1 bytes, then a NUL, no
// padding. A null source with a positive length fills size-1 bytes with 0xFF; any
// other null source stores the empty text. A size of 0 or less stores nothing.
void store_cstring(char* dst, int32_t size, const char* src, int32_t src_len);

// Stores a text into a PSTRING of `size` bytes: byte 0 gets the count, the bytes from
// 1 on the text; the bytes after the text are not touched. The count is at most
// size-1 and at most 255 (what the length byte can hold). A null source stores the
// empty text for length 0, and otherwise fills count bytes with 0x00 (negative) or
// 0xFF (positive) and sets the count to the full capacity.
void store_pstring(char* dst, int32_t size, const char* src, int32_t src_len);

// Copies the first unit (unit_size bytes) of an array over the following count-1 units.
void duplicate_unit(void* array, int32_t unit_size, int32_t count);

// The length of a text without its trailing blanks (only 0x20 is a blank).
std::size_t clipped_length(const char* text, std::size_t len);

// Removes the trailing blanks of a NUL-terminated text by moving its NUL; returns the
// new length (0 for null).
std::size_t clip_cstring(char* text);

// The part of a text that SUB(text, start, length) gives, as an offset and a count.
// start > 0 counts from 1, limited to the length; start < 0 counts from the end (-1 is
// the last byte), limited below to the first byte; start 0 is taken as 1. A negative
// length means the rest of the text. The result is never longer than what is there.
struct TextRange {
    std::size_t offset;
    std::size_t count;
};
TextRange sub_range(std::size_t len, int32_t start, int32_t length);

// LEFT, RIGHT and CENTER in a field of `width` bytes. The result is `width` blanks
// with text[from, from+count) placed at `at`. The content is the text without its
// leading blanks (LEFT), without its trailing blanks (RIGHT) or without both (CENTER);
// content longer than the width is cut (LEFT keeps the front, RIGHT the end, CENTER
// drops (c-w+1)/2 bytes in front); shorter content is placed at 0, at w-c, or at
// (w-c+1)/2. An empty or all-blank text gives only blanks.
enum class Alignment { left, right, center };
struct AlignPlan {
    std::size_t from;
    std::size_t count;
    std::size_t at;
};
AlignPlan align_plan(Alignment how, const char* text, std::size_t len, std::size_t width);

// Writes `n` bytes of `pattern` repeated from its first byte; an empty pattern is one
// blank.
void fill_pattern(char* out, std::size_t n, const char* pattern, std::size_t pattern_len);

// INSTRING(sub, text, step, start): the number of the first match, 0 when there is none.
//   - 0 when sub is empty, longer than text, or start < 1; step 0 means sub's length;
//   - step > 0: candidates start-1, start-1+step, ... while sub fits; a match at offset
//     p gives p / step + 1 (the 1-based position for step 1);
//   - a one-byte sub with step -1 searches backwards from start-1 (or from the last
//     byte when start lies past the end) and gives the 1-based position; other negative
//     steps with a one-byte sub give 0;
//   - a longer sub with a negative step tries start-1, start-1+step, ... backwards
//     down to the first byte, passing over the positions at which it does not fit, and
//     gives the 1-based position.
// Step 1 searches a text of at least 256 bytes for a sub of at least 4 bytes with a
// 256-entry skip table, and a one-byte sub with memchr.
int32_t instring(const char* text, std::size_t len, const char* sub, std::size_t sub_len,
                 int32_t step, int32_t start);

// The index of the first occurrence of sub in text (Horspool with a skip table over
// the first min(sub_len, 255) bytes), or len when there is none. sub_len must be >= 1.
std::size_t horspool_find(const char* text, std::size_t len, const char* sub, std::size_t sub_len);

// NUMERIC: the text without trailing blanks, cut at 39 bytes, is not empty and is a
// number in its entirety as the C strtod reads one: leading white space, an optional
// sign, digits with at most one point (at least one digit), an optional exponent (e or
// E, optional sign, digits). Any other byte, a NUL included, makes it not numeric.
bool is_numeric_text(const char* text, std::size_t len);

}  // namespace t60
