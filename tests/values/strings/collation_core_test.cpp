// collation_core_test.cpp - comparison of texts by collation weights, with blank
// padding and digraphs; the weight comparisons and packed collation values; case maps.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "values/strings/char_class.h"
#include "values/strings/collation.h"
#include "values/strings/locale_fake_system.h"

namespace t60 {
namespace {

// The fake system locale that the WINDOWS settings read from; its order puts each lowercase letter
// just before its uppercase partner ('a' has key 1000, 'A' 1001).
const testing::FakeSystemLocale kSystem;

// Maps any int to -1, 0 or 1 without branches; for example, -3 gives 0 - 1 = -1.
int sign(int v) { return (v > 0) - (v < 0); }

// Reduced to a sign because compare_text returns a raw weight difference, which the first test
// checks as 'a' - 'd'.
int compare(const LocaleTables& t, const std::string& a, const std::string& b) {
    return sign(compare_text(t, a.data(), a.size(), b.data(), b.size()));
}

struct Row {
    int index;
    std::string a, b;
    int expected;  // sign
};

// Each row is checked both ways, so the comparison must also be antisymmetric: swapping the texts
// must negate the sign.
void check_rows(const LocaleTables& t, std::initializer_list<Row> rows, const char* table) {
    for (const Row& r : rows) {
        EXPECT_EQ(compare(t, r.a, r.b), r.expected) << table << " row " << r.index << ": \"" << r.a << "\" vs \"" << r.b << "\"";
        EXPECT_EQ(compare(t, r.b, r.a), -r.expected) << table << " row " << r.index << " reversed";
    }
}

// Row 7 gives 1 because the pad blank (0x20) outweighs 0x01; row 8 gives -1 because '!' (0x21)
// outweighs the blank. Row 9 shows bytes compare as unsigned: 0xFF is above 0x7F.
TEST(Collation, DefaultTableIsByteOrderWithBlankPadding) {
    const LocaleTables t = default_locale_tables();
    check_rows(t, {
        {1, "abc", "abc   ", 0},     {2, "abc", "abd", -1},       {3, "B", "a", -1},
        {4, "", "", 0},              {5, "", "    ", 0},          {6, "", "a", -1},
        {7, "ab", "ab\x01", 1},      {8, "ab", "ab!", -1},        {9, "a\xFF", "a\x7F", 1},
        {10, std::string(200, 'x'), std::string(200, 'x') + "  ", 0},
        {11, std::string(150, 'x') + "a" + std::string(49, 'x'), std::string(150, 'x') + "b" + std::string(49, 'x'), -1},
        {12, "abc" + std::string(60, ' ') + "d", "abc", 1},
        {13, std::string("a\0", 2), "a", -1},  // NUL sorts below the padding blank
    }, "default");
    // The result is a difference of weights, not -1/0/1.
    EXPECT_EQ(compare_text(t, "a", 1, "d", 1), 'a' - 'd');
}

// With the list "aAbB", 'a' gets weight 65 and 'A' 66, so in row 3 "Ab" vs "aB" is settled by its
// first character alone. Row 5 holds because 'b' (67) is below 'C' (69).
TEST(Collation, ListedOrder) {
    LocaleTables t = default_locale_tables();
    apply_locale_setting(t, "TSLCOLSEQ", "aAbB", kSystem);
    check_rows(t, {
        {1, "a", "A", -1}, {2, "A", "b", -1}, {3, "Ab", "aB", 1}, {4, "B", "C", -1},
        {5, "b", "C", -1}, {6, "abc", "abc ", 0}, {7, "aa", "a", 1},
    }, "list");
}

// Digraphs are expanded before padding. Row 4 compares "ss" with "sr" and gives 1; row 5 compares
// "ss" with "s " and gives 1 because 's' outweighs the blank; row 13 expands "s\xDF" to "sss".
TEST(Collation, Digraphs) {
    LocaleTables t = default_locale_tables();
    apply_locale_setting(t, "TSLDIGRAPH", "\xDFss,\xC6" "AE", kSystem);
    check_rows(t, {
        {1, "Stra\xDF" "e", "Strasse", 0},    {2, "\xDF", "ss", 0},       {3, "\xDF", "st", -1},
        {4, "\xDF", "sr", 1},                 {5, "\xDF", "s", 1},        {6, "\xDF", "s ", 1},
        {7, "\xC6" "on", "AEon", 0},          {8, "\xC6", "AD", 1},       {9, "\xC6" "  ", "AE", 0},
        {10, "ma\xDF", "mass  ", 0},          {11, "x\xDF" "a", "x\xDF" "b", -1},
        {12, "\xDF\xDF", "ssss", 0},          {13, "s\xDF", "sss", 0},
    }, "digraph");
    // A definition for the blank is skipped: it would make a text's order depend on
    // the length of the field that holds it.
    LocaleTables blank = default_locale_tables();
    // The quoted " ab" item is dropped while the \xDF item after it still applies, so row 3
    // matches.
    apply_locale_setting(blank, "TSLDIGRAPH", "\" ab\",\xDFss", kSystem);
    check_rows(blank, {
        {1, "AB", "AB   ", 0},    {2, "A B", "Aab", -1},    {3, "\xDF", "ss", 0},
    }, "blank digraph");
}

// A reference that follows the definition step by step: expand each text, pad the
// shorter with blanks, compare weights at the first differing character.
int reference_compare(const LocaleTables& t, const std::string& a, const std::string& b) {
    // A zero in digraph_first means the byte has no digraph and is copied unchanged.
    auto expand = [&](const std::string& s) {
        std::string out;
        for (unsigned char c : s) {
            if (t.digraph_first[c]) {
                out += static_cast<char>(t.digraph_first[c]);
                out += static_cast<char>(t.digraph_second[c]);
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    };
    std::string x = expand(a), y = expand(b);
    std::size_t n = std::max(x.size(), y.size());
    // Padding both texts to the same length makes trailing blanks compare as equal to missing
    // characters.
    x.resize(n, ' ');
    y.resize(n, ' ');
    for (std::size_t i = 0; i < n; ++i) {
        // Both texts are indexed as unsigned char so bytes above 0x7F do not turn into negative
        // indexes.
        int d = t.weights[static_cast<unsigned char>(x[i])] - t.weights[static_cast<unsigned char>(y[i])];
        if (d) return sign(d);
    }
    return 0;
}

TEST(Collation, AgreesWithTheDefinitionOnRandomTexts) {
    LocaleTables plain = default_locale_tables();
    LocaleTables windows = default_locale_tables();
    apply_locale_setting(windows, "TSLCOLSEQ", "WINDOWS", kSystem);
    // Copies the WINDOWS order and adds x -> "ab" and y -> "bb", so digraphs are tested on top of
    // a non-identity order.
    LocaleTables digraphs = windows;
    apply_locale_setting(digraphs, "TSLDIGRAPH", "xab,ybb", kSystem);
    std::mt19937 rng(99);
    // Two of the eight picks are blanks, so trailing blanks and padding come up often; the
    // terminating NUL is never picked because of % 8.
    const char alphabet[] = "abxyAB  ";
    for (int round = 0; round < 20000; ++round) {
        std::string a, b;
        // Both texts share a prefix of 0 to 39 characters and then get 0 to 5 characters each, so
        // any difference falls near the end.
        std::size_t common = rng() % 40;
        for (std::size_t i = 0; i < common; ++i) a += alphabet[rng() % 8];
        b = a;
        for (std::size_t i = rng() % 6; i > 0; --i) a += alphabet[rng() % 8];
        for (std::size_t i = rng() % 6; i > 0; --i) b += alphabet[rng() % 8];
        for (const LocaleTables* t : {&plain, &windows, &digraphs}) {
            ASSERT_EQ(compare(*t, a, b), reference_compare(*t, a, b)) << "round " << round << " \"" << a << "\" vs \"" << b << "\"";
        }
    }
}

TEST(Collation, EveryLengthAndPlaceOfTheFirstDifference) {
    // The search for the first difference reads blocks of 16, 32, 64 and 128 bytes;
    // each length up to 300 with a difference at every place must still find it, in
    // every loop the processor can run.
    LocaleTables list = default_locale_tables();
    // The smallest listed byte is 'a', so 'z' takes weight 0x61 and 'a' 0x7A. Weights then run
    // opposite to byte order, and a search that returns a raw byte difference would get the sign
    // wrong.
    apply_locale_setting(list, "TSLCOLSEQ", "zyxwvutsrqponmlkjihgfedcba", kSystem);
    for (CompareLoop loop : {CompareLoop::plain, CompareLoop::sse2, CompareLoop::avx2}) {
        // Loops the processor cannot run are skipped rather than failed.
        if (!choose_compare_loop(loop)) continue;
        // Reseeded for each loop, so every loop sees the same texts.
        std::mt19937 rng(5);
        for (std::size_t n = 0; n <= 300; ++n) {
            std::string a(n, 'a');
            for (char& c : a) c = static_cast<char>('a' + rng() % 26);
            ASSERT_EQ(compare(list, a, a), 0) << n;
            ASSERT_EQ(compare(list, a, a + "   "), 0) << n;
            for (std::size_t k = 0; k < n; ++k) {
                std::string b = a;
                // 'z' wraps to 'a', so b stays within the list and differs from a only at k.
                b[k] = b[k] == 'z' ? 'a' : static_cast<char>(b[k] + 1);
                int want = reference_compare(list, a, b);
                ASSERT_EQ(compare(list, a, b), want) << "loop " << int(loop) << " n " << n << " k " << k;
                // The blanks follow the difference at k, so they must not change the result.
                ASSERT_EQ(compare(list, a + "  ", b), want) << "loop " << int(loop) << " n " << n << " k " << k;
            }
        }
    }
    // Restores the automatic choice so later tests do not run under a forced loop.
    choose_compare_loop(CompareLoop::best);
    // Empty texts may come without any storage.
    const LocaleTables t = default_locale_tables();
    EXPECT_EQ(compare_text(t, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(compare_text(t, nullptr, 0, "   ", 3), 0);
    // The empty text is padded with a blank (0x20), which is below 'a'.
    EXPECT_LT(compare_text(t, nullptr, 0, "a", 1), 0);
}

TEST(Collation, WeightComparisonsAndPackedValues) {
    LocaleTables t = default_locale_tables();
    const unsigned char* x = reinterpret_cast<const unsigned char*>("abcD");
    const unsigned char* y = reinterpret_cast<const unsigned char*>("ABCd");
    // The first pair to differ is 'a' (0x61) and 'A' (0x41), so the result is positive even though
    // 'D' vs 'd' points the other way.
    EXPECT_GT(compare_weights(t, x, y, 4), 0);
    EXPECT_EQ(compare_weights(t, x, x, 4), 0);
    EXPECT_EQ(compare_weights(t, x, y, 0), 0);
    // The upper-case variant compares after folding case, so "abcD" and "ABCd" are equal.
    EXPECT_EQ(compare_weights_upper(t, x, y, 4), 0);
    EXPECT_LT(compare_weights_upper(t, reinterpret_cast<const unsigned char*>("a"), reinterpret_cast<const unsigned char*>("B"), 1), 0);

    // Weights are packed first character highest, one byte each; 0x41 and 0x42 give 0x4142.
    EXPECT_EQ(collation_value(t, "AB", 2), 0x4142u);
    // Only the first four characters are packed; 'E' is dropped.
    EXPECT_EQ(collation_value(t, "ABCDE", 5), 0x41424344u);
    EXPECT_EQ(collation_value(t, "", 0), 0u);
    apply_locale_setting(t, "TSLCOLSEQ", "aAbB", kSystem);
    uint32_t v = collation_value(t, "Ab", 2);
    // Under "aAbB", 'A' weighs 66 and 'b' 67, giving (66 << 8) | 67.
    EXPECT_EQ(v, (66u << 8) | 67u);
    char out[4];
    // collation_text turns weights back into bytes through the inverse table and returns how many
    // characters it wrote.
    ASSERT_EQ(collation_text(t, v, out), 2u);
    EXPECT_EQ(std::string(out, 2), "Ab");
    EXPECT_EQ(collation_text(t, 0, out), 0u);
    ASSERT_EQ(collation_text(t, collation_value(t, "aBC@", 4), out), 4u);
    // '@' sits below the smallest listed byte, so it keeps its own weight and round-trips.
    EXPECT_EQ(std::string(out, 4), "aBC@");
}

TEST(CharClass, CaseMapsAndClasses) {
    LocaleTables t = default_locale_tables();
    std::string s = "Hello, World 42 \xE4";
    upper_text(t, s.data(), s.size());
    // The default case maps cover only A-Z and a-z, so \xE4 is left as it is.
    EXPECT_EQ(s, "HELLO, WORLD 42 \xE4");
    lower_text(t, s.data(), s.size());
    EXPECT_EQ(s, "hello, world 42 \xE4");
    apply_locale_setting(t, "TSLCASE", "WINDOWS", kSystem);
    upper_text(t, s.data(), s.size());
    // After TSLCASE WINDOWS, the fake system pairs \xE4 with \xC4.
    EXPECT_EQ(s, "HELLO, WORLD 42 \xC4");
    EXPECT_TRUE(is_alpha_char(t, 0xC4));
    EXPECT_TRUE(is_upper_char(t, 0xC4));
    EXPECT_FALSE(is_lower_char(t, 0xC4));
    EXPECT_FALSE(is_alpha_char(t, '4'));
    EXPECT_TRUE(is_alnum_char(t, '4'));
    EXPECT_FALSE(is_alnum_char(t, ','));
    EXPECT_EQ(upper_char(t, 'q'), 'Q');
    // The fake system lowers by adding 0x20, so 0xDE maps to 0xFE.
    EXPECT_EQ(lower_char(t, 0xDE), 0xFE);
}

}  // namespace
}  // namespace t60
