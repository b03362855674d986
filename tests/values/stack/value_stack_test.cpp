// value_stack_test.cpp - the value stack through the real exports under wine.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include "support/heap_counter.h"
#include "support/stack_text.h"
#include "t60runx.h"

using t60test::pop_text;

namespace {

// The field is prefilled with '?', so a byte the pop does not write shows up in the comparison.
// Padding is expected to be blanks.
std::string pop_fixed(int length) {
    std::string text(static_cast<size_t>(length), '?');
    Tsl$PopString(&text[0], length);
    return text;
}

}  // namespace

// Each row pushes through one export and checks the popped text. A false bool, null and a null
// pointer all give "". A true bool gives "1", and 1/3 prints with 15 significant digits.
TEST(ValueStack, PushesAndTheirTexts) {
    struct Case {
        const char* name;
        void (*push)();
        const char* expected;
    };
    const Case cases[] = {
        {"long min", [] { Tsl$PushLong(INT32_MIN); }, "-2147483648"},
        {"long 0", [] { Tsl$PushLong(0); }, "0"},
        {"long -7", [] { Tsl$PushLong(-7); }, "-7"},
        {"real 2.5", [] { Tsl$PushReal(2.5); }, "2.5"},
        {"real 100", [] { Tsl$PushReal(100.0); }, "100"},
        {"real third", [] { Tsl$PushReal(1.0 / 3.0); }, "0.333333333333333"},
        {"bool 5", [] { Tsl$PushBool(5); }, "1"},
        {"bool 0", [] { Tsl$PushBool(0); }, ""},
        {"null", [] { Tsl$PushNull(); }, ""},
        {"string null pointer", [] { Tsl$PushString(nullptr, 12); }, ""},
        {"cstring", [] { Tsl$PushCString("abc"); }, "abc"},
        {"cstring null", [] { Tsl$PushCString(nullptr); }, ""},
        {"variant long", [] { Tsl$PushVariantLong(-42); }, "-42"},
        {"variant real", [] { Tsl$PushVariantReal(1.5); }, "1.5"},
    };
    for (const Case& c : cases) {
        c.push();
        EXPECT_EQ(c.expected, pop_text()) << c.name;
    }
}

// PopCString writes at most size-1 bytes plus a terminator, so "abcdef" into 4 bytes gives "abc".
// PopPString puts the length in byte 0, so a 5-byte buffer holds 4 characters.
TEST(ValueStack, PopIntoFixedLengthVariables) {
    Tsl$PushBool(0);
    EXPECT_EQ("   ", pop_fixed(3));
    Tsl$PushBool(5);
    EXPECT_EQ("1  ", pop_fixed(3));
    Tsl$PushString("abcdef", 6);
    EXPECT_EQ("abcd", pop_fixed(4));

    char cstring[4];
    Tsl$PushString("abcdef", 6);
    Tsl$PopCString(cstring, sizeof cstring);
    EXPECT_STREQ("abc", cstring);
    Tsl$PushString("ab  ", 4);
    Tsl$PopCString(cstring, sizeof cstring);
    EXPECT_STREQ("ab ", cstring);   // no clipping

    unsigned char pstring[5];
    Tsl$PushString("abcdef", 6);
    Tsl$PopPString(pstring, sizeof pstring);
    EXPECT_EQ(4, pstring[0]);
    EXPECT_EQ(0, std::memcmp(pstring + 1, "abcd", 4));
}

TEST(ValueStack, PopLongAndPopReal) {
    struct Case {
        const char* text;
        int as_long;
    };
    const Case cases[] = {
        {"12.7", 12}, {"-3.9", -3}, {"  42   ", 42}, {"abc", 0}, {"1,5", 1}, {"", 0},
    };
    // PopLong takes the integer part, truncating toward zero. It skips blanks, reads the comma as
    // a decimal separator and gives 0 for a non-number.
    for (const Case& c : cases) {
        Tsl$PushString(c.text, static_cast<int>(std::strlen(c.text)));
        EXPECT_EQ(c.as_long, Tsl$PopLong()) << '"' << c.text << '"';
    }
    // Trailing blanks go first, then only the first 99 characters are read.
    for (int blanks : {98, 99}) {
        // With 98 leading blanks, the '7' is the 99th character and is read. With 99 it is the
        // 100th and gives 0. The 50 trailing blanks would move neither case if they were counted.
        std::string text = std::string(static_cast<size_t>(blanks), ' ') + "7" + std::string(50, ' ');
        Tsl$PushString(text.data(), static_cast<int>(text.size()));
        EXPECT_EQ(blanks == 98 ? 7 : 0, Tsl$PopLong()) << blanks << " leading blanks";
    }
    // PopReal reads the leading number and stops at the first byte that cannot continue it, so "
    // 2.5e1xyz" gives 25.
    Tsl$PushCString("  2.5e1xyz");
    EXPECT_DOUBLE_EQ(25.0, Tsl$PopReal());
    // Only the first 39 characters count.
    std::string long_number = "1" + std::string(38, '0') + std::string(21, '9');
    // "1" followed by 38 zeros fills the 39 characters read. The 21 nines after them are ignored,
    // giving 1e38.
    Tsl$PushString(long_number.data(), static_cast<int>(long_number.size()));
    EXPECT_DOUBLE_EQ(1e38, Tsl$PopReal());
    // A variant real rounds, so 7.75 gives 8. The text "12.7" above gave 12.
    Tsl$PushVariantReal(7.75);
    EXPECT_EQ(8, Tsl$PopLong());   // the variant rule rounds
}

// StackRotate(2) brings the entry two below the top, "first", to the top. The other two keep their
// order.
TEST(ValueStack, RotateAndHeap) {
    Tsl$PushCString("first");
    Tsl$PushCString("second-inline-text");
    Tsl$PushCString("third");
    Tsl$StackRotate(2);   // first to the top
    EXPECT_EQ("first", pop_text());
    EXPECT_EQ("third", pop_text());
    EXPECT_EQ("second-inline-text", pop_text());

    Tsl$PushCString("a");
    Tsl$PushCString("b");
    // Rotating two entries by 1 twice brings them back to where they started.
    Tsl$StackRotate(1);
    Tsl$StackRotate(1);
    EXPECT_EQ("b", pop_text());
    EXPECT_EQ("a", pop_text());

    // A borrowed text made independent no longer follows the variable.
    char variable[40];
    std::memset(variable, 'x', sizeof variable);
    // The lengths 24, 25 and 40 sit on both sides of the 24-byte inline limit. After StackHeap, a
    // change to variable[0] must not reach the popped text.
    for (int length : {24, 25, 40}) {
        Tsl$PushString(variable, length);
        Tsl$StackHeap();
        variable[0] = 'y';
        EXPECT_EQ(std::string(static_cast<size_t>(length), 'x'), pop_text()) << length;
        variable[0] = 'x';
    }
}

// loadstr gives a heap copy. PushTemp hands that block to the stack, so the test never frees it.
TEST(ValueStack, TempStringsAndHandOver) {
    TempString temp = {};
    Tsl$loadstr(&temp, "hello", 5);
    ASSERT_NE(nullptr, temp.text);
    EXPECT_EQ(5u, temp.length);
    Tsl$PushTemp(temp.text, static_cast<int>(temp.length));   // the stack owns it now
    EXPECT_EQ("hello", pop_text());
    // A length of 0 gives a null text, which freestr accepts.
    Tsl$loadstr(&temp, "x", 0);
    EXPECT_EQ(nullptr, temp.text);
    Tsl$freestr(&temp);   // nothing to free
}

// Stack2BString frees the BSTR already in made before storing the new one. That is why made is
// reused without a SysFreeString in between.
TEST(ValueStack, BStringsAndVariants) {
    BSTR text = SysAllocString(L"wide text");
    Tsl$PushBString(text);
    EXPECT_EQ("wide text", pop_text());
    SysFreeString(text);

    Tsl$PushCString("to bstr");
    BSTR made = nullptr;
    Tsl$Stack2BString(&made);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(0, std::wcscmp(L"to bstr", made));
    Tsl$PushCString("again");
    Tsl$Stack2BString(&made);   // the old value is freed first
    EXPECT_EQ(0, std::wcscmp(L"again", made));
    SysFreeString(made);

    VARIANT value;
    VariantInit(&value);
    // "12" is stored as VT_BSTR, and pushing it back as a variant reads as 12. A variant long
    // comes out as VT_I4.
    Tsl$PushCString("12");
    Tsl$Stack2Variant(&value);
    EXPECT_EQ(VT_BSTR, V_VT(&value));
    Tsl$PushVariant(&value);
    EXPECT_EQ(12, Tsl$PopLong());
    Tsl$PushVariantLong(9);
    Tsl$Stack2Variant(&value);   // an inline variant moves over
    EXPECT_EQ(VT_I4, V_VT(&value));
    EXPECT_EQ(9, V_I4(&value));
    VariantClear(&value);

    // BSTRING concatenation yields a BSTRING; temporary BSTRs are released together.
    Tsl$PushCString("abc");
    // The 3-character BSTR stays with the runtime until FreeBStringTmp releases the temporaries,
    // so the test does not free it.
    BSTR temp = Tsl$PopBStringTmp();
    EXPECT_EQ(3u, SysStringLen(temp));
    Tsl$FreeBStringTmp();
}

// A variant (or the BSTR inside it) pushed by reference and stored back into the same
// variant keeps its value: the old value may only be cleared once the new one is made.
TEST(ValueStack, Stack2VariantOntoItsOwnSource) {
    // Every row pushes something that reads v's own BSTR, then stores the top back into v. The
    // third row makes the entry independent first, so a copied source is tested next to a borrowed
    // one.
    struct Case {
        const char* name;
        void (*push)(VARIANT& v);
    };
    const Case cases[] = {
        {"the variant", [](VARIANT& v) { Tsl$PushVariant(&v); }},
        {"its BSTR", [](VARIANT& v) { Tsl$PushBString(V_BSTR(&v)); }},
        {"its BSTR, made independent",
         [](VARIANT& v) {
             Tsl$PushBString(V_BSTR(&v));
             Tsl$StackHeap();
         }},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = VT_BSTR;
        V_BSTR(&v) = SysAllocString(L"kept value");
        cases[i].push(v);
        Tsl$Stack2Variant(&v);
        EXPECT_EQ(VT_BSTR, V_VT(&v)) << "row " << i << " (" << cases[i].name << ")";
        // The text is read only while the type is still VT_BSTR, and a null BSTR counts as "". A
        // failing row reports instead of dereferencing a bad pointer.
        if (V_VT(&v) == VT_BSTR) {
            EXPECT_EQ(0, std::wcscmp(L"kept value", V_BSTR(&v) ? V_BSTR(&v) : L""))
                << "row " << i << " (" << cases[i].name << ")";
        }
        VariantClear(&v);
    }
}

// Pushes that cannot be taken at face value give the empty value, not a wild read.
TEST(ValueStack, DegeneratePushesGiveEmptyValues) {
    // A negative length or a null pointer is pushed twice: once to check StackLen, and once to
    // check the popped text.
    char text[] = "abc";
    Tsl$PushString(text, -1);
    EXPECT_EQ(0, Tsl$StackLen());
    Tsl$PushString(text, -1);
    EXPECT_EQ("", pop_text());
    Tsl$PushString(nullptr, 3);
    EXPECT_EQ(0, Tsl$StackLen());
    Tsl$PushString(nullptr, 3);
    EXPECT_EQ("", pop_text());
    // With a negative length, the malloc'd block is still taken over, so nothing here frees it.
    Tsl$PushTemp(static_cast<char*>(std::malloc(4)), -5);   // the block is still taken over
    EXPECT_EQ("", pop_text());

    Tsl$PushVariant(nullptr);
    EXPECT_EQ(0, Tsl$PopLong());
    Tsl$PushVariant(nullptr);
    EXPECT_EQ(0.0, Tsl$PopReal());
    Tsl$PushVariant(nullptr);
    EXPECT_EQ("", pop_text());
    // Storing the empty value from a null variant replaces v's VT_I4 5 with VT_EMPTY.
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = 5;
    Tsl$PushVariant(nullptr);
    Tsl$Stack2Variant(&v);
    EXPECT_EQ(VT_EMPTY, V_VT(&v));
}

// A variable popped into a field that overlaps it, before or behind it, at every length
// the copy treats apart: the field gets the text as it was before the pop.
TEST(ValueStack, PopIntoAFieldOverlappingTheVariable) {
    // Each row places a text and a field in one 700-byte buffer. The pairs put the field after and
    // before the text, at lengths from 6 to 600.
    struct Case {
        int text_at;
        int field_at;
        int text_length;
        int field_length;
    };
    const Case cases[] = {
        {0, 2, 6, 6},     {2, 0, 6, 8},      {0, 5, 14, 14},   {5, 0, 14, 20},
        {0, 3, 20, 20},   {3, 0, 20, 25},    {0, 7, 40, 40},   {7, 0, 40, 40},
        {0, 1, 200, 200}, {17, 0, 200, 230}, {0, 9, 600, 600}, {9, 0, 600, 620},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::string memory(700, ' ');
        // The bytes run from '!' through 90 printable values and repeat. Neighbouring bytes always
        // differ, so a copy from the wrong offset shows.
        for (size_t k = 0; k < memory.size(); ++k) memory[k] = static_cast<char>('!' + k % 90);
        std::string text = memory.substr(static_cast<size_t>(c.text_at), static_cast<size_t>(c.text_length));
        // The expected field is the first min(text, field) bytes of the text as it was before the
        // pop, padded with blanks. For example, row {2,0,6,8} gives 6 bytes from offset 2, then 2
        // blanks.
        int count = c.text_length < c.field_length ? c.text_length : c.field_length;
        std::string expected = text.substr(0, static_cast<size_t>(count)) +
                               std::string(static_cast<size_t>(c.field_length - count), ' ');
        Tsl$PushString(&memory[static_cast<size_t>(c.text_at)], c.text_length);
        Tsl$PopString(&memory[static_cast<size_t>(c.field_at)], c.field_length);
        EXPECT_EQ(expected, memory.substr(static_cast<size_t>(c.field_at), static_cast<size_t>(c.field_length)))
            << "row " << i << ": text at " << c.text_at << " (" << c.text_length << "), field at "
            << c.field_at << " (" << c.field_length << ")";
    }
}

// The first push and pop create the thread's stack before counting starts. After that, 1000 pushes
// of 20 to 199 bytes, each popped into a 200-byte field, must not allocate from the DLL's heap.
TEST(ValueStack, PushAndPopOfAVariableDoNotAllocate) {
    char variable[200];
    std::memset(variable, 'v', sizeof variable);
    char destination[200];
    Tsl$PushString(variable, 20);   // the thread's stack exists before counting
    Tsl$PopString(destination, 20);
    t60test::HeapCounter counter("t60runx.dll");
    ASSERT_TRUE(counter.hooked());
    for (int i = 0; i < 1000; ++i) {
        Tsl$PushString(variable, 20 + i % 180);
        Tsl$PopString(destination, 200);
    }
    EXPECT_EQ(0, counter.allocations());
    // The counter does see allocations: a long copied text needs one.
    Tsl$PushCString(std::string(100, 'x').c_str());
    Tsl$STACKpop();
    EXPECT_EQ(1, counter.allocations());
}
