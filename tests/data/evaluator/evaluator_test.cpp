// evaluator_test.cpp - BIND, the scopes, EVALUATE and SQL printing through the real
// exports under wine.
#include <gtest/gtest.h>
#include <windows.h>
#include <malloc.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include "data/evaluator/evaluator.h"
#include "support/dialog_answerer.h"
#include "support/evaluator_seams.h"
#include "support/stack_text.h"
#include "t60runx.h"

using t60test::pop_text;

namespace {

// Holds one typed-variable object and frees it with Tsl$FreeUfo at the end of the enclosing scope.
// The implicit conversion lets a test pass the holder straight to the exports that take a TslUfo*.
struct Owned {
    TslUfo* object;
    explicit Owned(TslUfo* o) : object(o) {}
    ~Owned() { Tsl$FreeUfo(object); }
    operator TslUfo*() const { return object; }
};

// Each test works in a scope of its own, so that what it binds goes with it.
class Evaluator : public ::testing::Test {
protected:
    // Each test runs inside a PUSHBIND(0) scope, so bindings made outside it stay hidden. TearDown
    // pops that scope, and the bindings made inside it go with it.
    void SetUp() override { Tsl$PushBind(0); }
    void TearDown() override { Tsl$PopBind(); }
};

// The name goes on the value stack first and BindV takes it from there. A name left behind would
// upset the sentinel check in evaluate and the marker check in foreign_thread.
void bind_variable(const char* name, TslUfo* variable) {
    Tsl$PushCString(name);
    Tsl$BindV(variable);
}

// The text is pushed before the name, so the name is on top when BindE pops its two arguments.
// Swapping the two pushes would bind the text as the name.
void bind_expression(const char* name, const char* text) {
    Tsl$PushCString(text);
    Tsl$PushCString(name);
    Tsl$BindE();
}

// UNBIND(name): the error code it leaves (0 when the name was bound).
int unbind(const char* name) {
    // Clears the error state first, so the code returned belongs to this UNBIND and not to an
    // earlier call. A name that was never bound leaves 1011.
    Tsl$clearerror();
    Tsl$PushCString(name);
    Tsl$UnbindV();
    return Tsl$ERRORCODE();
}

// The runtime's message is trimmed of its trailing spaces. When it is all spaces, find_last_not_of
// gives npos, npos + 1 wraps to 0, and the result is empty.
std::string error_text() {
    char message[257];
    std::string text = Tsl$ERROR(message, sizeof message);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// EVALUATE(text): its value, or "#code@n" when it sets an error whose message ends
// "at pos n". The entries below the text must stay as they were.
std::string evaluate(const std::string& text) {
    // A sentinel is pushed below the text. After Evaluate, the value is popped and then the
    // sentinel, which proves that EVALUATE took exactly its text and left exactly one result.
    Tsl$PushCString("sentinel");
    Tsl$PushString(text.data(), static_cast<int>(text.size()));
    Tsl$Evaluate();
    std::string value = pop_text();
    std::string below = pop_text();
    EXPECT_EQ("sentinel", below) << text;
    int code = Tsl$ERRORCODE();
    if (code == 0) return value;
    EXPECT_EQ("", value) << text;
    std::string message = error_text();
    // The position is read from the last "at pos " in the message, skipping its 7 characters. For
    // example, "Invalid expression for EVALUATE at pos 3" becomes "#1010@3". A message without
    // that phrase gives "#code@?".
    size_t at = message.rfind("at pos ");
    return "#" + std::to_string(code) + "@" + (at == std::string::npos ? "?" : message.substr(at + 7));
}

struct Case {
    const char* text;
    const char* expected;
};

// The text inner enclosed depth times in open ... close.
std::string nest(const char* open, const char* inner, const char* close, int depth) {
    // For example, nest("(", "1", ")", 3) gives "(((1)))". With open "1+(" and depth 24 the inner
    // text starts at 72, which the limit rows rely on.
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

}  // namespace

// Here an empty or blank text gives an empty value without an error. The position counts leading
// spaces but stops at the last token: "  1 +   " fails at 5, just after the '+', not at its length
// of 8.
TEST_F(Evaluator, EdgeCases) {
    const Case rows[] = {
        {"", ""},
        {"    ", ""},
        {"1+2*3", "7"},
        {"2^3^2", "64"},
        {"-2^2", "4"},
        {"NOT NOT 1", "1"},
        {"NOT 1", ""},
        {"1 ~= 2", "1"},
        {"1 =< 1", "1"},
        {"1 +", "#1010@3"},
        {"  1 +   ", "#1010@5"},
        {"TODAY", "#1010@0"},
        {"2999999999 + 1", "3000000000"},
        {"2147483648", "2147483648"},                 // ten digits above a LONG: a REAL
        {"2147483647 + 1", "-2147483648"},
        {"0FFFFFFFFh", "-1"},                         // 32 bits: the LONG's bit pattern
        {"0FFFFFFFFFh", "68719476735"},               // wider: a REAL
        {"11111111111111111111111111111111b", "-1"},
        {"111111111111111111111111111111111b", "8589934591"},
        {"37777777777o", "-1"},
        {"40000000000o", "4294967296"},
        {"000000000007o / 2", "3.5"},                // twelve octal digits: a REAL
        {".5 + 1", "1.5"},
        {"-2147483648 / -1", "-2147483648"},
        {"(-2147483647 - 1) / -1", "-2147483648"},   // the lowest LONG divided by -1 wraps
        {"(-2147483647 - 1) % -1", "0"},
        {"7 / 0 + 7 % 0", "0"},
        {"7.5 / 0", "0"},
        {"'abc' & 1.5", "abc1.5"},
        {"1 >< 2", "#1010@3"},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        EXPECT_EQ(rows[i].expected, evaluate(rows[i].text)) << "row " << i << ": " << rows[i].text;
    }
    // Evaluated again on its own so that the exact wording of the message can be checked.
    evaluate("1 +");
    EXPECT_EQ("Invalid expression for EVALUATE at pos 3", error_text());
    // A valid text evaluated after a failing one leaves ERRORCODE at 0, so each EVALUATE sets the
    // error state afresh.
    evaluate("1");
    EXPECT_EQ(0, Tsl$ERRORCODE());   // EVALUATE clears the error state
}

namespace {

// Pushes a C string onto the value stack, ready for a Stack* runtime function to take as an
// argument.
void push(const char* text) { Tsl$PushCString(text); }
std::string number(int v) { return std::to_string(v); }
// Turns a double into text through the runtime's own conversion, by pushing it as a REAL and
// popping it as text. The expected text is then formatted the same way as EVALUATE's result.
std::string real_text(double v) {
    Tsl$PushReal(v);
    return pop_text();
}

// A built-in through EVALUATE, and the runtime function that compiled code calls for it,
// called directly with the same arguments.
struct Direct {
    const char* text;
    // Computes the expected value by calling the runtime function directly with the same arguments
    // as the text.
    std::function<std::string()> direct;
};

}  // namespace

TEST_F(Evaluator, EachBuiltinEqualsItsRuntimeFunction) {
    const Direct rows[] = {
        {"ABS(-2.5)", [] { return real_text(std::fabs(-2.5)); }},
        {"ACOS(0.5)", [] { return real_text(Tsl$ACOS(0.5)); }},
        {"ASIN(0.5)", [] { return real_text(Tsl$ASIN(0.5)); }},
        {"ATAN(2)", [] { return real_text(Tsl$ATAN(2)); }},
        {"COS(1)", [] { return real_text(Tsl$COS(1)); }},
        {"SIN(1)", [] { return real_text(Tsl$SIN(1)); }},
        {"TAN(1)", [] { return real_text(Tsl$TAN(1)); }},
        {"SQRT(2)", [] { return real_text(Tsl$SQRT(2)); }},
        {"LOG10(50)", [] { return real_text(Tsl$LOG10(50)); }},
        {"LOGE(10)", [] { return real_text(Tsl$LOGE(10)); }},
        {"ROUND(2.675, 0.01)", [] { return real_text(Tsl$ROUND(2.675, 0.01)); }},
        {"INT(-7.9)", [] {
             // INT is checked through the decimal stack: "-7.9" is pushed as a decimal, truncated
             // by DInt and popped as a LONG.
             Tsl$DPushCString("-7.9");
             Tsl$DInt();
             return number(Tsl$DPopLong());
         }},
        {"AGE(80000, 80400)", [] {
             Tsl$StackAGE(80000, 80400);
             return pop_text();
         }},
        {"ALL('ab', 7)", [] {
             push("ab");
             Tsl$StackALL(7);
             return pop_text();
         }},
        {"CENTER('ab', 7)", [] {
             push("ab");
             Tsl$StackCENTER(7);
             return pop_text();
         }},
        {"LEFT('  ab')", [] {
             push("  ab");
             // The one-argument form of LEFT is compared with StackLEFT given a length of -1.
             Tsl$StackLEFT(-1);
             return pop_text();
         }},
        {"RIGHT('ab  ', 3)", [] {
             push("ab  ");
             Tsl$StackRIGHT(3);
             return pop_text();
         }},
        {"CLIP('ab   ')", [] {
             push("ab   ");
             Tsl$StackCLIP();
             return pop_text();
         }},
        {"UPPER('abc')", [] {
             push("abc");
             Tsl$StackUPPER();
             return pop_text();
         }},
        {"LOWER('ABC')", [] {
             push("ABC");
             Tsl$StackLOWER();
             return pop_text();
         }},
        {"SUB('ABCDEF', -2, 5)", [] {
             push("ABCDEF");
             Tsl$StackSUB(-2, 5);
             return pop_text();
         }},
        {"LEN('abc  ')", [] {
             push("abc  ");
             return number(Tsl$StackLen());
         }},
        {"VAL('A')", [] {
             push("A");
             return number(Tsl$StackVAL());
         }},
        {"NUMERIC('12.5 ')", [] {
             push("12.5 ");
             return number(Tsl$StackNUMERIC());
         }},
        {"INSTRING('b', 'abcb', 1, 3)", [] {
             // Arguments go onto the stack in reverse, so the first one, the substring, ends on
             // top. The start and step are passed as C arguments.
             push("abcb");
             push("b");
             return number(Tsl$StackINSTRING(1, 3));
         }},
        {"INLIST('c', 'a', 'b', 'c')", [] {
             // The list is pushed last to first and the searched value last of all. The count of 3
             // covers only the list entries below it.
             push("c");
             push("b");
             push("a");
             push("c");
             return number(Tsl$StackINLIST(3));
         }},
        {"FORMAT(1234.5, @N10.2)", [] {
             push("1234.5");
             Tsl$StackFORMAT("@N10.2");
             return pop_text();
         }},
        {"FORMAT(80000, '@D6')", [] {
             push("80000");
             Tsl$StackFORMAT("@D6");
             return pop_text();
         }},
        {"DEFORMAT('  1,234.50', @N10.2)", [] {
             push("  1,234.50");
             Tsl$StackDEFORMAT("@N10.2");
             return pop_text();
         }},
        {"DATE(2, 30, 2024)", [] { return number(Tsl$DATE(2, 30, 2024)); }},
        {"DAY(80000) & MONTH(80000) & YEAR(80000)",
         [] { return number(Tsl$DAY(80000)) + number(Tsl$MONTH(80000)) + number(Tsl$YEAR(80000)); }},
        {"TODAY()", [] { return number(Tsl$TODAY()); }},
        {"MATCH('Smith', 'Smyth', 2)", [] {
             // As with INSTRING, the first argument ends on top: the value is pushed after the
             // pattern.
             push("Smyth");
             push("Smith");
             return number(Tsl$StackMATCH(2));
         }},
        {"STRPOS('xxabc', 'a[b-c]+')", [] {
             push("a[b-c]+");
             push("xxabc");
             // STRPOS through EVALUATE is compared with StackSTRPOS given a mode of 0.
             return number(Tsl$StackSTRPOS(0));
         }},
        {"QUOTE('it''s <b>', 1)", [] {
             push("it's <b>");
             Tsl$StackQUOTE(1);
             return pop_text();
         }},
        {"UNQUOTE('it''''s')", [] {
             push("it''s");
             Tsl$StackUNQUOTE();
             return pop_text();
         }},
        {"SHORTPATH('')", [] {
             push("");
             Tsl$SHORTPATH();
             return pop_text();
         }},
        {"LONGPATH('')", [] {
             push("");
             Tsl$LONGPATH();
             return pop_text();
         }},
        {"PATH()", [] {
             // PATH() is compared with LONGPATH applied to an empty text.
             push("");
             Tsl$LONGPATH();
             return pop_text();
         }},
        {"GETINI('NoSuchSection', 'Entry', 'fallback', 'no_such_file.ini')", [] {
             // All four arguments are pushed in reverse, so the section is on top. The file named
             // is meant not to exist, so the fallback comes back.
             push("no_such_file.ini");
             push("fallback");
             push("Entry");
             push("NoSuchSection");
             Tsl$GETINI();
             return pop_text();
         }},
        {"CHR(66)", [] { return std::string("B"); }},
        {"BAND(12, 10) & BOR(12, 10) & BXOR(12, 10) & BSHIFT(1, 4)",
         [] { return number(12 & 10) + number(12 | 10) + number(12 ^ 10) + number(1 << 4); }},
        {"INRANGE(5, 1, 10)", [] { return std::string("1"); }},
        {"CHOOSE(2, 'a', 'b')", [] { return std::string("b"); }},
        {"NULL('  ')", [] { return std::string("1"); }},
    };
    // The expected value is computed before the text is evaluated. For every row the two must
    // agree exactly as text.
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        std::string expected = rows[i].direct();
        EXPECT_EQ(expected, evaluate(rows[i].text)) << "row " << i << ": " << rows[i].text;
    }
    // RANDOM stays inside its bounds, in either order.
    for (int i = 0; i < 50; ++i) {
        // The bounds are given high then low. Every result must still fall within 3..7.
        int v = std::stoi(evaluate("RANDOM(7, 3)"));
        EXPECT_TRUE(v >= 3 && v <= 7) << v;
    }
    EXPECT_NE("", evaluate("MEMORY()"));
    // CLOCK() lies between two readings of the runtime's clock taken around it.
    int before = Tsl$CLOCK();
    int clock = std::stoi(evaluate("CLOCK()"));
    int after = Tsl$CLOCK();
    // A smaller second reading means the clock wrapped at midnight between the readings, and the
    // range check is skipped.
    if (after >= before) {   // not across midnight
        EXPECT_TRUE(clock >= before && clock <= after) << before << " " << clock << " " << after;
    }
}

// A bound variable is read afresh at each evaluation.
TEST_F(Evaluator, BindVReadsTheCurrentValue) {
    int32_t count = 5;
    double rate = 1.5;
    char name[8] = {'S', 'm', 'i', 't', 'h', ' ', ' ', ' '};
    unsigned char amount[4] = {0x00, 0x12, 0x34, 0x50};   // DECIMAL(7,2) 1234.50
    int32_t list[3] = {10, 20, 30};
    // Type code 6 is a LONG, according to the type-code rule stated further down. The 4 is the
    // size in bytes of the memory the object reads.
    Owned count_v(Tsl$Mem2Ufo(6, &count, 4, 0, 0));
    Owned rate_v(Tsl$Mem2Ufo(9, &rate, 8, 0, 0));
    Owned name_v(Tsl$Mem2Ufo(18, name, 8, 0, 0));
    // The fourth argument, 2, gives the decimal places that the comment on amount describes.
    Owned amount_v(Tsl$Mem2Ufo(10, amount, 4, 2, 0));
    // ArrayOfUfo wraps an object for the first element with a count of 3, so List[1]..List[3] read
    // list[0]..list[2].
    Owned list_v(Tsl$ArrayOfUfo(Tsl$Mem2Ufo(6, list, 4, 0, 0), 3, 0));
    bind_variable("Count", count_v);
    bind_variable("Rate", rate_v);
    bind_variable("Cus:Name", name_v);
    bind_variable("Amount", amount_v);
    bind_variable("List", list_v);
    EXPECT_EQ("7.5", evaluate("Count * Rate"));
    count = 6;
    rate = 0.5;
    EXPECT_EQ("3", evaluate("Count * Rate"));
    EXPECT_EQ("3", evaluate("count / 2"));        // found without regard to case
    EXPECT_EQ("Smith!", evaluate("CLIP(CUS:NAME) & '!'"));
    EXPECT_EQ("1", evaluate("Cus:Name = 'Smith'"));
    // Only the first five bytes change and the trailing spaces stay. CLIP then gives "Jones",
    // which shows the bound memory is read at evaluation time.
    std::memcpy(name, "Jones", 5);
    EXPECT_EQ("Jones", evaluate("CLIP(Cus:Name)"));
    // The slice [2:3] counts from 1, so "Jones" gives "on".
    EXPECT_EQ("on", evaluate("Cus:Name[2:3]"));
    EXPECT_EQ("J", evaluate("Cus:Name[1]"));
    EXPECT_EQ("1235.5", evaluate("Amount + 1"));
    EXPECT_EQ("20", evaluate("List[2]"));
    list[1] = 25;
    EXPECT_EQ("55", evaluate("List(2) + List[3]"));
    // The failure is reported at position 5, the subscript just after "List[".
    EXPECT_EQ("#1010@5", evaluate("List[4]"));     // no such element
    EXPECT_EQ("#1010@6", evaluate("Count[1]"));    // a LONG has no parts
    // With count at 6, Count - 6 is 0 and NULL of it is true, while Count itself is not null.
    EXPECT_EQ("1", evaluate("NULL(Count - 6) AND NOT NULL(Count)"));
}

// A bound variable's value type follows its type code: up to LONG (6) an integer, from
// ULONG (7) to 17 a real, from STRING (18) on a text.
TEST_F(Evaluator, BoundVariablesTakeTheirValueTypeFromTheTypeCode) {
    // Each row's doubled value is worked out from the rule above. Type 6 gives INT32_MIN +
    // INT32_MIN, which wraps to 0. Type 7 gives 4294967295 * 2 = 8589934590 with no wrap. The
    // float 0.5 doubled gives 1.
    uint8_t byte = 200;
    int32_t date = 80000;
    int32_t long_min = INT32_MIN;
    uint32_t ulong_max = 0xFFFFFFFFu;
    float sreal = 0.5f;
    unsigned char pdecimal[3] = {0x12, 0x34, 0x5D};   // PDECIMAL(5,2) -123.45
    // The 6-byte buffer holds "ab" followed by zeros. "abab" is expected, so the text ends at the
    // terminator rather than at the full size.
    char cstring[6] = "ab";
    const struct {
        int type;
        void* address;
        int size;
        int places;
        const char* doubled;   // evaluate("V + V"), for a text "V & V"
    } rows[] = {
        {1, &byte, 1, 0, "400"},
        {4, &date, 4, 0, "160000"},
        {6, &long_min, 4, 0, "0"},                // LONG arithmetic wraps
        {7, &ulong_max, 4, 0, "8589934590"},      // a real: no wrap
        {8, &sreal, 4, 0, "1"},
        {11, pdecimal, 3, 2, "-246.9"},
        {19, cstring, 6, 0, "abab"},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        // Every row binds the same name V. The check on unbind's 0 below makes sure the binding
        // existed and is gone before the next row binds V again.
        Owned variable(Tsl$Mem2Ufo(rows[i].type, rows[i].address, rows[i].size, rows[i].places, 0));
        bind_variable("V", variable);
        // Text kinds, codes 18 and up, are doubled by joining with & instead of adding.
        EXPECT_EQ(rows[i].doubled, evaluate(rows[i].type >= 18 ? "V & V" : "V + V")) << "row " << i << ": type " << rows[i].type;
        EXPECT_EQ(0, unbind("V"));
    }
}

TEST_F(Evaluator, ScopesOfTheEvaluatedNames) {
    int32_t outer = 1, inner = 2;
    Owned outer_v(Tsl$Mem2Ufo(6, &outer, 4, 0, 0));
    Owned inner_v(Tsl$Mem2Ufo(6, &inner, 4, 0, 0));
    bind_variable("Outer", outer_v);
    // PUSHBIND(0) opens a scope that hides Outer, bound in the scope below.
    Tsl$PushBind(0);                                  // a procedure's scope
    bind_variable("Inner", inner_v);
    EXPECT_EQ("#1010@0", evaluate("Outer"));
    EXPECT_EQ("2", evaluate("Inner"));
    // A second PUSHBIND(0) hides Inner as well, yet the built-ins are still found in it.
    Tsl$PushBind(0);
    EXPECT_EQ("#1010@0", evaluate("Inner"));          // hidden by a nested PUSHBIND(0)
    EXPECT_EQ("3", evaluate("LEN('abc')"));           // the built-ins are entered here too
    Tsl$PopBind();
    // With PUSHBIND(1) the scope below stays visible, so INNER is found again, without regard to
    // case.
    Tsl$PushBind(1);
    EXPECT_EQ("2", evaluate("INNER"));                // visible after PUSHBIND(1)
    Tsl$PopBind();
    // Back in the fixture's scope, Inner has gone with its own scope and Outer is visible again.
    Tsl$PopBind();
    EXPECT_EQ("1", evaluate("Outer"));
    EXPECT_EQ("#1010@0", evaluate("Inner"));
    EXPECT_EQ(1011, unbind("Inner"));
    EXPECT_EQ("BIND has not been called for Inner", error_text());
}

TEST_F(Evaluator, BoundExpressions) {
    int32_t price = 10;
    Owned price_v(Tsl$Mem2Ufo(6, &price, 4, 0, 0));
    bind_variable("Price", price_v);
    // A bound expression is evaluated again at each use, reading Price as it is then: 10 * 1.25 =
    // 12.5, and later 20 * 1.25 + 1 = 26.
    bind_expression("WithTax", "Price * 1.25");
    EXPECT_EQ("12.5", evaluate("WithTax"));
    price = 20;
    EXPECT_EQ("26", evaluate("WithTax + 1"));
    Tsl$clearerror();
    // A bad text is rejected when it is bound. The code is 1010 and the position is 7, the end of
    // "Price +".
    bind_expression("Broken", "Price +");
    EXPECT_EQ(1010, Tsl$ERRORCODE());
    EXPECT_EQ("Invalid expression for EVALUATE at pos 7", error_text());
    // Using the name afterwards fails at position 0, where the name stands.
    EXPECT_EQ("#1010@0", evaluate("Broken"));
    // An expression that uses its own name, through another, fails where it is used.
    bind_expression("A", "1");
    bind_expression("B", "A + 1");
    // A now refers to B and B refers back to A. The cycle is reported at 4, where A stands in "1 +
    // A".
    bind_expression("A", "B * 2");
    EXPECT_EQ("#1010@4", evaluate("1 + A"));
}

namespace {

// Bound procedures: their arguments are on the value stack, the first on top.
int T60_CALL twice() { return 2 * Tsl$PopLong(); }
// Takes its one argument as a REAL and returns half of it.
double T60_CALL half() { return Tsl$PopReal() / 2; }
// The first argument is on top, so it is popped first. "Hello" then "World" gives "Hello, World".
void T60_CALL greet() {
    std::string first = pop_text();
    std::string second = pop_text();
    std::string result = first + ", " + second;
    Tsl$PushString(result.data(), static_cast<int>(result.size()));
    Tsl$StackHeap();
}

// The prototype holds the return type code and the argument count. BindP takes the name that was
// pushed before it.
void bind_procedure(const char* name, void* procedure, int return_type, int count) {
    BindPrototype prototype = {return_type, count};
    Tsl$PushCString(name);
    Tsl$BindP(procedure, &prototype);
}

}  // namespace

TEST_F(Evaluator, BoundProcedures) {
    // Return codes 6, 9 and 18 give an integer, a real and a text result, following the type-code
    // rule used for bound variables.
    bind_procedure("Twice", reinterpret_cast<void*>(twice), 6, 1);
    bind_procedure("Half", reinterpret_cast<void*>(half), 9, 1);
    bind_procedure("Greet", reinterpret_cast<void*>(greet), 18, 2);
    EXPECT_EQ("42", evaluate("Twice(21)"));
    // Procedures nest: Twice(10) + 1 = 21, and Half of 21 gives 10.5.
    EXPECT_EQ("10.5", evaluate("Half(Twice(10) + 1)"));
    EXPECT_EQ("Hello, World", evaluate("Greet('Hello', 'World')"));
    // A bound procedure named without parentheses is refused at position 0.
    EXPECT_EQ("#1010@0", evaluate("Twice"));
}

TEST_F(Evaluator, BindGBindsEveryField) {
    struct Record {
        char name[6];
        int32_t count;
        int32_t values[2];
    } record = {{'A', 'n', 'n', ' ', ' ', ' '}, 3, {7, 8}};
    // Each field gives its name, type code, offset in the record and element size. Rec:Values also
    // gives 2, its element count, which makes it subscriptable.
    const GroupField fields[] = {
        {"Rec:Name", 18, offsetof(Record, name), 6, 0, 0, nullptr, 0},
        {"Rec:Count", 6, offsetof(Record, count), 4, 0, 0, nullptr, 0},
        {"Rec:Values", 6, offsetof(Record, values), 4, 0, 2, nullptr, 0},
    };
    // The descriptor gives the record size, the field count of 3 and the field table.
    const GroupDescriptor descriptor = {sizeof(Record), 3, fields};
    Owned group(Tsl$Group2Ufo(&record, &descriptor, 0));
    // BindG binds each field under its own name, reading through the record's memory. The change
    // to record.count below is therefore seen.
    Tsl$BindG(group);
    EXPECT_EQ("Ann 3 15", evaluate("CLIP(Rec:Name) & ' ' & Rec:Count & ' ' & (Rec:Values[1] + Rec:Values[2])"));
    record.count = 4;
    EXPECT_EQ("4", evaluate("REC:COUNT"));
}

TEST_F(Evaluator, ParsedTrees) {
    int32_t x = 2;
    Owned x_v(Tsl$Mem2Ufo(6, &x, 4, 0, 0));
    bind_variable("X", x_v);
    // The tree is parsed once and reads X at each evaluation, giving 20 and then 30.
    void* tree = Tsl$ParseCString("X * 10");
    ASSERT_NE(nullptr, tree);
    Tsl$EvaluateParsed(tree);
    EXPECT_EQ("20", pop_text());
    x = 3;
    Tsl$EvaluateParsed(tree);
    EXPECT_EQ("30", pop_text());
    Tsl$FreeParsed(tree);
    // Evaluating a null tree still pushes one value, an empty text, which is popped below.
    Tsl$EvaluateParsed(nullptr);
    EXPECT_EQ("", pop_text());

    Tsl$clearerror();
    // A failed parse returns null and sets the message with the position, here 3, the end of "X
    // *".
    EXPECT_EQ(nullptr, Tsl$ParseCString("X *"));
    EXPECT_EQ("Invalid expression for EVALUATE at pos 3", error_text());

    const char* text = "X + 1, -X";
    const char* p = text;
    // ParseCStringR advances p to where the expression stops: the comma at text + 5. The ++p steps
    // past the comma before the second parse, which runs to the end at text + 9.
    void* first = Tsl$ParseCStringR(&p);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(text + 5, p);
    ++p;
    void* second = Tsl$ParseCStringR(&p);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(text + 9, p);
    Tsl$EvaluateParsed(first);
    Tsl$EvaluateParsed(second);
    // Both results are on the stack with the second on top, so -3 comes off before 4 (X is 3).
    EXPECT_EQ("-3", pop_text());
    EXPECT_EQ("4", pop_text());
    Tsl$FreeParsed(first);
    Tsl$FreeParsed(second);

    // A computed typed-variable object evaluates its tree each time it is read.
    void* doubled = Tsl$ParseCString("X * 2");
    // Each read of the computed object evaluates X * 2 afresh: 6 while X is 3, then 8 after X
    // becomes 4.
    Owned computed(t60_internal_computed_ufo(doubled));
    EXPECT_EQ(6, Tsl$Ufo2Long(computed));
    x = 4;
    Tsl$PushUfo(computed);
    EXPECT_EQ("8", pop_text());
    Tsl$FreeParsed(doubled);
}

TEST_F(Evaluator, SqlTextOfFiltersAndOrders) {
    char name[10] = {};
    int32_t total = 0;
    double rate = 0;
    Owned name_v(Tsl$Mem2Ufo(18, name, sizeof name, 0, 0));
    Owned total_v(Tsl$Mem2Ufo(6, &total, 4, 0, 0));
    Owned rate_v(Tsl$Mem2Ufo(9, &rate, 8, 0, 0));
    bind_variable("Cus:Name", name_v);
    bind_variable("Cus:Total#", total_v);
    bind_variable("Rate", rate_v);
    bind_expression("Big", "Cus:Total# > 1000");
    const Case filters[] = {
        {"Cus:Name = 'Smith' AND Cus:Total# >= 5", "Name = 'Smith' AND Total >= 5"},
        {"Cus:Name <> 'O''Neil' OR NOT Cus:Total# < 2", "Name <> 'O''Neil' OR NOT Total < 2"},
        {"Cus:Name = ''", "Name IS NULL"},
        {"'' ~= Cus:Name", "Name IS NOT NULL"},
        {"(Cus:Total# + 1) * Rate =< 10.5", "(Total + 1) * Rate <= 10.5"},
        {"UPPER(Cus:Name) = 'SMITH' XOR Big", "UPPER(Name) = 'SMITH' XOR (Total > 1000)"},
        {"INSTRING('mit', Cus:Name, 1, 1)", "Name LIKE '%mit%'"},
        {"SUB(Cus:Name, 1, 2) = 'Sm'", "Name LIKE 'Sm%'"},
        {"MATCH(Cus:Name, 'S*th')", "Name LIKE 'S%th'"},
        {"MATCH(Cus:Name, 'Smyth', 2)", "SOUNDEX(Name) = SOUNDEX('Smyth')"},
        {"NULL(Cus:Name) OR Cus:Total#", "Name IS NULL OR Total <> 0"},
        {"SQL(Name LIKE 'A%') AND Cus:Total# = -1", "Name LIKE 'A%' AND Total = -1"},
        {"Cus:Total# ^ 2 > 1", "<<<Evaluation Error>>>"},
        {"Cus:Name[1] = 'S'", "<<<Evaluation Error>>>"},
    };
    char out[300];
    for (size_t i = 0; i < sizeof filters / sizeof filters[0]; ++i) {
        void* tree = Tsl$ParseCString(filters[i].text);
        ASSERT_NE(nullptr, tree) << filters[i].text;
        // PrintSQL writes the SQL text or "<<<Evaluation Error>>>" into out. The check below ties
        // a nonzero return to a text other than the error text.
        int printed = Tsl$PrintSQL(tree, out, sizeof out);
        EXPECT_EQ(filters[i].expected, std::string(out)) << "row " << i << ": " << filters[i].text;
        EXPECT_EQ(std::strcmp(out, "<<<Evaluation Error>>>") != 0, printed != 0) << "row " << i;
        Tsl$FreeParsed(tree);
    }
    const Case orders[] = {
        {"-Cus:Name", "Name DESC"},
        {"+Cus:Total#", "Total"},
        {"UPPER(Cus:Name)", "UPPER(Name)"},
    };
    for (const Case& order : orders) {
        void* tree = Tsl$ParseCString(order.text);
        // For an order, a leading '-' becomes DESC and a leading '+' is dropped.
        Tsl$PrintSQLOrder(tree, out, sizeof out);
        EXPECT_EQ(order.expected, std::string(out)) << order.text;
        Tsl$FreeParsed(tree);
    }
    // A null tree returns 0 and still writes the error text into the target.
    EXPECT_EQ(0, Tsl$PrintSQL(nullptr, out, sizeof out));
    EXPECT_STREQ("<<<Evaluation Error>>>", out);
    void* tree = Tsl$ParseCString("Cus:Name = 'Smith'");
    // With an 8-byte target the text is cut to 7 characters plus its terminator, and the call
    // still reports success.
    EXPECT_EQ(1, Tsl$PrintSQL(tree, out, 8));   // cut to the target
    EXPECT_STREQ("Name = ", out);
    Tsl$FreeParsed(tree);
    // The SQL text is made in 32,000 bytes: a longer one fails whatever the target.
    const struct {
        // With a 31900-character literal the SQL fits in 32,000 bytes, and only its start reaches
        // the 300-byte target. At 32000 characters the quotes and "Name = " push it past the
        // limit, and it fails.
        size_t literal;
        int printed;
        const char* starts;
    } sizes[] = {{31900, 1, "Name = 'aaa"}, {32000, 0, "<<<Evaluation Error>>>"}};
    for (const auto& size : sizes) {
        std::string text = "Cus:Name = '" + std::string(size.literal, 'a') + "'";
        tree = Tsl$ParseCString(text.c_str());
        ASSERT_NE(nullptr, tree) << size.literal;
        EXPECT_EQ(size.printed, Tsl$PrintSQL(tree, out, sizeof out)) << size.literal;
        EXPECT_EQ(0, std::strncmp(out, size.starts, std::strlen(size.starts))) << size.literal << ": " << out;
        Tsl$FreeParsed(tree);
    }
}

// Texts beyond the limits (nesting, arguments, values held at once, a bound expression
// using its own name) are refused with 1010 at the token where they go too far, the
// stack as it was; those just inside give their value.
TEST_F(Evaluator, LimitsGive1010AtTheirPosition) {
    // The second binding replaces the first with an expression that uses its own name.
    bind_expression("Self", "1");
    bind_expression("Self", "Self + 1");
    // "CHOOSE(24" has 9 characters. The items ",1" to ",9" add 18 and ",10" to ",24" add 45,
    // giving 72. A ",25" therefore starts at 72, and its digits, the 26th argument, stand at 73.
    std::string choose25 = "CHOOSE(24";
    // "INLIST('x'" has 10 characters and 23 items of 4 characters bring it to 102. After ",'x'" at
    // 102 and the comma at 106, the 'y' that is the 26th argument stands at 107.
    std::string inlist = "INLIST('x'";
    for (int i = 1; i <= 24; ++i) choose25 += "," + std::to_string(i);
    for (int i = 1; i <= 23; ++i) inlist += ",'" + std::to_string(i % 10) + "'";
    const std::string letters = ",'b','c','d','e','f','g','h','i','j','k','l','m','n'";
    const std::string more = ",'o','p','q','r','s','t','u','v','w','x'";
    const struct {
        std::string text;
        std::string expected;
    } rows[] = {
        {nest("(", "1", ")", 47), "1"},
        {nest("(", "1", ")", 48), "#1010@48"},          // the token one level too deep
        {nest("(", "1", ")", 60), "#1010@48"},
        {nest("1+(", "1", ")", 23), "24"},
        {nest("1+(", "1", ")", 24), "#1010@72"},
        {nest("LEFT(", "'abc'", ",1)", 31), "a"},
        {nest("LEFT(", "'abc'", ",1)", 32), "#1010@0"},   // the call that makes it too tall
        {choose25 + ")", "24"},                          // 25 arguments
        {choose25 + ",25)", "#1010@73"},                 // the 26th
        {inlist + ")", "0"},
        {inlist + ",'x')", "24"},
        {inlist + ",'x','y')", "#1010@107"},
        // texts held while the first argument, evaluated last, is worked out
        {"INLIST(INLIST('a'" + letters + ")" + letters + ")", "0"},
        {"INLIST(INLIST('a'" + letters + ")" + letters + more + ")", "#1010@0"},   // the call holding too many
        {"Self", "#1010@0"},                             // Self uses Self
        {"2 * Self", "#1010@4"},
    };
    // Each text must give its value or fail at its position, with the sentinel below it untouched.
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        EXPECT_EQ(rows[i].expected, evaluate(rows[i].text)) << "row " << i << ": " << rows[i].text.substr(0, 60);
    }
}

namespace {

// Stack measurement: the region below the caller's frame is filled with a pattern, the
// work runs, and the deepest byte it changed gives how much stack it used.
constexpr size_t kPainted = 64 * 1024;
// The byte pattern written into the measured region. A byte still holding it was not touched by
// the work.
constexpr unsigned char kPaint = 0xA5;

// Kept out of line so that its alloca lies below the frame of stack_used. The empty asm statement
// takes the region as an input and clobbers memory, so the memset cannot be dropped.
__attribute__((noinline)) void paint_below() {
    auto* region = static_cast<unsigned char*>(alloca(kPainted));
    std::memset(region, kPaint, kPainted);
    asm volatile("" : : "r"(region) : "memory");
}

// Scans upward from 1024 bytes above the painted bottom to the first byte that no longer holds the
// pattern. The distance from that byte to the frame is the depth used. An untouched region gives
// 0. Use reaching the scan's start gives at most 64512 bytes.
__attribute__((noinline)) size_t deepest_use(const unsigned char* frame) {
    const unsigned char* bottom = frame - kPainted + 1024;
    const unsigned char* p = bottom;
    while (p < frame && *p == kPaint) ++p;
    return static_cast<size_t>(frame - p);
}

// The order matters: the stack is painted, then the work runs, then the region is scanned. The
// address of the volatile marker stands for the top of the measured region.
__attribute__((noinline)) size_t stack_used(const std::function<void()>& work) {
    volatile unsigned char marker = 0;
    const unsigned char* frame = const_cast<const unsigned char*>(&marker);
    paint_below();
    work();
    return deepest_use(frame);
}

}  // namespace

// The deepest texts that the limits let through still leave most of a started thread's
// 20000-byte stack to the program.
TEST_F(Evaluator, DeepestTextsFitAStartedThreadsStack) {
    const std::string texts[] = {
        nest("(", "1", ")", 60),
        nest("-(1+", "1", ")", 60),
        nest("SUB(", "'abcdef'", ",1,5)", 60),
        nest("FORMAT(", "1", ",@N9.2)", 60),
        nest("MATCH(", "'a'", ",'a*',1)", 60),
        nest("LEFT(1&", "'x'", ",3)", 60),
        nest("CHOOSE(1,", "2", ",3)", 60),
        nest("NOT (1 = ", "1", ")", 60),
        nest("INLIST(", "'a'", ",'b','c','d','e','f','g','h','i','j','k','l','m','n','o','p','q','r','s','t','u')", 5),
        // the deepest that evaluate, some with a heavy runtime function at the bottom
        nest("SUB(", "'abcdef'", ",1,5)", 30),
        nest("CHOOSE(1,", "2", ",3)", 30),
        nest("CHOOSE(1,", "FORMAT(1,@N9.2)", ",3)", 29),
        nest("CHOOSE(1,", "GETINI('s','e','d','x.ini')", ",3)", 29),
        nest("CHOOSE(1,", "MATCH('abc','a*')", ",3)", 29),
        nest("-(1+", "1", ")", 15),
    };
    size_t most = 0;
    for (const std::string& text : texts) {
        std::string result;
        size_t used = stack_used([&] { result = evaluate(text); });
        most = used > most ? used : most;
        // Each text must use less than 14000 bytes, which leaves the rest of a started thread's
        // 20000 bytes to the program.
        EXPECT_LT(used, 14000u) << text.substr(0, 40);
        std::printf("%5u bytes: %.30s gives %.10s\n", static_cast<unsigned>(used), text.c_str(), result.c_str());
    }
    std::printf("deepest evaluation used %u bytes of stack\n", static_cast<unsigned>(most));
}

namespace {

HANDLE g_started_done;
std::string g_started_result;
// Runs on a thread started with Tsl$START. 200 parentheses fail at 48 as they do on the main
// thread, and 39 nested negations of 2 give -2.
void T60_CALL evaluate_deeply() {
    g_started_result = evaluate(nest("(", "1", ")", 200)) + " " + evaluate(nest("-(", "2", ")", 39));
    SetEvent(g_started_done);
}

// Filled by foreign_thread in order: the code after PushBind, the code after Evaluate, the length
// of Evaluate's result, and UNBIND's code.
int g_foreign_codes[4];
bool g_foreign_balanced;
// A factory that makes no evaluator at all.
t60::EVALUATOR* no_evaluator() { return nullptr; }

// A replacement evaluator that has no bind context: every function refuses it.
class NoContext final : public t60::EVALUATOR {
public:
    t60::BindContext* Context() override { return nullptr; }
    t60::ParseTree* Parse(const char*, size_t, bool, size_t*, t60::EvalStatus& status) override {
        status.code = 1010;
        return nullptr;
    }
    void Evaluate(t60::ParseTree*, t60::EvalStatus&) override { Tsl$PushNull(); }
    void FreeParsed(t60::ParseTree*) override {}
    bool PrintSQL(const t60::ParseTree*, bool, char*, size_t) override { return false; }
    void Release() override { delete this; }
};
t60::EVALUATOR* no_context() { return new NoContext; }

// The factory is installed before the thread attaches, so the thread's evaluator comes from it.
// The factory is cleared again before the thread returns.
DWORD WINAPI foreign_thread(void* factory) {
    t60_internal_evaluator_factory(factory);
    AttachThreadToTessel(0);
    Tsl$clearerror();
    Tsl$PushBind(0);
    g_foreign_codes[0] = Tsl$ERRORCODE();
    Tsl$PushCString("1+1");
    Tsl$Evaluate();
    g_foreign_codes[1] = Tsl$ERRORCODE();
    g_foreign_codes[2] = static_cast<int>(pop_text().size());
    // Refused calls still take their stack arguments.
    int32_t value = 1;
    Owned variable(Tsl$Mem2Ufo(6, &value, 4, 0, 0));
    // The marker lies below the names and text that the refused calls should take. If any were
    // left behind, the pop below would not find "marker".
    Tsl$PushCString("marker");
    bind_variable("Name", variable);
    bind_expression("Name", "1");
    g_foreign_codes[3] = unbind("Name");
    g_foreign_balanced = pop_text() == "marker";
    t60_internal_evaluator_factory(nullptr);
    return 0;
}

// A replacement evaluator that counts how often it is made and released.
LONG g_made, g_released;
class Counted final : public t60::EVALUATOR {
public:
    t60::BindContext* Context() override { return nullptr; }
    t60::ParseTree* Parse(const char*, size_t, bool, size_t*, t60::EvalStatus& status) override {
        status.code = 1010;
        return nullptr;
    }
    void Evaluate(t60::ParseTree*, t60::EvalStatus&) override { Tsl$PushNull(); }
    void FreeParsed(t60::ParseTree*) override {}
    bool PrintSQL(const t60::ParseTree*, bool, char*, size_t) override { return false; }
    void Release() override {
        InterlockedIncrement(&g_released);
        delete this;
    }
};
// Counts each evaluator made, so the test can check that one is made per thread at most and
// released as often.
t60::EVALUATOR* counted() {
    InterlockedIncrement(&g_made);
    return new Counted;
}

// Uses the evaluator (count times) through the thread's factory, or not at all.
DWORD WINAPI counted_thread(void* count) {
    t60_internal_evaluator_factory(reinterpret_cast<void*>(counted));
    AttachThreadToTessel(0);
    // Each PushBind(1) is one use of the thread's evaluator, and count arrives through the thread
    // parameter.
    for (intptr_t i = 0; i < reinterpret_cast<intptr_t>(count); ++i) Tsl$PushBind(1);
    t60_internal_evaluator_factory(nullptr);
    return 0;
}

}  // namespace

// A thread's evaluator is made by the factory on the thread's first use, kept for the
// rest of its uses, and released when the thread ends; a thread that never used one
// makes none.
TEST(EvaluatorThreads, MadeOnFirstUseAndReleasedWithTheThread) {
    const intptr_t uses[] = {0, 1, 3};
    for (intptr_t count : uses) {
        g_made = g_released = 0;
        HANDLE thread = CreateThread(nullptr, 0, counted_thread, reinterpret_cast<void*>(count), 0, nullptr);
        ASSERT_NE(nullptr, thread);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
        CloseHandle(thread);
        // A thread that used the evaluator made exactly one, however many uses. A thread with no
        // uses made none.
        EXPECT_EQ(count ? 1 : 0, g_made) << count << " uses";
        EXPECT_EQ(g_made, g_released) << count << " uses";
    }
}

TEST(EvaluatorThreads, StartedThreadEvaluatesWithinItsStack) {
    // A manual-reset event, unsignalled at first, that evaluate_deeply sets when it is done.
    g_started_done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    int thread = Tsl$START(evaluate_deeply, 0);   // 20000 bytes of stack
    ASSERT_NE(0, thread);
    // Resumed so that evaluate_deeply runs. The test then waits up to 10 seconds for its event.
    Tsl$RESUME(thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_started_done, 10000));
    EXPECT_EQ("#1010@48 -2", g_started_result);
    CloseHandle(g_started_done);
}

// A thread whose factory gives no evaluator, or one without a bind context.
TEST(EvaluatorThreads, NoEvaluatorSets1013AndNoContext1014) {
    struct Row {
        t60::EVALUATOR* (*factory)();
        int bind_code;
        int evaluate_code;
    } rows[] = {{no_evaluator, 1013, 1013}, {no_context, 1014, 1014}};
    for (const Row& row : rows) {
        HANDLE thread = CreateThread(nullptr, 0, foreign_thread, reinterpret_cast<void*>(row.factory), 0, nullptr);
        ASSERT_NE(nullptr, thread);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
        CloseHandle(thread);
        EXPECT_EQ(row.bind_code, g_foreign_codes[0]);
        EXPECT_EQ(row.evaluate_code, g_foreign_codes[1]);
        // Even when refused, EVALUATE pushes a result, and it is empty.
        EXPECT_EQ(0, g_foreign_codes[2]);   // EVALUATE still leaves its (empty) result
        EXPECT_EQ(row.bind_code, g_foreign_codes[3]);
        EXPECT_TRUE(g_foreign_balanced) << row.bind_code << ": BindV, BindE and UnbindV took their names and text";
    }
}
// A thread whose evaluator cannot be allocated cannot go on: the runtime reports it and
// ends the program with code 2.
TEST(EvaluatorThreads, EvaluatorWithoutMemoryEndsTheProgram) {
    using namespace t60test;
    const std::string program = executable_folder() + "allocation_failure_program.exe";
    DWORD pid = 0;
    HANDLE process = nullptr;
    // Runs the helper program with the argument "evaluator" and keeps its process id, so the
    // dialog answerer can watch that process's message box.
    ASSERT_EQ(0, run_program("\"" + program + "\" evaluator", 0, &pid, &process));
    // Answers the runtime's "Do you want to GPF?" question with No. The program then ends with
    // code 2.
    DialogAnswerer answer(IDNO, pid);
    EXPECT_TRUE(answer.wait());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 30000));
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    EXPECT_EQ(2u, code);
    EXPECT_EQ("Runtime error", answer.seen().caption);
    EXPECT_EQ("Internal error 07 : out of memory (fault 0x00000002)\nDo you want to GPF?",
              answer.seen().text);
}

TEST(BindScopesExports, PopBindWithoutPushBindSets1012) {
    Tsl$clearerror();
    Tsl$PushBind(0);
    Tsl$PushBind(1);
    Tsl$PopBind();
    // Two pushes are matched by two pops without error. The third pop below has no PUSHBIND left
    // and sets 1012.
    Tsl$PopBind();
    EXPECT_EQ(0, Tsl$ERRORCODE());
    Tsl$PopBind();
    EXPECT_EQ(1012, Tsl$ERRORCODE());
    EXPECT_EQ("Mismatched PUSHBIND/POPBIND", error_text());
}

// A procedure's scope (PUSHBIND(0)) hides what was bound outside it; a nested
// PUSHBIND(1) sees it, a nested PUSHBIND(0) does not. UNBIND follows the same walk.
TEST(BindScopesExports, VisibilityFollowsTheFlag) {
    int32_t value = 1;
    Owned variable(Tsl$Mem2Ufo(6, &value, 4, 0, 0));
    Tsl$PushBind(0);
    bind_variable("Outer", variable);
    Tsl$PushBind(0);
    bind_variable("Proc", variable);
    // Outer is hidden from the procedure scope opened by PUSHBIND(0), so UNBIND does not find it.
    EXPECT_EQ(1011, unbind("Outer"));
    EXPECT_EQ("BIND has not been called for Outer", error_text());
    Tsl$PushBind(0);
    EXPECT_EQ(1011, unbind("Proc"));
    Tsl$PopBind();
    Tsl$PushBind(1);
    // PUSHBIND(1) exposes the procedure scope below it, so PROC is found and unbound. The second
    // attempt then finds nothing.
    EXPECT_EQ(0, unbind("PROC"));   // visible, and found without regard to case
    EXPECT_EQ(1011, unbind("Proc"));
    Tsl$PopBind();
    Tsl$PopBind();
    // Back in the scope where Outer was bound, it is found under any case.
    EXPECT_EQ(0, unbind("outer"));
    Tsl$PopBind();
    EXPECT_EQ(0, Tsl$ERRORCODE());
}

TEST(BindScopesExports, PopBindAndUnbindAllReleaseTheScopesBindings) {
    int32_t value = 1;
    Owned variable(Tsl$Mem2Ufo(6, &value, 4, 0, 0));
    Tsl$PushBind(0);
    bind_variable("A", variable);
    bind_variable("B", variable);
    // UnbindA removes every binding of the current scope, so A is no longer found.
    Tsl$UnbindA();
    EXPECT_EQ(1011, unbind("A"));
    bind_variable("C  ", variable);   // the name is clipped
    // Opening and closing an empty nested scope leaves C bound in the scope below it.
    Tsl$PushBind(1);
    Tsl$PopBind();
    EXPECT_EQ(0, unbind("C"));
    bind_variable("D", variable);
    // Popping the scope releases D, so the PUSHBIND(1) that follows finds nothing under that name.
    Tsl$PopBind();
    Tsl$PushBind(1);
    EXPECT_EQ(1011, unbind("D"));     // went with its scope
    Tsl$PopBind();
}

namespace {
int g_thread_code;
// The second PopBind has no scope of this thread to close and sets 1012. The main thread's open
// scope does not count here.
DWORD WINAPI scopes_thread(void*) {
    AttachThreadToTessel(0);
    Tsl$clearerror();
    Tsl$PushBind(0);
    Tsl$PopBind();
    Tsl$PopBind();   // its own scopes: none is open here
    g_thread_code = Tsl$ERRORCODE();
    return 0;
}
}  // namespace

TEST(BindScopesExports, EachThreadHasItsOwnScopes) {
    Tsl$PushBind(0);
    HANDLE thread = CreateThread(nullptr, 0, scopes_thread, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 10000));
    CloseHandle(thread);
    EXPECT_EQ(1012, g_thread_code);
    Tsl$clearerror();
    // The scope pushed on the main thread before the other thread ran is still open, so this pop
    // succeeds without error.
    Tsl$PopBind();   // the main thread's scope is still open
    EXPECT_EQ(0, Tsl$ERRORCODE());
}
