// screen_test.cpp - windows opened from compiled records: unit scales, frame styles, the
// thread's window stack, the timer, the first events and finding the objects again.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "window/window_fixture.h"

using t60test::OpenWindow;
using t60test::client_on_screen;
using t60test::kLayoutsKey;
using t60test::rect_in_parent;

namespace {

// Formats a rectangle as "(left,top)-(right,bottom)" for the failure messages below.
std::string rect_text(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
           "," + std::to_string(r.bottom) + ")";
}

// Reads a screen DC's logical pixels per inch for LOGPIXELSX or LOGPIXELSY and releases the DC
// before returning.
int pixels_per_inch(int which) {
    HDC dc = GetDC(nullptr);
    int value = GetDeviceCaps(dc, which);
    ReleaseDC(nullptr, dc);
    return value;
}

}  // namespace

// The window's client area and a control, each as its record gives them in its units.
TEST(Screen, UnitScalesPlaceTheClientAreaAndTheControls) {
    const int dpi_x = pixels_per_inch(LOGPIXELSX);
    const int dpi_y = pixels_per_inch(LOGPIXELSY);
    // Each case converts record values with MulDiv(value, base, divisor). For dialog units the x
    // base is twice the average font width over 8, a quarter width per unit; for UNITS:MM at 96
    // dpi, 10 gives MulDiv(10, 96, 25) = 38; for thousandths 1000 gives 96; pixels pass unchanged.
    struct Case {
        const char* label;
        int base_x, base_y, divisor;     // 0 base: the font's, dialog units
        RECT window;                     // x, y, width, height in the record
        RECT box;
        int control_feq;
    };
    const Case cases[] = {
        {"UNITS:DIALOG", 0, 0, 8, {10, 20, 409, 64}, {8, 24, 40, 10}, 1},
        {"UNITS:MM", dpi_x, dpi_y, 25, {10, 10, 100, 50}, {5, 5, 20, 10}, 1},
        {"UNITS:THOUSANDTHS", dpi_x, dpi_y, 1000, {1000, 1000, 4000, 2000}, {500, 250, 1000, 500}, 1},
        {"UNITS:PIXELS", 1, 1, 1, {50, 60, 300, 200}, {7, 9, 30, 40}, 1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        OpenWindow window(kLayoutsKey, c.label);
        ASSERT_TRUE(window.hwnd()) << "case " << i << " " << c.label;
        HWND control = window.control(c.control_feq);
        ASSERT_TRUE(control) << "case " << i << " " << c.label;
        int base_x = c.base_x, base_y = c.base_y;
        // A base of 0 means dialog units, so the bases come from the control's font: x twice the
        // average character width, y the character height.
        if (base_x == 0) {
            SIZE font = t60test::font_metrics(control);
            base_x = 2 * font.cx;
            base_y = font.cy;
        }
        auto px = [&](int v) { return MulDiv(v, base_x, c.divisor); };
        auto py = [&](int v) { return MulDiv(v, base_y, c.divisor); };
        // Origin and size are converted separately and the right and bottom edges are their sums,
        // so each value is rounded on its own.
        RECT expected_client = {px(c.window.left), py(c.window.top), px(c.window.left) + px(c.window.right),
                                py(c.window.top) + py(c.window.bottom)};
        // The record's x, y, width and height are checked against the client area on screen, not
        // the outer frame.
        RECT client = client_on_screen(window.hwnd());
        EXPECT_TRUE(EqualRect(&expected_client, &client))
            << "case " << i << " " << c.label << ": client expected " << rect_text(expected_client) << ", got "
            << rect_text(client);
        RECT expected_box = {px(c.box.left), py(c.box.top), px(c.box.left) + px(c.box.right),
                             py(c.box.top) + py(c.box.bottom)};
        // The control's rectangle is checked within its parent's client area, in the same units.
        RECT box = rect_in_parent(control);
        EXPECT_TRUE(EqualRect(&expected_box, &box)) << "case " << i << " " << c.label << ": control expected "
                                                    << rect_text(expected_box) << ", got " << rect_text(box);
    }
}

// 409 dialog units of a font 6 pixels wide on average: MulDiv(409, 12, 8) = 614 (613.5
// rounded), the client area's width as in dialog templates.
TEST(Screen, DialogUnitsOfASixPixelFont) {
    OpenWindow window(kLayoutsKey, "UNITS:DIALOG");
    SIZE font = t60test::font_metrics(window.control(1));
    // The 614 below holds only for a six-pixel font, so the test stops on any other.
    ASSERT_EQ(6, font.cx) << "\"MS Sans Serif\" 8 is expected to be 6 pixels wide on average here";
    RECT client;
    GetClientRect(window.hwnd(), &client);
    EXPECT_EQ(614, client.right);
    // Height uses the font height over 8: 64 units are MulDiv(64, cy, 8) pixels.
    EXPECT_EQ(MulDiv(64, font.cy, 8), client.bottom);
    // The conversions of the exports follow the last window opened.
    EXPECT_EQ(614, Wsl$DlgToClientX(409));
    // The reverse conversion gives 409 back from 614.
    EXPECT_EQ(409, Wsl$ClientToDlgX(614));
    EXPECT_EQ(MulDiv(64, font.cy, 8), Wsl$DlgToClientY(64));
    EXPECT_EQ(0, Wsl$DlgToClientX(static_cast<int>(0x80000000u))) << "the not-given value converts to 0";
}

// One row per line of the style table: the bits a window must have, among those the
// table speaks of.
TEST(Screen, TopLevelStylesFollowTheTable) {
    // Only the bits the style table governs are compared, so other bits the runtime sets leave the
    // result unchanged.
    const DWORD mask = WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_MINIMIZE | WS_MAXIMIZE | WS_CAPTION |
                       WS_THICKFRAME | WS_BORDER | 0x80 | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    // Clip bits expected on every window whatever its row.
    const DWORD always = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    struct Case {
        const char* label;
        DWORD expected;
    };
    const Case cases[] = {
        {"STYLE:SYSMENU", WS_SYSMENU | WS_CAPTION},
        {"STYLE:ICON", WS_SYSMENU | WS_MINIMIZEBOX | WS_CAPTION},
        {"STYLE:MAXBOX", WS_SYSMENU | WS_MAXIMIZEBOX | WS_CAPTION},
        {"STYLE:ICONIZED", WS_MINIMIZE | WS_CAPTION},
        {"STYLE:MAXIMIZED", WS_MAXIMIZE | WS_CAPTION},
        {"STYLE:RESIZABLE", WS_CAPTION | WS_THICKFRAME},
        {"STYLE:SINGLE", WS_BORDER | 0x80},
        {"STYLE:SINGLE:MAXBOX", WS_BORDER | WS_SYSMENU | WS_MAXIMIZEBOX},
        {"STYLE:BORDER", WS_BORDER},
        {"STYLE:NONE", 0},
        {"STYLE:NONE:TITLE", WS_CAPTION},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        OpenWindow window(kLayoutsKey, cases[i].label);
        ASSERT_TRUE(window.hwnd()) << "case " << i << " " << cases[i].label;
        // The style is read back from the created window and compared under mask with the row's
        // bits plus always.
        DWORD style = static_cast<DWORD>(GetWindowLongA(window.hwnd(), GWL_STYLE));
        EXPECT_EQ(cases[i].expected | always, style & mask)
            << "case " << i << " " << cases[i].label << std::hex << " style 0x" << style << ": expected 0x" << (cases[i].expected | always)
            << ", got 0x" << (style & mask);
        EXPECT_FALSE(style & WS_VISIBLE) << "case " << i << ": shown only when its event loop runs";
    }
}

TEST(Screen, GeneratedTopLevelClassesAndTheRuntimeClasses) {
    OpenWindow window(kLayoutsKey, "STACK:1");
    std::string name = t60test::class_of(window.hwnd());
    // The name must start with "TslWin", contain an '_' followed by a positive decimal number, and
    // hold a hex digit at or after index 6.
    ASSERT_EQ(0u, name.rfind("TslWin", 0)) << name;
    size_t separator = name.find('_');
    ASSERT_NE(std::string::npos, separator) << name;
    EXPECT_GT(std::stoi(name.substr(separator + 1)), 0) << name;
    EXPECT_NE(std::string::npos, name.find_first_of("0123456789ABCDEF", 6)) << name;
    // Each runtime class is looked up as registered by the t60runx.dll module; a missing one fails
    // on its own line.
    HINSTANCE library = GetModuleHandleA("t60runx.dll");
    for (const char* runtime_class :
         {"TslAslNonMDIClient", "TslTimerWinClass", "TslDDEWinClass", "TslPopup", "TslReportClass"}) {
        WNDCLASSA info;
        EXPECT_TRUE(GetClassInfoA(library, runtime_class, &info)) << runtime_class;
    }
}

// The window object is found again from its Win32 window and from its controls'.
TEST(Screen, ObjectFoundThroughPropertyMessagesAndAncestors) {
    OpenWindow window(kLayoutsKey, "STACK:1");
    HWND top = window.hwnd();
    ASSERT_TRUE(top);
    // Registered message numbers for the two query messages the runtime answers.
    UINT query_screen = RegisterWindowMessageA("TW_QUERY_PSCREEN");
    UINT query_field = RegisterWindowMessageA("TW_QUERY_PFIELD");
    // The top window's "tsl_pfield" property, the screen query and the lookup export all give the
    // same window object.
    EXPECT_EQ(static_cast<void*>(window.object()), GetPropA(top, "tsl_pfield"));
    EXPECT_EQ(reinterpret_cast<LRESULT>(window.object()), SendMessageA(top, query_screen, 0, 0));
    EXPECT_EQ(window.object(), Wsl$Hwnd2Screen(top));
    HWND button = window.control(1);
    ASSERT_TRUE(button);
    EXPECT_EQ(window.object(), Wsl$Hwnd2Screen(button)) << "found through the control's ancestors";
    // The control's own "tsl_pfield" holds its control object, which TW_QUERY_PFIELD returns and
    // Wsl$ControlHandle maps back to the button.
    void* control = GetPropA(button, "tsl_pfield");
    ASSERT_TRUE(control);
    EXPECT_EQ(reinterpret_cast<LRESULT>(control), SendMessageA(button, query_field, 0, 0));
    EXPECT_EQ(static_cast<void*>(button), Wsl$ControlHandle(static_cast<TslControl*>(control)));
    // A window outside the runtime and a null handle both give null.
    EXPECT_EQ(nullptr, Wsl$Hwnd2Screen(GetDesktopWindow()));
    EXPECT_EQ(nullptr, Wsl$Hwnd2Screen(nullptr));
}

namespace {

// Records the order in which the runtime's top-level windows on this thread are
// destroyed.
std::vector<HWND> g_destroyed;
// A CBT hook sees HCBT_DESTROYWND before each window on the thread is destroyed; only classes
// starting with "TslWin" are recorded, so controls and the runtime's other windows are left out.
LRESULT CALLBACK record_destroy(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_DESTROYWND && t60test::class_of(reinterpret_cast<HWND>(wparam)).rfind("TslWin", 0) == 0)
        g_destroyed.push_back(reinterpret_cast<HWND>(wparam));
    // Every notification is passed on so that other hooks still see it.
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

TEST(Screen, ClosingTheLowestOfThreeClosesAllTopFirst) {
    OpenWindow first(kLayoutsKey, "STACK:1");
    OpenWindow second(kLayoutsKey, "STACK:2");
    OpenWindow third(kLayoutsKey, "STACK:3");
    HWND windows[3] = {first.hwnd(), second.hwnd(), third.hwnd()};
    for (HWND w : windows) ASSERT_TRUE(IsWindow(w));
    // The last window opened is both the target and the active window.
    EXPECT_EQ(third.object(), Wsl$GetTargetWindow());
    EXPECT_EQ(third.object(), Wsl$GetActiveWindow());

    g_destroyed.clear();
    // Installed for this thread only and only around the close, so the openings above record
    // nothing.
    HHOOK hook = SetWindowsHookExA(WH_CBT, record_destroy, nullptr, GetCurrentThreadId());
    Tsl$CLOSEwindow(first.object());
    UnhookWindowsHookEx(hook);
    ASSERT_EQ(3u, g_destroyed.size());
    // Destroyed from the top of the stack down: third, second, first.
    EXPECT_EQ(windows[2], g_destroyed[0]);
    EXPECT_EQ(windows[1], g_destroyed[1]);
    EXPECT_EQ(windows[0], g_destroyed[2]);
    for (HWND w : windows) EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(nullptr, Wsl$GetTargetWindow());
    // After the close the object has no window handle, yet below it can be closed and opened
    // again.
    EXPECT_EQ(nullptr, Wsl$Screen2Hwnd(second.object()));

    // Closing a closed window does nothing; it can be opened again.
    Tsl$CLOSEwindow(second.object());
    // Reopening makes it the target again, as the only open window.
    Tsl$OPENwindow(second.object());
    EXPECT_TRUE(IsWindow(second.hwnd()));
    EXPECT_EQ(second.object(), Wsl$GetTargetWindow());
}

TEST(Screen, ClosingTheTopWindowLeavesTheOnesBelow) {
    OpenWindow first(kLayoutsKey, "STACK:1");
    OpenWindow second(kLayoutsKey, "STACK:2");
    Tsl$CLOSEwindow(second.object());
    EXPECT_TRUE(IsWindow(first.hwnd()));
    EXPECT_EQ(first.object(), Wsl$GetTargetWindow());
    Tsl$CLOSEwindow(nullptr);
}

TEST(Screen, SetTargetChoosesTheThreadsTargetWindow) {
    OpenWindow first(kLayoutsKey, "STACK:1");
    OpenWindow second(kLayoutsKey, "STACK:2");
    // With thread 0 the target moves to first.
    Tsl$SETTARGET(first.object(), 0);
    EXPECT_EQ(first.object(), Wsl$GetTargetWindow());
    // Given no window, Wsl$WINDOWSHANDLE returns the target's handle.
    EXPECT_EQ(first.hwnd(), Wsl$WINDOWSHANDLE(nullptr));
    Tsl$SETTARGET(nullptr, 0);
    EXPECT_EQ(second.object(), Wsl$GetTargetWindow()) << "none given: the top window";
    Tsl$SETTARGET(first.object(), Tsl$THREAD());
    EXPECT_EQ(first.object(), Wsl$GetTargetWindow()) << "the calling thread by its number";
}

TEST(Screen, TimerOfTheRecordIsSetWithIdentifierOne) {
    OpenWindow with_timer(kLayoutsKey, "TIMER");
    OpenWindow without(kLayoutsKey, "STACK:1");
    // KillTimer succeeds only where a timer with ID 1 exists, so it tells which window set one; it
    // also removes that timer.
    EXPECT_TRUE(KillTimer(with_timer.hwnd(), 1));
    EXPECT_FALSE(KillTimer(without.hwnd(), 1));
}

TEST(Screen, OpenWindowAndSizedAreQueuedAtOpen) {
    struct Case {
        const char* label;
        std::vector<int> events;
    };
    // SIZED queues two events at open in this order, STACK:1 only the first; the numbers are
    // compared as given.
    const Case cases[] = {
        {"SIZED", {0xA000 + 515, 0xA000 + 561}},
        {"STACK:1", {0xA000 + 515}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        OpenWindow window(kLayoutsKey, cases[i].label);
        int numbers[8] = {};
        // At most 8 numbers are copied; the returned count bounds the compared vector.
        int count = t60_internal_window_events(window.object(), numbers, 8);
        EXPECT_EQ(std::vector<int>(numbers, numbers + count), cases[i].events) << "case " << i;
    }
}

namespace {

// An MDI child opened on a thread of its own, as the frame's thread may not open one.
struct ChildThread {
    // Shared with the child thread: the test thread creates child, the child thread writes hwnd
    // and active before signalling opened, and the test thread sets close when done.
    TslWindow* child = nullptr;
    // Manual-reset events, unsignalled at first, so a signal stays set for any later wait.
    HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE close = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HWND hwnd = nullptr;
    TslWindow* active = nullptr;
};

DWORD WINAPI run_child(void* argument) {
    auto* state = static_cast<ChildThread*>(argument);
    // Attaches this thread to the runtime before any window call on it.
    AttachThreadToTessel(1);
    Tsl$OPENwindow(state->child);
    state->hwnd = static_cast<HWND>(Wsl$Screen2Hwnd(state->child));
    state->active = Wsl$GetActiveWindow();
    SetEvent(state->opened);
    // Keeps the child open until close is signalled, up to 30 seconds, then closes it on the
    // thread that opened it.
    WaitForSingleObject(state->close, 30000);
    Tsl$CLOSEwindow(state->child);
    return 0;
}

// Waits for a handle while answering the messages other threads send to this one's
// windows (an MDI child's creation talks to the frame's client).
bool wait_pumping(HANDLE handle) {
    for (;;) {
        // WAIT_OBJECT_0 means the handle was signalled and WAIT_OBJECT_0 + 1 that input is queued;
        // a timeout or failure gives false.
        DWORD woke = MsgWaitForMultipleObjects(1, &handle, FALSE, 30000, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) return true;
        if (woke != WAIT_OBJECT_0 + 1) return false;
        // Drains every queued message before waiting again, as the wait reports only input that
        // arrived since the last check.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
}

}  // namespace

TEST(Screen, MdiChildOnAnotherThreadLivesInTheFramesClient) {
    TslWindow* frame = nullptr;
    // The frame is created and opened on the test thread, which then waits on the child thread
    // through wait_pumping.
    Tsl$paopen(&frame, kLayoutsKey, "MDI:FRAME", nullptr);
    Tsl$OPENwindow(frame);
    HWND frame_hwnd = static_cast<HWND>(Wsl$Screen2Hwnd(frame));
    ASSERT_TRUE(frame_hwnd);
    ChildThread state;
    // The child object is created here but opened on the child thread.
    Tsl$pmopen(&state.child, kLayoutsKey, "MDI:CHILD", nullptr);
    HANDLE thread = CreateThread(nullptr, 0, run_child, &state, 0, nullptr);
    // Pumps while waiting, since the child's creation sends messages to the frame's client, owned
    // by this thread.
    ASSERT_TRUE(wait_pumping(state.opened));
    ASSERT_TRUE(state.hwnd);
    HWND client = GetParent(state.hwnd);
    // The child's parent is the MDI client, whose parent is the frame window.
    EXPECT_EQ(0, lstrcmpiA("MDICLIENT", t60test::class_of(client).c_str())) << t60test::class_of(client);
    EXPECT_EQ(frame_hwnd, GetParent(client));
    EXPECT_TRUE(GetWindowLongA(state.hwnd, GWL_EXSTYLE) & WS_EX_MDICHILD);
    EXPECT_EQ(state.child, Wsl$Hwnd2Screen(state.hwnd));
    EXPECT_EQ(state.child, state.active) << "the child thread's own active window";
    // The control with ID 0x4001 is found in the child and reports that same ID.
    EXPECT_EQ(0x4000 + 1, GetDlgCtrlID(GetDlgItem(state.hwnd, 0x4001)));
    // The target is per thread, so opening the child elsewhere leaves this thread's target on the
    // frame.
    EXPECT_EQ(frame, Wsl$GetTargetWindow()) << "the frame's thread keeps its own target";
    SetEvent(state.close);
    // Waits for the thread to end while pumping, since its close also sends to the frame's client.
    ASSERT_TRUE(wait_pumping(thread));
    EXPECT_FALSE(IsWindow(state.hwnd));
    // Objects are freed only after the child thread has ended; freeing the frame also destroys its
    // window.
    Tsl$freewindow(state.child);
    Tsl$freewindow(frame);
    EXPECT_FALSE(IsWindow(frame_hwnd));
    CloseHandle(thread);
    CloseHandle(state.opened);
    CloseHandle(state.close);
}

// An owned window belongs to its owner and is placed in the owner's client area.
TEST(Screen, OwnedWindowLiesInItsOwnersClientArea) {
    OpenWindow owner(kLayoutsKey, "STACK:1");
    TslWindow* owned = nullptr;
    Tsl$pwopen(&owned, kLayoutsKey, "STACK:2", nullptr);
    // Opened with owner as its owner; its client origin lands 20 dialog units right of and below
    // the owner's.
    Tsl$OPENowned(owned, owner.object());
    HWND hwnd = static_cast<HWND>(Wsl$Screen2Hwnd(owned));
    ASSERT_TRUE(hwnd);
    EXPECT_EQ(owner.hwnd(), GetWindow(hwnd, GW_OWNER));
    RECT owner_client = client_on_screen(owner.hwnd());
    RECT client = client_on_screen(hwnd);
    // Offsets are converted with the exports, which follow the last window opened.
    EXPECT_EQ(owner_client.left + Wsl$DlgToClientX(20), client.left);
    EXPECT_EQ(owner_client.top + Wsl$DlgToClientY(20), client.top);
    Tsl$freewindow(owned);
}

// Closing dispatches the paints waiting on the thread, so that the windows below are
// drawn at once; a window with bit 0x400 of its second attribute word leaves them.
TEST(Screen, ClosingDispatchesPendingPaintsUnlessAskedNotTo) {
    OpenWindow below(kLayoutsKey, "STACK:1");
    // Shown without activation so it can hold a pending paint while another window lies on top.
    ShowWindow(below.hwnd(), SW_SHOWNOACTIVATE);
    struct Case {
        const char* label;
        bool still_pending;
    };
    const Case cases[] = {{"STACK:2", false}, {"NOFLUSH", true}};
    for (const Case& c : cases) {
        // Clears any pending paint of below before each case.
        UpdateWindow(below.hwnd());
        TslWindow* top = nullptr;
        Tsl$pwopen(&top, kLayoutsKey, c.label, nullptr);
        Tsl$OPENwindow(top);
        // Marks below for repainting while the top window is open, then confirms the update region
        // exists.
        InvalidateRect(below.hwnd(), nullptr, TRUE);
        ASSERT_TRUE(GetUpdateRect(below.hwnd(), nullptr, FALSE)) << c.label;
        Tsl$CLOSEwindow(top);
        // STACK:2's close dispatches the paint and leaves no update region; NOFLUSH's close leaves
        // it.
        EXPECT_EQ(c.still_pending, GetUpdateRect(below.hwnd(), nullptr, FALSE) != FALSE) << c.label;
        // Each top window is freed so the next case starts with below alone.
        Tsl$freewindow(top);
    }
}
