// case_runner.h - runs one line of reference.py's output through the decimal engine.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_memory.h"
#include "values/decimal/decimal_text.h"

namespace t60::dectest {

inline DecimalEntry parse(const std::string& s) {
    DecimalEntry e;
    dec_parse_text(e, s.data(), s.size());
    return e;
}

inline std::string text_of(const DecimalEntry& e) {
    if (e.sign == 0 && e.kind == kDecOverflow) return "OVF";
    char buf[kDecMaxText];
    return std::string(buf, static_cast<size_t>(dec_to_text(e, buf, sizeof buf)));
}

// What is wrong with the entry's invariants (empty when nothing): sign, low, high and
// kind must agree with the digits, and every digit outside low..high must be 0.
inline std::string invariant_fault(const DecimalEntry& e) {
    int top = -1, bottom = 64;
    for (int i = 0; i < 64; ++i) {
        if (e.digits[i] > 9) return "digit above 9";
        if (e.digits[i]) {
            top = i > top ? i : top;
            bottom = i < bottom ? i : bottom;
        }
    }
    if (top < 0) {
        if (e.sign != 0 || e.low != 32 || e.high != 32) return "zero not in its canonical form";
        if (e.kind != kDecGeneral && e.kind != kDecOverflow) return "zero with a power kind";
        return "";
    }
    if (e.sign != 1 && e.sign != -1) return "non-zero value with sign 0";
    if (e.low != (bottom < 32 ? bottom : 32) || e.high != (top > 32 ? top : 32)) return "low/high wrong";
    int8_t kind = top == bottom && e.digits[top] == 1 ? static_cast<int8_t>(top - 32) : kDecGeneral;
    if (e.kind != kind) return "kind wrong";
    return "";
}

inline std::string hex(const uint8_t* bytes, int n) {
    std::string s;
    char b[3];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02X", bytes[i]);
        s += b;
    }
    return s;
}

// Runs the case; returns "" when the engine agrees, else a report with the index, the
// operation, its operands, the expected and the actual result.
inline std::string run_case(const std::string& line) {
    std::istringstream in(line);
    std::string index, op, a_text, b_text, expected;
    in >> index >> op >> a_text >> b_text;
    DecimalEntry a = parse(a_text);
    std::string actual, fault;
    if (op == "store" || op == "pstore") {
        int places = 0;
        in >> places >> expected;
        int size = std::stoi(b_text);
        bool ibm = op == "pstore";
        uint8_t field[16];
        for (auto& byte : field) byte = 0xAA;   // the store must write every byte
        if (ibm) dec_store_pdecimal(a, field, size, places);
        else dec_store_decimal(a, field, size, places);
        actual = hex(field, size);
        for (int i = size; i < 16; ++i)
            if (field[i] != 0xAA) fault = "wrote past the field";
        // What is stored loads back as the value of its digits, which stores the same
        // (a field whose digits are all 0 may carry a negative sign and loads as 0).
        DecimalEntry back;
        if (ibm) dec_load_pdecimal(back, field, size, places);
        else dec_load_decimal(back, field, size, places);
        if (fault.empty()) fault = invariant_fault(back);
        uint8_t again[16];
        if (ibm) dec_store_pdecimal(back, again, size, places);
        else dec_store_decimal(back, again, size, places);
        if (fault.empty() && back.sign != 0 && hex(again, size) != actual) fault = "load/store round trip";
    } else {
        in >> expected;
        DecimalEntry b = parse(b_text);
        if (op == "add") dec_add(a, b);
        else if (op == "sub") dec_add(a, b, true);
        else if (op == "mul") dec_mul(a, b);
        else if (op == "div") dec_div(a, b);
        else if (op == "round") dec_round_unit(a, b);
        else return "case " + index + ": unknown operation " + op;
        actual = text_of(a);
        fault = invariant_fault(a);
    }
    if (actual == expected && fault.empty()) return "";
    return "case " + index + ": " + op + " " + a_text + " " + b_text + "\n  expected " + expected +
           "\n  actual   " + actual + (fault.empty() ? "" : "\n  entry: " + fault);
}

}  // namespace t60::dectest
