// frame_style.h - the Win32 style of a top-level window from its record.
#pragma once
#include <windows.h>
#include <cstdint>

namespace t60 {

// Bits of a window record's second attribute word that choose the frame.
enum FrameBits : uint32_t {
    kFrameKindMask = 0x0060,    // 0 border, 0x20 resizable, 0x40 single, 0x60 none
    kFrameResizable = 0x0020,
    kFrameSingle = 0x0040,
    kFrameNone = 0x0060,
    kFrameNoPaintFlush = 0x0400,   // closing leaves pending paints queued
    kFrameMaximizeBox = 0x0800,
    kFrameSystemMenu = 0x1000,
    kFrameMaximized = 0x4000,
    kFrameIconized = 0x8000,
};

struct FrameRecord {
    uint32_t attributes2;
    bool icon;          // the record gives an icon
    bool title;         // the title is not empty
    bool menu_bar;      // the record gives a menu bar
    bool mdi_child;
};

struct FrameStyle {
    DWORD style;
    bool mdi_maximized;   // an MDI child marked maximized instead of WS_MAXIMIZE
};

// WS_CLIPCHILDREN | WS_CLIPSIBLINGS plus, row by row:
//   0x1000                  WS_SYSMENU
//   an icon                 WS_SYSMENU | WS_MINIMIZEBOX
//   0x0800                  WS_SYSMENU | WS_MAXIMIZEBOX
//   0x8000                  WS_MINIMIZE
//   0x4000 without 0x8000   WS_MAXIMIZE (an MDI child: mdi_maximized instead)
//   frame 0x20              WS_CAPTION | WS_THICKFRAME
//   frame 0x40              WS_BORDER, with style bit 0x80 when there is neither a
//                           minimize nor a maximize box and the window is an MDI child
//                           or has no menu bar
//   frame 0                 WS_BORDER
//   frame 0x60              no border
//   a title                 WS_CAPTION
FrameStyle frame_style(const FrameRecord& record);

}  // namespace t60
