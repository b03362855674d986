// symbols_core_test.cpp - the bind scopes and their symbol trees.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "data/evaluator/symbols.h"
#include "kernel/allocator.h"

using namespace t60;

namespace {

// Binds a name to a procedure whose "address" tells the bindings apart.
bool bind(BindContext& context, const char* name, intptr_t tag) {
    return context.bind_procedure(name, std::strlen(name), reinterpret_cast<void*>(tag), 0, kValueInteger);
}

// The tag the name resolves to, 0 when it is not visible.
intptr_t resolve(const BindContext& context, const char* name) {
    Symbol* symbol = context.lookup(name, std::strlen(name));
    return symbol ? reinterpret_cast<intptr_t>(symbol->procedure.address) : 0;
}

}  // namespace

TEST(BindScopes, OuterNamesHiddenByFlagZeroVisibleByFlagOne) {
    BindContext context;
    ASSERT_TRUE(bind(context, "Outer", 1));
    ASSERT_TRUE(context.push(false));          // a procedure's scope: PUSHBIND(0)
    EXPECT_EQ(0, resolve(context, "Outer"));
    ASSERT_TRUE(bind(context, "Proc", 2));
    ASSERT_TRUE(context.push(false));          // nested PUSHBIND(0): Proc hidden
    EXPECT_EQ(0, resolve(context, "Proc"));
    ASSERT_TRUE(context.pop());
    ASSERT_TRUE(context.push(true));           // nested PUSHBIND(1): Proc visible
    EXPECT_EQ(2, resolve(context, "Proc"));
    EXPECT_EQ(0, resolve(context, "Outer"));   // ... but not past the hiding scope
    ASSERT_TRUE(bind(context, "proc", 3));     // shadows it, case-free
    EXPECT_EQ(3, resolve(context, "PROC"));
    ASSERT_TRUE(context.pop());
    EXPECT_EQ(2, resolve(context, "PROC"));
    ASSERT_TRUE(context.pop());
    EXPECT_EQ(0, resolve(context, "Proc"));    // gone with its scope
    EXPECT_EQ(1, resolve(context, "OUTER"));
    EXPECT_FALSE(context.pop());               // the outermost scope is never popped
    EXPECT_EQ(0, context.depth());
}

TEST(BindScopes, UnbindRemovesTheFirstBindingTheLookupFinds) {
    BindContext context;
    bind(context, "X", 1);
    context.push(true);
    bind(context, "x", 2);
    EXPECT_TRUE(context.unbind("X", 1));
    EXPECT_EQ(1, resolve(context, "X"));       // the inner one went first
    EXPECT_TRUE(context.unbind("x", 1));
    EXPECT_EQ(0, resolve(context, "X"));
    EXPECT_FALSE(context.unbind("X", 1));
    context.push(false);
    bind(context, "Y", 3);
    context.pop();
    context.push(false);
    EXPECT_FALSE(context.unbind("Y", 1));      // never bound in a visible scope
}

TEST(BindScopes, RebindingReplacesAndUnbindAllEmptiesTheCurrentScope) {
    BindContext context;
    bind(context, "A", 1);
    context.push(true);
    bind(context, "B", 2);
    bind(context, "b", 3);
    EXPECT_EQ(3, resolve(context, "B"));
    uint32_t before = context.generation();
    context.unbind_all();
    EXPECT_NE(before, context.generation());
    EXPECT_EQ(0, resolve(context, "B"));
    EXPECT_EQ(1, resolve(context, "A"));
}

// Names bound in sorted order (as a GROUP's fields may be) and removed again, every
// other one, then the rest released with the scope: the tree stays searchable and its
// release walks no deeper than the stack allows.
TEST(BindScopes, ManyNamesInSortedOrder) {
    BindContext context;
    context.push(false);
    constexpr int kCount = 20000;
    char name[32];
    for (int i = 0; i < kCount; ++i) {
        std::snprintf(name, sizeof name, "N%06d", i);
        ASSERT_TRUE(bind(context, name, i + 1));
    }
    for (int i = 0; i < kCount; i += 2) {
        std::snprintf(name, sizeof name, "n%06d", i);
        ASSERT_TRUE(context.unbind(name, std::strlen(name))) << name;
    }
    for (int i = 0; i < kCount; ++i) {
        std::snprintf(name, sizeof name, "N%06d", i);
        ASSERT_EQ(i % 2 ? i + 1 : 0, resolve(context, name)) << name;
    }
    EXPECT_TRUE(context.pop());
}

// A PUSHBIND that finds no memory leaves the bindings in the scope below, and its
// POPBIND only counts it off: the next POPBIND still closes the scope opened before.
TEST(BindScopes, FailedPushIsBalancedByItsPop) {
    BindContext context;
    ASSERT_TRUE(context.push(false));
    fail_nth_allocation(1);
    EXPECT_FALSE(context.push(false));
    bind(context, "A", 1);
    EXPECT_TRUE(context.pop());
    EXPECT_EQ(1, resolve(context, "A"));
    EXPECT_EQ(1, context.depth());
    EXPECT_TRUE(context.pop());
    EXPECT_EQ(0, resolve(context, "A"));
    EXPECT_FALSE(context.pop());
}

TEST(BindNames, CutToTheLeadingLabelAndOneTypeMark) {
    struct Row {
        const char* given;
        const char* name;
    };
    const Row rows[] = {
        {"Total", "Total"},
        {"  Pre:Name   ", "Pre:Name"},
        {"Count# more", "Count#"},
        {"Name$", "Name$"},
        {"Quote\"x", "Quote\""},
        {"a_b1:c2 = 3", "a_b1:c2"},
        {"?Field", "?Field"},
        {"X##", "X#"},
        {"1abc", ""},
        {"", ""},
        {"   ", ""},
        {"-x", ""},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        char out[kMaxNameLength + 1];
        size_t n = bind_name(rows[i].given, std::strlen(rows[i].given), out);
        EXPECT_EQ(std::string(rows[i].name), std::string(out, n)) << "row " << i << ": " << rows[i].given;
    }
    std::string long_name(150, 'L');
    char out[kMaxNameLength + 1];
    EXPECT_EQ(kMaxNameLength, bind_name(long_name.c_str(), long_name.size(), out));
    EXPECT_EQ(kMaxNameLength, std::strlen(out));
}

TEST(BindNames, CompareWithoutRegardToCase) {
    EXPECT_EQ(0, compare_names("Pre:Name", 8, "PRE:NAME", 8));
    EXPECT_LT(compare_names("ab", 2, "ABC", 3), 0);
    EXPECT_GT(compare_names("b", 1, "A", 1), 0);
}
