// bfloat_exports_test.cpp - Tsl$bstorefloat, Tsl$bloadfloat and their 4-byte forms
// through the real exports: round trips through the older layouts, and the same
// conversion as BFLOAT4 and BFLOAT8 typed variables make.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "t60runx.h"

namespace {

// Frees the object from Tsl$Mem2Ufo when the scope ends, so each loop pass releases both of its
// objects even when an expectation fails; the conversion lets it be passed wherever a TslUfo* is
// taken.
struct Owned {
    TslUfo* object;
    explicit Owned(TslUfo* o) : object(o) {}
    ~Owned() { Tsl$FreeUfo(object); }
    operator TslUfo*() const { return object; }
};

}  // namespace

TEST(BfloatExports, RoundTripsThroughTheOlderLayouts) {
    // back4 is what the 4-byte store loads back as: 0.1 comes back as the float nearest to it,
    // 1e300 as the largest BFLOAT4, and NaN as 0.
    struct Row { int index; double value; uint8_t four[4]; uint8_t eight[8]; double back4; };
    const Row rows[] = {
        {1, 1.0, {0x00, 0x00, 0x00, 0x81}, {0, 0, 0, 0, 0, 0, 0x00, 0x81}, 1.0},
        {2, -2.5, {0x00, 0x00, 0xA0, 0x82}, {0, 0, 0, 0, 0, 0, 0xA0, 0x82}, -2.5},
        {3, 0.1, {0xCD, 0xCC, 0x4C, 0x7D}, {0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x7D},
         0.100000001490116119384765625},
        {4, 0.0, {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
        {5, 1e300, {0xFF, 0xFF, 0x7F, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF},
         std::ldexp(2.0 - std::ldexp(1.0, -23), 126)},
        {6, std::nan(""), {0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 0.0},
    };
    for (const Row& r : rows) {
        // The 0x55 filler matches no expected byte, so a store that skipped a byte fails the
        // comparison below.
        uint8_t four[4] = {0x55, 0x55, 0x55, 0x55};
        uint8_t eight[8] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
        Tsl$bstorefloat4(four, r.value);
        Tsl$bstorefloat(eight, r.value);
        EXPECT_EQ(0, std::memcmp(r.four, four, 4)) << "row " << r.index << ": 4 bytes of " << r.value;
        EXPECT_EQ(0, std::memcmp(r.eight, eight, 8)) << "row " << r.index << ": 8 bytes of " << r.value;
        EXPECT_EQ(r.back4, Tsl$bloadfloat4(four)) << "row " << r.index;
        // Only values that survive the 8-byte store are loaded back: NaN is stored as 0 and 1e300
        // saturates to the largest BFLOAT8, so neither comes back as itself.
        if (std::isfinite(r.value) && r.value < 1e38) {
            EXPECT_EQ(r.value, Tsl$bloadfloat(eight)) << "row " << r.index;
        }
    }
    // A null address stores nothing and loads 0.
    Tsl$bstorefloat(nullptr, 1.0);
    Tsl$bstorefloat4(nullptr, 1.0);
    EXPECT_EQ(0.0, Tsl$bloadfloat(nullptr));
    EXPECT_EQ(0.0, Tsl$bloadfloat4(nullptr));
}

// A BFLOAT variable seen as a typed variable object reads and writes the same bytes.
TEST(BfloatExports, SameConversionAsTypedVariables) {
    // Values such as 0.1, 123456.789 and -1e-20 are not exact in either layout, so both paths must
    // round them the same way.
    for (double value : {1.5, -2.25, 1000.0, 0.1, 123456.789, -1e-20}) {
        uint8_t four[4], eight[8], four_ufo[4], eight_ufo[8];
        Tsl$bstorefloat4(four, value);
        Tsl$bstorefloat(eight, value);
        // The objects write into their own buffers, so the bytes from the assignment are compared
        // against the bytes from the exports rather than read from the same memory.
        Owned f4(Tsl$Mem2Ufo(13, four_ufo, 4, 0, 0));
        Owned f8(Tsl$Mem2Ufo(14, eight_ufo, 8, 0, 0));
        Tsl$AssignReal2RefUfo(f4, value);
        Tsl$AssignReal2RefUfo(f8, value);
        EXPECT_EQ(0, std::memcmp(four, four_ufo, 4)) << value;
        EXPECT_EQ(0, std::memcmp(eight, eight_ufo, 8)) << value;
        EXPECT_EQ(Tsl$bloadfloat4(four), Tsl$Ufo2Real(f4)) << value;
        EXPECT_EQ(Tsl$bloadfloat(eight), Tsl$Ufo2Real(f8)) << value;
    }
}
