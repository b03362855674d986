// evaluator_core_test.cpp - the evaluator engine: its edge cases as one table, bound
// expressions and procedures, the limits that keep any text from ending the program,
// and SQL printing.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "data/evaluator/evaluator.h"
#include "data/evaluator/parser.h"
#include "data/evaluator/sql.h"
#include "values/decimal/decimal_stack.h"
#include "values/stack/value_stack.h"
#include "values/typed_variables/typed_variables.h"

using namespace t60;

namespace {

ValueStack* g_stack;
DecimalStack g_decimals;

struct Case {
    const char* text;
    const char* expected;   // the value, or "#1010@position"
};

class EvaluatorCore : public ::testing::Test {
protected:
    void SetUp() override {
        init_value_stack(stack_, nullptr);
        g_stack = &stack_;
        g_decimals.init(nullptr);
        saved_ = g_ufo_platform;
        g_ufo_platform = {};
        g_ufo_platform.values = []() -> ValueStack& { return *g_stack; };
        g_ufo_platform.decimals = []() -> DecimalStack& { return g_decimals; };
        evaluator_ = make_builtin_evaluator(&stack_);
        ASSERT_NE(nullptr, evaluator_);
        context_ = evaluator_->Context();
    }
    void TearDown() override {
        evaluator_->Release();
        EXPECT_EQ(0u, g_decimals.depth) << "entries left on the decimal stack";
        clear_value_stack(stack_);
        g_stack = nullptr;
        g_ufo_platform = saved_;
    }

    // BIND(name, variable) as the export does: the program keeps its own object.
    void bind_variable(const char* name, int type, void* address, unsigned size, int places = 0) {
        Ufo* object = make_ufo(type, address, size, places, 0);
        ASSERT_NE(nullptr, object);
        EXPECT_TRUE(context_->bind_variable_of(name, std::strlen(name), object));
        release_ufo(object);
    }

    // The text's value as text, or "#1010@n" when it fails at n. The stack must hold
    // exactly one more entry afterwards.
    std::string eval(const std::string& text) {
        uint32_t before = stack_.depth;
        EvalStatus status;
        evaluator_->EvaluateText(text.data(), text.size(), status);
        EXPECT_EQ(before + 1, stack_.depth) << text;
        DynStr value = pop_dynstr(stack_);
        if (status.code) {
            EXPECT_EQ(0u, value.length()) << text;
            return "#" + std::to_string(status.code) + "@" + std::to_string(status.position);
        }
        return std::string(value.c_str(), value.length());
    }

    void bind_expression(const char* name, const char* text) {
        EvalStatus status;
        ParseTree* tree = evaluator_->Parse(text, std::strlen(text), true, nullptr, status);
        ASSERT_NE(nullptr, tree) << text << " at " << status.position;
        context_->bind_expression(name, std::strlen(name), tree,
                                  tree->root->result == kClassString ? kValueString : kValueReal);
    }

    std::string sql(const char* text, bool order = false) {
        EvalStatus status;
        ParseTree* tree = evaluator_->Parse(text, std::strlen(text), true, nullptr, status);
        char out[256];
        evaluator_->PrintSQL(tree, order, out, sizeof out);
        evaluator_->FreeParsed(tree);
        return out;
    }

    template <size_t N>
    void table(const Case (&rows)[N]) {
        for (size_t i = 0; i < N; ++i) EXPECT_EQ(rows[i].expected, eval(rows[i].text)) << "row " << i << ": " << rows[i].text;
    }

    ValueStack stack_;
    UfoPlatform saved_;
    EVALUATOR* evaluator_ = nullptr;
    BindContext* context_ = nullptr;
};



}  // namespace

// Operators, literals, conversions and the edge cases of the grammar.
TEST_F(EvaluatorCore, EdgeCases) {
    const Case rows[] = {
        // precedence and associativity
        {"1+2*3", "7"},
        {"2^3^2", "64"},
        {"-2^2", "4"},
        {"2^-2", "0.25"},
        {"(1+2)*3", "9"},
        {"NOT NOT 1", "1"},
        {"NOT 1", ""},
        {"NOT 1 = 2", "1"},
        {"1 OR 0 AND 0", "1"},
        {"(1 OR 0) AND 0", ""},
        {"1 XOR 1", ""},
        {"1 < 2 < 3", "1"},
        {"~0", "1"},
        // comparison spellings
        {"1 ~= 2", "1"},
        {"1 <> 1", ""},
        {"1 =< 1", "1"},
        {"2 => 3", ""},
        {"2 ~< 3", ""},
        {"2 ~> 3", "1"},
        // numbers: LONG arithmetic wraps, REALs where a LONG cannot hold the value
        {"2147483647 + 1", "-2147483648"},
        {"2999999999", "2999999999"},
        {"2999999999 + 1", "3000000000"},
        {"2147483648", "2147483648"},
        {"00000000001", "1"},
        {"-2147483648 / -1", "-2147483648"},
        {"-2147483648 % -1", "0"},
        {"7/2", "3"},
        {"7.0/2", "3.5"},
        {"-7 % 3", "-1"},
        {"5/0", "0"},
        {"5%0", "0"},
        {"5.5/0", "0"},
        {"1e3", "1000"},
        {".5 + 1", "1.5"},
        {"0FFh", "255"},
        {"0FFFFFFFFh", "-1"},
        {"100000000h", "4294967296"},
        {"101b", "5"},
        {"11111111111111111111111111111111b", "-1"},
        {"111111111111111111111111111111111b", "8589934591"},
        {"17o", "15"},
        {"37777777777o", "-1"},
        {"40000000000o", "4294967296"},
        {"00000000007o / 2", "3"},        // 11 octal digits from 0: a LONG
        {"000000000007o / 2", "3.5"},     // 12: a REAL, leading zeros or not
        {"00000000007 / 2", "3.5"},       // 11 decimal digits: a REAL
        {"19o", "#1010@0"},
        {"2b", "#1010@0"},
        {"--5", "5"},
        {"-+-5", "5"},
        {"- 'x'", "0"},
        {"+'12.5'", "12.5"},
        // texts
        {"'it''s'", "it's"},
        {"'abc' & 'def'", "abcdef"},
        {"'a' & 1", "a1"},
        {"1 & 'a'", "1a"},
        {"1.5 & 2", "1.52"},
        {"(1=2) & 'x'", "x"},
        {"'abc' = 'abc   '", "1"},
        {"'B' < 'a'", "1"},
        {"1 = '1'", "1"},
        {"1 = '01'", ""},
        {"'5' + 3", "8"},
        {"'2.5' * 2", "5"},
        {"'1,5' + 1", "2.5"},
        {"'abc' + 1", "1"},
        {"@N9.2", "@N9.2"},
        // errors and their positions
        {"1 +", "#1010@3"},
        {"(1+2", "#1010@4"},
        {"1+2)", "#1010@3"},
        {"1,2", "#1010@1"},
        {"1 >< 2", "#1010@3"},
        {"1 = NOT 2", "#1010@4"},
        {"'abc", "#1010@0"},
        {"1 $ 2", "#1010@2"},
        {"TODAY", "#1010@0"},
        {"Unknown + 1", "#1010@0"},
        {"SUB('a')", "#1010@7"},
        {"SUB('a',1,1,1)", "#1010@12"},
        {"SQL(x > 1) OR 1", "#1010@0"},
        {"", "#1010@0"},
    };
    table(rows);
}

// Each built-in as the runtime function computes it (the DLL's tests compare every one
// with the export called directly).
TEST_F(EvaluatorCore, Builtins) {
    const Case rows[] = {
        {"SUB('ABCDEF', -2, 5)", "EF"},
        {"SUB('ABCDEF', 5, 10)", "EF"},
        {"SUB('ABCDEF', 7, 2)", ""},
        {"INSTRING('.', 'a.b.c', 1, 1)", "2"},
        {"INSTRING('.', 'a.b.c', 1, 3)", "4"},
        {"INSTRING('.', 'a.b.c', -1, 5)", "4"},
        {"INSTRING('ab', 'xxyyab', 2, 1)", "3"},
        {"INSTRING('b', 'abc')", "2"},
        {"INLIST('b', 'a', 'b', 'c')", "2"},
        {"INLIST('d', 'a', 'b', 'c')", "0"},
        {"LEFT('  ab', 5)", "ab   "},
        {"RIGHT('ab  ', 5)", "   ab"},
        {"CENTER('ab', 5)", "  ab "},
        {"CENTER('abcdef', 3)", "cde"},
        {"ALL('ab', 5)", "ababa"},
        {"ALL('', 3)", "   "},
        {"CLIP('ab  ')", "ab"},
        {"UPPER('abc')", "ABC"},
        {"LOWER('ABC')", "abc"},
        {"LEN('abc  ')", "5"},
        {"VAL('')", "32"},
        {"VAL('A')", "65"},
        {"NUMERIC('12.5  ')", "1"},
        {"NUMERIC('12a')", "0"},
        {"CHR(65) & CHR(66)", "AB"},
        {"CHOOSE(2, 'a', 'b', 'c')", "b"},
        {"CHOOSE(9, 'a', 'b')", "b"},
        {"CHOOSE(1=1, 'y', 'n')", "y"},
        {"CHOOSE(1=2, 'y', 'n')", "n"},
        {"CHOOSE(0)", ""},
        {"INRANGE(5, 1, 10)", "1"},
        {"INRANGE(11, 1, 10)", "0"},
        {"INRANGE('b', 'a', 'c')", "1"},
        {"BAND(12, 10)", "8"},
        {"BOR(12, 10)", "14"},
        {"BXOR(12, 10)", "6"},
        {"BSHIFT(1, 4)", "16"},
        {"BSHIFT(-1, -28)", "15"},
        {"BSHIFT(1, 32)", "0"},
        {"INT(-7.9)", "-7"},
        {"INT(2.5)", "2"},
        {"ROUND(1.235, 0.01)", "1.24"},
        {"ROUND(1.235, 0.05)", "1.24"},
        {"ROUND(2.5, 1)", "3"},
        {"ROUND(7, 1) / 2", "3.5"},
        {"ABS(-3)", "3"},
        {"ABS(-2.5)", "2.5"},
        {"SQRT(16)", "4"},
        {"SIN(0) + COS(0)", "1"},
        {"DATE(1, 1, 1801)", "4"},
        {"YEAR(4) & '-' & MONTH(4) & '-' & DAY(4)", "1801-1-1"},
        {"AGE(4, 14)", "10 DAYS"},
        {"FORMAT(1234.5, @N10.2)", "  1,234.50"},
        {"FORMAT(-5, '@N-4')", "  -5"},
        {"DEFORMAT('  1,234.50', @N10.2)", "001234.50"},
        {"MATCH('hello', 'h*o')", "1"},
        {"MATCH('hello', 'h?llo')", "1"},
        {"MATCH('hello', 'H*')", "0"},
        {"MATCH('hello', 'H*', 16)", "1"},
        {"MATCH('Robert', 'Rupert', 2)", "1"},
        {"MATCH('abc', 'a.c', 1)", "1"},
        {"MATCH('abc', '[a-c]+', 1)", "1"},
        {"MATCH('abcd', '[a-c]+', 1)", "0"},
        {"MATCH('ab  ', 'ab', 3)", "1"},
        {"STRPOS('xxabc', 'ab')", "3"},
        {"STRPOS('xxabc', '^ab')", "0"},
        {"STRPOS('abc', 'c$')", "3"},
        {"STRPOS('aaab', 'a*b')", "1"},
        {"QUOTE('it''s')", "it''s"},
        {"QUOTE('<a>', 1)", "<<a>"},
        {"UNQUOTE('it''''s')", "it's"},
        {"NULL('')", "1"},
        {"NULL(0)", "1"},
        {"NULL('a')", "0"},
        {"GETINI('s', 'e', 'default')", "default"},
        {"TODAY()", "0"},
        {"SHORTPATH('x')", "x"},
    };
    table(rows);
}

TEST_F(EvaluatorCore, BoundExpressionsAndScopes) {
    bind_expression("Five", "2+3");
    bind_expression("Greeting", "'hi' & ' there'");
    EXPECT_EQ("10", eval("FIVE * 2"));           // found without regard to case
    EXPECT_EQ("hi there!", eval("greeting & '!'"));
    context_->push(false);
    EXPECT_EQ("#1010@4", eval("1 + Five"));      // hidden by PUSHBIND(0)
    EXPECT_EQ("3", eval("LEN('abc')"));          // the built-ins enter the new scope
    context_->push(true);
    EXPECT_EQ("4", eval("LEN('abcd')"));
    context_->pop();
    context_->pop();
    EXPECT_EQ("6", eval("Five + 1"));
    // A parsed tree follows the bindings as they are when it is evaluated.
    EvalStatus status;
    ParseTree* tree = evaluator_->Parse("Five * 3", 8, true, nullptr, status);
    ASSERT_NE(nullptr, tree);
    bind_expression("Five", "5");
    evaluator_->Evaluate(tree, status);
    EXPECT_EQ("15", std::string(pop_dynstr(stack_).c_str()));
    context_->unbind("Five", 4);
    evaluator_->Evaluate(tree, status);
    EXPECT_EQ(1010, status.code);
    EXPECT_EQ(0, status.position);
    pop_dynstr(stack_);
    evaluator_->FreeParsed(tree);
}

// A bound expression that uses its own name, directly or through another, fails where
// the name is used in the text being evaluated.
TEST_F(EvaluatorCore, SelfReferenceFails) {
    bind_expression("X", "1");
    bind_expression("Y", "X + 1");
    bind_expression("X", "Y + 1");   // X -> Y -> X
    EXPECT_EQ("#1010@4", eval("2 + X"));
    bind_expression("Z", "1");
    bind_expression("Z", "Z & Z");
    EXPECT_EQ("#1010@0", eval("Z"));
}

// Bound variables are read afresh at each evaluation, by their kinds: integers as
// LONG, floating and decimal kinds as REAL, text kinds as texts; subscripts select
// array elements and characters or slices of strings.
TEST_F(EvaluatorCore, BoundVariables) {
    int32_t count = 5;
    double rate = 1.5;
    char name[8] = {'S', 'm', 'i', 't', 'h', ' ', ' ', ' '};
    unsigned char amount[4] = {0x00, 0x12, 0x34, 0x50};   // DECIMAL(7,2) 1234.50
    int16_t small = -3;
    bind_variable("Count", kTypeLong, &count, 4);
    bind_variable("Rate", kTypeReal, &rate, 8);
    bind_variable("Cus:Name", kTypeString, name, 8);
    bind_variable("Amount", kTypeDecimal, amount, 4, 2);
    bind_variable("Small", kTypeShort, &small, 2);
    EXPECT_EQ("7.5", eval("Count * Rate"));
    count = 6;
    rate = 0.5;
    EXPECT_EQ("3", eval("Count * Rate"));
    EXPECT_EQ("3", eval("COUNT / 2"));         // a LONG: integer division
    EXPECT_EQ("Smith!", eval("CLIP(cus:name) & '!'"));
    EXPECT_EQ("1", eval("Cus:Name = 'Smith'"));
    EXPECT_EQ("mi", eval("Cus:Name[2:3]"));
    EXPECT_EQ("h", eval("Cus:Name(5)"));
    EXPECT_EQ("#1010@9", eval("Cus:Name[9]"));
    EXPECT_EQ("#1010@6", eval("Count[1]"));     // a LONG has no parts
    EXPECT_EQ("1235.5", eval("Amount + 1"));
    EXPECT_EQ("-6", eval("Small * 2"));
    EXPECT_EQ("1", eval("NULL(Cus:Name[6]) AND NOT NULL(Count)"));

    int32_t list[3] = {10, 20, 30};
    Ufo* array = make_array_ufo(make_ufo(kTypeLong, list, 4, 0, 0), 3, 0);
    ASSERT_NE(nullptr, array);
    context_->bind_variable_of("List", 4, array);
    release_ufo(array);
    list[1] = 25;
    EXPECT_EQ("55", eval("List(2) + List[3]"));
    EXPECT_EQ("#1010@5", eval("List[4]"));
    EXPECT_EQ("#1010@5", eval("List[0]"));
}

TEST_F(EvaluatorCore, BindOfAGroup) {
    struct Record {
        char name[6];
        int32_t count;
        int32_t values[2];
        struct {
            int32_t inner;
        } nested;
    } record = {{'A', 'n', 'n', ' ', ' ', ' '}, 3, {7, 8}, {9}};
    const FieldLayout nested_fields[] = {{"Rec:Inner", kTypeLong, 0, 4, 0, 0, nullptr, 0}};
    const GroupLayout nested = {4, 1, nested_fields};
    const FieldLayout fields[] = {
        {"Rec:Name", kTypeString, offsetof(Record, name), 6, 0, 0, nullptr, 0},
        {"Rec:Count", kTypeLong, offsetof(Record, count), 4, 0, 0, nullptr, 0},
        {"Rec:Values", kTypeLong, offsetof(Record, values), 4, 0, 2, nullptr, 0},
        {"Rec:Nested", kTypeGroup, offsetof(Record, nested), 4, 0, 0, &nested, 0},
    };
    const GroupLayout layout = {sizeof(Record), 4, fields};
    Ufo* group = make_group_ufo(&record, &layout, 0);
    ASSERT_TRUE(context_->bind_group(group));
    release_ufo(group);
    EXPECT_EQ("Ann 3 15 9", eval("CLIP(Rec:Name) & ' ' & Rec:Count & ' ' & (Rec:Values[1] + Rec:Values[2]) & ' ' & Rec:Inner"));
    record.count = 4;
    EXPECT_EQ("4", eval("REC:COUNT"));
    Ufo* not_a_group = make_ufo(kTypeLong, &record.count, 4, 0, 0);
    EXPECT_FALSE(context_->bind_group(not_a_group));
    release_ufo(not_a_group);
}

namespace {

// LONG TWICE(x): its one argument popped as a number.
int32_t twice() { return 2 * pop_long(*g_stack); }

// STRING JOIN(a, b): a is on top, b below it; pushes b then a joined.
void join_reversed() {
    DynStr a = pop_dynstr(*g_stack);
    DynStr b = pop_dynstr(*g_stack);
    b.append(a.c_str(), a.length());
    push_copy(*g_stack, b.c_str(), b.length());
}

// A procedure that takes no notice of its arguments and pushes two values.
void sloppy() {
    push_long(*g_stack, 1);
    push_long(*g_stack, 2);
}

}  // namespace

TEST_F(EvaluatorCore, BoundProcedures) {
    context_->bind_procedure("Twice", 5, reinterpret_cast<void*>(twice), 1, kValueInteger);
    context_->bind_procedure("Join", 4, reinterpret_cast<void*>(join_reversed), 2, kValueString);
    context_->bind_procedure("Sloppy", 6, reinterpret_cast<void*>(sloppy), 1, kValueString);
    EXPECT_EQ("42", eval("Twice(21)"));
    EXPECT_EQ("21", eval("Twice(21) / 2"));
    EXPECT_EQ("ba", eval("Join('a', 'b')"));
    EXPECT_EQ("b", eval("Join('', 'b')"));
    EXPECT_EQ("x", eval("Join('x')"));       // the argument left out is empty
    EXPECT_EQ("#1010@0", eval("Twice"));     // a procedure needs its parentheses
    EXPECT_EQ("#1010@9", eval("Twice(1, 2, 3)"));   // at its second argument
    push_long(stack_, 7);                     // what the program had pushed stays
    EXPECT_EQ("2-", eval("Sloppy('a') & '-'"));
    EXPECT_EQ(1u, stack_.depth);
}

// No text may overflow the value stack or the thread's stack: each limit gives 1010
// with the position where it is passed, and the stack stays balanced.
TEST_F(EvaluatorCore, LimitsFailAtTheirPosition) {
    std::string nested(100, '(');
    nested += "1";
    nested += std::string(100, ')');
    EXPECT_EQ("#1010@" + std::to_string(kMaxParseDepth), eval(nested));

    std::string deep = "1";
    for (int i = 0; i < 60; ++i) deep = "-(" + deep + "+1)";
    std::string result = eval(deep);
    EXPECT_EQ(0u, result.find("#1010@")) << result;

    std::string sum = "1";
    for (int i = 1; i < 5000; ++i) sum += "+1";
    EXPECT_EQ("5000", eval(sum));            // a long chain is no deeper for it

    std::string texts = "'x'";
    for (int i = 0; i < 40; ++i) texts = "'a' & (" + texts + ")";
    result = eval(texts);
    EXPECT_EQ(0u, result.find("#1010@")) << result;

    std::string inlist = "INLIST('z'";
    for (int i = 0; i < 24; ++i) inlist += ",'" + std::string(1, static_cast<char>('a' + i)) + "'";
    inlist += ")";
    EXPECT_EQ("0", eval(inlist));
    inlist.insert(inlist.size() - 1, ",'y'");
    EXPECT_EQ("#1010@" + std::to_string(inlist.size() - 4), eval(inlist));   // a 26th argument

    // The same INLIST with 10 values pushed before: no room left for its 25 texts.
    std::string fits = "INLIST('z'";
    for (int i = 0; i < 24; ++i) fits += ",'a'";
    fits += ")";
    for (int i = 0; i < 10; ++i) push_long(stack_, i);
    EXPECT_EQ("#1010@0", eval(fits));
    EXPECT_EQ(10u, stack_.depth);
    clear_value_stack(stack_);

    std::string number(500, '9');
    EXPECT_EQ("#1010@0", eval(number));

    // Texts made to a typed size are limited to 1 MB, and so are joined texts.
    EXPECT_EQ("#1010@9", eval("ALL('x', 2000000000)"));
    EXPECT_EQ("#1010@10", eval("LEFT('x', 33333333333333333335)"));
    EXPECT_EQ(std::to_string(kMaxTextLength), eval("LEN(ALL('x', " + std::to_string(kMaxTextLength) + "))"));
    EXPECT_EQ("#1010@20", eval("ALL('x', 1048576) & 'y'"));
}

// Parsing as far as an expression reaches, as a driver reads an ORDER BY list.
TEST_F(EvaluatorCore, ParseAsFarAsTheExpressionReaches) {
    const char* text = "1+2, -3";
    size_t used = 0;
    EvalStatus status;
    ParseTree* tree = evaluator_->Parse(text, std::strlen(text), false, &used, status);
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ(3u, used);
    evaluator_->FreeParsed(tree);
    tree = evaluator_->Parse(text + 4, std::strlen(text + 4), false, &used, status);
    ASSERT_NE(nullptr, tree);
    EXPECT_EQ(3u, used);
    evaluator_->Evaluate(tree, status);
    EXPECT_EQ("-3", std::string(pop_dynstr(stack_).c_str()));
    evaluator_->FreeParsed(tree);
    EXPECT_EQ(nullptr, evaluator_->Parse("1 +", 3, false, &used, status));
    EXPECT_EQ(3u, used);
}

TEST_F(EvaluatorCore, SqlText) {
    char name_field[10] = {};
    int32_t total = 0;
    bind_variable("Pre:Name", kTypeString, name_field, sizeof name_field);
    bind_variable("Pre:Total#", kTypeLong, &total, 4);
    bind_expression("Limit", "10 * 2");
    bind_expression("Name", "Pre:Name");
    const Case rows[] = {
        {"1 = 1 AND 'a' <> 'O''Neil'", "1 = 1 AND 'a' <> 'O''Neil'"},
        {"NOT 1 < 2 OR 2 =< 3", "NOT 1 < 2 OR 2 <= 3"},
        {"(1 + 2) * 3 => Limit", "(1 + 2) * 3 >= (10 * 2)"},
        {"5 - (1 - 2) ~< -1.5", "5 - (1 - 2) >= -1.5"},
        {"1 - 2 - 3 > 0", "1 - 2 - 3 > 0"},
        {"'a' & 'b' = 'ab'", "'a' || 'b' = 'ab'"},
        {"Pre:Name = '' AND Pre:Total# > 1", "Name IS NULL AND Total > 1"},
        {"'' ~= UPPER(Pre:Name)", "UPPER(Name) IS NOT NULL"},
        {"Name = 'x'", "(Name) = 'x'"},
        {"INSTRING('mit', Pre:Name, 1, 1)", "Name LIKE '%mit%'"},
        {"SUB(Pre:Name, 1, 2) = 'Sm'", "Name LIKE 'Sm%'"},
        {"MATCH(Pre:Name, 'S*th')", "Name LIKE 'S%th'"},
        {"MATCH(LOWER(Pre:Name), 's?ith', 16)", "UPPER(LOWER(Name)) LIKE UPPER('s_ith')"},
        {"MATCH(Pre:Name, 'Smyth', 2)", "SOUNDEX(Name) = SOUNDEX('Smyth')"},
        {"NULL(Pre:Name) XOR Pre:Total# = 2", "Name IS NULL XOR Total = 2"},
        {"Limit", "(10 * 2) <> 0"},
        {"Pre:Total# OR Pre:Name", "Total <> 0 OR Name <> ''"},
        {"SQL(Name LIKE 'A%') AND 1 = -1", "Name LIKE 'A%' AND 1 = -1"},
        {"2 ^ 2 > 1", "<<<Evaluation Error>>>"},
        {"FORMAT(1, @N3) = '1'", "<<<Evaluation Error>>>"},
        {"INSTRING('a%', Pre:Name, 1, 1)", "<<<Evaluation Error>>>"},
        {"Pre:Name[1] = 'S'", "<<<Evaluation Error>>>"},
        {"1 < 2 < 3", "<<<Evaluation Error>>>"},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        EXPECT_EQ(rows[i].expected, sql(rows[i].text)) << "row " << i << ": " << rows[i].text;
    }
    EXPECT_EQ("Name DESC", sql("-Pre:Name", true));
    EXPECT_EQ("(10 * 2) DESC", sql("-Limit", true));
    EXPECT_EQ("UPPER(Name)", sql("+UPPER(Pre:Name)", true));
    EXPECT_EQ("<<<Evaluation Error>>>", sql("1 +"));   // no tree

    // Text longer than the 32,000-byte buffer cannot be printed.
    std::string long_text = "Pre:Name = '" + std::string(33000, 'a') + "'";
    EvalStatus status;
    ParseTree* tree = evaluator_->Parse(long_text.data(), long_text.size(), true, nullptr, status);
    ASSERT_NE(nullptr, tree);
    char out[64];
    EXPECT_FALSE(evaluator_->PrintSQL(tree, false, out, sizeof out));
    EXPECT_STREQ("<<<Evaluation Error>>>", out);
    evaluator_->FreeParsed(tree);
}
