// strings_core_test.cpp - the text engines: stores into STRING, CSTRING and PSTRING,
// clipping, SUB, alignment, ALL, INSTRING (against a plain reference search) and NUMERIC.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "values/strings/strings.h"
#include "values/strings/text_bytes.h"

namespace t60 {
namespace {

// Prints bytes 32 to 126 as they are and every other byte as \x with its high and low nibble in
// upper-case hex, all inside quotes, so failure messages show blanks, tabs and zero bytes; byte 9
// becomes \x09.
std::string show(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 32 && c < 127) out += static_cast<char>(c);
        else out += "\\x" + std::string(1, "0123456789ABCDEF"[c >> 4]) + "0123456789ABCDEF"[c & 15];
    }
    return "\"" + out + "\"";
}

// Each row stores src_len bytes of src into a dst_len field: shorter text is padded with blanks
// and longer text is cut. A null source fills the whole field with blanks for length 0, bytes 0xFF
// for 1 and zero bytes for -1.
TEST(StoreString, CopiesCutsPadsAndClears) {
    struct Row { int index; int32_t dst_len; const char* src; int32_t src_len; std::string expected; };
    const Row rows[] = {
        {1, 5, "abc", 3, "abc  "},
        {2, 5, "abcdefg", 7, "abcde"},
        {3, 5, nullptr, 0, "     "},
        {4, 5, nullptr, 1, std::string(5, '\xFF')},
        {5, 5, nullptr, -1, std::string(5, '\0')},
        {6, 3, "abc", -4, "   "},  // a negative length with a source counts as empty
        {7, 40, "0123456789abcdefghij0123456789", 30, "0123456789abcdefghij0123456789          "},
        {8, 1, "xyz", 3, "x"},
    };
    for (const Row& r : rows) {
        // The two extra '#' bytes after the field catch any write past dst_len, because the whole
        // buffer must equal the expected field followed by "##".
        std::string dst(static_cast<std::size_t>(r.dst_len) + 2, '#');
        store_string(dst.data(), r.dst_len, r.src, r.src_len);
        EXPECT_EQ(dst, r.expected + "##") << "row " << r.index;
    }
    // A destination length of zero or below must write nothing, so all four bytes keep their
    // letters.
    char untouched[4] = {'a', 'b', 'c', 'd'};
    store_string(untouched, 0, "zz", 2);
    store_string(untouched, -3, "zz", 2);
    EXPECT_EQ(std::string(untouched, 4), "abcd");
}

TEST(StoreString, OverlappingSourceAndDestination) {
    // Every length of copy from 1 to 70 bytes, moved one byte up and one byte down.
    for (int n = 1; n <= 70; ++n) {
        std::string buf(80, '.');
        // The letters cycle through A to Z, so within 70 bytes a byte copied in the wrong order
        // lands next to a different letter and the comparison fails.
        for (int i = 0; i < 80; ++i) buf[i] = static_cast<char>('A' + i % 26);
        std::string expected_up = buf, expected_down = buf;
        // std::memmove gives the expected result for overlapping ranges; a front-to-back copy one
        // byte upward would instead repeat 'A' over the whole field.
        std::memmove(&expected_up[1], &buf[0], n);
        std::string up = buf;
        // Source and destination lengths are both n, so no padding is written and only the order
        // of the copy decides the result.
        store_string(&up[1], n, &up[0], n);
        EXPECT_EQ(up, expected_up) << "up " << n;
        std::memmove(&expected_down[0], &buf[1], n);
        std::string down = buf;
        store_string(&down[0], n, &down[1], n);
        EXPECT_EQ(down, expected_down) << "down " << n;
    }
}

// Each row expects at most size minus one bytes followed by a terminator: "abcdef" into 4 bytes
// gives "abc" and a zero byte. A null source with 1 fills the text bytes with 0xFF, and with 0 or
// -1 it leaves an empty string. Trailing blanks are kept.
TEST(StoreCString, CopiesAtMostSizeMinusOneAndTerminates) {
    struct Row { int index; int32_t size; const char* src; int32_t src_len; std::string expected; };
    const Row rows[] = {
        {1, 6, "abc", 3, std::string("abc\0", 4)},
        {2, 4, "abcdef", 6, std::string("abc\0", 4)},
        {3, 4, nullptr, 1, std::string("\xFF\xFF\xFF\0", 4)},
        {4, 4, nullptr, 0, std::string("\0", 1)},
        {5, 4, nullptr, -1, std::string("\0", 1)},
        {6, 1, "abc", 3, std::string("\0", 1)},
        {7, 5, "ab  ", 4, std::string("ab  \0", 5)},  // no clipping
    };
    for (const Row& r : rows) {
        std::string dst(static_cast<std::size_t>(r.size), '#');
        store_cstring(dst.data(), r.size, r.src, r.src_len);
        // Only the bytes up to and including the terminator are compared; what follows it in the
        // buffer is not checked.
        EXPECT_EQ(dst.substr(0, r.expected.size()), r.expected) << "row " << r.index;
    }
    char keep = '#';
    // A size of zero leaves no room even for the terminator, so the byte must stay '#'.
    store_cstring(&keep, 0, "abc", 3);
    EXPECT_EQ(keep, '#');
}

// The first byte takes the text length and the text follows; bytes beyond that length keep their
// '#'. A null source with -1 or 1 fills size minus one bytes with zero or 0xFF and records that
// count, 3 for a 4-byte field.
TEST(StorePString, LengthByteThenText) {
    struct Row { int index; int32_t size; const char* src; int32_t src_len; std::string expected; };
    const Row rows[] = {
        {1, 6, "abc", 3, std::string("\x03" "abc##", 6)},  // bytes after the text untouched
        {2, 4, "abcdef", 6, std::string("\x03" "abc", 4)},
        {3, 4, nullptr, 0, std::string("\x00###", 4)},
        {4, 4, nullptr, -1, std::string("\x03\0\0\0", 4)},
        {5, 4, nullptr, 1, std::string("\x03\xFF\xFF\xFF", 4)},
    };
    for (const Row& r : rows) {
        std::string dst(static_cast<std::size_t>(r.size), '#');
        store_pstring(dst.data(), r.size, r.src, r.src_len);
        EXPECT_EQ(dst, r.expected) << "row " << r.index;
    }
    // The length byte holds at most 255: a 300-byte PSTRING takes 255 bytes of text.
    std::string big(300, '#'), text(400, 'x');
    // The 400-byte source is cut to 255 bytes, not to the 299 the field could hold, so byte 256
    // must keep its '#'.
    store_pstring(big.data(), 300, text.data(), 400);
    EXPECT_EQ(static_cast<unsigned char>(big[0]), 255);
    EXPECT_EQ(big.substr(1, 255), std::string(255, 'x'));
    EXPECT_EQ(big[256], '#');
    // The 0xFF fill of a null source obeys the same 255-byte limit.
    store_pstring(big.data(), 300, nullptr, 1);
    EXPECT_EQ(static_cast<unsigned char>(big[0]), 255);
    EXPECT_EQ(big[256], '#');
}

// duplicate_unit copies the first unit bytes over the following units until count units in all
// hold the same bytes.
TEST(Duplicate, ReplicatesTheFirstUnit) {
    for (int unit : {1, 3, 8}) {
        for (int count : {0, 1, 2, 5, 17}) {
            // The array has room for one unit more than count needs, marked 0xEE, so a copy that
            // runs one unit too far shows up.
            std::vector<unsigned char> array(static_cast<std::size_t>(unit * (count + 1)), 0xEE);
            for (int i = 0; i < unit; ++i) array[i] = static_cast<unsigned char>(i + 1);
            duplicate_unit(array.data(), unit, count);
            for (int k = 0; k < unit * (count + 1); ++k) {
                // The expected prefix covers count units, but at least the one original unit when
                // count is 0. With unit 3 and count 2 the bytes are 1,2,3,1,2,3 and the last three
                // stay 0xEE.
                unsigned char expected = (k < unit * (count < 1 ? 1 : count)) ? static_cast<unsigned char>(k % unit + 1) : 0xEE;
                ASSERT_EQ(array[k], expected) << "unit " << unit << " count " << count << " byte " << k;
            }
        }
    }
}

TEST(Clip, OnlyBlanksAreRemoved) {
    // Every alignment of texts with 0-20 trailing blanks.
    std::string storage(64, 'x');
    // The 64-byte buffer holds the largest case, offset 7 plus 5 letters plus 20 blanks, which is
    // 32 bytes.
    for (std::size_t offset = 0; offset < 8; ++offset) {
        for (std::size_t body = 0; body < 6; ++body) {
            for (std::size_t blanks = 0; blanks <= 20; ++blanks) {
                std::string s = std::string(body, 'a') + std::string(blanks, ' ');
                std::memcpy(&storage[offset], s.data(), s.size());
                // Whatever the start address and blank count, the clipped length must equal the
                // number of letters, including 0 for a text of only blanks.
                ASSERT_EQ(clipped_length(&storage[offset], s.size()), body)
                    << "offset " << offset << " text " << show(s);
            }
        }
    }
    // Only the blank is removable: a trailing tab or a zero byte ends the clipping, so "ab\0 "
    // keeps 3 bytes.
    EXPECT_EQ(clipped_length("ab\t", 3), 3u);
    EXPECT_EQ(clipped_length("ab\0 ", 4), 3u);
    // A null pointer gives 0 whatever length is passed.
    EXPECT_EQ(clipped_length(nullptr, 5), 0u);
    char c[] = "abc   ";
    // clip_cstring writes a terminator right after the last non-blank byte and returns the new
    // length; a string of only blanks becomes empty with length 0.
    EXPECT_EQ(clip_cstring(c), 3u);
    EXPECT_STREQ(c, "abc");
    char blank[] = "   ";
    EXPECT_EQ(clip_cstring(blank), 0u);
    EXPECT_STREQ(blank, "");
    EXPECT_EQ(clip_cstring(nullptr), 0u);
}

// sub_range turns a 1-based start and a length into an offset and count inside the text. A
// negative start counts from the end, so -2 on six bytes is position 5 and gives "EF". A start of
// 0, or one before the first byte, is taken as 1. A negative length runs to the end. The count is
// cut to what remains, so 10 bytes from position 5 give "EF".
TEST(Sub, RangesOfStartAndLength) {
    struct Row { int index; const char* text; int32_t start, length; const char* expected; };
    const Row rows[] = {
        {1, "ABCDEF", -2, 5, "EF"},   {2, "ABCDEF", 5, 10, "EF"},   {3, "ABCDEF", 7, 2, ""},
        {4, "ABCDEF", 2, 3, "BCD"},   {5, "ABCDEF", 1, -1, "ABCDEF"}, {6, "ABCDEF", 3, -5, "CDEF"},
        {7, "ABCDEF", -10, 2, "AB"},  {8, "ABCDEF", 0, 2, "AB"},    {9, "ABCDEF", 2, 0, ""},
        {10, "", 1, 5, ""},           {11, "ABCDEF", 100, 1, ""},   {12, "ABCDEF", -6, 1, "A"},
        {13, "ABCDEF", INT32_MIN, 3, "ABC"}, {14, "ABCDEF", INT32_MAX, 3, ""},
        {15, "ABCDEF", 1, INT32_MAX, "ABCDEF"},
    };
    for (const Row& r : rows) {
        std::string text = r.text;
        TextRange range = sub_range(text.size(), r.start, r.length);
        // The range must lie inside the text before substr uses it, including for the rows with
        // INT32_MIN and INT32_MAX as start or length.
        ASSERT_LE(range.offset + range.count, text.size()) << "row " << r.index;
        EXPECT_EQ(text.substr(range.offset, range.count), r.expected)
            << "row " << r.index << ": SUB(" << r.text << ", " << r.start << ", " << r.length << ")";
    }
}

// Applies a plan to a field of width blanks: plan.count bytes of text from plan.from are copied to
// plan.at, so the plan alone decides which part of the text shows and where.
std::string aligned(Alignment how, const std::string& text, std::size_t width) {
    AlignPlan plan = align_plan(how, text.data(), text.size(), width);
    std::string out(width, '?');
    std::memset(out.data(), ' ', width);
    // With a zero count nothing is copied, so an empty text is never indexed.
    if (plan.count) std::memcpy(&out[plan.at], &text[plan.from], plan.count);
    return out;
}

// Left drops leading blanks and cuts on the right; right drops trailing blanks and cuts on the
// left. Center strips both and puts the larger share of the spare room on the left: "ab" in 5 has
// 3 spare, giving 2 blanks before and 1 after. "abcdef" in 3 loses 2 bytes in front and 1 behind,
// giving "cde". Blanks inside the text stay.
TEST(Align, LeftRightCenter) {
    using A = Alignment;
    struct Row { int index; A how; const char* text; std::size_t width; const char* expected; };
    const Row rows[] = {
        {1, A::left, "  ab", 5, "ab   "},     {2, A::right, "ab  ", 5, "   ab"},
        {3, A::center, "ab", 5, "  ab "},     {4, A::center, "abcdef", 3, "cde"},
        {5, A::left, "abcdef", 3, "abc"},     {6, A::right, "abcdef", 3, "def"},
        {7, A::left, "", 4, "    "},          {8, A::center, "    ", 3, "   "},
        {9, A::right, "abc", 0, ""},          {10, A::left, " a b ", 6, "a b   "},
        {11, A::right, " a b ", 6, "   a b"},  {12, A::center, "  ab  ", 6, "  ab  "},
        {13, A::center, "abc", 6, "  abc "},   {14, A::center, "abcde", 4, "bcde"},
        {15, A::left, "ab  ", 3, "ab "},       {16, A::right, "  ab", 3, " ab"},
        {17, A::center, " xy ", 2, "xy"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(aligned(r.how, r.text, r.width), r.expected) << "row " << r.index << " " << show(r.text);
    }
}

// fill_pattern repeats the pattern across n bytes and cuts the last copy: "ab" over 5 gives
// "ababa", and 95 bytes of the ten digits give nine full copies plus "01234". An empty pattern
// gives blanks.
TEST(All, RepeatsThePattern) {
    struct Row { int index; const char* pattern; std::size_t n; std::string expected; };
    const Row rows[] = {
        {1, "ab", 5, "ababa"}, {2, "", 3, "   "}, {3, "x", 30, std::string(30, 'x')},
        {4, "abc", 2, "ab"},   {5, "abc", 0, ""},
        {6, "0123456789", 95, "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123"
                              "4"},
    };
    for (const Row& r : rows) {
        std::string out(r.n, '?');
        fill_pattern(out.data(), r.n, r.pattern, std::strlen(r.pattern));
        EXPECT_EQ(out, r.expected) << "row " << r.index;
    }
}

// Positive steps try offsets start-1, start-1+step and so on, and return the matching offset
// divided by step plus one: "ab" in "xxyyab" with step 2 is found at offset 4, giving 3. Step 0
// steps by the sub's length. An empty or too long sub, or a start below 1, gives 0. Negative steps
// walk backward from start-1, skip offsets where the sub does not fit, and return the 1-based
// offset; step -2 from start 5 in "xabab" visits 4, 2 and 0 and never sees offset 3.
TEST(Instring, Examples) {
    struct Row { int index; const char* sub; const char* text; int32_t step, start, expected; };
    const Row rows[] = {
        {1, ".", "a.b.c", 1, 1, 2},    {2, ".", "a.b.c", 1, 3, 4},    {3, ".", "a.b.c", -1, 5, 4},
        {4, "ab", "xxyyab", 2, 1, 3},  {5, "", "abc", 1, 1, 0},       {6, "abcd", "abc", 1, 1, 0},
        {7, "a", "abc", 1, 0, 0},      {8, "a", "abc", 1, -3, 0},     {9, "b", "abc", 0, 1, 2},
        {10, "ab", "xxab", 0, 1, 2},   {11, "ab", "xabx", 0, 1, 0},   {12, "c", "abc", 1, 4, 0},
        {13, ".", "a.b.c", -2, 5, 0},  {14, ".", "a.b.c", -1, 100, 4}, {15, "a", "a.b.c", -1, 1, 1},
        {16, "ab", "abxab", -1, 5, 4}, {17, "ab", "abxab", -1, 3, 1},  {18, "ab", "abxab", -1, 100, 4},
        {19, "ab", "abxab", -2, 3, 1}, {20, "ab", "xabab", -2, 5, 0},  {21, "cd", "abcdcd", 2, 2, 0},
        {22, "cd", "abcdcd", 2, 1, 2}, {23, "aa", "aaaa", 1, 2, 2},    {24, "x", "abc", -1, 3, 0},
        {25, "bc", "abc", 3, 2, 1},    {26, "abc", "abc", 1, 1, 1},   {27, "abc", "abc", 1, 2, 0},
    };
    for (const Row& r : rows) {
        int32_t got = instring(r.text, std::strlen(r.text), r.sub, std::strlen(r.sub), r.step, r.start);
        EXPECT_EQ(got, r.expected) << "row " << r.index << ": INSTRING(" << r.sub << ", " << r.text << ", "
                                   << r.step << ", " << r.start << ")";
    }
}

// The plain definition: candidates start-1, +step ... while the sub fits.
int32_t reference_instring(const std::string& text, const std::string& sub, int32_t step, int32_t start) {
    // Only steps of 0 and above are handled, which covers every step the randomized test passes.
    // The early checks keep the loop from running for an empty sub, a too long sub or a start
    // below 1.
    if (sub.empty() || sub.size() > text.size() || start < 1) return 0;
    if (step == 0) step = static_cast<int32_t>(sub.size());
    // p is 64-bit, so start - 1 plus the sub length cannot wrap.
    for (int64_t p = start - 1; p + static_cast<int64_t>(sub.size()) <= static_cast<int64_t>(text.size()); p += step) {
        // p / step + 1 is the count instring reports: a match at offset 4 with step 2 gives 3.
        if (text.compare(static_cast<std::size_t>(p), sub.size(), sub) == 0) return static_cast<int32_t>(p / step + 1);
    }
    return 0;
}

TEST(Instring, SkipTableSearchAgreesWithPlainSearch) {
    // The fixed seed makes every round repeatable, and the failure message names the round and its
    // parameters.
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        // Small alphabets make partial matches and repeated bytes common.
        int alphabet = 2 + static_cast<int>(rng() % 4);
        std::size_t len = 200 + rng() % 2000;
        std::string text(len, 'a');
        for (char& c : text) c = static_cast<char>('a' + rng() % alphabet);
        // Every tenth round allows subs of up to 400 bytes and the others up to 12, so both short
        // and long patterns meet the search.
        std::size_t m = 1 + rng() % (round % 10 == 0 ? 400 : 12);
        std::string sub;
        // Half the rounds cut the sub out of the text itself so that a match exists, provided the
        // sub is shorter than the text; the rest build it at random and often find nothing.
        if (rng() % 2 && m < len) {
            sub = text.substr(rng() % (len - m + 1), m);
        } else {
            sub.assign(m, 'a');
            for (char& c : sub) c = static_cast<char>('a' + rng() % alphabet);
        }
        int32_t start = 1 + static_cast<int32_t>(rng() % 50);
        // Every seventh round uses a step of 0 to 4, which covers step 0 and multi-byte steps; the
        // others step by 1.
        int32_t step = round % 7 == 0 ? static_cast<int32_t>(rng() % 5) : 1;
        int32_t got = instring(text.data(), len, sub.data(), m, step, start);
        int32_t want = reference_instring(text, sub, step, start);
        ASSERT_EQ(got, want) << "round " << round << " len " << len << " sub " << sub << " step " << step
                             << " start " << start;
    }
}

// horspool_find returns the offset of the first match, or the text length when there is none.
TEST(Instring, HorspoolFindsMatchesAtTheEdges) {
    std::string text(1000, 'x');
    const std::string sub = "abcdefghij";
    EXPECT_EQ(horspool_find(text.data(), text.size(), sub.data(), sub.size()), text.size());
    for (std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{500}, std::size_t{989}, std::size_t{990}}) {
        std::string t = text;
        // Every listed offset fits, since 990 plus 10 is exactly 1000, so the pattern sits at the
        // very start and at the very end of the text.
        if (at + sub.size() <= t.size()) t.replace(at, sub.size(), sub);
        std::size_t expected = at + sub.size() <= t.size() ? at : t.size();
        EXPECT_EQ(horspool_find(t.data(), t.size(), sub.data(), sub.size()), expected) << "at " << at;
    }
    // A pattern longer than the 255-byte window must still match as a whole.
    std::string long_sub(300, 'q');
    // With its different last byte, the pattern agrees with every run of 'q' on its first 299
    // bytes, so only that last byte tells a match from a near miss.
    long_sub[299] = 'z';
    std::string t(2000, 'q');
    t.replace(1500, 300, long_sub);
    EXPECT_EQ(horspool_find(t.data(), t.size(), long_sub.data(), long_sub.size()), 1500u);
    // Turning the 'z' at 1500 + 299 back into 'q' leaves runs that match all but the last byte,
    // and the search must report no match.
    t[1799] = 'q';
    EXPECT_EQ(horspool_find(t.data(), t.size(), long_sub.data(), long_sub.size()), t.size());
}

TEST(Instring, LongTextsSearchedInTwoHalvesAgreeWithFind) {
    // From 4096 window starts on, the two halves are searched side by side: matches in
    // either half, in both, at the seam and at the ends must all give the first one.
    std::mt19937 rng(4242);
    for (int round = 0; round < 400; ++round) {
        std::size_t len = 4200 + rng() % 20000;
        int alphabet = 2 + static_cast<int>(rng() % 3);
        std::string text(len, 'a');
        for (char& c : text) c = static_cast<char>('a' + rng() % alphabet);
        std::size_t m = 4 + rng() % (round % 5 == 0 ? 300 : 12);
        std::string sub(m, 'x');
        for (char& c : sub) c = static_cast<char>('a' + rng() % alphabet);
        // The alphabet here is only 'a' to 'c', so 'Z' occurs in the text only where a copy of the
        // sub has been placed.
        sub[m / 2] = 'Z';  // absent from the text unless placed
        // last is the final offset where the sub fits, and seam is the middle of the offsets 0 to
        // last. The six places are the start, the seam, the offset right after it, the end, and
        // one random offset in each half.
        const std::size_t last = len - m, seam = last / 2;
        const std::size_t places[] = {0, seam, seam + 1, last, rng() % (seam + 1), seam + 1 + rng() % (last - seam)};
        // Zero to two copies are placed and may overlap one another, so the expected answer comes
        // from std::string::find on the finished text; zero copies test the no-match result.
        int count = static_cast<int>(rng() % 3);
        for (int k = 0; k < count; ++k) text.replace(places[rng() % 6], m, sub);
        std::size_t want = text.find(sub);
        // npos becomes len, the no-match value of horspool_find.
        if (want == std::string::npos) want = len;
        ASSERT_EQ(horspool_find(text.data(), len, sub.data(), m), want) << "round " << round << " len " << len << " m " << m;
    }
}

// The whole text must form one number. Blanks and tabs may lead, but only blanks may trail, and at
// least one digit is needed. An exponent needs digits after its sign, and hex, infinity, commas, a
// second sign or point, and embedded zero bytes all fail.
TEST(Numeric, StrtodGrammarOverTheWholeText) {
    struct Row { int index; std::string text; bool expected; };
    const Row rows[] = {
        {1, "12.5   ", true},  {2, "12a", false},     {3, "    ", false},   {4, "", false},
        {5, " -3", true},      {6, "+.5", true},      {7, "1.", true},     {8, ".", false},
        {9, "1e5", true},      {10, "1e", false},     {11, "1e+", false},  {12, "2.5E-3", true},
        {13, "- 3", false},    {14, "1,5", false},    {15, "\t7", true},   {16, "7\t", false},
        {17, std::string("12\0", 3), false},          {18, "0x10", false}, {19, "inf", false},
        // Only the first 39 bytes count.
        {20, std::string(39, '1') + "abc", true},     {21, std::string(38, '1') + "abc", false},
        {22, "--1", false},    {23, "1.2.3", false},
    };
    for (const Row& r : rows) {
        // Rows 20 and 21 show the 39-byte limit: 39 digits then "abc" passes because the letters
        // lie beyond it, while 38 digits put 'a' at the 39th byte and fail.
        EXPECT_EQ(is_numeric_text(r.text.data(), r.text.size()), r.expected) << "row " << r.index << " " << show(r.text);
    }
}

// first_mismatch returns the index of the first differing byte, or n when the buffers agree. move
// and fill must write exactly n bytes between the '#' guards, for every length from 0 to 80.
TEST(TextBytes, MismatchAndMoveAtEveryLength) {
    std::mt19937 rng(7);
    for (std::size_t n = 0; n <= 80; ++n) {
        std::string a(n, 'a');
        for (char& c : a) c = static_cast<char>(rng());
        for (std::size_t k = 0; k <= n; ++k) {
            std::string b = a;
            // XOR with 0x40 always changes the byte, so k is the first difference; when k equals n
            // the copies stay equal.
            if (k < n) b[k] = static_cast<char>(b[k] ^ 0x40);
            ASSERT_EQ(bytes::first_mismatch(reinterpret_cast<const unsigned char*>(a.data()),
                                            reinterpret_cast<const unsigned char*>(b.data()), n),
                      k)
                << "n " << n << " k " << k;
        }
        std::string dst(n + 2, '#');
        bytes::move(&dst[1], a.data(), n);
        ASSERT_EQ(dst, "#" + a + "#") << "move " << n;
        std::string f(n + 2, '#');
        bytes::fill(&f[1], 'z', n);
        ASSERT_EQ(f, "#" + std::string(n, 'z') + "#") << "fill " << n;
    }
}

}  // namespace
}  // namespace t60
