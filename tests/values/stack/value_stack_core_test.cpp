// value_stack_core_test.cpp - the value stack's entries and operations, without the
// per-thread lookup (native under the sanitizers, and under wine).
#include <gtest/gtest.h>
#include <cstdlib>
#include <iterator>
#include <string>
#include "values/stack/stack_fault.h"
#include "values/stack/value_stack.h"

using namespace t60;

namespace {

// Each test gets a fresh stack, set up with a null second argument. TearDown clears whatever
// entries the test leaves on it, so a test may end with values still pushed.
struct StackTest : ::testing::Test {
    ValueStack stack;
    void SetUp() override { init_value_stack(stack, nullptr); }
    void TearDown() override { clear_value_stack(stack); }

    // Pops the top entry as a heap block plus its length. An empty entry may yield a null block,
    // which becomes "". The block is released with std::free.
    std::string pop_text() {
        uint32_t length = 0;
        char* block = pop_block(stack, &length);
        std::string text(block ? block : "", length);
        std::free(block);
        return text;
    }
    // Runs one operation on the fixture's stack. It returns the code of the StackFaultError that
    // the operation throws, or 0 when it throws none. Any other exception passes through to the
    // test.
    uint32_t fault_of(void (*operation)(ValueStack&)) {
        try {
            operation(stack);
        } catch (const StackFaultError& fault) {
            return fault.code;
        }
        return 0;
    }
};

}  // namespace

// After 32 pushes, the 33rd push faults with 0x00100000 and the depth stays at 32. A rotation by
// 32 faults as a bad index. On the emptied stack, a pop gives 0x00200000, and a peek at depth 0
// gives the same index fault, 0x00400000.
TEST_F(StackTest, FaultsOfMisuse) {
    for (int i = 0; i < 32; ++i) push_long(stack, i);
    EXPECT_EQ(0x00100000u, fault_of([](ValueStack& s) { push_slot(s); }));
    EXPECT_EQ(32u, stack.depth);
    EXPECT_EQ(0x00400000u, fault_of([](ValueStack& s) { rotate(s, 32); }));
    clear_value_stack(stack);
    EXPECT_EQ(0x00200000u, fault_of([](ValueStack& s) { pop_slot(s); }));
    EXPECT_EQ(0x00400000u, fault_of([](ValueStack& s) { peek(s, 0); }));
}

// A borrowed entry made independent goes into the inline buffer up to 24 bytes and into an owned
// heap copy from 25 bytes. Writing 'z' into the source before the pop shows that neither mode
// still reads the variable.
TEST_F(StackTest, InlineThresholdIsInclusive) {
    struct Case {
        uint32_t length;
        StorageMode mode;
    };
    const Case cases[] = {{1, kInline}, {24, kInline}, {25, kOwned}, {300, kOwned}};
    std::string text(300, 'q');
    for (const Case& c : cases) {
        push_borrowed(stack, text.data(), c.length);
        ASSERT_TRUE(make_independent(peek(stack, 0)));
        EXPECT_EQ(c.mode, peek(stack, 0).mode()) << c.length;
        text[0] = 'z';   // the entry no longer refers to the variable
        EXPECT_EQ(std::string(c.length, 'q'), pop_text()) << c.length;
        text[0] = 'q';
    }
}

// Before the rotation, depth 0 is -5, depth 1 is the heap text and depth 2 is 111. Rotating by 2
// brings 111 to the top and shifts the other two down in order.
TEST_F(StackTest, RotationKeepsInlineTexts) {
    push_long(stack, 111);
    push_copy(stack, "a long text that is held on the heap", 36);
    push_long(stack, -5);
    rotate(stack, 2);
    // The moved inline entry must point at the inline buffer of its new slot, not the buffer of
    // the slot it left.
    EXPECT_EQ(peek(stack, 0).inline_text, peek(stack, 0).data);   // re-aimed at its own buffer
    EXPECT_EQ("111", pop_text());
    EXPECT_EQ("-5", pop_text());
    EXPECT_EQ("a long text that is held on the heap", pop_text());
}

TEST_F(StackTest, ResizeAndConcat) {
    const char* left = "abc";
    push_borrowed(stack, left, 3);
    // Growing a borrowed 3-byte text to 6 makes an owned copy padded with blanks. The borrowed
    // source is never written.
    ASSERT_TRUE(resize_string(peek(stack, 0), 6));
    EXPECT_EQ(kOwned, peek(stack, 0).mode());   // only an empty or inline entry grows inline
    EXPECT_EQ("abc   ", pop_text());
    EXPECT_STREQ("abc", left);   // borrowed text was never written

    // An entry with no text grows to 5 blanks and stays inline.
    push_slot(stack);
    ASSERT_TRUE(resize_string(peek(stack, 0), 5));
    EXPECT_EQ(kInline, peek(stack, 0).mode());
    EXPECT_EQ("     ", pop_text());

    const std::string right(30, 'x');
    // The left operand stays borrowed and the right one is made independent. concat_top merges
    // them into one entry of 40 bytes.
    push_borrowed(stack, "0123456789", 10);
    push_borrowed(stack, right.c_str(), 30);
    make_independent(peek(stack, 0));
    concat_top(stack);
    EXPECT_EQ(1u, stack.depth);
    EXPECT_EQ("0123456789" + std::string(30, 'x'), pop_text());

    // Concatenating an empty right operand leaves the left entry as it was, still borrowed.
    push_borrowed(stack, "keep", 4);
    push_slot(stack);   // empty right operand
    concat_top(stack);
    EXPECT_EQ(kBorrowed, peek(stack, 0).mode());
    EXPECT_EQ("keep", pop_text());

    // Shrinking an owned 28-byte text to 4 keeps its first 4 bytes.
    push_copy(stack, "long enough to be owned here", 28);
    ASSERT_TRUE(resize_string(peek(stack, 0), 4));
    EXPECT_EQ("long", pop_text());
}

// Growing the top string: which storage it ends in, and its text. An owned block that
// was cut to nothing (CLIP of blanks, PushTemp of length 0) must not be abandoned for
// the inline buffer.
TEST_F(StackTest, ResizeChoosesStorage) {
    // In each row, setup pushes one entry, n is its new length, mode is the storage expected
    // afterwards, and text is the expected content, padded with blanks.
    struct Case {
        const char* name;
        void (*setup)(ValueStack&);
        uint32_t n;
        StorageMode mode;
        std::string text;
    };
    auto padded = [](std::string text, size_t n) {
        text.resize(n, ' ');
        return text;
    };
    const Case cases[] = {
        {"borrowed text", [](ValueStack& s) { push_borrowed(s, "abc", 3); }, 6, kOwned, "abc   "},
        {"empty borrowed", [](ValueStack& s) { push_slot(s); }, 5, kInline, "     "},
        {"empty borrowed, long", [](ValueStack& s) { push_slot(s); }, 25, kOwned, padded("", 25)},
        {"inline", [](ValueStack& s) { push_long(s, 12); }, 24, kInline, padded("12", 24)},
        {"inline, long", [](ValueStack& s) { push_long(s, 12); }, 25, kOwned, padded("12", 25)},
        {"owned cut to nothing",
         [](ValueStack& s) {
             // Thirty blanks give an owned copy. Resizing it to 0 leaves an owned block of length
             // 0 for the next growth.
             push_copy(s, "                              ", 30);
             resize_string(peek(s, 0), 0);
         },
         4, kOwned, "    "},
        {"owned of length 0",
         [](ValueStack& s) { push_owned(s, static_cast<char*>(std::malloc(8)), 0); }, 3, kOwned, "   "},
        {"owned shrinks in place", [](ValueStack& s) { push_copy(s, "long enough to be owned here", 28); }, 4,
         kOwned, "long"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        c.setup(stack);
        ASSERT_TRUE(resize_string(peek(stack, 0), c.n)) << i;
        StackEntry& top = peek(stack, 0);
        EXPECT_EQ(c.mode, top.mode()) << "row " << i << " (" << c.name << ")";
        // An inline result must also have its data pointer aimed at its own buffer.
        if (top.mode() == kInline) {
            EXPECT_EQ(top.inline_text, top.data) << "row " << i;
        }
        EXPECT_EQ(c.text, pop_text()) << "row " << i << " (" << c.name << ")";
    }
}

// pop_to_string fills the whole variable: a longer text is cut and a shorter one is padded with
// blanks. A variable of length 0 receives nothing, so '#' survives.
TEST_F(StackTest, PopsIntoVariables) {
    char none[1] = {'#'};
    push_slot(stack);   // the empty entry (no text at all) into a variable of length 0
    pop_to_string(stack, none, 0);
    EXPECT_EQ('#', none[0]);

    char fixed[6];
    push_borrowed(stack, "abcdefgh", 8);
    pop_to_string(stack, fixed, sizeof fixed);
    EXPECT_EQ("abcdef", std::string(fixed, 6));
    push_borrowed(stack, "ab", 2);
    pop_to_string(stack, fixed, sizeof fixed);
    EXPECT_EQ("ab    ", std::string(fixed, 6));
    // A variable popped onto an overlapping part of itself.
    char text[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
    // The text starts 2 bytes into the variable it is popped onto. The result is the old text,
    // "345678", followed by two blanks.
    push_borrowed(stack, text + 2, 6);
    pop_to_string(stack, text, 8);
    EXPECT_EQ("345678  ", std::string(text, 8));

    // pop_real gives 0 for a text that is not a number. push_real prints no trailing zeros, so 3.0
    // becomes "3".
    push_copy(stack, "12.5", 4);
    EXPECT_DOUBLE_EQ(12.5, pop_real(stack));
    push_copy(stack, "no number", 9);
    EXPECT_DOUBLE_EQ(0.0, pop_real(stack));
    push_real(stack, 3.0);
    EXPECT_EQ("3", pop_text());
    push_real(stack, -0.125);
    EXPECT_EQ("-0.125", pop_text());
}

// 100 appends of "ab " make 300 bytes. clip drops only the final blank, leaving 299 bytes with 'b'
// at index 298. Moving the string leaves the source with length 0.
TEST(DynStrTest, GrowsAndClips) {
    DynStr text;
    EXPECT_STREQ("", text.c_str());
    for (int i = 0; i < 100; ++i) text.append("ab ");
    EXPECT_EQ(300u, text.length());
    text.clip();
    EXPECT_EQ(299u, text.length());
    EXPECT_EQ('b', text.c_str()[298]);
    DynStr moved = std::move(text);
    EXPECT_EQ(299u, moved.length());
    EXPECT_EQ(0u, text.length());
}
