// string_entries_core_test.cpp - the string operations on value-stack entries, for
// every storage an entry may hold its text in (borrowed, inline, owned), and when the
// heap refuses. Natively under the sanitizers: a read or write past a text or a buffer
// ends the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "kernel/allocator.h"
#include "values/strings/atoms.h"
#include "values/strings/string_entries.h"

using namespace t60;

namespace {

const StorageMode kStorages[] = {kBorrowed, kInline, kOwned};

const char* name_of(StorageMode mode) {
    return mode == kBorrowed ? "borrowed" : mode == kInline ? "inline" : "owned";
}

struct EntryTest : ::testing::Test {
    ValueStack stack;
    std::string variable;   // the caller's memory behind a borrowed entry

    void SetUp() override { init_value_stack(stack, nullptr); }
    void TearDown() override {
        fail_nth_allocation(0);
        clear_value_stack(stack);
    }

    // Pushes text held as asked; false when that storage cannot hold it (inline beyond
    // 24 bytes). The owned block is exactly as long as the text, so that the sanitizers
    // see any read past it.
    bool push_as(StorageMode mode, const std::string& text) {
        switch (mode) {
        case kBorrowed:
            variable = text;
            push_borrowed(stack, variable.data(), static_cast<uint32_t>(variable.size()));
            return true;
        case kInline:
            if (text.size() > kInlineSize || text.empty()) return false;
            push_copy(stack, text.data(), static_cast<uint32_t>(text.size()));
            return true;
        default:
            if (text.empty()) return false;
            push_owned(stack, static_cast<char*>(allocate_copy(text.data(), text.size())),
                       static_cast<uint32_t>(text.size()));
            return true;
        }
    }
    StackEntry& top() { return peek(stack, 0); }
    std::string pop_text() {
        uint32_t length = 0;
        char* block = pop_block(stack, &length);
        std::string text(block ? block : "", length);
        release(block);
        return text;
    }
};

// One operation on the top entry, its result, and where the result may be held.
struct Row {
    int index;
    const char* name;
    std::string text;
    void (*operation)(StackEntry&);
    std::string expected;
};

const std::string k30 = std::string(27, 'a') + "XYZ";

const Row kRows[] = {
    {1, "SUB from -2 for 5", "ABCDEF", [](StackEntry& e) { sub_entry(e, -2, 5); }, "EF"},
    {2, "SUB from 5 for 10", "ABCDEF", [](StackEntry& e) { sub_entry(e, 5, 10); }, "EF"},
    {3, "SUB from 7 for 2", "ABCDEF", [](StackEntry& e) { sub_entry(e, 7, 2); }, ""},
    {4, "SUB from 0 for 2", "ABCDEF", [](StackEntry& e) { sub_entry(e, 0, 2); }, "AB"},
    {5, "SUB of the rest", "ABCDEF", [](StackEntry& e) { sub_entry(e, 3, -1); }, "CDEF"},
    {6, "SUB from the front of a long text", k30, [](StackEntry& e) { sub_entry(e, 1, 26); }, std::string(26, 'a')},
    {7, "SUB of a short part of a long text", k30, [](StackEntry& e) { sub_entry(e, 28, 2); }, "XY"},
    {8, "SUB of a long part of a long text", k30 + k30, [](StackEntry& e) { sub_entry(e, 2, 40); },
     std::string(26, 'a') + "XYZ" + std::string(11, 'a')},
    {9, "CLIP", "ab  ", [](StackEntry& e) { clip_entry(e); }, "ab"},
    {10, "CLIP of blanks", "    ", [](StackEntry& e) { clip_entry(e); }, ""},
    {11, "LEFT in 5", "  ab", [](StackEntry& e) { align_entry(e, Alignment::left, 5); }, "ab   "},
    {12, "RIGHT in 5", "ab  ", [](StackEntry& e) { align_entry(e, Alignment::right, 5); }, "   ab"},
    {13, "CENTER in 5", "ab", [](StackEntry& e) { align_entry(e, Alignment::center, 5); }, "  ab "},
    {14, "CENTER in 3", "abcdef", [](StackEntry& e) { align_entry(e, Alignment::center, 3); }, "cde"},
    {15, "LEFT in its own length", "  ab", [](StackEntry& e) { align_entry(e, Alignment::left, -1); }, "ab  "},
    {16, "RIGHT in 40", "x", [](StackEntry& e) { align_entry(e, Alignment::right, 40); }, std::string(39, ' ') + "x"},
    {17, "RIGHT of a long text in 3", k30, [](StackEntry& e) { align_entry(e, Alignment::right, 3); }, "XYZ"},
    {18, "LEFT of blanks in 0", "   ", [](StackEntry& e) { align_entry(e, Alignment::left, 0); }, ""},
    {19, "ALL of ab for 5", "ab", [](StackEntry& e) { repeat_entry(e, 5); }, "ababa"},
    {20, "ALL for 40", "-", [](StackEntry& e) { repeat_entry(e, 40); }, std::string(40, '-')},
    {21, "ALL for 0", "ab", [](StackEntry& e) { repeat_entry(e, 0); }, ""},
    {22, "ALL of a long pattern", k30, [](StackEntry& e) { repeat_entry(e, 4); }, "aaaa"},
    {23, "UPPER", "Hello, World", [](StackEntry& e) { upper_entry(e); }, "HELLO, WORLD"},
    {24, "LOWER of a long text", k30, [](StackEntry& e) { lower_entry(e); }, std::string(27, 'a') + "xyz"},
};

}  // namespace

// Every operation from every storage: the text it gives, the caller's memory never
// written, and an inline result always in the entry's own buffer.
TEST_F(EntryTest, OperationsFromEveryStorage) {
    for (const Row& row : kRows) {
        for (StorageMode mode : kStorages) {
            if (!push_as(mode, row.text)) continue;
            row.operation(top());
            StackEntry& e = top();
            if (e.mode() == kInline) {
                EXPECT_EQ(e.inline_text, e.data) << "row " << row.index << " (" << row.name << "), " << name_of(mode);
            }
            EXPECT_EQ(row.expected, pop_text()) << "row " << row.index << " (" << row.name << "), " << name_of(mode);
            if (mode == kBorrowed) {
                EXPECT_EQ(row.text, variable) << "row " << row.index << " (" << row.name << "): borrowed text written";
            }
        }
    }
}

// Shortening a text held in place copies nothing: a borrowed text is re-aimed, an
// inline one moved to the front of its buffer, an owned block kept when the part starts
// at its front.
TEST_F(EntryTest, ShorteningInPlaceAllocatesNothing) {
    struct Case {
        StorageMode mode;
        std::string text;
        int32_t start;
        int32_t length;
        StorageMode after;
    };
    const Case cases[] = {
        {kBorrowed, k30, 5, 3, kBorrowed},
        {kInline, "123456", 2, 3, kInline},
        {kOwned, k30, 1, 26, kOwned},
        {kOwned, k30, 28, 2, kInline},   // a short part of a block moves into the entry
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ASSERT_TRUE(push_as(c.mode, c.text));
        fail_nth_allocation(1);
        sub_entry(top(), c.start, c.length);
        EXPECT_EQ(1, fail_nth_allocation(0)) << "case " << i << ": allocated";
        EXPECT_EQ(c.after, top().mode()) << "case " << i;
        EXPECT_EQ(c.text.substr(c.start - 1, c.length), pop_text()) << "case " << i;
    }
    push_as(kBorrowed, "ab    ");
    fail_nth_allocation(1);
    clip_entry(top());
    EXPECT_EQ(1, fail_nth_allocation(0));
    EXPECT_EQ(variable.data(), top().data);
    EXPECT_EQ("ab", pop_text());
}

// When the heap refuses: SUB and ALL give the empty string; alignment and case
// conversion leave the entry as it was.
TEST_F(EntryTest, WhenTheHeapRefuses) {
    struct Case {
        const char* name;
        StorageMode mode;
        std::string text;
        void (*operation)(StackEntry&);
        bool unchanged;   // else the empty string
    };
    const Case cases[] = {
        {"SUB of a long part of an owned block", kOwned, k30 + k30, [](StackEntry& e) { sub_entry(e, 2, 40); }, false},
        {"ALL for 40", kInline, "ab", [](StackEntry& e) { repeat_entry(e, 40); }, false},
        {"ALL for 40 of a borrowed text", kBorrowed, "ab", [](StackEntry& e) { repeat_entry(e, 40); }, false},
        {"LEFT in 40", kBorrowed, "  ab", [](StackEntry& e) { align_entry(e, Alignment::left, 40); }, true},
        {"CENTER in 40 of an owned block", kOwned, k30, [](StackEntry& e) { align_entry(e, Alignment::center, 40); },
         true},
        {"RIGHT in 25", kInline, "ab", [](StackEntry& e) { align_entry(e, Alignment::right, 25); }, true},
        {"UPPER of a long borrowed text", kBorrowed, k30, [](StackEntry& e) { upper_entry(e); }, true},
        {"LOWER of a long borrowed text", kBorrowed, k30, [](StackEntry& e) { lower_entry(e); }, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ASSERT_TRUE(push_as(c.mode, c.text));
        const uint32_t tag = top().tag;
        const void* data = top().data;
        fail_nth_allocation(1);
        c.operation(top());
        EXPECT_EQ(0, fail_nth_allocation(0)) << "case " << i << " (" << c.name << "): no allocation was made";
        if (c.unchanged) {
            EXPECT_EQ(tag, top().tag) << "case " << i << " (" << c.name << ")";
            EXPECT_EQ(data, top().data) << "case " << i << " (" << c.name << ")";
            EXPECT_EQ(c.text, pop_text()) << "case " << i << " (" << c.name << ")";
        } else {
            EXPECT_EQ("", pop_text()) << "case " << i << " (" << c.name << ")";
        }
    }
}

TEST_F(EntryTest, AtomsUnderClipAndUpper) {
    AString atom = intern_text("MiXed", 5);
    ASSERT_NE(nullptr, atom);
    push_atom(stack, atom);
    clip_entry(top());
    EXPECT_EQ(kKindAString, top().kind());
    upper_entry(top());
    EXPECT_EQ(kKindAString, top().kind());
    EXPECT_EQ(intern_text("MIXED", 5), top().data);
    EXPECT_EQ(1u, stack.depth);
    release_entry(pop_slot(stack));
}

// Comparison and truth on the stack, with their stack effects.
TEST_F(EntryTest, ComparisonAndTruth) {
    struct Case {
        std::string left;
        std::string right;
        int sign;
    };
    const Case cases[] = {{"abc", "abc   ", 0}, {"abc", "abd", -1}, {"B", "a", -1}, {"", "  ", 0}, {k30, "a", 1}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        for (StorageMode mode : kStorages) {
            if (!push_as(mode, c.left)) continue;
            push_copy(stack, c.right.data(), static_cast<uint32_t>(c.right.size()));
            const int order = pop_compare(stack);
            EXPECT_EQ(c.sign, (order > 0) - (order < 0)) << "case " << i << ", " << name_of(mode);
            EXPECT_EQ(0u, stack.depth) << "case " << i;
        }
        push_copy(stack, c.left.data(), static_cast<uint32_t>(c.left.size()));
        push_copy(stack, c.right.data(), static_cast<uint32_t>(c.right.size()));
        const int order = compare_with_top(stack);
        EXPECT_EQ(c.sign, (order > 0) - (order < 0)) << "case " << i << ", top kept";
        EXPECT_EQ(c.left, pop_text()) << "case " << i;
    }
    AString atom = intern_text("same", 4);
    push_atom(stack, atom);
    push_atom(stack, atom);
    EXPECT_EQ(0, pop_compare(stack));

    struct Truth {
        std::string text;
        bool truth;
    };
    const Truth truths[] = {{"", false}, {"   ", false}, {"  x", true}, {k30, true}};
    for (size_t i = 0; i < std::size(truths); ++i) {
        push_borrowed(stack, truths[i].text.data(), static_cast<uint32_t>(truths[i].text.size()));
        EXPECT_EQ(truths[i].truth, pop_truth(stack)) << "truth " << i;
    }
    push_atom(stack, nullptr);
    EXPECT_FALSE(pop_truth(stack));
    push_atom(stack, atom);
    EXPECT_TRUE(pop_truth(stack));
    EXPECT_EQ(0u, stack.depth);
}
