// bfloat_core_test.cpp - the older BFLOAT4 and BFLOAT8 layouts: known encodings, the
// edges of their range and rounding, and a differential check against the IEEE layouts,
// whose fields map onto them bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "values/typed_variables/bfloat.h"

using t60::load_bfloat;
using t60::store_bfloat;

namespace {

std::string hex(const uint8_t* bytes, int size) {
    std::string text;
    char two[4];
    for (int i = 0; i < size; ++i) {
        std::snprintf(two, sizeof two, i ? " %02X" : "%02X", bytes[i]);
        text += two;
    }
    return text;
}

// The BFLOAT of the same value built from the IEEE fields: same sign and mantissa bits
// (moved into place), exponent rebased from 1023 (double) or 127 (single) to 129. Valid
// for normal values whose exponent fits the older layout.
bool bfloat8_of_double_bits(double value, uint8_t out[8]) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    int exponent = static_cast<int>(bits >> 52 & 0x7FF);
    if (exponent == 0 || exponent == 0x7FF) return false;
    int biased = exponent - 1023 + 129;
    if (biased < 1 || biased > 255) return false;
    uint64_t word = (bits & ((uint64_t{1} << 52) - 1)) << 3 | (bits >> 63) << 55;
    for (int i = 0; i < 7; ++i) out[i] = static_cast<uint8_t>(word >> (8 * i));
    out[7] = static_cast<uint8_t>(biased);
    return true;
}

bool bfloat4_of_float_bits(float value, uint8_t out[4]) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    int exponent = static_cast<int>(bits >> 23 & 0xFF);
    if (exponent == 0 || exponent == 0xFF) return false;
    int biased = exponent - 127 + 129;
    if (biased > 255) return false;
    uint32_t word = (bits & 0x7FFFFF) | (bits >> 31) << 23;
    for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(word >> (8 * i));
    out[3] = static_cast<uint8_t>(biased);
    return true;
}

const double kLargest4 = std::ldexp(2.0 - std::ldexp(1.0, -23), 126);
// The largest BFLOAT8, (2 - 2^-55) * 2^126, is nearer to 2^127 than to any smaller double.
const double kLargest8 = std::ldexp(1.0, 127);

}  // namespace

// Values and their encodings, both ways: storing the value gives the bytes and loading
// the bytes gives the value back.
TEST(Bfloat, KnownEncodings) {
    struct Row { int index; int size; double value; uint8_t bytes[8]; };
    const Row rows[] = {
        {1, 4, 1.0, {0x00, 0x00, 0x00, 0x81}},
        {2, 4, -1.0, {0x00, 0x00, 0x80, 0x81}},
        {3, 4, 0.5, {0x00, 0x00, 0x00, 0x80}},
        {4, 4, 10.0, {0x00, 0x00, 0x20, 0x84}},
        {5, 4, 100.0, {0x00, 0x00, 0x48, 0x87}},
        {6, 4, -2.5, {0x00, 0x00, 0xA0, 0x82}},
        {7, 4, 0.0, {0x00, 0x00, 0x00, 0x00}},
        {8, 4, std::ldexp(1.0, -128), {0x00, 0x00, 0x00, 0x01}},     // the smallest
        {9, 4, kLargest4, {0xFF, 0xFF, 0x7F, 0xFF}},                  // the largest
        {10, 4, -kLargest4, {0xFF, 0xFF, 0xFF, 0xFF}},
        {11, 4, 0.100000001490116119384765625, {0xCD, 0xCC, 0x4C, 0x7D}},   // 0.1 as a float
        {12, 8, 1.0, {0, 0, 0, 0, 0, 0, 0x00, 0x81}},
        {13, 8, -2.5, {0, 0, 0, 0, 0, 0, 0xA0, 0x82}},
        {14, 8, 0.1, {0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x7D}},
        {15, 8, 1234.5678, {0x68, 0xD5, 0xE7, 0x6A, 0x2B, 0x52, 0x1A, 0x8B}},
        {16, 8, std::ldexp(1.0, -128), {0, 0, 0, 0, 0, 0, 0x00, 0x01}},
        {17, 8, 0.0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        uint8_t stored[8] = {};
        store_bfloat(stored, r.size, r.value);
        EXPECT_EQ(hex(r.bytes, r.size), hex(stored, r.size)) << "row " << r.index << ": store " << r.value;
        EXPECT_EQ(r.value, load_bfloat(r.bytes, r.size)) << "row " << r.index << ": load";
    }
}

// What the older layouts cannot hold, and how values between two of them round.
TEST(Bfloat, RangeAndRounding) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row { int index; int size; double value; double expected; };
    const Row rows[] = {
        {1, 4, nan, 0.0},
        {2, 8, nan, 0.0},
        {3, 4, -0.0, 0.0},
        {4, 4, inf, kLargest4},
        {5, 4, -inf, -kLargest4},
        {6, 8, inf, kLargest8},
        {7, 8, 1e300, kLargest8},
        {8, 4, 1e39, kLargest4},
        {9, 4, 1e-300, 0.0},
        {10, 8, -1e-300, 0.0},
        {11, 4, std::ldexp(1.0, -129), 0.0},                             // below the smallest
        {12, 4, std::ldexp(2.0 - std::ldexp(1.0, -30), -129), std::ldexp(1.0, -128)},  // rounds up to it
        {13, 4, 2.0 - std::ldexp(1.0, -30), 2.0},                         // carries into the exponent
        {14, 4, 1.0 + std::ldexp(1.0, -24), 1.0},                         // a tie: to even (down)
        {15, 4, 1.0 + 3 * std::ldexp(1.0, -24), 1.0 + std::ldexp(1.0, -22)},  // a tie: to even (up)
        {16, 4, 1.0 + std::ldexp(1.0, -24) + std::ldexp(1.0, -40), 1.0 + std::ldexp(1.0, -23)},
        {17, 4, std::ldexp(1.0, 127), kLargest4},                         // just beyond the largest
        {18, 4, std::numeric_limits<double>::denorm_min(), 0.0},
    };
    for (const Row& r : rows) {
        uint8_t stored[8];
        store_bfloat(stored, r.size, r.value);
        EXPECT_EQ(r.expected, load_bfloat(stored, r.size)) << "row " << r.index << ": " << r.value;
    }
    // An exponent byte of 0 is the value 0 whatever the mantissa bytes hold.
    const uint8_t zero4[4] = {0xFF, 0xFF, 0xFF, 0x00};
    const uint8_t zero8[8] = {1, 2, 3, 4, 5, 6, 0xFF, 0x00};
    EXPECT_EQ(0.0, load_bfloat(zero4, 4));
    EXPECT_EQ(0.0, load_bfloat(zero8, 8));
    // A BFLOAT8 mantissa is three bits wider than a double's: loads round, ties to even.
    const uint8_t tie_down[8] = {0x04, 0, 0, 0, 0, 0, 0, 0x81};   // 1 + 4 * 2^-55
    const uint8_t tie_up[8] = {0x0C, 0, 0, 0, 0, 0, 0, 0x81};     // 1 + 12 * 2^-55
    const uint8_t above[8] = {0x05, 0, 0, 0, 0, 0, 0, 0x81};      // 1 + 5 * 2^-55
    EXPECT_EQ(1.0, load_bfloat(tie_down, 8));
    EXPECT_EQ(1.0 + std::ldexp(2.0, -52), load_bfloat(tie_up, 8));
    EXPECT_EQ(1.0 + std::ldexp(1.0, -52), load_bfloat(above, 8));
}

// Random values against the IEEE fields: a double in range stores as its own sign and
// mantissa bits, a double stores in 4 bytes as the float nearest to it does, and every
// encoding a double can hold loads and stores back unchanged.
TEST(Bfloat, AgreesWithTheIeeeLayoutsOnRandomValues) {
    std::mt19937_64 random(20261213);
    int checked8 = 0, checked4 = 0;
    for (int i = 0; i < 200000; ++i) {
        uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, 8);
        // Spread the exponents over the older range and a little beyond it.
        int spread = static_cast<int>(random() % 300) - 150, ignored;
        if (std::isfinite(value) && value != 0.0) value = std::ldexp(std::frexp(value, &ignored), spread);
        uint8_t expected[8], stored[8];
        if (bfloat8_of_double_bits(value, expected)) {
            ++checked8;
            store_bfloat(stored, 8, value);
            ASSERT_EQ(0, std::memcmp(expected, stored, 8)) << "double " << value << ": " << hex(stored, 8);
            ASSERT_EQ(value, load_bfloat(stored, 8)) << "double " << value;
        }
        float single = static_cast<float>(value);
        if (bfloat4_of_float_bits(single, expected) && std::fabs(value) >= std::ldexp(1.0, -126)) {
            ++checked4;
            store_bfloat(stored, 4, value);
            ASSERT_EQ(0, std::memcmp(expected, stored, 4)) << "double " << value << ": " << hex(stored, 4);
            ASSERT_EQ(static_cast<double>(single), load_bfloat(stored, 4)) << "float " << single;
        }
        // Any 4-byte encoding, and any 8-byte one whose mantissa fits a double.
        uint8_t pattern[8];
        uint64_t word = random();
        std::memcpy(pattern, &word, 8);
        pattern[3] |= 1;   // a non-zero exponent
        store_bfloat(stored, 4, load_bfloat(pattern, 4));
        ASSERT_EQ(0, std::memcmp(pattern, stored, 4)) << hex(pattern, 4) << " came back " << hex(stored, 4);
        pattern[0] &= 0xF8;
        pattern[7] |= 1;
        store_bfloat(stored, 8, load_bfloat(pattern, 8));
        ASSERT_EQ(0, std::memcmp(pattern, stored, 8)) << hex(pattern, 8) << " came back " << hex(stored, 8);
    }
    // The spread above reaches both ends of the range often enough to mean something.
    EXPECT_GT(checked8, 100000);
    EXPECT_GT(checked4, 100000);
}
