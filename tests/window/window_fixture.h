// window_fixture.h - opening the test modules' windows and reading back their Win32
// windows.
#pragma once
#include <windows.h>
#include <string>
#include "support/window_seams.h"
#include "t60runx.h"

namespace t60test {

constexpr const char* kLayoutsKey = "WinTests$Layouts";

// A window of a test module, opened through Tsl$pwopen and Tsl$OPENwindow; freed when the
// test is done with it.
class OpenWindow {
public:
    template <class... Addresses>
    OpenWindow(const char* key, const char* label, Addresses... addresses) {
        Tsl$pwopen(&window_, key, label, static_cast<void*>(addresses)..., static_cast<void*>(nullptr));
        Tsl$OPENwindow(window_);
    }
    ~OpenWindow() { Tsl$freewindow(window_); }
    OpenWindow(const OpenWindow&) = delete;
    OpenWindow& operator=(const OpenWindow&) = delete;

    TslWindow* object() const { return window_; }
    HWND hwnd() const { return static_cast<HWND>(Wsl$Screen2Hwnd(window_)); }
    HWND control(int feq) const { return GetDlgItem(hwnd(), 0x4000 + feq); }

private:
    TslWindow* window_ = nullptr;
};

// A window's client area in screen coordinates.
inline RECT client_on_screen(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

// A child window's rectangle in its parent's client coordinates.
inline RECT rect_in_parent(HWND child) {
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

inline std::string class_of(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

inline std::string text_of(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The system font metrics the runtime scales dialog units by ("MS Sans Serif" 8 unless
// the window names another font): average character width and height.
inline SIZE font_metrics(HWND window) {
    SIZE size = {0, 0};
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    size.cx = metrics.tmAveCharWidth;
    size.cy = metrics.tmHeight;
    if (old) SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size;
}

}  // namespace t60test
