// frame_style.cpp - the style table of top-level windows.
#include "window/frame_style.h"

namespace t60 {

// Each row below only ORs bits in, so rows never cancel one another; for example attributes2
// 0x1020 with a title gives the clip bits plus WS_SYSMENU, WS_CAPTION and WS_THICKFRAME.
FrameStyle frame_style(const FrameRecord& record) {
    const uint32_t bits = record.attributes2;
    FrameStyle result = {WS_CLIPCHILDREN | WS_CLIPSIBLINGS, false};
    DWORD& style = result.style;
    if (bits & kFrameSystemMenu) style |= WS_SYSMENU;
    if (record.icon) style |= WS_SYSMENU | WS_MINIMIZEBOX;
    if (bits & kFrameMaximizeBox) style |= WS_SYSMENU | WS_MAXIMIZEBOX;
    // Iconized is tested first, so 0xC000 yields WS_MINIMIZE alone and the maximized bit is
    // ignored.
    if (bits & kFrameIconized) {
        style |= WS_MINIMIZE;
    } else if (bits & kFrameMaximized) {
        // An MDI child never gets WS_MAXIMIZE; the request is reported through mdi_maximized.
        if (record.mdi_child) result.mdi_maximized = true;
        else style |= WS_MAXIMIZE;
    }
    switch (bits & kFrameKindMask) {
    case kFrameResizable:
        style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case kFrameSingle:
        style |= WS_BORDER;
        // This test reads box bits set by the rows above, so it must stay after them.
        if (!(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) && (record.mdi_child || !record.menu_bar))
            style |= 0x80;
        break;
    case 0:
        style |= WS_BORDER;
        break;
    default:
        break;
    }
    if (record.title) style |= WS_CAPTION;
    return result;
}

}  // namespace t60
