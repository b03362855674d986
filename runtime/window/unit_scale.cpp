// unit_scale.cpp - unit scales of windows from their font and the screen.
#include "window/unit_scale.h"

namespace t60 {

UnitScale make_unit_scale(uint32_t attributes, bool report, bool points_for_windows,
                          const UnitSource& source) {
    UnitScale scale;
    switch (attributes & kUnitMask) {
    case kUnitDialog:
        scale.base_x = 2 * source.average_char_width;
        scale.base_y = source.char_height;
        scale.divisor = 8;
        break;
    case kUnitMillimetres:
        scale.base_x = source.pixels_per_inch_x;
        scale.base_y = source.pixels_per_inch_y;
        scale.divisor = 25;
        break;
    case kUnitThousandths:
        scale.base_x = source.pixels_per_inch_x;
        scale.base_y = source.pixels_per_inch_y;
        scale.divisor = 1000;
        break;
    default:
        if (report || points_for_windows) {
            scale.base_x = source.pixels_per_inch_x;
            scale.base_y = source.pixels_per_inch_y;
            scale.divisor = 72;
        }
        break;
    }
    return scale;
}

UnitSource measure_unit_source(HFONT font) {
    UnitSource source = {4, 8, 96, 96};
    HDC dc = GetDC(nullptr);
    if (!dc) return source;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA metrics;
    if (GetTextMetricsA(dc, &metrics)) {
        source.average_char_width = metrics.tmAveCharWidth;
        source.char_height = metrics.tmHeight;
    }
    source.pixels_per_inch_x = GetDeviceCaps(dc, LOGPIXELSX);
    source.pixels_per_inch_y = GetDeviceCaps(dc, LOGPIXELSY);
    if (old) SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return source;
}

}  // namespace t60
