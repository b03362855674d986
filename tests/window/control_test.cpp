// control_test.cpp - the sample module's window with one control of each kind: classes,
// identifiers, positions, default sizes, and the USE variables each control shows.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include "window/sample_window.h"
#include "window/window_fixture.h"

using t60test::OpenWindow;
using t60test::SampleVariables;
using t60test::SampleWindow;
using t60test::class_of;
using t60test::rect_in_parent;
using t60test::text_of;

namespace {

// Every control of the sample by feq: its class, and where its record places it in
// dialog units (-1: not checked here: the record gives no size, or the kind sets its
// own height).
struct KindRow {
    int feq;
    const char* type;
    const char* window_class;
    int x, y, width, height;
};
const KindRow kKinds[] = {
    {5, "STRSTRING", "TslString", 4, 4, 40, 10},
    {6, "STRING", "TslString", 50, 4, 60, 10},
    {7, "IMAGE", "TslGraphic", 120, 4, 16, 16},
    {8, "REGION", "TslRegion", 140, 4, 20, 20},
    {9, "LINE", "TslGraphic", 4, 30, 100, -1},
    {10, "BOX", "TslGraphic", 4, 34, 20, 20},
    {11, "ELLIPSE", "TslGraphic", 30, 34, 20, 20},
    {12, "ENTRY", "TslEdit", 60, 34, 80, 10},
    {13, "BUTTON", "TslButton", 150, 34, 40, 14},
    {14, "PROMPT", "TslPrompt", 4, 60, -1, -1},
    {15, "OPTION", "TslOption", 4, 74, 100, 40},
    {16, "RADIO", "TslRadio", 8, 84, 40, 10},
    {17, "RADIO", "TslRadio", 8, 96, 40, 10},
    {18, "CHECK", "TslCheck", 110, 74, 50, 10},
    {19, "GROUP", "TslGroup", 110, 90, 80, 40},
    {20, "SPIN", "TslEdit", 114, 100, -1, 10},
    {21, "TEXT", "TslText", 114, 112, 70, 14},
    {22, "LIST", "TslList", 4, 120, 80, 40},
    {23, "COMBO", "TslDrop", 90, 120, 60, -1},
    {25, "DROPLIST", "TslDrop", 4, 170, 60, -1},
    {26, "DROPCOMBO", "TslDrop", 70, 170, 60, -1},
    {27, "PROGRESS", "TslProgress", 140, 170, 60, 8},
    {28, "SHEET", "TslSheet", 4, 184, 200, 60},
    {29, "TAB", "TslTab", -1, -1, -1, -1},
    {30, "PROMPT", "TslPrompt", 10, 200, 40, 10},
    {31, "PANEL", "TslGraphic", 210, 4, 40, 40},
    {32, "RTF", "TslRTF", 210, 50, 40, 40},
};

}  // namespace

TEST(Controls, EveryKindHasItsClassIdentifierAndPlace) {
    SampleVariables v;
    SampleWindow window(v);
    ASSERT_TRUE(window.hwnd());
    SIZE font = t60test::font_metrics(window.control(12));
    ASSERT_GT(font.cx, 0);
    auto px = [&](int value) { return MulDiv(value, 2 * font.cx, 8); };
    auto py = [&](int value) { return MulDiv(value, font.cy, 8); };
    // The tool bar's entry sits at the top of the client area; the window's controls lie
    // below its band, which ends two pixels under it.
    HWND tool_entry = window.control(4);
    ASSERT_TRUE(tool_entry) << "the tool bar's ENTRY";
    EXPECT_EQ("TslEdit", class_of(tool_entry));
    EXPECT_EQ(0x4000 + 4, GetDlgCtrlID(tool_entry));
    RECT tool = rect_in_parent(tool_entry);
    EXPECT_EQ(0, tool.left);
    EXPECT_EQ(0, tool.top);
    EXPECT_EQ(px(40), tool.right);
    EXPECT_EQ(py(10), tool.bottom);
    const int band = tool.bottom + 2;
    // The sample is maximised: its restored client area is the one that grows.
    ASSERT_TRUE(IsZoomed(window.hwnd()));
    ShowWindow(window.hwnd(), SW_RESTORE);
    RECT client;
    GetClientRect(window.hwnd(), &client);
    EXPECT_EQ(py(260) + band, client.bottom) << "the record's client area stays whole below the band";
    for (size_t i = 0; i < sizeof kKinds / sizeof kKinds[0]; ++i) {
        const KindRow& row = kKinds[i];
        HWND control = window.control(row.feq);
        ASSERT_TRUE(control) << "row " << i << ": " << row.type << " feq " << row.feq;
        EXPECT_EQ(0x4000 + row.feq, GetDlgCtrlID(control)) << "row " << i << " " << row.type;
        EXPECT_EQ(row.window_class, class_of(control)) << "row " << i << " " << row.type;
        EXPECT_EQ(window.hwnd(), GetParent(control)) << "row " << i << " " << row.type;
        RECT place = rect_in_parent(control);
        if (row.x >= 0) {
            EXPECT_EQ(px(row.x), place.left) << "row " << i << " " << row.type << " x";
            EXPECT_EQ(py(row.y) + band, place.top) << "row " << i << " " << row.type << " y";
        }
        if (row.width >= 0) {
            EXPECT_EQ(px(row.width), place.right - place.left) << "row " << i << " " << row.type;
        }
        if (row.height >= 0) {
            EXPECT_EQ(py(row.height), place.bottom - place.top) << "row " << i << " " << row.type;
        }
    }
    RECT line = rect_in_parent(window.control(9));
    EXPECT_EQ(1, line.bottom - line.top) << "a LINE of height 0 is one pixel thick";
    // Kinds without a Win32 control of their own: VBX and OLE controls, and a code
    // outside the table.
    for (int feq : {24, 33, 34}) EXPECT_FALSE(window.control(feq)) << "feq " << feq;
}

// Positions read and written through properties count from the top of the area below
// the tool bar's band, as the record's do; the tool bar's own controls from the client
// area's top.
TEST(Controls, PositionsThroughPropertiesLeaveTheToolBarsBandOut) {
    SampleVariables v;
    SampleWindow window(v);
    ASSERT_TRUE(window.hwnd());
    auto read = [](int feq, int property) {
        Tsl$PushLong(property);
        Tsl$GetPropS(feq, 0, 0);
        return Tsl$PopLong();
    };
    const int kXpos = 31746, kYpos = 31747;
    EXPECT_EQ(4, read(5, kYpos)) << "STRSTRING below the band";
    EXPECT_EQ(4, read(5, kXpos));
    EXPECT_EQ(0, read(4, kYpos)) << "the tool bar's ENTRY";
    const int top_before = t60test::rect_in_parent(window.control(5)).top;
    Tsl$PushLong(kYpos);
    Tsl$PushLong(6);
    Tsl$SetPropS(5, 0, 0);
    EXPECT_EQ(6, read(5, kYpos));
    SIZE font = t60test::font_metrics(window.control(12));
    EXPECT_EQ(top_before + MulDiv(6, font.cy, 8) - MulDiv(4, font.cy, 8),
              t60test::rect_in_parent(window.control(5)).top)
        << "the control moved by two units and stayed below the band";
}

TEST(Controls, ObjectFoundThroughPropertyAndMessage) {
    SampleVariables v;
    SampleWindow window(v);
    UINT query_field = RegisterWindowMessageA("TW_QUERY_PFIELD");
    for (const KindRow& row : kKinds) {
        HWND control = window.control(row.feq);
        ASSERT_TRUE(control) << row.type;
        void* object = GetPropA(control, "tsl_pfield");
        ASSERT_TRUE(object) << row.type;
        EXPECT_EQ(reinterpret_cast<LRESULT>(object), SendMessageA(control, query_field, 0, 0)) << row.type;
        EXPECT_EQ(static_cast<void*>(control), Wsl$ControlHandle(static_cast<TslControl*>(object))) << row.type;
        EXPECT_EQ(window.object(), Wsl$Hwnd2Screen(control)) << row.type;
    }
}

// A PROMPT whose record gives no width or height is as large as its text in the
// window's font; a TAB lies over its sheet's page area.
TEST(Controls, DefaultSizesAndPages) {
    SampleVariables v;
    SampleWindow window(v);
    HWND prompt = window.control(14);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(prompt, WM_GETFONT, 0, 0)));
    RECT text = {0, 0, 0, 0};
    DrawTextA(dc, "&Name:", -1, &text, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    RECT place = rect_in_parent(prompt);
    EXPECT_GT(text.right, 0);
    EXPECT_EQ(text.right, place.right - place.left);
    EXPECT_EQ(text.bottom, place.bottom - place.top);

    HWND sheet = window.control(28);
    RECT page = rect_in_parent(sheet);
    SendMessageA(sheet, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    RECT tab = rect_in_parent(window.control(29));
    EXPECT_TRUE(EqualRect(&page, &tab));
    EXPECT_EQ(1, SendMessageA(sheet, TCM_GETITEMCOUNT, 0, 0));
}

// Style rules of control::create: the first control of its window and of each
// container starts a group; controls that take the focus are tab stops; the OK
// button is the default button.
TEST(Controls, GroupTabStopAndDefaultStyles) {
    SampleVariables v;
    SampleWindow window(v);
    auto style = [&](int feq) { return static_cast<DWORD>(GetWindowLongA(window.control(feq), GWL_STYLE)); };
    EXPECT_TRUE(style(5) & WS_GROUP) << "first control of the window";
    EXPECT_FALSE(style(6) & WS_GROUP);
    EXPECT_TRUE(style(16) & WS_GROUP) << "first RADIO of the OPTION";
    EXPECT_FALSE(style(17) & WS_GROUP);
    EXPECT_TRUE(style(30) & WS_GROUP) << "first control of the TAB";
    EXPECT_TRUE(style(12) & WS_TABSTOP);
    EXPECT_FALSE(style(6) & WS_TABSTOP);
    EXPECT_EQ(static_cast<DWORD>(BS_DEFPUSHBUTTON), style(13) & 0xF);
    for (const KindRow& row : kKinds) {
        if (row.feq == 29) continue;
        EXPECT_TRUE(style(row.feq) & WS_VISIBLE) << row.type;
    }
}

// Each control shows its USE variable through the picture of its record.
TEST(Controls, UseVariablesShownThroughTheirPictures) {
    SampleVariables v;
    SampleWindow window(v);
    EXPECT_EQ("1,234", text_of(window.control(5))) << "STRSTRING through @n9";
    EXPECT_TRUE(GetWindowLongA(window.control(12), GWL_STYLE) & ES_AUTOHSCROLL);
    EXPECT_TRUE(GetWindowLongA(window.control(20), GWL_STYLE) & ES_RIGHT) << "a number aligns to the right";
    EXPECT_EQ("Constant", text_of(window.control(6)));
    EXPECT_EQ("12.50", text_of(window.control(12))) << "ENTRY of a STRING holding @n12.2, through @n12.2";
    EXPECT_EQ(BST_UNCHECKED, SendMessageA(window.control(16), BM_GETCHECK, 0, 0)) << "RADIO One";
    EXPECT_EQ(BST_CHECKED, SendMessageA(window.control(17), BM_GETCHECK, 0, 0)) << "RADIO Two: the OPTION's PSTRING";
    EXPECT_EQ(BST_CHECKED, SendMessageA(window.control(18), BM_GETCHECK, 0, 0)) << "CHECK of a BYTE 1";
    EXPECT_EQ("0.00", text_of(window.control(20))) << "SPIN through @n9.2";
    EXPECT_EQ("Line one", text_of(window.control(21))) << "TEXT through its pointer";
    HWND list = window.control(22);
    LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
    ASSERT_NE(LB_ERR, row);
    char shown[64] = "";
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(shown));
    EXPECT_STREQ("0", shown) << "LIST: its value as the selected row";
    EXPECT_EQ(42, std::atoi(text_of(window.control(23)).c_str())) << "COMBO of a CSTRING holding @n3";
    EXPECT_EQ("Grouped", text_of(window.control(25))) << "DROPLIST of a GROUP";
    EXPECT_EQ(40, SendMessageA(window.control(27), PBM_GETPOS, 0, 0)) << "PROGRESS";
    EXPECT_EQ(0, SendMessageA(window.control(28), TCM_GETCURSEL, 0, 0)) << "SHEET on its first page";
    EXPECT_TRUE(IsWindowVisible(window.control(30)) || !IsWindowVisible(window.hwnd()));
    EXPECT_TRUE(GetWindowLongA(window.control(30), GWL_STYLE) & WS_VISIBLE) << "the page shown holds it";
}

// The SPIN's arrows step the value and show it through the picture again.
TEST(Controls, SpinArrowsStepTheValue) {
    SampleVariables v;
    SampleWindow window(v);
    HWND spin = window.control(20);
    HWND arrows = nullptr;
    for (HWND child = GetWindow(window.hwnd(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (class_of(child) == UPDOWN_CLASSA && GetPropA(child, "tsl_pfield") == GetPropA(spin, "tsl_pfield"))
            arrows = child;
    ASSERT_TRUE(arrows);
    NMUPDOWN step = {};
    step.hdr.hwndFrom = arrows;
    step.hdr.idFrom = 0;
    step.hdr.code = UDN_DELTAPOS;
    step.iDelta = 1;
    SendMessageA(window.hwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&step));
    SendMessageA(window.hwnd(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&step));
    EXPECT_EQ("2.00", text_of(spin));
}

namespace {

uint32_t word_at(const uint8_t* base, uint32_t offset) {
    uint32_t word;
    std::memcpy(&word, base + offset, 4);
    return word;
}

}  // namespace

// A control made at run time from a record of the window's dump base: hidden until
// shown, with the next free feq when the record's is taken; deleted again on request.
TEST(Controls, RunTimeControlsAreCreatedHiddenAndDeleted) {
    SampleVariables v;
    SampleWindow window(v);
    const uint8_t* base = dumpbase;
    ASSERT_TRUE(base);
    uint32_t window_record = word_at(base, 2);
    ASSERT_EQ(0x19, base[window_record]);
    uint32_t button = 0;
    for (uint32_t r = word_at(base, window_record + 0x1d); r && !button; r = word_at(base, r + 1))
        if (base[r] == 0x09) button = r;
    ASSERT_TRUE(button) << "the sample's BUTTON record";

    TslControl* made = Wsl$CreateControl(window.object(), base + button);
    ASSERT_TRUE(made);
    HWND hwnd = static_cast<HWND>(Wsl$ControlHandle(made));
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ("TslButton", class_of(hwnd));
    EXPECT_EQ("&OK", text_of(hwnd));
    EXPECT_FALSE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) << "made at run time: hidden";
    EXPECT_EQ(0x4000 + 33, GetDlgCtrlID(hwnd)) << "feq 13 is taken: one above the highest, 32";
    EXPECT_EQ(window.object(), Wsl$Hwnd2Screen(hwnd));

    Wsl$DeleteControl(made);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(IsWindow(window.control(13))) << "the record's own control stays";
    EXPECT_EQ(nullptr, Wsl$CreateControl(window.object(), base - 100)) << "not a record of the dump base";
    EXPECT_EQ(nullptr, Wsl$CreateControl(nullptr, base + button));
}

// The IMAGE draws the bitmap its record names ("~PICTURE.BMP", the resource PICTURE_BMP
// of the module its window came from: two by two red pixels, stretched over it).
TEST(Controls, ImageShowsTheBitmapOfItsModule) {
    SampleVariables v;
    SampleWindow window(v);
    HWND image = window.control(7);
    RECT area;
    GetClientRect(image, &area);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, area.right, area.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, canvas);
    PatBlt(dc, 0, 0, area.right, area.bottom, WHITENESS);
    SendMessageA(image, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, area.right / 2, area.bottom / 2));
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, 0, 0));
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
}

// Attribute bits of a control record: hidden, disabled, left out of the tab order; and
// the group rule after a TAB.
TEST(Controls, AttributeBitsAndGroupsAfterATab) {
    OpenWindow window(t60test::kLayoutsKey, "ATTRIBUTES");
    auto style = [&](int feq) { return static_cast<DWORD>(GetWindowLongA(window.control(feq), GWL_STYLE)); };
    EXPECT_TRUE(style(1) & WS_VISIBLE);
    EXPECT_TRUE(style(1) & WS_TABSTOP);
    EXPECT_FALSE(style(1) & WS_DISABLED);
    EXPECT_FALSE(style(2) & WS_VISIBLE) << "hidden";
    EXPECT_TRUE(style(3) & WS_DISABLED) << "disabled";
    EXPECT_FALSE(style(4) & WS_TABSTOP) << "left out of the tab order";
    EXPECT_TRUE(style(8) & WS_GROUP) << "the control after a TAB starts a group";
    // Only the selected page shows its controls; choosing the other page swaps them.
    EXPECT_TRUE(style(7) & WS_VISIBLE);
    EXPECT_FALSE(style(9) & WS_VISIBLE);
    HWND sheet = window.control(5);
    SendMessageA(sheet, TCM_SETCURSEL, 1, 0);
    NMHDR change = {sheet, static_cast<UINT_PTR>(GetDlgCtrlID(sheet)), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageA(window.hwnd(), WM_NOTIFY, change.idFrom, reinterpret_cast<LPARAM>(&change));
    EXPECT_FALSE(style(7) & WS_VISIBLE);
    EXPECT_TRUE(style(9) & WS_VISIBLE);
}
