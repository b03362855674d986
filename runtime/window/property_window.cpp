// property_window.cpp - window properties: the title, the client area's place and
// size in the window's units, visibility and state, the timer, the font, the
// accept-all flag.
#include <windows.h>
#include "window/control.h"
#include "window/property.h"
#include "window/screen.h"

namespace t60 {
namespace {

// One id serves each window. SetTimer with an existing id replaces that timer, so writing Timer
// again reprograms it rather than adding a second.
constexpr UINT kTimerId = 1;

// What the client area's place is relative to: an MDI child's frame client, an owned
// window's owner, otherwise the screen (null).
HWND placed_relative_to(const screen& window) {
    // A child's client place is relative to its parent window.
    if (GetWindowLongA(window.hwnd, GWL_STYLE) & WS_CHILD) return GetParent(window.hwnd);
    // Without an owner the result is null, which MapWindowPoints treats as the screen.
    return window.owner ? window.owner->hwnd : nullptr;
}

// The client area in pixels: left and top relative to placed_relative_to().
RECT client_place(const screen& window) {
    // The rectangle is zeroed first, so a failed GetClientRect leaves an empty rectangle at the
    // origin.
    RECT client = {0, 0, 0, 0};
    GetClientRect(window.hwnd, &client);
    // The RECT is treated as two POINTs, left-top and right-bottom, and both are mapped.
    MapWindowPoints(window.hwnd, placed_relative_to(window), reinterpret_cast<POINT*>(&client), 2);
    return client;
}

void move_client(screen& window, RECT client) {
    DWORD style = static_cast<DWORD>(GetWindowLongA(window.hwnd, GWL_STYLE));
    DWORD ex_style = static_cast<DWORD>(GetWindowLongA(window.hwnd, GWL_EXSTYLE));
    RECT outer = client;
    // The client rectangle is grown by the frame to the outer rectangle. A child's GetMenu value
    // is its ID rather than a menu, so the menu bar only counts for a window without WS_CHILD.
    AdjustWindowRectEx(&outer, style, !(style & WS_CHILD) && GetMenu(window.hwnd) != nullptr, ex_style);
    HWND relative = placed_relative_to(window);
    // SetWindowPos takes screen coordinates for a window that is not a child, so owner-relative
    // edges are mapped back to the screen. A child's edges stay parent-relative, as SetWindowPos
    // expects for children.
    if (relative && !(style & WS_CHILD)) MapWindowPoints(relative, nullptr, reinterpret_cast<POINT*>(&outer), 2);
    // The window's z-order and activation are left as they were.
    SetWindowPos(window.hwnd, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void screen::GetProperty(int number) {
    // Until the window exists, every read goes to the base class.
    if (!hwnd) return property::GetProperty(number);
    switch (number) {
    case kPropText:
    case kPropScreenText: {
        // The buffer is initialised empty, so a failed read gives "". Titles longer than 511
        // characters are cut.
        char title[512] = "";
        GetWindowTextA(hwnd, title, sizeof title);
        return push_property_text(title);
    }
    // Pixel positions are turned into the window's units by its scale.
    case kPropXpos: case kPropClientX: return push_property_number(scale.from_pixels_x(client_place(*this).left));
    case kPropYpos: case kPropClientY: return push_property_number(scale.from_pixels_y(client_place(*this).top));
    case kPropWidth: case kPropClientWidth: {
        RECT client = client_place(*this);
        return push_property_number(scale.from_pixels_x(client.right - client.left));
    }
    case kPropHeight: case kPropClientHeight: {
        RECT client = client_place(*this);
        return push_property_number(scale.from_pixels_y(client.bottom - client.top));
    }
    case kPropAcceptAll: return push_property_flag(accept_all);
    case kPropTimer: return push_property_number(static_cast<long>(timer));
    // Until its event loop first shows it a window is invisible without being hidden:
    // Hide is what the program asked for.
    case kPropHide: return push_property_flag(hidden);
    case kPropVisible: return push_property_flag(IsWindowVisible(hwnd));
    case kPropDisable: return push_property_flag(!IsWindowEnabled(hwnd));
    case kPropEnabled: return push_property_flag(IsWindowEnabled(hwnd));
    case kPropIconize: return push_property_flag(IsIconic(hwnd));
    case kPropMaximize: return push_property_flag(IsZoomed(hwnd));
    case kPropActive: return push_property_flag(block && block->active == this);
    case kPropHandle: return push_property_number(static_cast<long>(reinterpret_cast<uintptr_t>(hwnd)));
    case kPropClientHandle:
        // When there is no separate client window, the window's own handle is reported.
        return push_property_number(static_cast<long>(reinterpret_cast<uintptr_t>(client ? client : hwnd)));
    case kPropThread: return push_property_number(window_thread_number(*this));
    case kPropType: return push_property_number(static_cast<long>(kind()));
    case kPropFontName: case kPropFontSize: case kPropFontStyle: case kPropFontCharSet:
        // When read_font_property reports that it handled nothing, the base class answers below.
        if (read_font_property(font, number)) return;
        break;
    default: break;
    }
    property::GetProperty(number);
}

void screen::GetIndexProperty(int number, int element) {
    if (number == kPropChild) {
        // An element outside 0 to size − 1 pushes nothing. For example, with 3 children, element 3
        // leaves the stack unchanged.
        if (element >= 0 && static_cast<size_t>(element) < children.size())
            push_property_number(children[static_cast<size_t>(element)]->feq);
        return;
    }
    property::GetIndexProperty(number, element);
}

bool screen::DoProperty(int number, int element) {
    // Only Update is acted on here, and it is passed to every control of the window.
    if (number != kPropUpdate) return property::DoProperty(number, element);
    each_control([](control& c, void*) { c.Update(); }, nullptr);
    return true;
}

bool screen::SetProperty(int number, const PropertyValue& value) {
    // AcceptAll is handled before the handle check, so it can be set before the window exists.
    // Setting it also resets accept_all_next to 0.
    if (number == kPropAcceptAll) {
        accept_all = value.on();
        accept_all_next = 0;
        return true;
    }
    if (!hwnd) return property::SetProperty(number, value);
    switch (number) {
    case kPropText: SetWindowTextA(hwnd, value.text.c_str()); return true;
    case kPropXpos: case kPropYpos: case kPropWidth: case kPropHeight: {
        // The change starts from the current place, so only the one edge or position written
        // moves. For example, a Width of n sets right to left plus n converted to pixels.
        RECT client = client_place(*this);
        int n = value.number();
        // OffsetRect moves both edges together, so moving X or Y keeps the size.
        if (number == kPropXpos) OffsetRect(&client, scale.to_pixels_x(n) - client.left, 0);
        else if (number == kPropYpos) OffsetRect(&client, 0, scale.to_pixels_y(n) - client.top);
        else if (number == kPropWidth) client.right = client.left + scale.to_pixels_x(n);
        else client.bottom = client.top + scale.to_pixels_y(n);
        move_client(*this, client);
        return true;
    }
    case kPropTimer: {
        // The value is in hundredths of a second, and SetTimer takes milliseconds. For example, 50
        // gives 500 ms, while 0 or a negative value stops the timer.
        int hundredths = value.number();
        timer = hundredths > 0 ? static_cast<uint32_t>(hundredths) : 0;
        if (timer) SetTimer(hwnd, kTimerId, timer * 10, nullptr);
        else KillTimer(hwnd, kTimerId);
        return true;
    }
    case kPropHide:
    case kPropVisible: {
        // Hide and Visible both set the one hidden flag, the second one inverted. SW_SHOWNA shows
        // the window without activating it.
        hidden = number == kPropHide ? value.on() : !value.on();
        ShowWindow(hwnd, hidden ? SW_HIDE : SW_SHOWNA);
        return true;
    }
    case kPropDisable: EnableWindow(hwnd, !value.on()); return true;
    case kPropEnabled: EnableWindow(hwnd, value.on()); return true;
    case kPropIconize: ShowWindow(hwnd, value.on() ? SW_MINIMIZE : SW_RESTORE); return true;
    case kPropMaximize: ShowWindow(hwnd, value.on() ? SW_MAXIMIZE : SW_RESTORE); return true;
    case kPropFontName: case kPropFontSize: case kPropFontStyle: case kPropFontCharSet: {
        HFONT made = changed_font(font, number, value);
        // When no font can be made, the old font is kept and the write reports failure.
        if (!made) return false;
        // The controls that use the window's font follow it; the old one goes once no
        // control holds it.
        HFONT old = font;
        font = made;
        each_control([](control& c, void* context) {
            if (c.hwnd && !c.own_font) SendMessageA(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(context)), TRUE);
        }, made);
        SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
        // The old font is deleted only after the window and every control without its own font
        // have been switched to the new one.
        if (old) DeleteObject(old);
        return true;
    }
    case kPropColor: {
        // The base class stores the colour first, so that kept() can read it back. The old brush
        // is released before it is replaced, and a colour that cannot be read leaves no brush.
        property::SetProperty(number, value);
        if (own_brush) DeleteObject(own_brush);
        COLORREF colour = 0;
        own_brush = colour_of(kept(kept_key(number, -1)), &colour) ? CreateSolidBrush(colour) : nullptr;
        // The whole window is repainted with the background erased, so the new colour shows.
        InvalidateRect(hwnd, nullptr, TRUE);
        return true;
    }
    case kPropHandle: case kPropClientHandle: case kPropThread: case kPropType: case kPropScreenText:
    case kPropActive: case kPropClientX: case kPropClientY: case kPropClientWidth: case kPropClientHeight:
        // Writing any of these reports failure and never reaches the base class.
        return false;   // read only
    default: break;
    }
    // Every other number, and every write before the window exists except AcceptAll, goes to the
    // base class.
    return property::SetProperty(number, value);
}

}  // namespace t60
