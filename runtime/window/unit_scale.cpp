// unit_scale.cpp - unit scales of windows from their font and the screen.
#include "window/unit_scale.h"

namespace t60 {

// The unit comes from the attribute bits. The default case holds points (0x300), which stay pixels
// (1/1) unless report or points_for_windows is set. The multiplier is left at 1.
UnitScale make_unit_scale(uint32_t attributes, bool report, bool points_for_windows,
                          const UnitSource& source) {
    UnitScale scale;
    switch (attributes & kUnitMask) {
    case kUnitDialog:
        scale.base_x = 2 * source.average_char_width;
        // With an average width of 7 and a height of 16, 10 dialog units become MulDiv(10, 14, 8)
        // = 18 pixels across (17.5 rounded away from zero) and MulDiv(10, 16, 8) = 20 down.
        scale.base_y = source.char_height;
        scale.divisor = 8;
        break;
    case kUnitMillimetres:
        scale.base_x = source.pixels_per_inch_x;
        scale.base_y = source.pixels_per_inch_y;
        // At 96 pixels per inch, 10 mm give MulDiv(10, 96, 25) = 38 pixels.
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

MeasuringDC::MeasuringDC(HFONT font) : dc_(CreateCompatibleDC(nullptr)) {
    if (dc_ && font) old_ = SelectObject(dc_, font);
}

MeasuringDC::~MeasuringDC() {
    if (!dc_) return;
    // The previous font goes back in before the context is deleted, so the caller's font is not
    // left selected in a deleted context.
    if (old_) SelectObject(dc_, old_);
    DeleteDC(dc_);
}

namespace {

INIT_ONCE g_resolution_once = INIT_ONCE_STATIC_INIT;
int g_pixels_per_inch[2] = {96, 96};

// Returns TRUE even when no context can be made, so the 96 defaults stay and the read is not tried
// again.
BOOL CALLBACK read_resolution(PINIT_ONCE, PVOID, PVOID*) {
    if (HDC dc = CreateCompatibleDC(nullptr)) {
        g_pixels_per_inch[0] = GetDeviceCaps(dc, LOGPIXELSX);
        g_pixels_per_inch[1] = GetDeviceCaps(dc, LOGPIXELSY);
        DeleteDC(dc);
    }
    return TRUE;
}

}  // namespace

int screen_pixels_per_inch_x() {
    InitOnceExecuteOnce(&g_resolution_once, read_resolution, nullptr, nullptr);
    return g_pixels_per_inch[0];
}

int screen_pixels_per_inch_y() {
    InitOnceExecuteOnce(&g_resolution_once, read_resolution, nullptr, nullptr);
    return g_pixels_per_inch[1];
}

UnitSource measure_unit_source(HFONT font) {
    // 4 and 8 are used when no context or no metrics can be got. With a null font nothing is
    // selected, and the context's default font is measured.
    UnitSource source = {4, 8, screen_pixels_per_inch_x(), screen_pixels_per_inch_y()};
    MeasuringDC measuring(font);
    TEXTMETRICA metrics;
    if (measuring.get() && GetTextMetricsA(measuring.get(), &metrics)) {
        source.average_char_width = metrics.tmAveCharWidth;
        source.char_height = metrics.tmHeight;
    }
    return source;
}

}  // namespace t60
