// decimal_core_test.cpp - the decimal engine: arithmetic, rounding, text, conversions, fields.
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_convert.h"
#include "values/decimal/decimal_memory.h"
#include "values/decimal/decimal_stack.h"
#include "values/decimal/decimal_text.h"
#include "values/decimal/decimal_words.h"
#include "values/decimal/case_runner.h"

namespace t60 {
namespace {

// Parses a NUL-terminated text into a fresh entry. Every literal in these tests goes through this
// helper, and so through dec_parse_cstring's rules.
DecimalEntry dec(const char* text) {
    DecimalEntry e;
    dec_parse_cstring(e, text);
    return e;
}

using dectest::hex;
using dectest::invariant_fault;
using dectest::text_of;

// --- addition and subtraction against digit-by-digit arithmetic

// An entry of random digits at indexes lowest .. lowest+count-1, mostly uniform, or
// mostly nines, or nines and zeros, so that carries and borrows run through long rows
// of digits and across the 16-digit blocks.
DecimalEntry random_entry(std::mt19937_64& rng, int lowest, int count) {
    // raw is built without the invariants, with low 0, high 63 and digits anywhere. dec_import
    // then turns it into the canonical entry the engine works on.
    DecimalEntry raw{};
    const int style = static_cast<int>(rng() % 3);
    for (int i = lowest; i < lowest + count && i < kDecDigits; ++i) {
        uint64_t r = rng() % 10;
        // Style 1 yields only 8s and 9s, because a draw below 8 becomes 9. Style 2 yields 0 or 9
        // evenly. The long runs of 9s make carries ripple far.
        raw.digits[i] = static_cast<uint8_t>(style == 0 ? r : style == 1 ? (r < 8 ? 9 : r) : (r < 5 ? 0 : 9));
    }
    raw.sign = static_cast<int8_t>(rng() % 2 ? 1 : -1);
    raw.low = 0;
    raw.high = 63;
    DecimalEntry e;
    dec_import(e, raw);
    return e;
}

TEST(DecimalAdd, SumsAndDifferencesMatchDigitByDigit) {
    std::mt19937_64 rng(7);
    for (int n = 0; n < 200000; ++n) {
        // Each length runs from 1 to 64 and each start from 0 to 64 minus the length, so every
        // digit lands inside the 64 positions.
        const int la = 1 + static_cast<int>(rng() % 64), lb = 1 + static_cast<int>(rng() % 64);
        DecimalEntry a = random_entry(rng, static_cast<int>(rng() % (65 - la)), la);
        DecimalEntry b = random_entry(rng, static_cast<int>(rng() % (65 - lb)), lb);
        const bool subtract = rng() % 2;
        // The expected magnitude and sign, digit by digit.
        const int sb = subtract ? -b.sign : b.sign;
        int digits[kDecDigits] = {}, sign = a.sign;
        bool overflow = false;
        // When the signs match, or one operand is zero, the magnitudes are added. A carry out of
        // the top digit is the overflow the engine must report as OVF.
        if (a.sign == sb || a.sign == 0 || sb == 0) {
            int carry = 0;
            for (int i = 0; i < kDecDigits; ++i) {
                int t = a.digits[i] + b.digits[i] + carry;
                carry = t >= 10;
                digits[i] = t - 10 * carry;
            }
            overflow = carry != 0;
            if (a.sign == 0) sign = sb;
        } else {
            // When the signs differ, the magnitudes are compared from the top digit down and the
            // smaller is taken from the larger. The result takes the sign of the larger operand,
            // or 0 when they are equal, and no borrow can remain at the end.
            int order = 0;
            for (int i = kDecDigits - 1; i >= 0 && order == 0; --i)
                order = (a.digits[i] > b.digits[i]) - (a.digits[i] < b.digits[i]);
            const DecimalEntry& big = order >= 0 ? a : b;
            const DecimalEntry& small = order >= 0 ? b : a;
            int borrow = 0;
            for (int i = 0; i < kDecDigits; ++i) {
                int t = big.digits[i] - small.digits[i] - borrow;
                borrow = t < 0;
                digits[i] = t + 10 * borrow;
            }
            sign = order > 0 ? a.sign : order < 0 ? sb : 0;
        }
        const std::string operation = text_of(a) + (subtract ? " - " : " + ") + text_of(b);
        DecimalEntry r = a;
        dec_add(r, b, subtract);
        // On overflow only the OVF marker is checked, not the digits.
        if (overflow) {
            ASSERT_EQ(text_of(r), "OVF") << operation;
            continue;
        }
        bool any = false;
        for (int i = 0; i < kDecDigits; ++i) {
            ASSERT_EQ(r.digits[i], digits[i]) << operation << ": digit " << i;
            any |= digits[i] != 0;
        }
        // A result whose digits are all 0 must carry sign 0 whatever the operands' signs were, as
        // in 5 + -5.
        ASSERT_EQ(r.sign, any ? sign : 0) << operation;
        ASSERT_EQ(invariant_fault(r), "") << operation;
    }
}

// Products of operands placed anywhere, half of them so that both lie within 32 digits
// of each other's complement (the exact product of words), against schoolbook
// multiplication digit by digit with the runtime's rounding and limits.
TEST(DecimalMultiply, ProductsMatchDigitByDigit) {
    std::mt19937_64 rng(20261212);
    for (int n = 0; n < 200000; ++n) {
        DecimalEntry a, b;
        // Odd rounds start a in an 8-aligned band chosen by sa (0 to 4) and b in the mirror band 4
        // - sa. With sa = 1, for example, a starts between 8 and 40 - la and b between 24 and 56 -
        // lb.
        if (n % 2) {
            const int sa = static_cast<int>(rng() % 5), la = 1 + static_cast<int>(rng() % 32);
            const int lb = 1 + static_cast<int>(rng() % 32);
            a = random_entry(rng, 8 * sa + static_cast<int>(rng() % (33 - la)), la);
            b = random_entry(rng, 8 * (4 - sa) + static_cast<int>(rng() % (33 - lb)), lb);
        } else {
            const int la = 1 + static_cast<int>(rng() % 40), lb = 1 + static_cast<int>(rng() % 40);
            a = random_entry(rng, static_cast<int>(rng() % (65 - la)), la);
            b = random_entry(rng, static_cast<int>(rng() % (65 - lb)), lb);
        }
        // Product digit k (k = i + j) weighs 10^(k - 64): result index k - 32.
        int product[2 * kDecDigits + 1] = {};
        // Before carrying, a column sum is at most 64 × 81 = 5184, well within an int.
        for (int i = 0; i < kDecDigits; ++i)
            for (int j = 0; j < kDecDigits; ++j) product[i + j] += a.digits[i] * b.digits[j];
        // Carries run upward until every place holds one digit, and product[2 * kDecDigits] takes
        // the last carry.
        for (int k = 0; k < 2 * kDecDigits; ++k) {
            product[k + 1] += product[k] / 10;
            product[k] %= 10;
        }
        int top = 2 * kDecDigits;
        while (top >= 0 && product[top] == 0) --top;
        std::string expected;
        // A product whose highest digit lies below 10^-32, that is below index kDecUnits, counts
        // as 0 even when that digit is 5 or more. In the limits table,
        // 0.00000000000000000000000000000005 × 0.1 gives 0 for this reason.
        if (top < kDecUnits) {
            expected = "0";
        } else {
            // Otherwise the digit just below 10^-32 rounds half up, carrying through any run of
            // 9s. For example, 1.5 × 10^-32 becomes 2 × 10^-32.
            if (product[kDecUnits - 1] >= 5)
                for (int k = kDecUnits; ++product[k] == 10; ++k) product[k] = 0;
            bool overflow = false;
            // Any digit at weight 10^32 or above, at index kDecUnits + kDecDigits or higher, lies
            // beyond the 32 integer positions and means OVF.
            for (int k = kDecUnits + kDecDigits; k <= 2 * kDecDigits; ++k) overflow |= product[k] != 0;
            if (overflow) {
                expected = "OVF";
            } else {
                // The kept digits go through dec_import just as random_entry's do, so the expected
                // text comes from the same canonical form the engine must produce.
                DecimalEntry raw{};
                for (int i = 0; i < kDecDigits; ++i) raw.digits[i] = static_cast<uint8_t>(product[i + kDecUnits]);
                raw.sign = static_cast<int8_t>(a.sign * b.sign);
                raw.low = 0;
                raw.high = 63;
                DecimalEntry e;
                dec_import(e, raw);
                expected = text_of(e);
            }
        }
        DecimalEntry r = a;
        dec_mul(r, b);
        ASSERT_EQ(text_of(r), expected) << text_of(a) << " * " << text_of(b);
        ASSERT_EQ(invariant_fault(r), "") << text_of(a) << " * " << text_of(b);
    }
}

// The split of a column sum by 10^8 takes a reciprocal and corrects it: every value
// below 2^58, the edges around multiples of 10^8 and the top of the range included.
TEST(DecimalWords, SplitLimbMatchesDivision) {
    std::mt19937_64 rng(58);
    // top is 2^58 - 1, the largest column sum split_limb is checked against.
    const uint64_t top = (1ull << 58) - 1;
    for (int i = 0; i < 1000000; ++i) {
        uint64_t t;
        switch (i % 4) {
        case 0: t = rng() & top; break;
        // These values are multiples of kLimbBase with -1, 0 or +1 added, since the unsigned wrap
        // of -1 still lands one below. These are the points where a quotient estimate that is off
        // by one would show.
        case 1: t = (1 + rng() % (top / decw::kLimbBase - 1)) * decw::kLimbBase + rng() % 3 - 1; break;
        case 2: t = top - rng() % 1000000; break;
        default: t = rng() % 100000000000000000ull; break;
        }
        // At its upper end the near-multiple case can pass top, so it is clamped.
        if (t > top) t = top;
        uint32_t low = 0;
        const uint32_t q = decw::split_limb(t, low);
        ASSERT_EQ(q, t / decw::kLimbBase) << t;
        ASSERT_EQ(low, t % decw::kLimbBase) << t;
    }
}

TEST(DecimalWords, LimbConversionsRoundTrip) {
    // Every limb below 100000 is tried, then every 997th. from_limb must put one decimal digit in
    // each byte, lowest digit in the lowest byte, so 12345678 gives the bytes 8, 7, 6, 5, 4, 3, 2,
    // 1.
    for (uint32_t v = 0; v < decw::kLimbBase; v += (v < 100000 ? 1 : 997)) {
        uint64_t w = decw::from_limb(v);
        uint32_t rest = v;
        for (int j = 0; j < 8; ++j, rest /= 10)
            ASSERT_EQ((w >> (8 * j)) & 0xFF, rest % 10) << "limb " << v << " digit " << j;
        ASSERT_EQ(decw::to_limb(w), v);
    }
    EXPECT_EQ(decw::to_limb(decw::from_limb(99999999)), 99999999u);
    // Two limbs at a time (the vector form where there is one) against the one-limb form.
    for (uint32_t v = 0; v < decw::kLimbBase; v += 9973) {
        // u is v's complement within the limb range, so the two halves cover both ends of the
        // range together.
        uint32_t u = decw::kLimbBase - 1 - v, lo = 0, hi = 0;
        uint8_t bytes[16];
        // from_limbs2 must write v's digits into the first eight bytes and u's into the next
        // eight, the same as two from_limb calls would. to_limbs2 must read both limbs back.
        decw::from_limbs2(bytes, v, u);
        uint64_t w0, w1;
        std::memcpy(&w0, bytes, 8);
        std::memcpy(&w1, bytes + 8, 8);
        ASSERT_EQ(w0, decw::from_limb(v)) << "limb " << v;
        ASSERT_EQ(w1, decw::from_limb(u)) << "limb " << u;
        decw::to_limbs2(bytes, lo, hi);
        ASSERT_EQ(lo, v);
        ASSERT_EQ(hi, u);
    }
}

// --- the listed edge cases of the runtime's decimal rules

TEST(DecimalRules, EdgeCases) {
    // 0.1 + 0.2 is exact in decimal, unlike in binary reals.
    DecimalEntry a = dec("0.1"), b = dec("0.2");
    dec_add(a, b);
    EXPECT_EQ(dec_compare(a, dec("0.3")), 0) << "0.1 + 0.2 = 0.3";

    struct StoreCase { const char* a; const char* b; int size; int places; const char* bytes; };
    // The quotients are stored into DECIMAL(4,2), which rounds the fraction half up to two places,
    // so 2/3 gives 67 hundredths. A negative value puts F in the top nibble of the first byte.
    const StoreCase quotients[] = {
        {"1", "3", 4, 2, "00000033"},
        {"2", "3", 4, 2, "00000067"},
        {"-2", "3", 4, 2, "F0000067"},
    };
    for (size_t i = 0; i < std::size(quotients); ++i) {
        const StoreCase& c = quotients[i];
        DecimalEntry q = dec(c.a);
        dec_div(q, dec(c.b));
        uint8_t field[4];
        dec_store_decimal(q, field, c.size, c.places);
        EXPECT_EQ(hex(field, c.size), c.bytes) << "row " << i << ": " << c.a << " / " << c.b;
    }

    uint8_t field[4];
    // A store rounds half away from zero, so 2.5 gives 3 and -2.5 gives -3.
    dec_store_decimal(dec("2.5"), field, 2, 0);
    EXPECT_EQ(hex(field, 2), "0003");
    dec_store_decimal(dec("-2.5"), field, 2, 0);
    EXPECT_EQ(hex(field, 2), "F003");
    // After its sign nibble, a 3-byte DECIMAL holds five digits, so with two places only 345.68
    // fits.
    dec_store_decimal(dec("12345.678"), field, 3, 2);
    EXPECT_EQ(hex(field, 3), "034568") << "345.68: the digits above the field are dropped";

    DecimalEntry ten = dec("10");
    // Division by zero gives 0, not an error or an overflow.
    dec_div(ten, dec("0"));
    EXPECT_EQ(text_of(ten), "0");

    // dec_to_long truncates toward zero and keeps the value modulo 2^32, so 2^32 gives 0.
    EXPECT_EQ(dec_to_long(dec("-7.9")), -7);
    EXPECT_EQ(dec_to_long(dec("4294967296")), 0);

    DecimalEntry r = dec("1.235");
    // The unit picks a place, not a step. 0.05 rounds at the hundredths just as 0.01 does, so
    // 1.235 gives 1.24 both times.
    dec_round_unit(r, dec("0.01"));
    EXPECT_EQ(text_of(r), "1.24");
    r = dec("1.235");
    dec_round_unit(r, dec("0.05"));
    EXPECT_EQ(text_of(r), "1.24");

    // In this engine, 0 to the power 0 gives 0, not 1.
    DecimalEntry p = dec("0");
    dec_power(p, 0);
    EXPECT_EQ(text_of(p), "0");
    p = dec("2");
    dec_power(p, -2);
    EXPECT_EQ(text_of(p), "0.25");
    p = dec("-2");
    dec_power(p, 3);
    EXPECT_EQ(text_of(p), "-8");

    EXPECT_EQ(text_of(dec("   -1234.50")), "-1234.5");
    // A comma reads as the decimal point, and a second point ends the number, so "1,234.5" reads
    // as 1.234.
    EXPECT_EQ(text_of(dec("12,5")), "12.5");
    EXPECT_EQ(text_of(dec("1,234.5")), "1.234");
    EXPECT_EQ(text_of(dec("1e3")), "1000");
    EXPECT_EQ(text_of(dec("abc")), "0");

    EXPECT_EQ(text_of(dec("12.50")), "12.5");
    EXPECT_EQ(text_of(dec("-0.5")), "-0.5");
    EXPECT_EQ(text_of(dec("100")), "100");

    // Clearing a 2-byte DECIMAL to a negative value gives sign nibble 8 and three 9s, which is
    // -999.
    dec_clear_field(field, 2, kDecTypeDecimal, -1);
    EXPECT_EQ(hex(field, 2), "8999");
}

// --- arithmetic at its limits: overflow, underflow, rounding, the shortcut paths

struct ArithCase {
    // a is also the destination: each row applies op to a and b, then compares a's text.
    const char* a;
    char op;   // + - * / r (round to the unit b)
    const char* b;
    const char* expected;
};

// OVF stands for the overflow entry. The divisor is rounded to 29 places first: 5 × 10^-30 rounds
// up to 10^-29 and gives 10^29, while 4 × 10^-30 rounds to zero and gives 0.
TEST(DecimalArith, LimitsAndShortcuts) {
    const char* max32 = "99999999999999999999999999999999";
    const ArithCase cases[] = {
        // addition: exact, carries, and the 33rd integer digit that has no position
        {max32, '+', "1", "OVF"},
        {max32, '+', "-1", "99999999999999999999999999999998"},
        {"-99999999999999999999999999999999", '-', "1", "OVF"},
        {"99999999.99999999", '+', "0.00000001", "100000000"},
        {"0.00000000000000000000000000000001", '+', "0.00000000000000000000000000000009",
         "0.0000000000000000000000000000001"},
        {"-5", '+', "5", "0"},
        {"5", '-', "7.25", "-2.25"},
        {"-5", '-', "-7.25", "2.25"},
        {"0", '-', "3", "-3"},
        {"12345678901234567890.1234567890123", '-', "12345678901234567890.1234567890124",
         "-0.0000000000001"},
        // multiplication: shortcut by powers of ten, rounding at 32 places, limits
        {"123.456", '*', "1", "123.456"},
        {"123.456", '*', "-1", "-123.456"},
        {"123.456", '*', "1000", "123456"},
        {"123.456", '*', "0.001", "0.123456"},
        {"10000000000000000000000000000000", '*', "10", "OVF"},
        {"10000000000000000000000000000000", '*', "1", "10000000000000000000000000000000"},
        {"0.00000000000000000000000000000015", '*', "0.1", "0.00000000000000000000000000000002"},
        {"-0.00000000000000000000000000000015", '*', "0.1", "-0.00000000000000000000000000000002"},
        {"0.00000000000000000000000000000005", '*', "0.1", "0"},   // highest digit below 10^-32
        {"1.5", '*', "0.00000000000000000000000000000001", "0.00000000000000000000000000000002"},
        {"0.15", '*', "0.00000000000000000000000000000001", "0"},
        {"0.5", '*', "0.00000000000000000000000000000003", "0.00000000000000000000000000000002"},
        {"20000000000000000", '*', "5000000000000000", "OVF"},
        {"9999999999999999", '*', "10000000000000001", max32},
        {"1.1", '*', "1.1", "1.21"},
        {"-0.3", '*', "0.3", "-0.09"},
        // division: rounding, the divisor rounded to 29 places, quotient limits
        {"1", '/', "3", "0.33333333333333333333333333333333"},
        {"2", '/', "3", "0.66666666666666666666666666666667"},
        {"-2", '/', "3", "-0.66666666666666666666666666666667"},
        {"1", '/', "7", "0.14285714285714285714285714285714"},
        {"10", '/', "4", "2.5"},
        {"-10", '/', "-4", "2.5"},
        {"5", '/', "0", "0"},
        {"0", '/', "7", "0"},
        {"1", '/', "0.00000000000000000000000000000001", "0"},   // divisor rounds to zero
        {"1", '/', "0.000000000000000000000000000005", "100000000000000000000000000000"},
        {"1", '/', "0.000000000000000000000000000004", "0"},
        {"1000000000000000000000000000000", '/', "0.1", "OVF"},   // 10^31: leading index 63
        {"100000000000000000000000000000", '/', "0.1", "1000000000000000000000000000000"},
        {"1000000000000000000000000000000", '/', "1", "1000000000000000000000000000000"},
        {"0.0000000000000000000000000000001", '/', "1", "0.0000000000000000000000000000001"},
        {"0.0000000000000000000000000000001", '/', "10", "0"},   // leading index 0
        {"0.0000000000000000000000000000003", '/', "2", "0.00000000000000000000000000000015"},
        {"0.0000000000000000000000000000001", '/', "2", "0"},
        {"123456789", '/', "0.001", "123456789000"},
        {"123.456", '/', "-100", "-1.23456"},
        {"99999999999999999999999999999999", '/', "99999999999999999999999999999999", "1"},
        {"99999999999999999999999999999998", '/', "99999999999999999999999999999999",
         "0.99999999999999999999999999999999"},
        {"7", '/', "123456789.123456789", "0.00000005670000045927000423605704"},
        {"1", '/', "99999999", "0.00000001000000010000000100000001"},
        {"0.5", '/', "3", "0.16666666666666666666666666666667"},
        // the long division's rare add-back step (the first quotient limb estimated one
        // too high), which random operands almost never reach
        {"50000000000000009999999812345678", '/', "500000000000000099999999",
         "99999999.99999999999999982469135600000004"},
        {"-73456789123456789999999800000005", '/', "734567891234567899999999",
         "-99999999.9999999999999998638655511719512"},
        // products and quotients of operands of up to 32 digits, which the 64-bit build
        // takes by other means than the general code (the 32-bit build checks the same
        // results with the general code): products whose carries ripple more than one
        // limb after the column sums are split
        {"99999999999999999.9999999", '*', "99999999.999", "9999999999899999999999990.0000000001"},
        {"0.99999999999999999", '*', "8000000000200000002.00008", "8000000000199999922.0000799979999999799992"},
        {"99999999999999999999.9", '*', "0.99999999999999", "99999999999998999999.900000000000001"},
        // quotient chunks whose estimate was one too high, then one too low
        {"900090.009909", '/', "999999", "0.90009090999990999990999990999991"},
        {"99999999.999999", '/', "99999.999999999999", "999.9999999999900099999999999999001"},
        {"0.9999999999", '/', "99999999.99999999999999", "0.000000009999999999000000000001"},
        {"703.900859", '/', "999999999999999999999999.9", "0.000000000000000000000703900859"},
        {"0.09", '/', "20", "0.0045"},
        {"99999999999999999.9999999", '/', "99999999.999", "1000000000.01000000000009900000000099"},
        // rounding up that carries into a new 16-digit chunk of the quotient
        {"9999.999999999999999999999", '/', "99999999999999999999.999999", "0.0000000000000001"},
        {"999999999.99999999", '/', "9999999999999999999999999", "0.0000000000000001"},
        {"99999.999999999999999999", '/', "999999999999999999999.99999999", "0.0000000000000001"},
        // a dividend whose digits reach past the entry on either side of the first step
        {"9236367318495136734.2003248", '/', "1196256655644572248.44413534", "7.72105824858993729781053653187319"},
        {"99999999990909990000909.9909", '/', "6127058.412116115158681",
         "16321045641275807.24563090833128280571958662307879"},
        {"87403017419661444046766387.172292", '/', "4000", "21850754354915361011691.596793073"},
        // divisors of up to 19 digits (one hardware division a step)
        {"6.371082574", '/', "0.00000000000009", "70789806377777.77777777777777777777777777777778"},
        {"999999999.999999999999999999", '/', "0.00000000000009990099",
         "10009910812695649963028.39440329870604885897527141622921"},
        {"90", '/', "0.000000000000009099090900990009", "9891098020595410.69631806156113223969153484018749"},
        // rounding to a unit
        {"0.5", 'r', "1", "1"},
        {"-0.5", 'r', "1", "-1"},
        {"0.49", 'r', "1", "0"},
        {"99.5", 'r', "1", "100"},
        {"1250", 'r', "500", "1300"},
        {"1249.9", 'r', "100", "1200"},
        {"0.004", 'r', "0.01", "0"},
        {"0.005", 'r', "0.01", "0.01"},
        {"7.5", 'r', "0", "8"},
        {"123.456", 'r', "0.0000001", "123.456"},   // no digits below the place
        {"0.001", 'r', "1000", "0"},                // the place is far above the value
        {"99999999999999999999999999999999.5", 'r', "1", "OVF"},
        {"99999999999999999999999999999999.5", 'r', "-1", "OVF"},
        {"5", 'r', "10000000000000000000000000000000", "0"},
        {"99999999999999999999999999999999", 'r', "10000000000000000000000000000000", "OVF"},
    };
    // Every row is checked for both its text and the entry's invariants, with EXPECT rather than
    // ASSERT, so a single run reports every wrong row.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ArithCase& c = cases[i];
        DecimalEntry a = dec(c.a), b = dec(c.b);
        switch (c.op) {
        case '+': dec_add(a, b); break;
        case '-': dec_add(a, b, true); break;
        case '*': dec_mul(a, b); break;
        case '/': dec_div(a, b); break;
        case 'r': dec_round_unit(a, b); break;
        }
        EXPECT_EQ(text_of(a), c.expected) << "row " << i << ": " << c.a << " " << c.op << " " << c.b;
        EXPECT_EQ(invariant_fault(a), "") << "row " << i;
    }
}

TEST(DecimalArith, OperandsMayBeTheSameEntry) {
    DecimalEntry a = dec("-1.5");
    // The destination is passed again as the second operand. The results must equal those of two
    // separate entries.
    dec_mul(a, a);
    EXPECT_EQ(text_of(a), "2.25");
    a = dec("1234567890123456.7890123456789012");
    dec_mul(a, a);
    // The square of a value with 16 integer and 16 fraction digits has 31 integer and 32 fraction
    // digits, which fills almost every position.
    EXPECT_EQ(text_of(a), "1524157875323883675049535156256.58284168648681628113153483936144");
    a = dec("12.5");
    dec_add(a, a);
    EXPECT_EQ(text_of(a), "25");
    dec_add(a, a, true);
    EXPECT_EQ(text_of(a), "0");
    // The same entry divided by itself is 1 even where the divisor rule would give 0.
    a = dec("0.00000000000000000000000000000001");
    // 10^-32 rounded to 29 places is zero, so dividing by a separate entry holding it gives 0. The
    // same entry divided by itself still gives 1.
    dec_div(a, a);
    EXPECT_EQ(text_of(a), "1");
    a = dec("0.001");
    dec_div(a, a);
    EXPECT_EQ(text_of(a), "1");
}

// dec_int truncates toward zero, so -0.5 becomes 0 with sign 0, which the invariant check
// confirms.
TEST(DecimalArith, IntNegateAbsAndCompare) {
    struct Case { const char* a; const char* trunc; };
    const Case truncs[] = {{"-7.9", "-7"}, {"0.5", "0"}, {"-0.5", "0"}, {"12", "12"},
                           {"1000000.000001", "1000000"}, {"0", "0"}};
    for (size_t i = 0; i < std::size(truncs); ++i) {
        DecimalEntry e = dec(truncs[i].a);
        dec_int(e);
        EXPECT_EQ(text_of(e), truncs[i].trunc) << "row " << i << ": " << truncs[i].a;
        EXPECT_EQ(invariant_fault(e), "") << "row " << i;
    }
    DecimalEntry e = dec("3.5");
    dec_negate(e);
    EXPECT_EQ(text_of(e), "-3.5");
    dec_abs(e);
    EXPECT_EQ(text_of(e), "3.5");
    e = dec("0");
    dec_negate(e);
    EXPECT_EQ(e.sign, 0) << "zero stays unsigned";

    struct Order { const char* a; const char* b; int sign; };
    const Order orders[] = {
        {"1", "2", -1}, {"2", "1", 1}, {"-1", "-2", 1}, {"-2", "-1", -1}, {"-1", "0", -1},
        {"0", "-1", 1}, {"0", "0", 0}, {"0.001", "0", 1}, {"1.10", "1.1", 0},
        {"100000000000000000000", "99999999999999999999.99999999999999999999", 1},
        {"-0.00000000000000000000000000000002", "-0.00000000000000000000000000000001", -1},
    };
    for (size_t i = 0; i < std::size(orders); ++i) {
        // Only the sign of dec_compare's result is checked, not its size.
        int r = dec_compare(dec(orders[i].a), dec(orders[i].b));
        EXPECT_EQ((r > 0) - (r < 0), orders[i].sign) << "row " << i << ": " << orders[i].a << " vs " << orders[i].b;
    }
}

// A negative exponent gives the reciprocal of the positive power, rounded at 32 places, so 3^-1
// ends in 3 and 2^-100 in 79. 0 to any power gives 0, 10^32 overflows, and 0.1^33 falls below
// 10^-32 and gives 0. -1 to INT32_MIN gives 1 because that exponent is even.
TEST(DecimalArith, Powers) {
    struct Case { const char* x; int64_t n; bool is_unsigned; const char* expected; };
    const Case cases[] = {
        {"2", 10, false, "1024"},
        {"2", -2, false, "0.25"},
        {"-2", 3, false, "-8"},
        {"-2", 2, false, "4"},
        {"0", 0, false, "0"},
        {"0", -3, false, "0"},
        {"5", 0, false, "1"},
        {"-5", 1, false, "-5"},
        {"10", 31, false, "10000000000000000000000000000000"},
        {"10", 32, false, "OVF"},
        {"1.1", 2, false, "1.21"},
        {"0.1", 32, false, "0.00000000000000000000000000000001"},
        {"0.1", 33, false, "0"},
        {"3", -1, false, "0.33333333333333333333333333333333"},
        {"2", -100, false, "0.00000000000000000000000000000079"},
        {"2", -110, false, "OVF"},   // 2^110 overflows on the way, so 1 / it is zero
        {"1", 2147483647, false, "1"},
        {"-1", INT32_MIN, false, "1"},
        {"-1", 2147483647, false, "-1"},
        {"1.5", 200, false, "OVF"},
        {"0.5", 200, false, "0"},
        {"2", 4294967295u, true, "OVF"},
        {"2", 4294967294u, true, "OVF"},
        {"-1", 4294967295u, true, "-1"},
        {"7", 0, true, "1"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        DecimalEntry e = dec(c.x);
        // dec_power_unsigned takes exponents up to 4294967295. -1 to that odd power stays -1,
        // while 2 to it overflows.
        if (c.is_unsigned) dec_power_unsigned(e, static_cast<uint32_t>(c.n));
        else dec_power(e, static_cast<int32_t>(c.n));
        EXPECT_EQ(text_of(e), c.expected) << "row " << i << ": " << c.x << " ^ " << c.n;
    }
}

// --- text

TEST(DecimalText, Parse) {
    // Only "-" counts as a sign. Leading whitespace is skipped, but a space after the sign ends
    // the number. Parsing stops at the first character that does not fit, and an exponent may
    // follow with its own + or -.
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        {"", "0"},
        {"-", "0"},
        {"-0", "0"},
        {"000012", "12"},
        {".5", "0.5"},
        {"-.5", "-0.5"},
        {"5.", "5"},
        {"+5", "0"},   // only "-" is a sign
        {"\t\n\v\f\r 7", "7"},
        {"- 5", "0"},
        {"12abc", "12"},
        {"1 2", "1"},
        {"1.5E-2", "0.015"},
        {"-1e-2", "-0.01"},
        {"1e+2", "100"},
        {"1e", "1"},
        {"2.5e1", "25"},
        {"0.000e5", "0"},
        {"1e31", "10000000000000000000000000000000"},
        {"1e32", "0"},   // the digit lands above the 64 positions
        {"1e-32", "0.00000000000000000000000000000001"},
        {"1e-33", "0"},
        {"1e999999999999999", "0"},
        {"1e-999999999999999", "0"},
        {"123456789012345678901234567890123", "23456789012345678901234567890123"},
        {"0.123456789012345678901234567890129", "0.12345678901234567890123456789012"},
        {"123.45e-2", "1.2345"},
        {"0.0012345e3", "1.2345"},
        {"99,99.5", "99.99"},
    };
    // Digits beyond the 64 positions are dropped, not rounded: a 33rd integer digit is lost from
    // the top and a 33rd fraction digit from the bottom, even a 9.
    for (size_t i = 0; i < std::size(cases); ++i) {
        DecimalEntry e = dec(cases[i].text);
        EXPECT_EQ(text_of(e), cases[i].expected) << "row " << i << ": \"" << cases[i].text << "\"";
        EXPECT_EQ(invariant_fault(e), "") << "row " << i;
    }
    DecimalEntry e;
    dec_parse_text(e, "12345", 3);
    EXPECT_EQ(text_of(e), "123") << "the length bounds the text";
    dec_parse_text(e, "12\0" "34", 5);
    EXPECT_EQ(text_of(e), "12") << "a NUL ends the text";
    // A null text with a non-zero length parses as 0.
    dec_parse_text(e, nullptr, 5);
    EXPECT_EQ(text_of(e), "0");
}

TEST(DecimalText, FormatFitsOrGivesNothing) {
    char buf[80];
    std::memset(buf, '#', sizeof buf);
    // dec_to_text returns the number of characters it writes. "12.5" needs 4, so a buffer of 3
    // gets 0 and keeps its '#' bytes.
    EXPECT_EQ(dec_to_text(dec("12.5"), buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "12.5");
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(dec_to_text(dec("12.5"), buf, 3), 0);
    EXPECT_EQ(buf[0], '#') << "nothing is written when the text does not fit";
    // A sign, 32 integer digits, a point and 32 fraction digits make the longest possible text,
    // kDecMaxText characters.
    const char* longest = "-99999999999999999999999999999999.99999999999999999999999999999999";
    EXPECT_EQ(dec_to_text(dec(longest), buf, sizeof buf), kDecMaxText);
    EXPECT_EQ(std::string(buf, kDecMaxText), longest);
    EXPECT_EQ(text_of(dec("0.00000000000000000000000000000001")), "0.00000000000000000000000000000001");
    EXPECT_EQ(text_of(dec("-100.001")), "-100.001");
}

// --- integers, reals, constants

TEST(DecimalConvert, Integers) {
    // dec_from_long takes signed 32-bit values and dec_from_ulong unsigned ones, up to 4294967295.
    struct FromCase { int64_t v; bool is_unsigned; const char* expected; };
    const FromCase from[] = {
        {0, false, "0"}, {1, false, "1"}, {-1, false, "-1"}, {INT32_MAX, false, "2147483647"},
        {INT32_MIN, false, "-2147483648"}, {100000000, false, "100000000"},
        {4294967295u, true, "4294967295"}, {0, true, "0"},
    };
    for (size_t i = 0; i < std::size(from); ++i) {
        DecimalEntry e;
        if (from[i].is_unsigned) dec_from_ulong(e, static_cast<uint32_t>(from[i].v));
        else dec_from_long(e, static_cast<int32_t>(from[i].v));
        EXPECT_EQ(text_of(e), from[i].expected) << "row " << i;
        EXPECT_EQ(invariant_fault(e), "") << "row " << i;
    }
    // For an entry that is a single digit 1, kind holds its power: 10^8 sits at index 40, so its
    // kind is 40 - 32 = 8.
    EXPECT_EQ(dec("100000000").kind, 8) << "an integer power of ten is marked";

    // dec_to_ulong gives the integer part's magnitude modulo 2^32 and ignores the sign.
    // dec_to_long takes the same magnitude and negates it for a negative value, so -4294967297
    // gives 1 and then -1, and 2^31 wraps to INT32_MIN.
    struct ToCase { const char* text; int32_t as_long; uint32_t as_ulong; };
    const ToCase to[] = {
        {"-7.9", -7, 7},
        {"12.7", 12, 12},
        {"4294967296", 0, 0},
        {"4294967297", 1, 1},
        {"-4294967297", -1, 1},
        {"2147483648", INT32_MIN, 2147483648u},
        {"-2147483648", INT32_MIN, 2147483648u},
        {"99999999999999999999999999999999", -1, 4294967295u},
        {"12345678901234567890123456789012", static_cast<int32_t>(2426419732u), 2426419732u},
        {"0.999", 0, 0},
        {"0", 0, 0},
    };
    for (size_t i = 0; i < std::size(to); ++i) {
        EXPECT_EQ(dec_to_long(dec(to[i].text)), to[i].as_long) << "row " << i << ": " << to[i].text;
        EXPECT_EQ(dec_to_ulong(dec(to[i].text)), to[i].as_ulong) << "row " << i << ": " << to[i].text;
    }
}

// dec_from_real keeps 15 significant digits, rounded, so 1/3 gives fifteen 3s and
// 0.9999999999999999 gives 1. Values of 10^32 or more overflow, NaN gives 0, and digits below
// 10^-32 are dropped.
TEST(DecimalConvert, Reals) {
    struct FromCase { double v; const char* expected; };
    const FromCase from[] = {
        {0.1, "0.1"},
        {0.30000000000000004, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {-2.5, "-2.5"},
        {123456789012345678.0, "123456789012346000"},
        {0.9999999999999999, "1"},
        {1e31, "10000000000000000000000000000000"},
        {1e32, "OVF"},
        {-1e300, "OVF"},
        {HUGE_VAL, "OVF"},
        {std::nan(""), "0"},
        {1.5e-33, "0"},
        {1.234e-31, "0.00000000000000000000000000000012"},   // digits below 10^-32 dropped
        {0.0, "0"},
        {-0.0, "0"},
    };
    for (size_t i = 0; i < std::size(from); ++i) {
        DecimalEntry e;
        dec_from_real(e, from[i].v);
        EXPECT_EQ(text_of(e), from[i].expected) << "row " << i << ": " << from[i].v;
        EXPECT_EQ(invariant_fault(e), "") << "row " << i;
    }

    struct ToCase { const char* text; double expected; };
    const ToCase to[] = {
        {"0.1", 0.1},
        {"-2.5", -2.5},
        {"0", 0.0},
        {"12345678901234567890", 1.234567890123456e19},   // digits past the 16th ignored
        {"0.00000000000000000000000000000001", 1e-32},
        {"99999999999999999999999999999999", 9.999999999999999e31},
        {"1234567.891", 1234567.891},
        {"9007199254740993", 9007199254740992.0},
    };
    for (size_t i = 0; i < std::size(to); ++i)
        EXPECT_EQ(dec_to_real(dec(to[i].text)), to[i].expected) << "row " << i << ": " << to[i].text;
}

TEST(DecimalConvert, Constants) {
    const uint8_t digits[] = {1, 2, 3, 4, 5};
    const uint8_t bad[] = {1, 12, 3};
    // The digits run from the most significant down, and places counts how many of them lie after
    // the point. Negative places shift the digits up, so 12345 with -30 puts 1, 2 and 3 above
    // 10^31, where they are lost.
    struct Case { const uint8_t* digits; int count; int places; int negative; const char* expected; };
    const Case cases[] = {
        {digits, 5, 2, 1, "-123.45"},
        {digits, 5, 0, 0, "12345"},
        {digits, 5, 5, 0, "0.12345"},
        {digits, 5, 35, 0, "0.00000000000000000000000000000012"},   // the rest lies below
        {digits, 5, -30, 0, "45000000000000000000000000000000"},    // 1, 2, 3 lie above 10^31
        {digits, 0, 0, 0, "0"},
        {nullptr, 3, 0, 0, "0"},
        {bad, 3, 0, 0, "193"},
    };
    // A digit above 9 reads as 9, so 1, 12, 3 gives 193. A null digit array gives 0.
    for (size_t i = 0; i < std::size(cases); ++i) {
        DecimalEntry e;
        dec_from_constant(e, cases[i].digits, cases[i].count, cases[i].places, cases[i].negative);
        EXPECT_EQ(text_of(e), cases[i].expected) << "row " << i;
        EXPECT_EQ(invariant_fault(e), "") << "row " << i;
    }
}

// --- DECIMAL and PDECIMAL fields

TEST(DecimalMemory, StoreIntoFields) {
    // DECIMAL keeps its sign in the top nibble of the first byte (F for negative, 0 otherwise) and
    // its digits in the nibbles after it. PDECIMAL keeps its digits first and its sign in the last
    // nibble, D for negative and F otherwise. Either way, a field of n bytes holds 2n - 1 digits.
    struct Case { const char* value; bool ibm; int size; int places; const char* bytes; };
    const Case cases[] = {
        {"-1234.5", false, 4, 2, "F0123450"},
        {"-1234.5", true, 4, 2, "0123450D"},
        {"1234.5", true, 4, 2, "0123450F"},
        {"0", false, 2, 0, "0000"},
        {"0", true, 2, 0, "000F"},
        {"1.5", false, 1, 2, "00"},      // places beyond the digits: zero
        {"-1.5", true, 1, 2, "0F"},
        {"0.001", false, 2, 2, "0000"},
        {"-0.004", false, 2, 2, "0000"},   // rounds to zero, which is positive
        {"-0.005", false, 2, 2, "F001"},
        {"99.995", false, 2, 2, "0000"},   // 100.00 keeps only its low digits
        {"-1000", false, 1, 0, "F0"},
        {"7", false, 1, 0, "07"},
        {"-7", true, 1, 0, "7D"},
        {"1234567890123456789012345678901", false, 16, 0, "01234567890123456789012345678901"},
        {"0.1234567890123456789012345678901", false, 16, 31, "01234567890123456789012345678901"},
        {"1.5", false, 20, 35, "0000150000000000000000000000000000000000"},
        {"12345", false, 3, -2, "000123"},   // negative places: hundreds
    };
    // -0.004 rounds to zero and is stored as positive. -1000 in one byte keeps its F even though
    // its one kept digit is 0. When the places exceed the field's digits, as with -1.5 in one byte
    // and two places, the field comes out positive zero.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        uint8_t field[24];
        // The 0xAA fill lets the check after the store see any byte written past the field.
        std::memset(field, 0xAA, sizeof field);
        if (c.ibm) dec_store_pdecimal(dec(c.value), field, c.size, c.places);
        else dec_store_decimal(dec(c.value), field, c.size, c.places);
        // The expected text may be longer than the field, as in the 20-byte row, so it is cut to
        // two hex digits per byte.
        EXPECT_EQ(hex(field, c.size), std::string(c.bytes).substr(0, 2 * c.size))
            << "row " << i << ": " << c.value << " in " << (c.ibm ? "PDECIMAL" : "DECIMAL") << "("
            << c.size << "," << c.places << ")";
        EXPECT_EQ(field[c.size], 0xAA) << "row " << i << ": wrote past the field";
    }
    uint8_t untouched = 0x5A;
    // A size of 0 or a null field writes nothing.
    dec_store_decimal(dec("5"), &untouched, 0, 0);
    dec_store_decimal(dec("5"), nullptr, 4, 0);
    EXPECT_EQ(untouched, 0x5A);
}

// A DECIMAL load treats any non-zero top nibble as negative, while a PDECIMAL load treats only D
// as negative. A digit nibble above 9 reads as 0, and a digit above the 32 integer positions is
// dropped.
TEST(DecimalMemory, LoadFromFields) {
    struct Case { std::vector<uint8_t> bytes; bool ibm; int places; const char* expected; };
    const Case cases[] = {
        {{0xF0, 0x12, 0x34, 0x50}, false, 2, "-1234.5"},
        {{0x10, 0x12, 0x34, 0x50}, false, 2, "-1234.5"},   // any non-zero sign nibble
        {{0x89, 0x99}, false, 0, "-999"},
        // The sign nibble is no digit whichever way the field's bytes are read.
        {{0x89, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99}, false, 2, "-9999999999999.99"},
        {{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, false, 0, "-1"},
        {{0x80, 0x00, 0x01}, false, 0, "-1"},
        {{0x80, 0x00, 0x00, 0x01}, false, 0, "-1"},
        {{0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, false, 0, "-1"},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1D}, true, 0, "-1"},
        {{0x09, 0x99}, false, 0, "999"},
        {{0x01, 0x23, 0x45, 0x0D}, true, 2, "-1234.5"},
        {{0x01, 0x23, 0x45, 0x0C}, true, 2, "1234.5"},
        {{0x01, 0x23, 0x45, 0x0B}, true, 2, "1234.5"},     // only D is negative
        {{0xF0, 0x00}, false, 0, "0"},
        {{0x00, 0x0D}, true, 0, "0"},
        {{0x01, 0xA5}, false, 0, "105"},                   // a nibble above 9 reads as 0
        {{0x01, 0x23}, false, 5, "0.00123"},
        {{0x01, 0x23}, false, -2, "12300"},
        // 33 digits: the one above 10^31 has no position
        {{0x01, 0x23, 0x45, 0x67, 0x89, 0x01, 0x23, 0x45, 0x67, 0x89, 0x01, 0x23, 0x45, 0x67,
          0x89, 0x01, 0x23}, false, 0, "23456789012345678901234567890123"},
        {{0x01, 0x23}, false, 34, "0.00000000000000000000000000000001"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        DecimalEntry e;
        int size = static_cast<int>(c.bytes.size());
        if (c.ibm) dec_load_pdecimal(e, c.bytes.data(), size, c.places);
        else dec_load_decimal(e, c.bytes.data(), size, c.places);
        EXPECT_EQ(text_of(e), c.expected) << "row " << i;
        EXPECT_EQ(invariant_fault(e), "") << "row " << i;
    }
    DecimalEntry e = dec("5");
    // A null field, or a size of 0, sets the entry to 0 and replaces the 5 it held.
    dec_load_decimal(e, nullptr, 4, 0);
    EXPECT_EQ(text_of(e), "0");
    e = dec("5");
    uint8_t byte = 0x12;
    dec_load_pdecimal(e, &byte, 0, 0);
    EXPECT_EQ(text_of(e), "0");
}

// Clearing fills the digits with 9s for a non-zero value and with 0s for zero, and only the
// value's sign counts, so 5 clears like 1 and -7 like -1. A negative is marked with 8 in DECIMAL
// and with D in PDECIMAL, and anything else with 0 or F.
TEST(DecimalMemory, Clear) {
    struct Case { int type; int value; const char* bytes; };
    const Case cases[] = {
        {kDecTypeDecimal, -1, "899999"}, {kDecTypeDecimal, 1, "099999"}, {kDecTypeDecimal, 0, "000000"},
        {kDecTypePdecimal, -1, "99999D"}, {kDecTypePdecimal, 1, "99999F"}, {kDecTypePdecimal, 0, "00000F"},
        {kDecTypeDecimal, 5, "099999"}, {kDecTypeDecimal, -7, "899999"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The fourth byte guards against a write past the 3-byte field.
        uint8_t field[4] = {0x55, 0x55, 0x55, 0x55};
        dec_clear_field(field, 3, cases[i].type, cases[i].value);
        EXPECT_EQ(hex(field, 3), cases[i].bytes) << "row " << i;
        EXPECT_EQ(field[3], 0x55) << "row " << i;
    }
    // The cleared extremes load as the field's largest and smallest values.
    uint8_t field[3];
    // A cleared DECIMAL(3,2) holds five 9s behind the 8 sign nibble, so it loads as -999.99.
    dec_clear_field(field, 3, kDecTypeDecimal, -1);
    DecimalEntry e;
    dec_load_decimal(e, field, 3, 2);
    EXPECT_EQ(text_of(e), "-999.99");
    dec_clear_field(field, 3, kDecTypePdecimal, 1);
    dec_load_pdecimal(e, field, 3, 2);
    EXPECT_EQ(text_of(e), "999.99");
}

// --- entries from outside, and the stack record

TEST(DecimalEntry, ImportCleansForeignEntries) {
    DecimalEntry dirty;
    std::memset(&dirty, 0x07, sizeof dirty);   // sevens everywhere
    dirty.sign = 5;
    dirty.low = 30;
    // With low 30 and high 33, only digits 30 to 33 are read, two on each side of the units index,
    // so the sevens give 77.77. The sign 5 counts as positive.
    dirty.high = 33;
    dirty.kind = 3;
    DecimalEntry clean;
    dec_import(clean, dirty);
    EXPECT_EQ(text_of(clean), "77.77") << "only low..high is read";
    EXPECT_EQ(invariant_fault(clean), "");

    dirty.low = 200;   // out of range: clamped to the units position
    dirty.high = 200;  // clamped to 63
    dirty.sign = -3;
    dirty.digits[40] = 0xEE;
    // After clamping, digits 32 to 63 are read. Sign -3 becomes -1 and the 0xEE byte becomes 9,
    // unlike a field nibble above 9, which loads as 0.
    dec_import(clean, dirty);
    EXPECT_EQ(clean.sign, -1);
    EXPECT_EQ(clean.digits[40], 9) << "a byte above 9 reads as 9";
    EXPECT_EQ(invariant_fault(clean), "");

    dirty.sign = 0;
    dec_import(clean, dirty);
    EXPECT_EQ(text_of(clean), "0") << "sign 0 means zero whatever the digits";
}

TEST(DecimalStack, QuietMisuse) {
    // After init, the stack is empty, so pop and peek return nullptr instead of failing.
    DecimalStack stack;
    stack.init(nullptr);
    EXPECT_EQ(stack.pop(), nullptr);
    EXPECT_EQ(stack.peek(0), nullptr);
    // kCapacity pushes fill the stack, and the checks below take that capacity to be 10.
    for (uint32_t i = 0; i < DecimalStack::kCapacity; ++i) {
        DecimalEntry* e = stack.push();
        ASSERT_NE(e, nullptr) << "push " << i;
        dec_from_long(*e, static_cast<int32_t>(i));
    }
    EXPECT_EQ(stack.push(), nullptr) << "an 11th push";
    EXPECT_EQ(stack.depth, 10u);
    // peek(0) is the top of the stack, holding the last value pushed, 9. peek(9) is the bottom,
    // and peek(10) lies past it.
    EXPECT_EQ(dec_to_long(*stack.peek(0)), 9);
    EXPECT_EQ(dec_to_long(*stack.peek(9)), 0);
    EXPECT_EQ(stack.peek(10), nullptr);
    EXPECT_EQ(dec_to_long(*stack.pop()), 9);
    EXPECT_EQ(stack.depth, 9u);
}

}  // namespace
}  // namespace t60
