// number_pops_core_test.cpp - popping a value as a LONG, a REAL or a decimal, and
// pushing a decimal's text: the rules of Tsl$PopLong, Tsl$PopReal and the decimal
// stack's reading of a text.
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include "kernel/allocator.h"
#include "values/decimal/decimal_convert.h"
#include "values/stack/value_stack.h"

using namespace t60;

namespace {

struct NumberPops : ::testing::Test {
    ValueStack stack;
    void SetUp() override { init_value_stack(stack, nullptr); }
    void TearDown() override { clear_value_stack(stack); }
    void push(const std::string& text) { push_copy(stack, text.data(), static_cast<uint32_t>(text.size())); }
};

}  // namespace

TEST_F(NumberPops, LongThroughTheDecimalParse) {
    struct Row {
        std::string text;
        int32_t value;
    };
    const Row rows[] = {
        {"12.7", 12},
        {"-3.9", -3},
        {"  42   ", 42},
        {"1,5", 1},            // the comma is a decimal separator
        {"abc", 0},
        {"", 0},
        {"4294967296", 0},     // the integer part modulo 2^32
        {"-2147483648", INT32_MIN},
        {"1e3", 1000},
        {std::string(98, '0') + "7", 7},
        {std::string(99, '0') + "7", 0},   // only the first 99 bytes are read
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        push(rows[i].text);
        EXPECT_EQ(rows[i].value, pop_long(stack)) << "row " << i << " \"" << rows[i].text << "\"";
        EXPECT_EQ(0u, stack.depth) << "row " << i;
    }
}

TEST_F(NumberPops, RealByTheAtofRule) {
    push("2.5   ");
    EXPECT_DOUBLE_EQ(2.5, pop_real(stack));
    push(std::string(38, '0') + "12");   // cut at 39 bytes: ...0001
    EXPECT_DOUBLE_EQ(1.0, pop_real(stack));
    push("x1");
    EXPECT_DOUBLE_EQ(0.0, pop_real(stack));
}

TEST_F(NumberPops, DecimalsToAndFromText) {
    const char* texts[] = {"0", "-1234.5", "99999999999999999999999999999999.00000000000000000000000000000001",
                           "0.001"};
    for (size_t i = 0; i < std::size(texts); ++i) {
        push(texts[i]);
        DecimalEntry value;
        pop_decimal(stack, value);
        push_decimal(stack, value);
        uint32_t length = 0;
        char* block = pop_block(stack, &length);
        EXPECT_EQ(std::string(texts[i]), std::string(block ? block : "", length)) << "row " << i;
        release(block);
    }
    DecimalEntry value;
    push("  -7.25  ");
    pop_decimal(stack, value);
    EXPECT_EQ(-7, dec_to_long(value));
    EXPECT_DOUBLE_EQ(-7.25, dec_to_real(value));
}
