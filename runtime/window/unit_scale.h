// unit_scale.h - the units of window records and their conversion to pixels.
#pragma once
#include <windows.h>
#include <cstdint>
#include "window/resources/window_records.h"

namespace t60 {

// The unit of a window's record positions: bits 0x300 of its first attribute word.
enum UnitBits : uint32_t {
    kUnitMask = kUnitBits,
    kUnitDialog = 0x000,        // dialog units of the window's font
    kUnitMillimetres = 0x100,
    kUnitThousandths = 0x200,   // thousandths of an inch
    kUnitPoints = 0x300,        // points for reports; pixels for windows (see below)
};

// What a scale is made from: the font's text metrics and the screen's resolution.
struct UnitSource {
    int average_char_width;   // tmAveCharWidth
    int char_height;          // tmHeight
    int pixels_per_inch_x;
    int pixels_per_inch_y;
};

// pixels = MulDiv(value, base * multiplier, divisor), rounded as MulDiv rounds (half
// away from zero); back: MulDiv(pixels, divisor, base * multiplier). The not-given
// value converts to 0 both ways.
//   dialog units   base X = 2 * average char width, base Y = char height, divisor 8
//   millimetres    base = pixels per inch, divisor 25
//   thousandths    base = pixels per inch, divisor 1000
//   points         base = pixels per inch, divisor 72 (reports, or windows when
//                  points_for_windows is set)
//   pixels         base 1, divisor 1 (windows with bits 0x300 otherwise)
struct UnitScale {
    int base_x = 1;
    int base_y = 1;
    int divisor = 1;
    int multiplier = 1;

    int to_pixels_x(int32_t value) const { return convert(value, base_x * multiplier, divisor); }
    int to_pixels_y(int32_t value) const { return convert(value, base_y * multiplier, divisor); }
    int from_pixels_x(int32_t pixels) const { return convert(pixels, divisor, base_x * multiplier); }
    int from_pixels_y(int32_t pixels) const { return convert(pixels, divisor, base_y * multiplier); }

    static int convert(int32_t value, int numerator, int denominator) {
        if (value == kNotGiven || denominator == 0) return 0;
        return MulDiv(value, numerator, denominator);
    }
};

UnitScale make_unit_scale(uint32_t attributes, bool report, bool points_for_windows,
                          const UnitSource& source);

// Measures a font (null: the system font) as the screen shows it.
UnitSource measure_unit_source(HFONT font);

// A device context for measuring text as the screen shows it, with a font selected (null:
// the system font): a memory context compatible with the screen, which, unlike the
// screen's own (GetDC), is made without a round trip to the window system.
class MeasuringDC {
public:
    explicit MeasuringDC(HFONT font);
    ~MeasuringDC();
    MeasuringDC(const MeasuringDC&) = delete;
    MeasuringDC& operator=(const MeasuringDC&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

// The screen's resolution, read once per process.
int screen_pixels_per_inch_x();
int screen_pixels_per_inch_y();

}  // namespace t60
