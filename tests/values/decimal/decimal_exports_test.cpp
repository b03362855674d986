// decimal_exports_test.cpp - the decimal stack and its operations through the real exports.
#include <gtest/gtest.h>
#include <windows.h>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>
#include "t60runx.h"

namespace {

// The runtime raises stack misuse as a structured exception with this code; its single
// parameter is the fault code.
constexpr DWORD kRuntimeException = 0xE0743630u;

// Jump target for catch_runtime_exception; fault_of sets it with setjmp before every call it
// guards, so it must never be used outside that window.
jmp_buf g_recover;
// Written inside the exception handler and read after the longjmp; volatile keeps the compiler
// from caching it across the jump.
volatile uint32_t g_fault;

// Claims only the runtime's own exception and passes every other one on. longjmp leaves both the
// handler and the faulting call without unwinding their frames, so the guarded functions are kept
// free of objects that need destructors.
LONG CALLBACK catch_runtime_exception(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != kRuntimeException) return EXCEPTION_CONTINUE_SEARCH;
    // The exception's single parameter, the fault code, is kept for fault_of to return.
    g_fault = static_cast<uint32_t>(info->ExceptionRecord->ExceptionInformation[0]);
    longjmp(g_recover, 1);
}

// Runs f; the code of the runtime exception it raised, or 0 when it returned.
uint32_t fault_of(void (*f)()) {
    // Registered first in the vectored chain and only for the length of one call, so a runtime
    // exception raised elsewhere is never turned into a jump into a stale frame.
    void* handler = AddVectoredExceptionHandler(1, catch_runtime_exception);
    // volatile so the value given after setjmp's second return is read reliably. g_fault is
    // cleared so an earlier fault is not reported again.
    volatile uint32_t code = 0;
    g_fault = 0;
    // setjmp returns 0 on the direct call; if f raises the runtime exception, the handler jumps
    // back here with 1 and the else branch takes the code.
    if (setjmp(g_recover) == 0) f();
    else code = g_fault;
    // Removed on both paths, after a normal return and after a jump.
    RemoveVectoredExceptionHandler(handler);
    return code;
}

// Empties the decimal stack (pops until the pop faults); returns how many it held.
int drain() {
    // Any fault ends the loop. On an empty stack the pop faults with the empty-stack code
    // (0x00300000 in the misuse test), so n is the number of entries that were popped.
    int n = 0;
    while (fault_of([] { Tsl$DPopLong(); }) == 0) ++n;
    return n;
}

// Pops the decimal top as text through the value stack.
std::string pop_text() {
    // Moves the decimal top onto the value stack as text; it faults when the decimal stack is
    // empty ("text from none" below). The popped temporary is copied into a std::string before
    // freestr releases it, and a null text is read as empty.
    Tsl$DStack2Stack();
    TempString out = {};
    Tsl$PopTemp(&out);
    std::string text(out.text ? out.text : "", out.length);
    Tsl$freestr(&out);
    return text;
}

// Two uppercase hex digits per byte; b holds two characters plus wsprintfA's terminator. For
// example {0xF0, 0x12} gives "F012".
std::string hex(const unsigned char* bytes, int n) {
    std::string s;
    char b[3];
    for (int i = 0; i < n; ++i) {
        wsprintfA(b, "%02X", bytes[i]);
        s += b;
    }
    return s;
}

// Every test leaves the decimal stack as it found it: empty.
class DecimalExports : public ::testing::Test {
protected:
    // Draining here also keeps a failed test from leaking entries into the next one, because each
    // test's stack starts empty.
    void TearDown() override { EXPECT_EQ(drain(), 0) << "entries left on the decimal stack"; }
};

TEST_F(DecimalExports, PushesAndTheirTexts) {
    struct Case {
        const char* name;
        void (*push)();
        const char* expected;
    };
    // Worked rows: "dec" is a 4-byte DECIMAL whose first nibble F marks a negative value and whose
    // seven digits 0123450 with 2 places read 1234.50. The text drops the trailing zero, so it
    // reads -1234.5. "pdec" carries the same digits with the sign D in the last nibble. A null
    // field, a zero size and a null C string each push 0. A comma is read as the decimal point.
    // StringP reads only the given length, so "12.5" with length 2 is "12".
    const Case cases[] = {
        {"dec", [] { static const unsigned char f[] = {0xF0, 0x12, 0x34, 0x50}; Tsl$DPushDec(f, 4, 2); }, "-1234.5"},
        {"dec null", [] { Tsl$DPushDec(nullptr, 4, 2); }, "0"},
        {"dec size 0", [] { static const unsigned char f[] = {0x01}; Tsl$DPushDec(f, 0, 0); }, "0"},
        {"pdec", [] { static const unsigned char f[] = {0x01, 0x23, 0x45, 0x0D}; Tsl$DPushPdec(f, 4, 2); }, "-1234.5"},
        {"long min", [] { Tsl$DPushLong(INT32_MIN); }, "-2147483648"},
        {"ulong max", [] { Tsl$DPushULong(4294967295u); }, "4294967295"},
        {"real 0.1", [] { Tsl$DPushReal(0.1); }, "0.1"},
        {"real third", [] { Tsl$DPushReal(1.0 / 3.0); }, "0.333333333333333"},
        {"cstring", [] { Tsl$DPushCString("   -1234.50"); }, "-1234.5"},
        {"cstring comma", [] { Tsl$DPushCString("12,5"); }, "12.5"},
        {"cstring null", [] { Tsl$DPushCString(nullptr); }, "0"},
        {"constant", [] { static const unsigned char d[] = {1, 2, 3, 4, 5}; Tsl$DPushConstant(d, 5, 2, 1); }, "-123.45"},
        {"string through picture", [] { Tsl$DPushStringP("   -12.50", 9, "@N-9.2"); }, "-12.5"},
        {"string without picture", [] { Tsl$DPushStringP("12.5xyz", 7, nullptr); }, "12.5"},
        {"string, length 2", [] { Tsl$DPushStringP("12.5", 2, ""); }, "12"},
        {"value stack text", [] { Tsl$PushString("12.50   ", 8); Tsl$Stack2DStack(); }, "12.5"},
        {"value stack long", [] { Tsl$PushLong(-42); Tsl$Stack2DStack(); }, "-42"},
        // Only the first 99 bytes of a popped text count.
        {"98 blanks and 7", [] { std::string t(98, ' '); t += "7"; Tsl$PushString(t.data(), 99); Tsl$Stack2DStack(); }, "7"},
        {"99 blanks and 7", [] { std::string t(99, ' '); t += "7"; Tsl$PushString(t.data(), 100); Tsl$Stack2DStack(); }, "0"},
    };
    // Each case pushes exactly one entry and pop_text consumes it, so the stack is empty again
    // before the next case. In the last two rows the 7 is the 99th byte, which is read, and then
    // the 100th, which is not.
    for (const Case& c : cases) {
        c.push();
        EXPECT_EQ(pop_text(), c.expected) << c.name;
    }
}

// The value-stack text is deformatted through the picture and pushed as a decimal. The deformatted
// text stays on the value stack, in the same form as the picture test's row 208.
TEST_F(DecimalExports, PushThroughPictureFromTheValueStack) {
    Tsl$PushCString("   -12.50");
    Tsl$DPushStringStackP("@N-9.2");
    EXPECT_EQ(pop_text(), "-12.5");
    TempString out = {};
    Tsl$PopTemp(&out);   // the value-stack entry stays, deformatted
    EXPECT_EQ(std::string(out.text ? out.text : "", out.length), "-012.50");
    Tsl$freestr(&out);
}

TEST_F(DecimalExports, PopsIntoMemoryAndNumbers) {
    unsigned char field[5];
    // The 0xAA fill lets the check see that the 4-byte pop writes nothing into the fifth byte.
    std::memset(field, 0xAA, sizeof field);
    Tsl$DPushLong(-2);
    Tsl$DPushLong(3);
    Tsl$DecDivide();
    Tsl$DPopDec(field, 4, 2);
    // -2/3 = -0.666…, which rounds to -0.67. The sign nibble F comes first, the seven digits are
    // 0000067, and the trailing AA proves the fifth byte was untouched.
    EXPECT_EQ(hex(field, 5), "F0000067AA") << "-2/3 rounds away from zero to -0.67";

    Tsl$DPushCString("12345.678");
    // A 3-byte PDECIMAL holds five digits and a trailing sign nibble. 12345.678 rounds to
    // 12345.68, the high digits that do not fit are dropped, and 345.68 remains, with F as the
    // positive sign.
    Tsl$DPopPdec(field, 3, 2);
    EXPECT_EQ(hex(field, 3), "34568F");

    // The integer pops keep the low 32 bits of the truncated magnitude. The long applies the sign
    // and the unsigned drops it. For example, 4294967297 is 2^32 + 1, so it gives -1 as a long and
    // 1 as an unsigned; -7.9 gives -7 and 7.
    struct LongCase { const char* text; int as_long; unsigned as_ulong; double as_real; };
    const LongCase numbers[] = {
        {"-7.9", -7, 7, -7.9},
        {"4294967296", 0, 0, 4294967296.0},
        {"-4294967297", -1, 1, -4294967297.0},
        {"0.1", 0, 0, 0.1},
    };
    for (const LongCase& c : numbers) {
        Tsl$DPushCString(c.text);
        EXPECT_EQ(Tsl$DPopLong(), c.as_long) << c.text;
        Tsl$DPushCString(c.text);
        EXPECT_EQ(Tsl$DPopUlong(), c.as_ulong) << c.text;
        Tsl$DPushCString(c.text);
        // Compared exactly, so the real pop must give the same double as the literal conversion.
        EXPECT_EQ(Tsl$DPopReal(), c.as_real) << c.text;
    }
}

TEST_F(DecimalExports, PopThroughPicture) {
    char text[12];
    char expected[12];
    // The 'x' fill and the 12-byte comparisons check that nothing past the 10-byte destination is
    // written.
    std::memset(text, 'x', sizeof text);
    Tsl$DPushCString("1234.5");
    Tsl$DPopPict(text, 10, "@N9.2");
    std::memset(expected, 'x', sizeof expected);
    // The reference is the runtime's own real-to-picture routine, so the pop only has to agree
    // with it.
    Tsl$pictstorereal(expected, 10, "@N9.2", 1234.5);
    EXPECT_EQ(std::string(text, 12), std::string(expected, 12)) << "formatted as the picture formats it";

    std::memset(text, 'x', sizeof text);
    Tsl$DPushCString("-12.50");
    // A null picture stores plain text, left-aligned and blank-padded to the length. The ninth
    // byte must keep its 'x'.
    Tsl$DPopPict(text, 8, nullptr);
    EXPECT_EQ(std::string(text, 9), "-12.5   x") << "plain text, blank-padded";
    std::memset(text, 'x', sizeof text);
    Tsl$DPushCString("-12.50");
    // "-12.5" needs 5 characters but only 4 are given, so all 4 become blanks.
    Tsl$DPopPict(text, 4, "");
    EXPECT_EQ(std::string(text, 5), "    x") << "a text that does not fit gives blanks";
}

// The second operand is pushed first. Sub gives second − top and SubR gives top − second; Divide
// gives second / top (2/8 = 0.25) and DivideR gives top / second. Division by zero gives 0, and so
// does a sum that needs 33 integer digits (32 nines + 1 = 10^32).
TEST_F(DecimalExports, TwoOperandOperations) {
    struct Case {
        const char* second;
        const char* top;
        void (*op)();
        const char* expected;
    };
    const Case cases[] = {
        {"0.1", "0.2", Tsl$DecAdd, "0.3"},
        {"7", "2", Tsl$DecSub, "5"},
        {"7", "2", Tsl$DecSubR, "-5"},
        {"-1.5", "1.5", Tsl$DecMul, "-2.25"},
        {"2", "8", Tsl$DecDivide, "0.25"},
        {"2", "8", Tsl$DecDivideR, "4"},
        {"10", "0", Tsl$DecDivide, "0"},
        {"1.235", "0.01", Tsl$DRound, "1.24"},
        {"1.235", "0.05", Tsl$DRound, "1.24"},
        {"99999999999999999999999999999999", "1", Tsl$DecAdd, "0"},   // overflow gives 0
    };
    for (const Case& c : cases) {
        Tsl$DPushCString(c.second);
        Tsl$DPushCString(c.top);
        c.op();
        EXPECT_EQ(pop_text(), c.expected) << c.second << " op " << c.top;
        // Each two-operand operation leaves exactly one entry, which pop_text has already taken.
        EXPECT_EQ(drain(), 0) << c.second << " op " << c.top << ": the operation pops one";
    }
}

// Values pushed from fields, as statements on DECIMAL and PDECIMAL variables push them,
// reach every operation with their value: the operations on two such values, and all
// the others, which read them as any entry.
TEST_F(DecimalExports, FieldOperandsInEveryOperation) {
    // The first nibble 0 is the DECIMAL sign (positive). The seven digits 1234567 read as 12345.67
    // with 2 places.
    static const unsigned char amount[] = {0x01, 0x23, 0x45, 0x67};   // DECIMAL(7,2) 12345.67
    static const unsigned char rate[] = {0x01, 0x08, 0x25};            // DECIMAL(5,4) 1.0825
    // A PDECIMAL puts its sign last: digits 00125 with 1 place give 12.5, and D makes it negative.
    static const unsigned char minus[] = {0x00, 0x12, 0x5D};           // PDECIMAL(5,1) -12.5
    // 16 bytes hold 31 digits after the leading sign nibble.
    static const unsigned char nines[] = {0x09, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99,
                                          0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99};   // 31 nines
    // 9 bytes hold 17 digits; with a leading 0 they are 16 nines, or 10^16 − 1.
    static const unsigned char sixteen[] = {0x00, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99};   // 16 nines
    struct Case {
        const char* name;
        void (*run)();
        const char* expected;   // the decimal top's text afterwards
    };
    // amount * rate: 12345.67 × 1.0825 = 12345.67 + 1018.517775 = 13364.187775, with every place
    // kept. The PDECIMAL rows use -12.5, so the sum is 12345.67 − 12.5 = 12333.17. The "31 digits
    // squared" row keeps 31 places: 1 − 2·10^-31 shows as thirty nines and an 8.
    const Case cases[] = {
        {"amount * rate", [] { Tsl$DPushDec(amount, 4, 2); Tsl$DPushDec(rate, 3, 4); Tsl$DecMul(); }, "13364.187775"},
        {"amount + pdecimal", [] { Tsl$DPushDec(amount, 4, 2); Tsl$DPushPdec(minus, 3, 1); Tsl$DecAdd(); }, "12333.17"},
        {"amount - pdecimal", [] { Tsl$DPushDec(amount, 4, 2); Tsl$DPushPdec(minus, 3, 1); Tsl$DecSub(); }, "12358.17"},
        {"R form", [] { Tsl$DPushDec(amount, 4, 2); Tsl$DPushPdec(minus, 3, 1); Tsl$DecSubR(); }, "-12358.17"},
        {"field + long", [] { Tsl$DPushDec(amount, 4, 2); Tsl$DPushLong(1); Tsl$DecAdd(); }, "12346.67"},
        {"long * field", [] { Tsl$DPushLong(2); Tsl$DPushDec(rate, 3, 4); Tsl$DecMul(); }, "2.165"},
        {"32 digits, then 33", [] { Tsl$DPushDec(nines, 16, 0); Tsl$DPushDec(nines, 16, 0); Tsl$DecAdd();
                                    // Two 31-nine values sum to 2·(10^31 − 1), which has 32
                                    // digits. Adding the same digits with 10 places keeps all 42
                                    // digits, because the integer part stays at 32 digits.
                                    Tsl$DPushDec(nines, 16, 10); Tsl$DecAdd(); }, "20000000000999999999999999999997.9999999999"},
        // 16 nines squared has 32 digits; twice that, 33.
        {"sum past 10^32", [] { Tsl$DPushDec(sixteen, 9, 0); Tsl$DPushDec(sixteen, 9, 0); Tsl$DecMul();
                                Tsl$DPushDec(sixteen, 9, 0); Tsl$DPushDec(sixteen, 9, 0); Tsl$DecMul();
                                // (10^16 − 1)^2 has 32 integer digits, so twice that needs 33, and
                                // the sum gives 0 as the overflow row in TwoOperandOperations
                                // does.
                                Tsl$DecAdd(); }, "0"},
        {"33 digits with places", [] { Tsl$DPushDec(sixteen, 9, 8); Tsl$DPushDec(sixteen, 9, 8); Tsl$DecMul();
                                       Tsl$DPushDec(sixteen, 9, 8); Tsl$DPushDec(sixteen, 9, 8); Tsl$DecMul();
                                       // With 8 places each value is 10^8 − 10^-8. Its square is
                                       // 10^16 − 2 + 10^-16, so twice that is
                                       // 19999999999999996.0000000000000002. That is 33 digits,
                                       // but only 17 of them are integer digits, so nothing is
                                       // lost.
                                       Tsl$DecAdd(); }, "19999999999999996.0000000000000002"},
        {"31 digits squared", [] { Tsl$DPushDec(nines, 16, 31); Tsl$DPushDec(nines, 16, 31); Tsl$DecMul(); },
         "0.9999999999999999999999999999998"},
        {"divide", [] { Tsl$DPushDec(amount, 4, 2); Tsl$DPushPdec(minus, 3, 1); Tsl$DecDivide(); }, "-987.6536"},
        {"round", [] { Tsl$DPushDec(amount, 4, 2); Tsl$DPushDec(rate, 3, 4); Tsl$DRound(); }, "12346"},
        {"negate", [] { Tsl$DPushDec(amount, 4, 2); Tsl$DNegate(); }, "-12345.67"},
        {"int", [] { Tsl$DPushPdec(minus, 3, 1); Tsl$DInt(); }, "-12"},
        {"power", [] { Tsl$DPushDec(rate, 3, 4); Tsl$Dlongpower(2); }, "1.17180625"},
        {"swap", [] { Tsl$DPushDec(amount, 4, 2); Tsl$DPushDec(rate, 3, 4); Tsl$DSwap(); Tsl$DecSub(); }, "-12344.5875"},
    };
    // Each case must leave exactly one entry; drain checks that nothing else stayed.
    for (const Case& c : cases) {
        c.run();
        EXPECT_EQ(pop_text(), c.expected) << c.name;
        EXPECT_EQ(drain(), 0) << c.name;
    }

    Tsl$DPushDec(amount, 4, 2);
    Tsl$DPushDec(rate, 3, 4);
    // 12345.67 is above 1.0825, so the result is positive. Both entries are popped, as TearDown's
    // empty check requires.
    EXPECT_GT(Tsl$DecDistinct(), 0);
    Tsl$DPushPdec(minus, 3, 1);
    // -12.5 truncates toward zero.
    EXPECT_EQ(Tsl$DPopLong(), -12);
    Tsl$DPushDec(rate, 3, 4);
    EXPECT_EQ(Tsl$DPopReal(), 1.0825);
    Tsl$DPushDec(amount, 4, 2);
    Tsl$DPushDec(rate, 3, 4);
    Tsl$DecMul();
    unsigned char total[7];
    std::memset(total, 0xAA, sizeof total);
    Tsl$DPopDec(total, 6, 2);
    // 13364.187775 rounds to 13364.19. The 6 bytes hold the sign nibble 0 and eleven digits, and
    // the seventh byte keeps AA.
    EXPECT_EQ(hex(total, 7), "000001336419AA") << "rounded half up to 2 places";
    Tsl$DPushDec(amount, 4, 2);
    Tsl$DPushDec(rate, 3, 4);
    Tsl$DecMul();
    Tsl$DNegate();
    Tsl$DPopPdec(total, 6, 2);
    // Negated and stored as a PDECIMAL, the same digits end in the negative sign nibble D.
    EXPECT_EQ(hex(total, 7), "00001336419DAA");
}

TEST_F(DecimalExports, ComparisonsPopBoth) {
    struct Case { const char* second; const char* top; int sign; };
    const Case cases[] = {{"1", "2", -1}, {"2", "1", 1}, {"1.10", "1.1", 0}, {"-1", "0", -1}};
    for (const Case& c : cases) {
        Tsl$DPushCString(c.second);
        Tsl$DPushCString(c.top);
        int r = Tsl$DecDistinct();
        // Only the sign of the result is checked; (r > 0) - (r < 0) maps any result to -1, 0 or 1.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.second << " vs " << c.top;
        Tsl$DPushCString(c.second);
        Tsl$DPushCString(c.top);
        // The R form compares in the other order, so each sign flips; "1.10" and "1.1" stay equal,
        // as places do not count.
        r = Tsl$DecDistinctR();
        EXPECT_EQ((r > 0) - (r < 0), -c.sign) << c.top << " vs " << c.second;
        EXPECT_EQ(drain(), 0);
    }
    Tsl$DPushCString("0.000");
    // The one-entry comparison also pops its entry. A zero written with places gives 0 and a
    // negative nonzero value gives 1.
    EXPECT_EQ(Tsl$DecCompareN(), 0);
    Tsl$DPushCString("-0.001");
    EXPECT_EQ(Tsl$DecCompareN(), 1);
}

// The rows show the edge cases: 2^-2 = 0.25, (-2)^3 = -8, 0^0 gives 0, and 10^32 needs 33 digits,
// so it gives 0 as an overflow does.
TEST_F(DecimalExports, OperationsOnTheTop) {
    struct Case { const char* value; void (*op)(); const char* expected; };
    const Case cases[] = {
        {"3.5", Tsl$DNegate, "-3.5"},
        {"-3.5", Tsl$DAbs, "3.5"},
        {"-7.9", Tsl$DInt, "-7"},
        {"2", [] { Tsl$Dlongpower(-2); }, "0.25"},
        {"-2", [] { Tsl$Dlongpower(3); }, "-8"},
        {"0", [] { Tsl$Dlongpower(0); }, "0"},
        {"2", [] { Tsl$Dulongpower(10); }, "1024"},
        {"10", [] { Tsl$Dulongpower(32); }, "0"},
    };
    for (const Case& c : cases) {
        Tsl$DPushCString(c.value);
        c.op();
        EXPECT_EQ(pop_text(), c.expected) << c.value;
    }
    Tsl$DPushLong(1);
    Tsl$DPushLong(2);
    // After the swap, 1 is on top, so it is popped first.
    Tsl$DSwap();
    EXPECT_EQ(pop_text(), "1");
    EXPECT_EQ(pop_text(), "2");
}

// The codes in the rows: 0x00300000 for an operation that needs an entry on an empty stack,
// 0x00180000 for a push onto a full stack (so capacity is ten entries), and 0x00600000 for too few
// operands. In every row the entries already on the stack stay there.
TEST_F(DecimalExports, MisuseRaisesTheRuntimeException) {
    struct Case {
        const char* name;
        void (*misuse)();
        uint32_t code;
        int left;   // entries the misuse leaves on the stack
    };
    const Case cases[] = {
        {"pop from empty", [] { Tsl$DPopLong(); }, 0x00300000, 0},
        {"11th push", [] { for (int i = 0; i < 11; ++i) Tsl$DPushLong(i); }, 0x00180000, 10},
        {"add on one entry", [] { Tsl$DPushLong(1); Tsl$DecAdd(); }, 0x00600000, 1},
        {"add on none", [] { Tsl$DecAdd(); }, 0x00300000, 0},
        {"round on one entry", [] { Tsl$DPushLong(1); Tsl$DRound(); }, 0x00600000, 1},
        {"distinct on one entry", [] { Tsl$DPushLong(1); Tsl$DecDistinct(); }, 0x00600000, 1},
        {"swap on one entry", [] { Tsl$DPushLong(1); Tsl$DSwap(); }, 0x00600000, 1},
        {"negate on none", [] { Tsl$DNegate(); }, 0x00600000, 0},
        {"store from none", [] { unsigned char f[2]; Tsl$DPopDec(f, 2, 0); }, 0x00300000, 0},
        {"text from none", [] { Tsl$DStack2Stack(); }, 0x00300000, 0},
        {"value stack to full", [] { for (int i = 0; i < 10; ++i) Tsl$DPushLong(i); Tsl$PushLong(5); Tsl$Stack2DStack(); }, 0x00180000, 10},
    };
    // drain empties the stack between cases, so each misuse starts from an empty stack.
    for (const Case& c : cases) {
        EXPECT_EQ(fault_of(c.misuse), c.code) << c.name;
        EXPECT_EQ(drain(), c.left) << c.name;
    }
    // The value the last case could not move stays on the value stack.
    EXPECT_EQ(Tsl$PopLong(), 5);
}

TEST_F(DecimalExports, MemoryWithoutTheStack) {
    const unsigned char source[] = {0xF0, 0x12, 0x34, 0x50};
    T60DecimalEntry entry;
    // The 0x55 fill makes any byte that loaddec fails to set show up in the checks.
    std::memset(&entry, 0x55, sizeof entry);
    Tsl$loaddec(&entry, source, 4, 2);
    EXPECT_EQ(entry.sign, -1);
    // low and high bound the digits in use. For 1234.50 the units digit 4 sits at index 32, the
    // tenths digit 5 at 31 and the thousands digit at 35; the trailing zero of the places is not
    // counted.
    EXPECT_EQ(entry.low, 31);
    EXPECT_EQ(entry.high, 35);
    EXPECT_EQ(entry.digits[35], 1);
    EXPECT_EQ(entry.digits[31], 5);
    EXPECT_EQ(entry.digits[30], 0) << "digits outside the ones in use are cleared";

    unsigned char field[4];
    Tsl$pstoredec(field, 4, 1, &entry);
    // -1234.5 in 4 bytes with 1 place: the seven digits 0012345 are followed by the sign D.
    EXPECT_EQ(hex(field, 4), "0012345D");
    Tsl$ploaddec(&entry, field, 4, 1);
    Tsl$storedec(field, 3, 0, &entry);
    // Reloaded and stored with 0 places into 3 bytes (five digits), -1234.5 rounds to -1235, with
    // the sign nibble F first.
    EXPECT_EQ(hex(field, 3), "F01235") << "rounded half away from zero, high digits dropped";

    // An entry of the caller's is read only within low..high.
    T60DecimalEntry dirty;
    // Every byte is 7, so any digit read outside low..high would change the result. Indexes 31..33
    // hold the tenths, units and tens digits, which makes 77.7.
    std::memset(&dirty, 7, sizeof dirty);
    dirty.sign = 1;
    dirty.low = 31;
    dirty.high = 33;
    dirty.kind = -128;
    Tsl$storedec(field, 4, 2, &dirty);
    EXPECT_EQ(hex(field, 4), "00007770") << "77.7: only indexes 31..33 are read";
    Tsl$storedec(field, 4, 2, nullptr);
    // A null entry stores zero.
    EXPECT_EQ(hex(field, 4), "00000000");

    struct ClearCase { int type; int value; const char* bytes; };
    // Type 10 puts the sign in the first nibble (8 negative, 0 otherwise) and type 11 puts it in
    // the last (D or F). A value of -1 or 1 fills the digits with nines and 0 fills them with
    // zeros.
    const ClearCase clears[] = {
        {10, -1, "8999"}, {10, 1, "0999"}, {10, 0, "0000"}, {11, -1, "999D"}, {11, 1, "999F"}, {11, 0, "000F"},
    };
    for (const ClearCase& c : clears) {
        unsigned char f[2] = {0x55, 0x55};
        Tsl$ClearDec(f, 2, c.type, c.value);
        EXPECT_EQ(hex(f, 2), c.bytes) << "type " << c.type << " value " << c.value;
    }
}

// Returns 1 when the unattached push does not fault with the no-instance code. Otherwise it
// returns 0 after writing 2 + 40 computed on its own stack.
DWORD WINAPI other_thread(void* result) {
    // A thread the runtime does not know has no stack; once attached it has an empty
    // one of its own.
    if (fault_of([] { Tsl$DPushLong(1); }) != 0x06000000) return 1;
    // After this call the thread has a decimal stack of its own, which starts empty.
    AttachThreadToTessel(0);
    Tsl$DPushLong(2);
    Tsl$DPushLong(40);
    Tsl$DecAdd();
    *static_cast<int*>(result) = Tsl$DPopLong();
    return 0;
}

TEST_F(DecimalExports, EachThreadHasItsOwnStack) {
    // The 7 stays on this thread's stack while the other thread works; popping it afterwards shows
    // the other thread never saw or changed it.
    Tsl$DPushLong(7);
    int result = 0;
    HANDLE thread = CreateThread(nullptr, 0, other_thread, &result, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // A hung thread fails the test after ten seconds instead of blocking it.
    ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    DWORD exit_code = 0;
    GetExitCodeThread(thread, &exit_code);
    CloseHandle(thread);
    EXPECT_EQ(exit_code, 0u) << "a thread without a context must get the no-instance fault";
    EXPECT_EQ(result, 42);
    EXPECT_EQ(Tsl$DPopLong(), 7);
}

}  // namespace
