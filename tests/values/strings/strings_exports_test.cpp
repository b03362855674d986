// strings_exports_test.cpp - the string built-ins through the real exports under wine:
// stores, the value-stack string operations with their stack effects, comparisons,
// character routines, ASTRING atoms and ties, and LOCALE with environment files.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "support/allocation_failure.h"
#include "support/heap_counter.h"
#include "support/stack_text.h"
#include "t60runx.h"

using t60test::pop_text;

namespace {

// Puts s on the runtime's value stack through the C-string push; nearly every test builds its
// operands with it.
void push(const std::string& s) { Tsl$PushCString(s.c_str()); }


// Every test leaves the default locale behind.
class Strings : public ::testing::Test {
protected:
    // An empty value restores a key's default, as LocaleSettings shows for TSLCOLSEQ, TSLDIGRAPH
    // and TSLCASE, so this undoes any table a test changed.
    void TearDown() override {
        for (const char* key : {"TSLCOLSEQ", "TSLCASE", "TSLDIGRAPH", "TSLCHARSET"}) set(key, "");
    }
    // The value is pushed first and the key last, so Locale(0) finds the key on top with its value
    // beneath. LocaleLoadsAnEnvironmentFile calls Locale(1) with a file path over a null entry
    // instead.
    static void set(const char* key, const std::string& value) {
        push(value);
        push(key);
        Tsl$Locale(0);
    }
};

// The exports follow the same store rules as the core functions: pad with blanks, cut long text,
// and fill for a null source according to length 1, -1 or 0.
TEST_F(Strings, StoresIntoCallerMemory) {
    char s[8];
    std::memset(s, '#', sizeof s);
    Tsl$storestr(s, 5, "abc", 3);
    EXPECT_EQ(std::string(s, 6), "abc  #");
    Tsl$storestr(s, 5, "abcdefg", 7);
    EXPECT_EQ(std::string(s, 6), "abcde#");
    Tsl$storestr(s, 5, nullptr, 1);
    EXPECT_EQ(std::string(s, 5), std::string(5, '\xFF'));
    Tsl$storestr(s, 5, nullptr, -1);
    EXPECT_EQ(std::string(s, 5), std::string(5, '\0'));
    Tsl$storestr(s, 5, nullptr, 0);
    EXPECT_EQ(std::string(s, 5), "     ");
    Tsl$storestr(s + 1, 4, s, 4);  // overlapping
    std::memcpy(s, "abcdefgh", 8);
    // Moving "abcdef" one byte up inside the same array must act like memmove: byte 0 keeps 'a',
    // bytes 1 to 6 get the old bytes 0 to 5, and byte 7 keeps 'h'.
    Tsl$storestr(s + 1, 6, s, 6);
    EXPECT_EQ(std::string(s, 8), "aabcdefh");

    char c[4] = {'#', '#', '#', '#'};
    // Size 4 leaves room for three bytes and the terminator, so EXPECT_STREQ can read the result.
    Tsl$storecstr(c, 4, "abcdef", 6);
    EXPECT_STREQ(c, "abc");
    Tsl$storecstr(c, 4, nullptr, 1);
    EXPECT_EQ(std::string(c, 4), std::string("\xFF\xFF\xFF\0", 4));
    unsigned char p[5] = {9, '#', '#', '#', '#'};
    // The length byte 2 replaces the 9, the text follows, and the last two bytes stay '#'.
    Tsl$storepstr(p, 5, "ab", 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 5), std::string("\x02" "ab##", 5));

    char blank[6] = "xxxxx";
    // Five blanks are written, and the sixth byte, the array's terminator, is left alone.
    Tsl$clearstr(blank, 5);
    EXPECT_STREQ(blank, "     ");
    int array[5] = {7, 0, 0, 0, 0};
    // Each unit is sizeof(int) bytes, so the first int is copied over all five.
    Tsl$duplicate(array, sizeof(int), 5);
    for (int v : array) EXPECT_EQ(v, 7);

    // The length comes first here; with length 0 the result is 0.
    EXPECT_EQ(Tsl$FastClip(6, "ab    "), 2);
    EXPECT_EQ(Tsl$FastClip(0, "ab"), 0);
    char clip[] = "ab  ";
    EXPECT_EQ(Tsl$clipstr(clip), 2);
    EXPECT_STREQ(clip, "ab");

    // TempString receives heap text and its length; each freestr releases it before the next
    // conversion reuses t.
    TempString t = {};
    // The most negative 32-bit value prints in full with its sign.
    Tsl$longtostr(&t, INT32_MIN);
    EXPECT_EQ(std::string(t.text, t.length), "-2147483648");
    Tsl$freestr(&t);
    // A whole real prints without a decimal point, and 2.5 prints without trailing zeros.
    Tsl$realtostr(&t, 100.0);
    EXPECT_EQ(std::string(t.text, t.length), "100");
    Tsl$freestr(&t);
    Tsl$realtostr(&t, 2.5);
    EXPECT_EQ(std::string(t.text, t.length), "2.5");
    Tsl$freestr(&t);
}

// The shorter text compares as if padded with blanks, so "abc" equals "abc   ". A byte below the
// blank makes the longer text smaller, so "ab" is greater than "ab\x01". By default the order
// follows byte values, so "B" sorts before "a", and a null text counts as blanks.
TEST_F(Strings, CompareStr) {
    EXPECT_EQ(Tsl$comparestr("abc", 3, "abc   ", 6), 0);
    EXPECT_LT(Tsl$comparestr("abc", 3, "abd", 3), 0);
    EXPECT_LT(Tsl$comparestr("B", 1, "a", 1), 0);
    EXPECT_GT(Tsl$comparestr("ab", 2, "ab\x01", 3), 0);
    EXPECT_EQ(Tsl$comparestr(nullptr, 5, "  ", 2), 0);
    const std::string a(150, 'q');
    // 150-byte texts check the same padding and ordering rules on longer inputs.
    EXPECT_EQ(Tsl$comparestr(a.c_str(), 150, (a + "  ").c_str(), 152), 0);
    EXPECT_GT(Tsl$comparestr((a + "r").c_str(), 151, (a + "q").c_str(), 151), 0);
}

// One operation on pushed operands: the text it leaves on top.
struct StackCase {
    int index;
    // run pushes the operands and calls the operation; expected is the text it must leave on top.
    std::function<void()> run;
    std::string expected;
};

// A sentinel goes beneath each case. After the result is popped, the next entry must be the
// sentinel, which proves the operation consumed exactly its operands and left a single result.
void run_cases(const StackCase* begin, const StackCase* end) {
    for (const StackCase* c = begin; c != end; ++c) {
        Tsl$PushString("sentinel", 8);
        c->run();
        EXPECT_EQ(pop_text(), c->expected) << "case " << c->index;
        EXPECT_EQ(pop_text(), "sentinel") << "case " << c->index << ": the stack effect is wrong";
    }
}

TEST_F(Strings, TextOperationsOnTheTop) {
    const std::string long_a(30, 'a'), long_b(30, 'b');
    // Concat joins the entry below with the top, and ConcatR joins them the other way round. A
    // null entry joins as empty text. LEFT(-1) keeps the length and only moves leading blanks to
    // the end. A pushed long is its decimal text, so SUB(3, 2) of 123456 gives "34".
    // CollationChar(0x4142) puts the high byte first, and a variant long concatenates as its
    // digits.
    const StackCase cases[] = {
        {1, [] { push("ab"); push("cd"); Tsl$StackConcat(); }, "abcd"},
        {2, [] { push("ab"); push("cd"); Tsl$StackConcatR(); }, "cdab"},
        {3, [&] { push(long_a); push(long_b); Tsl$StackConcat(); }, long_a + long_b},
        {4, [] { push("ab"); Tsl$PushNull(); Tsl$StackConcat(); }, "ab"},
        {5, [] { push("abc   "); Tsl$StackCLIP(); }, "abc"},
        {6, [] { push("    "); Tsl$StackCLIP(); }, ""},
        {7, [] { push("ABCDEF"); Tsl$StackSUB(-2, 5); }, "EF"},
        {8, [] { push("ABCDEF"); Tsl$StackSUB(5, 10); }, "EF"},
        {9, [] { push("ABCDEF"); Tsl$StackSUB(7, 2); }, ""},
        {10, [] { push("ABCDEF"); Tsl$StackSUB(0, 2); }, "AB"},
        {11, [&] { push(long_a + "XYZ"); Tsl$StackSUB(31, 2); }, "XY"},  // an owned block
        {12, [&] { push(long_a + "XYZ"); Tsl$StackSUB(0, 2); }, "aa"},
        {13, [&] { push(long_a + long_b); Tsl$StackSUB(2, 40); }, std::string(29, 'a') + std::string(11, 'b')},
        {14, [] { Tsl$PushString("  ab", 4); Tsl$StackLEFT(5); }, "ab   "},
        {15, [] { Tsl$PushString("ab  ", 4); Tsl$StackRIGHT(5); }, "   ab"},
        {16, [] { push("ab"); Tsl$StackCENTER(5); }, "  ab "},
        {17, [] { push("abcdef"); Tsl$StackCENTER(3); }, "cde"},
        {18, [] { push("  ab"); Tsl$StackLEFT(-1); }, "ab  "},
        {19, [] { push("   "); Tsl$StackRIGHT(2); }, "  "},
        {20, [&] { push("x"); Tsl$StackRIGHT(40); }, std::string(39, ' ') + "x"},
        {21, [] { push("ab"); Tsl$StackALL(5); }, "ababa"},
        {22, [] { Tsl$PushNull(); Tsl$StackALL(3); }, "   "},
        {23, [] { push("-"); Tsl$StackALL(40); }, std::string(40, '-')},
        {24, [] { push("ab"); Tsl$StackALL(0); }, ""},
        {25, [] { push("Hello, World"); Tsl$StackUPPER(); }, "HELLO, WORLD"},
        {26, [] { push("Hello, World"); Tsl$StackLOWER(); }, "hello, world"},
        {27, [] { Tsl$PushLong(123456); Tsl$StackSUB(3, 2); }, "34"},
        {28, [] { Tsl$CollationChar(0x4142); }, "AB"},
        {29, [] { Tsl$PushVariantLong(12); push("x"); Tsl$StackConcat(); }, "12x"},
    };
    run_cases(std::begin(cases), std::end(cases));
}

// When the runtime's heap refuses (the failure injection of the DLL, armed for the one
// allocation each case needs): SUB and ALL give the empty string, alignment, case
// conversion and concatenation leave the top as it was, a heap string is null and 0.
TEST_F(Strings, WhenTheHeapRefuses) {
    // Being static, the string can be used by the capture-less lambdas below.
    static const std::string long_a(30, 'a');
    // The setup pushes the operand; only the operation runs with the heap refusing.
    auto refusing = [](std::function<void()> setup, std::function<void()> operation) {
        return [setup, operation] {
            setup();
            t60_internal_fail_allocation(1);
            operation();
            // Disarming returns how many armed failures went unused; 0 shows the operation did ask
            // for memory, so the case really takes the failure path.
            EXPECT_EQ(0, t60_internal_fail_allocation(0)) << "no allocation was made";
        };
    };
    // Case 1 asks for 40 bytes out of a 60-byte text, so it needs a copy and gives "" when
    // refused. Case 6 leaves the left operand "ab" and drops the 30-byte right one, so the stack
    // still loses one entry.
    const StackCase cases[] = {
        {1, refusing([] { push(long_a + long_a); }, [] { Tsl$StackSUB(2, 40); }), ""},
        {2, refusing([] { push("ab"); }, [] { Tsl$StackALL(40); }), ""},
        {3, refusing([] { Tsl$PushString("  ab", 4); }, [] { Tsl$StackLEFT(40); }), "  ab"},
        {4, refusing([] { Tsl$PushString("x", 1); }, [] { Tsl$StackCENTER(30); }), "x"},
        {5, refusing([] { Tsl$PushString(long_a.c_str(), 30); }, [] { Tsl$StackUPPER(); }), long_a},
        {6, refusing([] { Tsl$PushString("ab", 2); Tsl$PushString(long_a.c_str(), 30); }, [] { Tsl$StackConcat(); }),
         "ab"},
    };
    run_cases(std::begin(cases), std::end(cases));

    // The pointer and length are set to non-zero values beforehand so the test can see longtostr
    // reset both on failure.
    TempString t = {reinterpret_cast<char*>(1), 9};
    t60_internal_fail_allocation(1);
    Tsl$longtostr(&t, 1234);
    EXPECT_EQ(0, t60_internal_fail_allocation(0));
    EXPECT_EQ(nullptr, t.text);
    EXPECT_EQ(0u, t.length);
}

// UPPER, LOWER and LEFT of text pushed from a caller's array must build their results elsewhere.
// The pops come in reverse order, so LOWER's result is first.
TEST_F(Strings, BorrowedTextIsNeverWritten) {
    char variable[] = "Mixed Case";
    Tsl$PushString(variable, 10);
    Tsl$StackUPPER();
    Tsl$PushString(variable, 10);
    Tsl$StackLOWER();
    EXPECT_EQ(pop_text(), "mixed case");
    EXPECT_EQ(pop_text(), "MIXED CASE");
    EXPECT_STREQ(variable, "Mixed Case");
    Tsl$PushString(variable, 10);
    Tsl$StackLEFT(12);
    EXPECT_EQ(pop_text(), "Mixed Case  ");
    EXPECT_STREQ(variable, "Mixed Case");
}

TEST_F(Strings, ClipAndSubOfBorrowedTextsCopyNothing) {
    char variable[40];
    std::memset(variable, ' ', sizeof variable);
    std::memcpy(variable, "needle in a haystack", 20);
    // Pushing and popping once lets the stack make its first allocation before HeapCounter starts,
    // so only the operations below are counted.
    Tsl$PushNull();  // the thread's stack exists before counting starts
    Tsl$STACKpop();
    // HeapCounter counts heap allocations made by t60runx.dll; if the hook failed, the zero count
    // below would prove nothing.
    t60test::HeapCounter heap("t60runx.dll");
    ASSERT_TRUE(heap.hooked());
    Tsl$PushString(variable, 40);
    // CLIP leaves the 20 text bytes, and SUB(13, 3) of "needle in a haystack" picks "hay", which
    // has length 3.
    Tsl$StackCLIP();
    Tsl$StackSUB(13, 3);
    EXPECT_EQ(Tsl$StackLen2(), 3);
    Tsl$PushLong(123456);  // inline
    // The number's text "123456" gives "234". This cut and all the earlier ones must happen
    // without a single allocation.
    Tsl$StackSUB(2, 3);
    Tsl$StackCLIP();
    EXPECT_EQ(heap.allocations(), 0);
    char out[4] = {};
    // PopString copies 3 bytes, and out[3] stays zero from its initializer, so EXPECT_STREQ reads
    // "234" and then "hay" from the entry beneath.
    Tsl$PopString(out, 3);
    EXPECT_STREQ(out, "234");
    Tsl$PopString(out, 3);
    EXPECT_STREQ(out, "hay");
}

TEST_F(Strings, InlineTextCutInPlaceSurvivesRotation) {
    Tsl$PushLong(987654);
    Tsl$StackSUB(3, 3);  // "765", moved to the front of the entry's own buffer
    push("other");
    // After Rotate(1) the cut entry is on top again, so its text must still read "765" after the
    // entry has been moved.
    Tsl$StackRotate(1);
    EXPECT_EQ(pop_text(), "765");
    EXPECT_EQ(pop_text(), "other");
}

TEST_F(Strings, InstringAndInlist) {
    struct Row { int index; const char* sub; const char* text; int step, start, expected; };
    const Row rows[] = {
        {1, ".", "a.b.c", 1, 1, 2}, {2, ".", "a.b.c", 1, 3, 4}, {3, ".", "a.b.c", -1, 5, 4},
        {4, "ab", "xxyyab", 2, 1, 3}, {5, "", "abc", 1, 1, 0}, {6, "b", "abc", 1, 0, 0},
        {7, "b", "abc", 0, 1, 2},
    };
    for (const Row& r : rows) {
        Tsl$PushString(r.text, static_cast<int>(std::strlen(r.text)));  // the string searched first
        Tsl$PushString(r.sub, static_cast<int>(std::strlen(r.sub)));
        // A start of 0 gives 0, and step 0 steps by the sub's length.
        EXPECT_EQ(Tsl$StackINSTRING(r.step, r.start), r.expected) << "row " << r.index;
    }
    // A long text takes the skip-table search.
    std::string text(5000, 'x');
    // The needle sits at offset 4000, so the 1-based result is 4001.
    text.replace(4000, 6, "needle");
    push(text);
    push("needle");
    EXPECT_EQ(Tsl$StackINSTRING(1, 1), 4001);

    Tsl$PushString("sentinel", 8);
    push("c");
    push("b");
    push("a");
    push("b   ");  // the value; trailing blanks do not count
    // INLIST compares the value on top with the entries beneath, counting from the nearest: "a" is
    // 1 and "b" is 2. The sentinel pop shows all four entries were consumed.
    EXPECT_EQ(Tsl$StackINLIST(3), 2);
    EXPECT_EQ(pop_text(), "sentinel");
    Tsl$PushString("sentinel", 8);
    push("x");
    push("y");
    EXPECT_EQ(Tsl$StackINLIST(1), 0);
    Tsl$PushNull();
    // With zero candidates only the value is consumed, so the sentinel is next.
    EXPECT_EQ(Tsl$StackINLIST(0), 0);
    EXPECT_EQ(pop_text(), "sentinel");
}

// Compare gives the sign of left against right, the R forms give the reverse, and the NEQ forms
// give 1 for unequal. The forms ending in 1 consume only the right operand and leave the left one
// on the stack.
TEST_F(Strings, Comparisons) {
    struct Row { int index; const char* left; const char* right; int sign; };
    const Row rows[] = {
        {1, "abc", "abc   ", 0}, {2, "abc", "abd", -1}, {3, "B", "a", -1}, {4, "b", "a", 1}, {5, "", "  ", 0},
    };
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Row& r : rows) {
        push(r.left);
        push(r.right);
        EXPECT_EQ(sign(Tsl$StackCompare()), r.sign) << "row " << r.index;
        push(r.left);
        push(r.right);
        // CompareR and CompareR1 are checked without sign(), so they must return exactly -1, 0 or
        // 1.
        EXPECT_EQ(Tsl$StackCompareR(), -r.sign) << "row " << r.index;
        push(r.left);
        push(r.right);
        EXPECT_EQ(Tsl$StackCompareNEQ(), r.sign != 0) << "row " << r.index;
        push(r.left);
        push(r.right);
        EXPECT_EQ(sign(Tsl$StackCompare1()), r.sign) << "row " << r.index;
        EXPECT_EQ(pop_text(), r.left) << "row " << r.index << ": the left operand stays";
        push(r.left);
        push(r.right);
        EXPECT_EQ(Tsl$StackCompareR1(), -r.sign) << "row " << r.index;
        // Only the right operand is pushed, because CompareNEQ1 reuses the left operand that
        // CompareR1 left behind.
        push(r.right);
        EXPECT_EQ(Tsl$StackCompareNEQ1(), r.sign != 0) << "row " << r.index;
        EXPECT_EQ(pop_text(), r.left);
    }
    // Atoms: the same atom is equal; different atoms still order by text.
    const char* abc = Tsl$CString2AString("abc");
    // Interning gives the same pointer for the same text, so two pushes of abc compare equal,
    // while abc against abd still orders by text.
    Tsl$PushAString(abc);
    Tsl$PushAString(abc);
    EXPECT_EQ(Tsl$StackCompare(), 0);
    Tsl$PushAString(abc);
    Tsl$PushAString(Tsl$CString2AString("abd"));
    EXPECT_LT(Tsl$StackCompare(), 0);
    // Variants go by the variant comparison.
    Tsl$PushVariantLong(5);
    Tsl$PushVariantLong(7);
    EXPECT_LT(Tsl$StackCompare(), 0);
    BSTR wide = SysAllocString(L"abc");
    Tsl$PushBString(wide);
    push("abc");
    EXPECT_EQ(Tsl$StackCompare(), 0);
    Tsl$PushBString(wide);
    push("abd");
    EXPECT_LT(Tsl$StackCompare(), 0);
    SysFreeString(wide);
}

TEST_F(Strings, TruthNumericValLength) {
    struct Row { int index; std::function<void()> push_value; int truth; };
    // CompareN gives 1 for text with any non-blank byte, and 0 for blanks, null, a null atom or a
    // null BSTR; the long 0 is pushed as the text "0".
    const Row truths[] = {
        {1, [] { push("   "); }, 0},
        {2, [] { push("  x"); }, 1},
        {3, [] { Tsl$PushNull(); }, 0},
        {4, [] { Tsl$PushAString(nullptr); }, 0},
        {5, [] { Tsl$PushAString(Tsl$CString2AString("a")); }, 1},
        {6, [] { Tsl$PushBString(nullptr); }, 0},
        {7, [] { Tsl$PushLong(0); }, 1},  // the text 0 is not blank
    };
    for (const Row& r : truths) {
        r.push_value();
        EXPECT_EQ(Tsl$StackCompareN(), r.truth) << "row " << r.index;
    }
    struct NumRow { int index; const char* text; int numeric; };
    const NumRow numbers[] = {{1, "12.5   ", 1}, {2, "12a", 0}, {3, "    ", 0}, {4, "-1e3", 1}, {5, " +.5", 1}};
    for (const NumRow& r : numbers) {
        push(r.text);
        EXPECT_EQ(Tsl$StackNUMERIC(), r.numeric) << "row " << r.index;
    }
    Tsl$PushNull();
    // VAL is the code of the first byte, and an empty entry gives 32, the blank.
    EXPECT_EQ(Tsl$StackVAL(), 32);
    push("\xE9t\xE9");
    EXPECT_EQ(Tsl$StackVAL(), 0xE9);
    push("abc  ");
    // Len2 and Len both count the five bytes, trailing blanks included. The atom was clipped when
    // interned, so it has 4. The BSTR counts its four characters.
    EXPECT_EQ(Tsl$StackLen2(), 5);
    EXPECT_EQ(Tsl$StackLen(), 5);
    Tsl$PushAString(Tsl$CString2AString("abcd  "));
    EXPECT_EQ(Tsl$StackLen(), 4);
    BSTR wide = SysAllocString(L"wide");
    Tsl$PushBString(wide);
    EXPECT_EQ(Tsl$StackLen(), 4);
    SysFreeString(wide);
}

TEST_F(Strings, WindowOperationsWithoutAWindowSystem) {
    // Here PRESS and TYPE each consume their operand, and CONTENTS(3) pushes an empty string, so
    // the sentinel comes next.
    Tsl$PushString("sentinel", 8);
    push("keys");
    Tsl$StackPRESS();
    push("text");
    Tsl$StackTYPE();
    Tsl$StackCONTENTS(3);
    EXPECT_EQ(pop_text(), "");
    EXPECT_EQ(pop_text(), "sentinel");
}

TEST_F(Strings, CharacterRoutines) {
    char text[] = "Hello 42";
    // With length -1, isfupper converts up to the terminator and returns its argument; isflower
    // with 3 changes only the first three bytes.
    EXPECT_EQ(Tsl$isfupper(text, -1), text);
    EXPECT_STREQ(text, "HELLO 42");
    Tsl$isflower(text, 3);
    EXPECT_STREQ(text, "helLO 42");
    EXPECT_EQ(Tsl$isftoupper('q'), 'Q');
    EXPECT_EQ(Tsl$isftolower('Q'), 'q');
    EXPECT_EQ(Tsl$isftoupper('4'), '4');
    EXPECT_TRUE(Tsl$isfisupper('Q'));
    EXPECT_FALSE(Tsl$isfisupper('q'));
    EXPECT_TRUE(Tsl$isfislower('q'));
    EXPECT_TRUE(Tsl$isfisalpha('z'));
    EXPECT_FALSE(Tsl$isfisalpha('4'));
    EXPECT_TRUE(Tsl$isfisalnum('4'));
    EXPECT_FALSE(Tsl$isfisalnum('-'));
    // In the default locale, bytes above 127 are not letters.
    EXPECT_FALSE(Tsl$isfisalpha(0xE4));
    // isfcompare follows byte order, so "B" sorts before "a"; isficompare ignores case.
    EXPECT_LT(Tsl$isfcompare("B", "a", 1), 0);
    EXPECT_EQ(Tsl$isficompare("abC", "ABc", 3), 0);
    EXPECT_GT(Tsl$isficompare("b", "A", 1), 0);
    push("x1");
    // IsAlpha, IsUpper and IsLower judge the first byte only: "x1" is alphabetic, "Ab" is upper,
    // and an empty entry gives 0.
    EXPECT_EQ(Tsl$IsAlpha(), 1);
    push("1x");
    EXPECT_EQ(Tsl$IsAlpha(), 0);
    push("Ab");
    EXPECT_EQ(Tsl$IsUpper(), 1);
    push("aB");
    EXPECT_EQ(Tsl$IsLower(), 1);
    Tsl$PushNull();
    EXPECT_EQ(Tsl$IsLower(), 0);
    push("AB");
    // CollationVal packs up to four leading bytes, the first in the highest position: "AB" gives
    // 0x4142 and "ABCDEF" stops at 0x41424344.
    EXPECT_EQ(Tsl$CollationVal(), 0x4142);
    push("ABCDEF");
    EXPECT_EQ(static_cast<unsigned>(Tsl$CollationVal()), 0x41424344u);
}

TEST_F(Strings, Atoms) {
    const char* a = nullptr;
    // MakeAString clips trailing blanks before interning, so it yields the same atom as "abc",
    // with length 3.
    Tsl$MakeAString(&a, "abc  ", 5);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Tsl$CString2AString("abc"), a);
    EXPECT_STREQ(a, "abc");
    EXPECT_EQ(Tsl$AStringLen(a), 3);
    const char* blank = reinterpret_cast<const char*>(1);
    // An all-blank text gives the null atom, which overwrites the dummy pointer.
    Tsl$MakeAString(&blank, "   ", 3);
    EXPECT_EQ(blank, nullptr);
    EXPECT_EQ(Tsl$AStringLen(nullptr), 0);
    const char* upper = Tsl$AStringUPPER(a);
    EXPECT_STREQ(upper, "ABC");
    // An upper-case atom is its own upper case, and a null atom stays null.
    EXPECT_EQ(Tsl$AStringUPPER(upper), upper);
    EXPECT_EQ(Tsl$AStringUPPER(nullptr), nullptr);

    // An ASTRING entry: UPPER gives the upper-case atom, CLIP leaves it alone, and it
    // pops as itself.
    Tsl$PushAString(a);
    Tsl$StackUPPER();
    Tsl$StackCLIP();
    EXPECT_EQ(Tsl$PopAString(), upper);
    // Computed text is clipped and interned when popped, so it equals the atom of the same text
    // without the blanks.
    push("computed " + std::string(40, 'z') + "   ");
    const char* computed = Tsl$PopAString();
    EXPECT_EQ(computed, Tsl$CString2AString(("computed " + std::string(40, 'z')).c_str()));

    // TIE returns its key, and a second TIE on the same key replaces the value, so TIED then gives
    // 101.
    EXPECT_EQ(Tsl$TIE(a, 10, 100), 10);
    EXPECT_EQ(Tsl$TIE(a, 10, 101), 10);
    EXPECT_EQ(Tsl$TIED(a, 10), 101);
    // Key 0 asks for a new key: the first is at most -101, and the next, on another atom, is one
    // lower.
    int key = Tsl$TIE(a, 0, 5);
    EXPECT_LE(key, -101);
    EXPECT_EQ(Tsl$TIE(upper, 0, 6), key - 1);
    EXPECT_EQ(Tsl$TIED(a, key), 5);
    EXPECT_EQ(Tsl$TIED(upper, 10), 0);
    // A null atom gives the key back unchanged, and TIED on a null atom gives 0.
    EXPECT_EQ(Tsl$TIE(nullptr, 10, 7), 10);
    Tsl$UNTIE(a, 1, 10);  // from every atom
    EXPECT_EQ(Tsl$TIED(a, 10), 0);
    EXPECT_EQ(Tsl$TIED(nullptr, 10), 0);
    EXPECT_EQ(Tsl$TIED(a, key), 5);
    // Key -1 removes every tie of this atom only; upper keeps its value 6 under key - 1.
    Tsl$UNTIE(a, 0, -1);
    EXPECT_EQ(Tsl$TIED(a, key), 0);
    EXPECT_EQ(Tsl$TIED(upper, key - 1), 6);
    // Tying with key -1 returns 0.
    EXPECT_EQ(Tsl$TIE(a, -1, 3), 0);
}

// Compiled code reads an atom through its ASTRING value (the text's address): the
// record in front of the text is hash, tie list, upper-case atom, 16-bit length.
TEST_F(Strings, AtomRecordInFrontOfTheText) {
    // Hash, tie pointer and upper pointer take four bytes each and the length two, filling the 14
    // bytes before the text; the offsets below rely on 4-byte pointers.
    struct Record {
        uint32_t hash;
        int32_t* ties;
        const char* upper;
        uint16_t length;
    };
    const char* atom = Tsl$CString2AString("Record layout");
    ASSERT_NE(atom, nullptr);
    Tsl$TIE(atom, 77, 1234);
    const char* upper = Tsl$AStringUPPER(atom);
    Record r;
    // memcpy reads the fields without relying on their alignment in front of the text.
    std::memcpy(&r.hash, atom - 14, 4);
    std::memcpy(&r.ties, atom - 10, 4);
    std::memcpy(&r.upper, atom - 6, 4);
    std::memcpy(&r.length, atom - 2, 2);
    uint32_t hash = 13;  // below 32 bytes: h = L, then h*5 + byte
    for (const char* p = "Record layout"; *p; ++p) hash = hash * 5 + static_cast<unsigned char>(*p);
    EXPECT_EQ(r.hash, hash);
    EXPECT_EQ(r.length, 13);
    EXPECT_EQ(r.upper, upper);
    // The tie list holds a key, then its value, and ends with -1; here that is 77, 1234, -1.
    ASSERT_NE(r.ties, nullptr);
    EXPECT_EQ(r.ties[0], 77);
    EXPECT_EQ(r.ties[1], 1234);
    EXPECT_EQ(r.ties[2], -1);
    std::memcpy(&r.upper, upper - 6, 4);
    EXPECT_EQ(r.upper, upper);  // an upper-case atom points to itself
    // Removing all ties of the atom keeps this test's tie from reaching later tests.
    Tsl$UNTIE(atom, 0, -1);
}

TEST_F(Strings, LocaleSettings) {
    set("TSLCOLSEQ", "\"aAbBcC\"");
    EXPECT_LT(Tsl$comparestr("a", 1, "A", 1), 0);
    EXPECT_LT(Tsl$comparestr("A", 1, "b", 1), 0);
    push("B");
    push("c");
    EXPECT_LT(Tsl$StackCompare(), 0);
    set("TSLCOLSEQ", "");
    EXPECT_LT(Tsl$comparestr("B", 1, "a", 1), 0);

    set("TSLDIGRAPH", "\xDFss");
    EXPECT_EQ(Tsl$comparestr("Stra\xDF" "e", 6, "Strasse", 7), 0);
    set("TSLDIGRAPH", "");
    EXPECT_NE(Tsl$comparestr("Stra\xDF" "e", 6, "Strasse", 7), 0);

    set("TSLCASE", "\"\xC4\xD6\",\"\xE4\xF6\"");
    EXPECT_EQ(Tsl$isftoupper(0xE4), 0xC4);
    EXPECT_TRUE(Tsl$isfisalpha(0xD6));
    push("\xE4pfel");
    Tsl$StackUPPER();
    EXPECT_EQ(pop_text(), "\xC4PFEL");
    set("TSLCASE", "WINDOWS");  // the system's letters of 128-255 (cp1252 here)
    EXPECT_EQ(Tsl$isftoupper(0xE9), 0xC9);
    EXPECT_EQ(Tsl$isftolower(0xDE), 0xFE);
    EXPECT_FALSE(Tsl$isfisalpha(0xD7));
    set("TSLCASE", "");
    EXPECT_EQ(Tsl$isftoupper(0xE9), 0xE9);

    set("TSLCOLSEQ", "WINDOWS");  // the system's order: letters by alphabet first
    EXPECT_LT(Tsl$comparestr("a", 1, "B", 1), 0);
    EXPECT_LT(Tsl$comparestr("b", 1, "C", 1), 0);

    // A message override set as a setting reaches the error texts.
    set("TSLMSG35", "Kein Datensatz");
    EXPECT_STREQ(Tsl$err_message(35), "Kein Datensatz");
}

// Writes a settings file in the temp folder and loads it with Locale(1). CRLF line ends, a comment
// line starting with ';' and a lower-case key name are all accepted.
TEST_F(Strings, LocaleLoadsAnEnvironmentFile) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string path = std::string(folder) + "t60_strings_test.ENV";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("; test settings\r\nTSLCOLSEQ=\"zyx\"\r\ntslmsg36=Datei kaputt\r\nTSLAMPM=vm,nm\r\n", f);
    std::fclose(f);
    Tsl$PushNull();
    // The trailing blanks of the path are dropped before the file is opened, since the load must
    // still succeed.
    push(path + "   ");
    Tsl$Locale(1);
    EXPECT_EQ(Tsl$ERRORCODE(), 0);
    EXPECT_LT(Tsl$comparestr("z", 1, "y", 1), 0);
    EXPECT_LT(Tsl$comparestr("y", 1, "x", 1), 0);
    // The lower-case key tslmsg36 still sets message 36.
    EXPECT_STREQ(Tsl$err_message(36), "Datei kaputt");
    DeleteFileA(path.c_str());

    // A file that is not there sets the system's error.
    Tsl$PushNull();
    push(std::string(folder) + "t60_no_such_file.ENV");
    Tsl$Locale(1);
    // The failed load leaves the collation from the first file in place; TearDown clears it
    // afterwards.
    EXPECT_EQ(Tsl$ERRORCODE(), 302);
    EXPECT_LT(Tsl$comparestr("z", 1, "y", 1), 0);  // the tables are unchanged
}

}  // namespace
