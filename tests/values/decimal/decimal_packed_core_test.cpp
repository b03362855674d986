// decimal_packed_core_test.cpp - decimal stack slots in packed form against the unpacked
// entries: every push, operation and pop must give the entry and the field bytes that the
// unpacked engine gives for the same fields.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_memory.h"
#include "values/decimal/decimal_packed_ops.h"
#include "values/decimal/decimal_stack.h"
#include "values/decimal/case_runner.h"

namespace t60 {
namespace {

using dectest::hex;
using dectest::invariant_fault;
using dectest::text_of;

// A DECIMAL (or PDECIMAL) field as compiled code declares it, with its bytes.
struct Field {
    bool ibm;
    int size;
    int places;
    uint8_t bytes[17];

    std::string describe() const {
        return std::string(ibm ? "PDECIMAL" : "DECIMAL") + "(" + std::to_string(size) + " bytes, " +
               std::to_string(places) + " places) " + hex(bytes, size);
    }
};

void push(DecimalEntry& slot, const Field& f) {
    if (f.ibm) dec_push_pdecimal(slot, f.bytes, f.size, f.places);
    else dec_push_decimal(slot, f.bytes, f.size, f.places);
}

void load(DecimalEntry& e, const Field& f) {
    if (f.ibm) dec_load_pdecimal(e, f.bytes, f.size, f.places);
    else dec_load_decimal(e, f.bytes, f.size, f.places);
}

// The field's bytes after a pop of the slot (packed or not) and after a store of the
// entry; bytes past the field must stay untouched.
std::string popped(DecimalEntry slot, const Field& into) {
    uint8_t bytes[21];
    std::memset(bytes, 0xAA, sizeof bytes);
    if (into.ibm) dec_pop_pdecimal(slot, bytes, into.size, into.places);
    else dec_pop_decimal(slot, bytes, into.size, into.places);
    for (int i = into.size; i < 21; ++i)
        if (bytes[i] != 0xAA) return "wrote past the field";
    return hex(bytes, into.size);
}

std::string stored(const DecimalEntry& e, const Field& into) {
    uint8_t bytes[17];
    if (into.ibm) dec_store_pdecimal(e, bytes, into.size, into.places);
    else dec_store_decimal(e, bytes, into.size, into.places);
    return hex(bytes, into.size);
}

std::string unpacked_fault(DecimalEntry slot, const DecimalEntry& expected) {
    dec_unpack(slot);
    if (std::string fault = invariant_fault(slot); !fault.empty()) return fault;
    if (std::memcmp(&slot, &expected, sizeof slot) != 0) return "unpacks to " + text_of(slot);
    return "";
}

// Fields whose digits lean to nines and zeros (carries and borrows through every digit,
// sums with a 32nd and a 33rd digit), sometimes with digit nibbles above 9, negative
// zeros, places beyond the field's digits or beyond 31, and sizes beyond 16 (which stay
// unpacked).
Field random_field(std::mt19937_64& rng) {
    Field f{};
    f.ibm = rng() % 4 == 0;
    f.size = rng() % 40 == 0 ? 17 : 1 + static_cast<int>(rng() % 16);
    const int digits = 2 * f.size - 1;
    f.places = rng() % 30 == 0 ? static_cast<int>(rng() % 40) : static_cast<int>(rng() % (digits + 1));
    const int style = static_cast<int>(rng() % 4);
    const int used = 1 + static_cast<int>(rng() % digits);   // the low digits in use
    for (int n = 0; n < 2 * f.size; ++n) {
        // Nibble n from the field's end: a PDECIMAL's sign is n = 0, a DECIMAL's n = 2s-1.
        const int digit_index = f.ibm ? n - 1 : n;
        uint8_t d = 0;
        if (digit_index >= 0 && digit_index < used) {
            const uint64_t r = rng() % 10;
            d = static_cast<uint8_t>(style == 0 ? r : style == 1 ? (r < 7 ? 9 : r) : style == 2 ? (r < 5 ? 0 : 9) : r);
            if (rng() % 200 == 0) d = static_cast<uint8_t>(10 + rng() % 6);
        }
        const bool negative = rng() % 2;
        if (f.ibm && n == 0) d = negative ? 0x0D : (rng() % 2 ? 0x0F : 0x0C);
        if (!f.ibm && n == 2 * f.size - 1) d = negative ? (rng() % 2 ? 0x0F : 0x08) : 0;
        const int byte = f.size - 1 - n / 2;
        f.bytes[byte] = static_cast<uint8_t>(f.bytes[byte] | (n % 2 ? d << 4 : d));
    }
    return f;
}

TEST(DecimalPacked, PushesPopsAndOperationsMatchTheUnpackedEngine) {
    std::mt19937_64 rng(20261213);
    int failures = 0;
    for (int n = 0; n < 300000 && failures < 10; ++n) {
        const Field x = random_field(rng), y = random_field(rng), w = random_field(rng), into = random_field(rng);
        const int op = static_cast<int>(rng() % 3), op2 = static_cast<int>(rng() % 4);
        DecimalEntry sx, sy, sw, ex, ey, ew;
        push(sx, x);
        push(sy, y);
        push(sw, w);
        load(ex, x);
        load(ey, y);
        load(ew, w);
        std::string report;
        if (std::string fault = unpacked_fault(sx, ex); !fault.empty()) report = "push: " + fault;
        // x op y, then (op2 < 3) that op2 w: chains reach 32-digit coefficients.
        auto apply = [](int which, DecimalEntry& slot, DecimalEntry& other, DecimalEntry& entry, DecimalEntry& operand) {
            if (which == 2) {
                dec_mul_slots(slot, other);
                dec_mul(entry, operand);
            } else {
                dec_add_slots(slot, other, which == 1);
                dec_add(entry, operand, which == 1);
            }
        };
        if (report.empty()) {
            apply(op, sx, sy, ex, ey);
            if (std::string fault = unpacked_fault(sx, ex); !fault.empty()) report = "first operation: " + fault;
        }
        if (report.empty() && op2 < 3) {
            apply(op2, sx, sw, ex, ew);
            if (std::string fault = unpacked_fault(sx, ex); !fault.empty()) report = "second operation: " + fault;
        }
        if (report.empty()) {
            std::string actual = popped(sx, into), expected = stored(ex, into);
            if (actual != expected) report = "pop gives " + actual + ", the store " + expected;
        }
        if (!report.empty()) {
            ++failures;
            static const char* names[] = {"add", "sub", "mul", "none"};
            ADD_FAILURE() << "row " << n << ": " << x.describe() << " " << names[op] << " " << y.describe() << " "
                          << names[op2] << " " << w.describe() << " into " << into.describe() << "\n  expected "
                          << text_of(ex) << "\n  " << report;
        }
    }
}

// Statements as compiled code runs them, with the field bytes they must leave.
TEST(DecimalPacked, Statements) {
    struct Row {
        const char* x;   // DECIMAL texts are stored into the operand fields first
        int xs, xp;
        const char* y;
        int ys, yp;
        char op;
        int zs, zp;
        const char* expected;   // the result field's bytes
    };
    const Row rows[] = {
        {"12345.67", 4, 2, "1.0825", 3, 4, '*', 6, 2, "000001336419"},   // amount times rate, rounded up
        {"-12345.67", 4, 2, "1.0825", 3, 4, '*', 6, 2, "F00001336419"},
        {"123456789012345.123456789012345", 16, 15, "-987654321098765.987654321098765", 16, 15, '+', 16, 15,
         "F0864197532086420864197532086420"},
        {"0.01", 2, 2, "-0.01", 2, 2, '+', 2, 2, "0000"},                 // equal magnitudes: positive zero
        {"-0.004", 2, 3, "0", 1, 0, '+', 2, 2, "0000"},                   // rounds to zero: positive
        {"-9.995", 3, 3, "0", 1, 0, '+', 2, 2, "F000"},                   // rounds to -10.00: digits lost, sign kept
        {"9999999999999999999999999999999", 16, 0, "1", 1, 0, '+', 16, 0, "00000000000000000000000000000000"},
        {"99999999999999999999999999.99999", 16, 5, "0.00001", 3, 5, '+', 16, 4, "01000000000000000000000000000000"},
        {"0.5", 1, 1, "3", 1, 0, '-', 2, 0, "F003"},                      // -2.5 rounds away from zero
        {"0.0000000000000001", 9, 16, "0.0000000000000001", 9, 16, '*', 16, 31, "00000000000000000000000000000000"},
        {"1234567890123456", 9, 0, "9876543210987654", 9, 0, '*', 16, 0, "02193263113702171333485751812224"},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row& r = rows[i];
        uint8_t x[16], y[16], z[16];
        DecimalEntry e;
        dec_parse_cstring(e, r.x);
        dec_store_decimal(e, x, r.xs, r.xp);
        dec_parse_cstring(e, r.y);
        dec_store_decimal(e, y, r.ys, r.yp);
        DecimalEntry a, b;
        dec_push_decimal(a, x, r.xs, r.xp);
        dec_push_decimal(b, y, r.ys, r.yp);
        if (r.op == '*') dec_mul_slots(a, b);
        else dec_add_slots(a, b, r.op == '-');
        dec_pop_decimal(a, z, r.zs, r.zp);
        EXPECT_EQ(r.expected, hex(z, r.zs)) << "row " << i << ": " << r.x << " " << r.op << " " << r.y;
    }
}

// Every reader of the stack other than the slot operations sees unpacked entries.
TEST(DecimalPacked, CheckedPrimitivesUnpack) {
    DecimalStack stack;
    stack.init(nullptr);
    const uint8_t field[] = {0xF0, 0x12, 0x34, 0x50};   // -1234.50
    dec_push_decimal(dec_push_slot(stack), field, 4, 2);
    dec_push_decimal(dec_push_slot(stack), field, 4, 2);
    EXPECT_TRUE(dec_is_packed(dec_peek_held_slot(stack, 0)));
    EXPECT_EQ("-1234.5", text_of(dec_peek_slot(stack, 1)));
    EXPECT_EQ("", invariant_fault(dec_peek_slot(stack, 1)));
    const DecimalEntry& top = dec_pop_slot(stack);
    EXPECT_FALSE(dec_is_packed(top));
    EXPECT_EQ("-1234.5", text_of(top));
}

}  // namespace
}  // namespace t60
