// allocation_failure_core_test.cpp - the value stack when the heap refuses: an entry
// whose text cannot be resized or copied is left as it was, a text that cannot be
// handed over comes out as null and 0, and work held in the entry allocates nothing.
#include <gtest/gtest.h>
#include <cstdlib>
#include <iterator>
#include <string>
#include "kernel/allocator.h"
#include "values/stack/value_stack.h"

using namespace t60;

namespace {

// What an entry holds, to tell that an operation left it as it was.
struct Snapshot {
    uint32_t tag;
    void* data;
    uint32_t length;
    std::string text;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const StackEntry& e) {
    return {e.tag, e.data, e.length, e.text() ? std::string(e.text(), e.length) : std::string()};
}

std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
    return out << "{tag " << std::hex << s.tag << std::dec << ", length " << s.length << ", \"" << s.text << "\"}";
}

struct StackAllocationFailure : ::testing::Test {
    ValueStack stack;
    const std::string long_text = std::string(30, 'x');
    void SetUp() override { init_value_stack(stack, nullptr); }
    void TearDown() override {
        fail_nth_allocation(0);
        clear_value_stack(stack);
    }
};

// One operation on the top entry, with the first allocation refused.
struct Row {
    const char* name;
    void (*setup)(ValueStack&, const std::string& long_text);
    bool (*operation)(StackEntry&);
    bool allocates;   // false: the operation needs no heap and succeeds
};

const Row kRows[] = {
    {"resize borrowed beyond inline", [](ValueStack& s, const std::string&) { push_borrowed(s, "abc", 3); },
     [](StackEntry& e) { return resize_string(e, 30); }, true},
    {"resize borrowed, short", [](ValueStack& s, const std::string&) { push_borrowed(s, "abc", 3); },
     [](StackEntry& e) { return resize_string(e, 6); }, true},
    {"resize inline past 24", [](ValueStack& s, const std::string&) { push_long(s, 12); },
     [](StackEntry& e) { return resize_string(e, 25); }, true},
    {"resize inline within 24", [](ValueStack& s, const std::string&) { push_long(s, 12); },
     [](StackEntry& e) { return resize_string(e, 24); }, false},
    {"resize owned", [](ValueStack& s, const std::string& t) { push_copy(s, t.data(), 30); },
     [](StackEntry& e) { return resize_string(e, 40); }, true},
    {"resize owned cut to nothing",
     [](ValueStack& s, const std::string& t) {
         push_copy(s, t.data(), 30);
         resize_string(peek(s, 0), 0);
     },
     [](StackEntry& e) { return resize_string(e, 4); }, true},
    {"resize empty past 24", [](ValueStack& s, const std::string&) { push_slot(s); },
     [](StackEntry& e) { return resize_string(e, 25); }, true},
    {"independent copy of a long borrowed text",
     [](ValueStack& s, const std::string& t) { push_borrowed(s, t.data(), 30); },
     [](StackEntry& e) { return make_independent(e); }, true},
    {"independent copy of 24 borrowed bytes",
     [](ValueStack& s, const std::string& t) { push_borrowed(s, t.data(), 24); },
     [](StackEntry& e) { return make_independent(e); }, false},
    {"writable copy of a long borrowed text",
     [](ValueStack& s, const std::string& t) { push_borrowed(s, t.data(), 30); },
     [](StackEntry& e) { return make_writable(e); }, true},
};

}  // namespace

TEST_F(StackAllocationFailure, EntryIsLeftAsItWas) {
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        row.setup(stack, long_text);
        const Snapshot before = snapshot(peek(stack, 0));
        fail_nth_allocation(1);
        const bool done = row.operation(peek(stack, 0));
        const bool refused = fail_nth_allocation(0) == 0;
        EXPECT_EQ(row.allocates, refused) << "row " << i << " (" << row.name << ")";
        if (row.allocates) {
            EXPECT_FALSE(done) << "row " << i << " (" << row.name << ")";
            EXPECT_EQ(before, snapshot(peek(stack, 0))) << "row " << i << " (" << row.name << ")";
        } else {
            EXPECT_TRUE(done) << "row " << i << " (" << row.name << ")";
        }
        clear_value_stack(stack);
    }
}

// Concatenation resizes the left operand: refused, the left is left as it was and the
// right is still popped.
TEST_F(StackAllocationFailure, ConcatenationDoesNotTakeEffect) {
    push_borrowed(stack, "0123456789", 10);
    push_borrowed(stack, long_text.data(), 30);
    const Snapshot left = snapshot(peek(stack, 1));
    fail_nth_allocation(1);
    concat_top(stack);
    EXPECT_EQ(0, fail_nth_allocation(0));
    ASSERT_EQ(1u, stack.depth);
    EXPECT_EQ(left, snapshot(peek(stack, 0)));
}

// A text handed over as a heap block comes out as null and 0; a push that cannot copy
// its text pushes the empty string; an owned block is handed over without a copy.
TEST_F(StackAllocationFailure, HandOverAndCopyingPushes) {
    push_borrowed(stack, long_text.data(), 30);
    uint32_t length = 99;
    fail_nth_allocation(1);
    EXPECT_EQ(nullptr, pop_block(stack, &length));
    EXPECT_EQ(0, fail_nth_allocation(0));
    EXPECT_EQ(0u, length);
    EXPECT_EQ(0u, stack.depth);

    push_copy(stack, long_text.data(), 30);
    fail_nth_allocation(1);
    char* block = pop_block(stack, &length);   // owned: handed over
    EXPECT_EQ(1, fail_nth_allocation(0));
    EXPECT_EQ(long_text, std::string(block, length));
    release(block);

    fail_nth_allocation(1);
    push_copy(stack, long_text.data(), 30);
    EXPECT_EQ(0, fail_nth_allocation(0));
    ASSERT_EQ(1u, stack.depth);
    EXPECT_EQ((Snapshot{0, nullptr, 0, ""}), snapshot(peek(stack, 0)));
}

// The growable string keeps its text when it cannot grow.
TEST_F(StackAllocationFailure, DynStrKeepsItsText) {
    DynStr text("abc", 3);
    fail_nth_allocation(1);
    text.append(long_text.data(), 30);
    EXPECT_EQ(0, fail_nth_allocation(0));
    EXPECT_STREQ("abc", text.c_str());
    EXPECT_EQ(3u, text.length());
}

// The injection counts every allocation from the moment it is armed and fails only the
// one it was armed for.
TEST(AllocationFailure, FailsTheNthAllocationOnce) {
    fail_nth_allocation(3);
    void* first = allocate(8);
    void* second = allocate_zeroed(2, 8);
    void* third = allocate(8);
    void* fourth = reallocate(nullptr, 8);
    EXPECT_EQ(0, fail_nth_allocation(0));
    EXPECT_NE(nullptr, first);
    EXPECT_NE(nullptr, second);
    EXPECT_EQ(nullptr, third);
    EXPECT_NE(nullptr, fourth);
    for (void* block : {first, second, fourth}) release(block);

    EXPECT_EQ(0, fail_nth_allocation(5));
    void* kept = allocate(1);
    EXPECT_EQ(4, fail_nth_allocation(0));   // disarmed with four still to come
    EXPECT_NE(nullptr, kept);
    release(kept);
}
