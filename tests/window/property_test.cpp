// property_test.cpp - properties through the exported functions on real windows: the
// name table, decoding of number and index, the choice of target, window and control
// properties read from and written to their Win32 windows, and the SYSTEM hooks.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <cstdint>
#include <string>
#include "support/dialog_answerer.h"
#include "support/window_seams.h"
#include "window/sample_window.h"
#include "window/window_fixture.h"

using t60test::OpenWindow;
using t60test::SampleVariables;
using t60test::SampleWindow;
using t60test::text_of;

namespace {

// Property numbers used below. kAt and kXpos share one number. At's index picks a part (1 x, 2 y,
// 3 width, 4 height), while Xpos without an index reads the first part.
constexpr int kText = 31744, kXpos = 31746, kYpos = 31747, kWidth = 31748, kHeight = 31749;
constexpr int kAt = 31746, kFont = 31760, kFontSize = 31761, kDisable = 31839, kHide = 31845;
constexpr int kTimer = 31878, kSelected = 31887, kItems = 31886, kHandle = 31894;
constexpr int kAcceptAll = 31898, kVisible = 31911, kEnabled = 31912, kReadOnly = 31867;
constexpr int kProgress = 31910, kChecked = 31236, kUse = 31248, kFeq = 31249, kParent = 31239;
constexpr int kLibHook = 31280, kChild = 32010, kTouched = 31899, kTarget = 31301;
// Passed as the window argument, -1 addresses the system object instead of a window; hooks, the
// target window and system values are read and written there.
constexpr int kSystem = -1;

// Pops the top of the value stack as a C string into a 512-byte buffer.
std::string pop_text() {
    char text[512] = "";
    Tsl$PopCString(text, sizeof text);
    return text;
}

// Passes the window object's address as the int window argument that the Tsl$*Prop calls take.
int as_argument(TslWindow* window) { return static_cast<int>(reinterpret_cast<intptr_t>(window)); }

// Reads a property and checks that the read pushed exactly one value.
std::string get(int number, int feq = 0, int index = 0, int window = 0) {
    Tsl$PushString("below", 5);
    Tsl$PushLong(number);
    Tsl$GetPropS(feq, index, window);
    std::string value = pop_text();
    EXPECT_EQ("below", pop_text()) << "property " << number << " feq " << feq << " pushed other than one value";
    return value;
}

// Unlike get, the value is pushed after the number, so it is on top when SetPropS runs. feq 0
// addresses the window itself, and window 0 addresses the thread's target window.
void set(int number, const std::string& value, int feq = 0, int index = 0, int window = 0) {
    Tsl$PushLong(number);
    Tsl$PushString(value.data(), static_cast<int>(value.size()));
    Tsl$SetPropS(feq, index, window);
}

// The application's window: seven controls, two STRING 200 entries.
class DictationsWindow : public OpenWindow {
public:
    // The two 200-character buffers are handed to OpenWindow as the window's storage and then
    // filled with blanks.
    DictationsWindow() : OpenWindow("VoxFetch$VoxFe001", "P1$WINDOW", target_, source_) {
        std::memset(target_, ' ', sizeof target_);
        std::memset(source_, ' ', sizeof source_);
    }

private:
    char target_[200];
    char source_[200];
};

// A control's rectangle in its parent's client coordinates, for comparison with the unit-scaled
// positions the properties set.
RECT place_of(HWND control) { return t60test::rect_in_parent(control); }

}  // namespace

// Every spelling must find the same entry as plain "Width". The PROP: prefix is optional, case
// does not matter in either the prefix or the name, and every spelling reports type word 2.
TEST(PropertyTable, NamesFindTheirEntriesWithOrWithoutPrefixInAnyCase) {
    int width = -1;
    int expected = t60_internal_property_entry("Width", &width);
    ASSERT_GE(expected, 0);
    EXPECT_EQ(kWidth, width);
    const char* spellings[] = {"PROP:width", "prop:Width", "Width", "WIDTH", "Prop:WiDtH"};
    for (size_t i = 0; i < sizeof spellings / sizeof spellings[0]; ++i) {
        int number = -1;
        EXPECT_EQ(expected, t60_internal_property_entry(spellings[i], &number)) << "row " << i << " " << spellings[i];
        EXPECT_EQ(kWidth, number) << "row " << i;
        EXPECT_EQ(2, Wsl$GetPropType(spellings[i])) << "row " << i;
    }
}

// Several names share a number but not a type word. Font and FontName are both 31760, with types
// 0x0000 and 0x0001, so the type comes from the name's entry. Names must match whole: a cut name,
// a longer one, a doubled prefix or a trailing blank is unknown and gives -1, as does a null name.
TEST(PropertyTable, TypeWordsAndNumbers) {
    struct Row {
        const char* name;
        int number;
        int type;
    };
    const Row rows[] = {
        {"Text", 31744, 0x0001},          {"At", 31746, 0x0102},         {"Xpos", 31746, 0x0002},
        {"AcceptAll", 31898, 0x0003},     {"Hide", 31845, 0x0003},       {"Center", 31750, 0x0003},
        {"Below", 31750, 0x0003},         {"FontName", 31760, 0x0001},   {"Font", 31760, 0x0000},
        {"Use", 31248, 0x0004},           {"BreakVar", 31248, 0x0004},   {"From", 31842, 0x0401},
        {"Follows", 31897, 0x0402},       {"ClipBits", 31903, 0x0403},   {"Preview", 31827, 0x0405},
        {"Mark", 31853, 0x0405},          {"LibHook", 31280, 0x0302},    {"HaltHook", 31284, 0x0202},
        {"ThreadLockedHook", 31328, 0x0202}, {"FileDialogAHook", 31329, 0x0202},
        {"AppInstance", 31934, 0x0202},   {"CharSet", 31289, 0x0202},    {"Range", 31764, 0x0102},
        {"Color", 31994, 0x0102},         {"FillColor", 31994, 0x0002},  {"Status", 32000, 0x0102},
        {"StatusText", 32001, 0x0101},    {"CustomColor", 32014, 0x0102}, {"TipsFont", 16, 0x0000},
        {"StatusFont", 20, 0x0000},       {"RTFCurrentFont", 16, 0x0000}, {"AutoSize", 31978, 0x0000},
        {"Timer", 31878, 0x0002},         {"clientwidth", 31311, 0x0002}, {"AlwaysDrop", 31999, 0x0003},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        int number = -1;
        EXPECT_GE(t60_internal_property_entry(rows[i].name, &number), 0) << "row " << i << " " << rows[i].name;
        EXPECT_EQ(rows[i].number, number) << "row " << i << " " << rows[i].name;
        EXPECT_EQ(rows[i].type, Wsl$GetPropType(rows[i].name)) << "row " << i << " " << rows[i].name;
    }
    const char* unknown[] = {"", "PROP:", "Widt", "Widths", "PROP:PROP:Width", "Width "};
    for (size_t i = 0; i < sizeof unknown / sizeof unknown[0]; ++i)
        EXPECT_EQ(-1, Wsl$GetPropType(unknown[i])) << "row " << i << " \"" << unknown[i] << "\"";
    EXPECT_EQ(-1, Wsl$GetPropType(nullptr));
}

// AcceptAll reads empty until the event loop's walk starts, and a written "0" reads back empty as
// well. Reading with the window's own object as the window argument gives the same value as window
// 0, the target.
TEST(Properties, AcceptAllReadsFalseBeforeTheWalkAndFollowsWrites) {
    DictationsWindow window;
    ASSERT_TRUE(window.hwnd());
    EXPECT_EQ("", get(kAcceptAll));
    // Reads the value onto the stack again and leaves it there for Tsl$StackCompareN to test.
    Tsl$PushLong(kAcceptAll);
    Tsl$GetPropS(0, 0, 0);
    EXPECT_EQ(0, Tsl$StackCompareN()) << "the application's truth test of the value";
    set(kAcceptAll, "1");
    EXPECT_EQ("1", get(kAcceptAll, 0, 0, as_argument(window.object())));
    set(kAcceptAll, "0");
    EXPECT_EQ("", get(kAcceptAll));
    // The flag is the event loop's: SELECT(0) starts the walk.
    Tsl$SELECT(0, 0, 0);
    EXPECT_EQ("1", get(kAcceptAll));
}

TEST(Properties, IndexesReachGroupParts) {
    DictationsWindow window;
    ASSERT_TRUE(window.hwnd());
    // ENTRY 2 at 52 24 305 10, in "MS Sans Serif" 8.
    struct Row {
        int number, index;
        const char* expected;
    };
    const Row rows[] = {
        {kAt, 1, "52"},  {kAt, 2, "24"},  {kAt, 3, "305"}, {kAt, 4, "10"},
        {kWidth, 0, "305"}, {kXpos, 0, "52"}, {kFont, 1, "MS Sans Serif"}, {kFont, 2, "8"},
        {kFontSize, 0, "8"},
        // An index on a number below 0x7000 changes nothing: nothing is set for it.
        {16, 3, ""},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        EXPECT_EQ(rows[i].expected, get(rows[i].number, 2, rows[i].index))
            << "row " << i << ": property " << rows[i].number << "," << rows[i].index;
    // Font,5 is the character set of the font.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(window.control(2), WM_GETFONT, 0, 0));
    LOGFONTA face = {};
    ASSERT_TRUE(GetObjectA(font, sizeof face, &face));
    EXPECT_EQ(std::to_string(face.lfCharSet), get(kFont, 2, 5));
    // Arrays keep their number and take the element: Child,n of the window.
    EXPECT_EQ("1", get(kChild, 0, 1));
    EXPECT_EQ("7", get(kChild, 0, 7));
    EXPECT_EQ("", get(kChild, 0, 8));
}

// The rows cover feqs with no control (99, 8 past the seven, and -3) and numbers the table does
// not know (12345, 0x7E00). Each must read empty both before and after a write, and the window
// title must still be unchanged after all the writes.
TEST(Properties, UnknownFeqOrPropertyReadsTheNullValueAndWritesNothing) {
    DictationsWindow window;
    ASSERT_TRUE(window.hwnd());
    std::string title = text_of(window.hwnd());
    struct Row {
        int feq, number;
    };
    const Row rows[] = {{99, kText}, {99, kWidth}, {8, kHide}, {-3, kText}, {2, 12345}, {0, 12345}, {0, 0x7E00}};
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        EXPECT_EQ("", get(rows[i].number, rows[i].feq)) << "row " << i;
        set(rows[i].number, "written", rows[i].feq);
        EXPECT_EQ("", get(rows[i].number, rows[i].feq)) << "row " << i << " after a write";
    }
    EXPECT_EQ(title, text_of(window.hwnd()));
    EXPECT_EQ("", get(31998, 2)) << "a known property nothing was written to";
}

// Each scenario runs window_program.exe in a child process that must show a runtime-error box. The
// answerer finds that box by pid and presses No, and the child must then exit with code 2.
TEST(Properties, AWindowThatIsNotOpenIsRuntimeError536) {
    const char* scenarios[] = {"property-unopened", "property-no-target", "property-closed", "property-freed",
                               "property-foreign"};
    std::string program = t60test::executable_folder() + "window_program.exe";
    for (size_t i = 0; i < sizeof scenarios / sizeof scenarios[0]; ++i) {
        DWORD pid = 0;
        HANDLE process = nullptr;
        ASSERT_EQ(0, t60test::run_program("\"" + program + "\" " + scenarios[i], 0, &pid, &process)) << scenarios[i];
        t60test::DialogAnswerer answer(IDNO, pid);
        EXPECT_TRUE(answer.wait()) << "row " << i << " " << scenarios[i] << ": no box";
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 30000)) << scenarios[i];
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        CloseHandle(process);
        EXPECT_EQ(2u, code) << "row " << i << " " << scenarios[i];
        EXPECT_EQ("Runtime error", answer.seen().caption) << "row " << i;
        // rfind at position 0 only matches at the start, so this checks that the text begins with
        // "Window is not open\n"; whatever follows is not checked.
        EXPECT_EQ(0u, answer.seen().text.rfind("Window is not open\n", 0))
            << "row " << i << " " << scenarios[i] << ": \"" << answer.seen().text << "\"";
    }
}

TEST(Properties, TextHideDisableAndAtChangeTheWin32Controls) {
    DictationsWindow window;
    ASSERT_TRUE(window.hwnd());
    HWND button = window.control(3);
    HWND entry = window.control(2);
    HWND prompt = window.control(1);

    set(kText, "&Fetch", 3);
    // Text written to the button, the prompt, the window and the entry must reach each Win32 text
    // and read back unchanged.
    EXPECT_EQ("&Fetch", text_of(button));
    EXPECT_EQ("&Fetch", get(kText, 3));
    set(kText, "Folder:   ", 1);   // written clipped
    EXPECT_EQ("Folder:", text_of(prompt));
    set(kText, "Fetching", 0);
    EXPECT_EQ("Fetching", text_of(window.hwnd()));
    EXPECT_EQ("Fetching", get(kText));
    set(kText, "C:\\dTemp", 2);
    EXPECT_EQ("C:\\dTemp", text_of(entry));
    EXPECT_EQ("C:\\dTemp", get(kText, 2));

    set(kHide, "1", 2);
    // Hide "1" has cleared WS_VISIBLE, and an empty Hide shows the control again. Visible is the
    // inverse flag: 0 hides and 1 shows.
    EXPECT_FALSE(GetWindowLongA(entry, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ("1", get(kHide, 2));
    set(kHide, "", 2);
    EXPECT_TRUE(GetWindowLongA(entry, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ("", get(kHide, 2));
    set(kVisible, "0", 3);
    EXPECT_FALSE(GetWindowLongA(button, GWL_STYLE) & WS_VISIBLE);
    set(kVisible, "1", 3);
    EXPECT_TRUE(GetWindowLongA(button, GWL_STYLE) & WS_VISIBLE);

    // A window the program hides stays hidden when its controls are displayed (which
    // shows a window not shown yet).
    EXPECT_EQ("", get(kHide));
    set(kHide, "1");
    EXPECT_EQ("1", get(kHide));
    // DISPLAY would show a window that was never shown, but here the program's Hide takes
    // precedence. The window stays invisible until Hide is written as 0.
    Tsl$DISPLAY(0, 0);
    EXPECT_FALSE(IsWindowVisible(window.hwnd()));
    set(kHide, "0");
    EXPECT_TRUE(IsWindowVisible(window.hwnd()));
    EXPECT_EQ("", get(kHide));

    set(kDisable, "1", 3);
    // Disable and Enabled are two views of one state: while the button is disabled, Enabled reads
    // empty, and after Disable 0 it reads "1".
    EXPECT_FALSE(IsWindowEnabled(button));
    EXPECT_EQ("1", get(kDisable, 3));
    EXPECT_EQ("", get(kEnabled, 3));
    set(kDisable, "0", 3);
    EXPECT_TRUE(IsWindowEnabled(button));
    EXPECT_EQ("1", get(kEnabled, 3));

    // x and width scale by font.cx/4 (2*cx/8), and y and height by font.cy/8, rounded by MulDiv.
    // With cx 6 and cy 13, width 200 becomes 300 pixels and y 30 becomes 49 (390/8 = 48.75).
    SIZE font = t60test::font_metrics(entry);
    set(kWidth, "200", 2);
    set(kXpos, "60", 2);
    set(kAt, "30", 2, 2);   // At,2: Ypos
    RECT place = place_of(entry);
    EXPECT_EQ(MulDiv(200, 2 * font.cx, 8), place.right - place.left);
    EXPECT_EQ(MulDiv(60, 2 * font.cx, 8), place.left);
    EXPECT_EQ(MulDiv(30, font.cy, 8), place.top);
    EXPECT_EQ("200", get(kWidth, 2));
    EXPECT_EQ("30", get(kYpos, 2));

    // The window's own place: its client area, in its units.
    set(kWidth, "300", 0);
    set(kHeight, "80", 0);
    RECT client;
    // The window's own Width and Height size its client area with the same scaling: width 300 at
    // cx 6 gives a client right edge of 450.
    GetClientRect(window.hwnd(), &client);
    EXPECT_EQ(MulDiv(300, 2 * font.cx, 8), client.right);
    EXPECT_EQ(MulDiv(80, font.cy, 8), client.bottom);
    EXPECT_EQ("300", get(kWidth));
}

TEST(Properties, WindowHandleThreadAndTimer) {
    DictationsWindow window;
    ASSERT_TRUE(window.hwnd());
    // HWNDs read back as their unsigned decimal value, for the window and for control 5.
    EXPECT_EQ(std::to_string(reinterpret_cast<uintptr_t>(window.hwnd())), get(kHandle));
    EXPECT_EQ(std::to_string(reinterpret_cast<uintptr_t>(window.control(5))), get(kHandle, 5));
    // Property 31893 must read the same value that Tsl$THREAD returns.
    EXPECT_EQ(std::to_string(Tsl$THREAD()), get(31893));
    EXPECT_EQ("0", get(kTimer));
    set(kTimer, "5");   // hundredths: a WM_TIMER within 50 ms
    EXPECT_EQ("5", get(kTimer));
    // Polls for WM_TIMER for up to 5 s, sleeping at most 100 ms between peeks in
    // MsgWaitForMultipleObjects on QS_TIMER. With Timer at 5 hundredths, a tick is due after 50
    // ms.
    MSG message;
    DWORD start = GetTickCount();
    bool ticked = false;
    while (!ticked && GetTickCount() - start < 5000) {
        ticked = PeekMessageA(&message, window.hwnd(), WM_TIMER, WM_TIMER, PM_REMOVE);
        if (!ticked) MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_TIMER);
    }
    EXPECT_TRUE(ticked);
    set(kTimer, "0");
    // Timer 0 reads back as "0", not as empty like the flag properties.
    EXPECT_EQ("0", get(kTimer));
}

TEST(Properties, ControlKindsReadAndWriteTheirWin32Controls) {
    SampleVariables v;
    SampleWindow window(v);
    ASSERT_TRUE(window.hwnd());
    struct Row {
        int feq, number;
        const char* expected;
    };
    const Row reads[] = {
        {27, kProgress, "40"},   // USHORT 40
        {18, kChecked, "1"},     // BYTE 1
        {16, kChecked, ""},      // the OPTION holds "Two"
        {17, kChecked, "1"},
        {16, kParent, "15"},
        {12, kFeq, "12"},
        {22, kItems, "1"},       // the USE value became the list's row
        {22, kSelected, "1"},
        {28, kSelected, "1"},
        {12, kReadOnly, ""},
        {5, kText, "1,234"},     // STRSTRING: the variable as its picture shows it
        {16, 31935, "One"},      // Value of a RADIO: its text without the "&"
        {18, 31935, "1"},        // of a CHECK
        {12, kTouched, ""},
    };
    // All reads run before any write below changes SampleWindow's controls.
    for (size_t i = 0; i < sizeof reads / sizeof reads[0]; ++i)
        EXPECT_EQ(reads[i].expected, get(reads[i].number, reads[i].feq))
            << "row " << i << ": feq " << reads[i].feq << " property " << reads[i].number;

    set(kProgress, "70", 27);
    // Progress writes go to the progress bar's position, and Checked "" unchecks the box.
    EXPECT_EQ(70, SendMessageA(window.control(27), PBM_GETPOS, 0, 0));
    set(kChecked, "", 18);
    EXPECT_EQ(BST_UNCHECKED, SendMessageA(window.control(18), BM_GETCHECK, 0, 0));
    set(kReadOnly, "1", 12);
    // ReadOnly 1 must set ES_READONLY on the entry's style.
    EXPECT_TRUE(GetWindowLongA(window.control(12), GWL_STYLE) & ES_READONLY);
    EXPECT_EQ("1", get(kReadOnly, 12));

    set(kFontSize, "14", 12);
    // FontSize 14 gives the control a 14-point font, so lfHeight is minus the pixel height at the
    // screen's vertical dpi: -MulDiv(14, 96, 72) = -19 at 96 dpi (18.67 rounded). Control 13 keeps
    // the window's size of 8.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(window.control(12), WM_GETFONT, 0, 0));
    LOGFONTA face = {};
    ASSERT_TRUE(GetObjectA(font, sizeof face, &face));
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(-MulDiv(14, dpi, 72), face.lfHeight);
    EXPECT_EQ("14", get(kFontSize, 12));
    EXPECT_EQ("8", get(kFontSize, 13)) << "the other controls keep the window's font";

    // Selections, through the controls' own messages.
    SendMessageA(window.control(22), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("second"));
    // A row added directly to the list box counts in Items. Selected is 1-based, so Selected 2 is
    // list index 1.
    EXPECT_EQ("2", get(kItems, 22));
    set(kSelected, "2", 22);
    EXPECT_EQ(1, SendMessageA(window.control(22), LB_GETCURSEL, 0, 0));
    EXPECT_EQ("2", get(kSelected, 22));
    int pages = static_cast<int>(SendMessageA(window.control(28), TCM_GETITEMCOUNT, 0, 0));
    // Items of the tab control must equal its own page count.
    EXPECT_EQ(std::to_string(pages), get(kItems, 28));
    set(kTouched, "1", 12);
    // Touched 1 must set the edit control's modify flag.
    EXPECT_TRUE(SendMessageA(window.control(12), EM_GETMODIFY, 0, 0));
    EXPECT_EQ("1", get(kTouched, 12));
    set(31935, "Yes", 18);
    EXPECT_EQ("Yes", get(31935, 18));

    // Hiding a container hides what it holds.
    set(kHide, "1", 15);
    // Control 16's parent is 15 (kParent above), so hiding 15 must clear WS_VISIBLE on 16, and
    // showing 15 again restores it.
    EXPECT_FALSE(GetWindowLongA(window.control(16), GWL_STYLE) & WS_VISIBLE);
    set(kHide, "0", 15);
    EXPECT_TRUE(GetWindowLongA(window.control(16), GWL_STYLE) & WS_VISIBLE);
}

TEST(Properties, ColoursReachTheControlsPainting) {
    DictationsWindow window;
    ASSERT_TRUE(window.hwnd());
    constexpr int kFontColor = 31762, kColor = 31994;
    HDC dc = CreateCompatibleDC(nullptr);
    // Primes the DC with colours no control would choose, so an untouched value stands out. It
    // then sends the WM_CTLCOLOR* message a control sends its parent, passing the DC and the
    // control, and reports the DC's colours afterwards together with the colour of the returned
    // brush.
    auto colours = [&](int feq, UINT message, COLORREF* text, COLORREF* back, COLORREF* brush) {
        SetTextColor(dc, RGB(1, 2, 3));
        SetBkColor(dc, RGB(4, 5, 6));
        auto given = reinterpret_cast<HBRUSH>(SendMessageA(window.hwnd(), message, reinterpret_cast<WPARAM>(dc),
                                                           reinterpret_cast<LPARAM>(window.control(feq))));
        *text = GetTextColor(dc);
        *back = GetBkColor(dc);
        LOGBRUSH style = {};
        GetObjectA(given, sizeof style, &style);
        *brush = style.lbColor;
    };
    COLORREF text, back, brush;
    set(kFontColor, std::to_string(RGB(255, 0, 0)), 2);
    colours(2, WM_CTLCOLOREDIT, &text, &back, &brush);
    // FontColor changes only the text; an edit's background and brush stay the system window
    // colour.
    EXPECT_EQ(RGB(255, 0, 0), text);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), back);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), brush);
    set(kColor, std::to_string(RGB(0, 128, 0)), 2);
    // Color sets both the background and the brush, and leaves the text colour that FontColor set.
    colours(2, WM_CTLCOLOREDIT, &text, &back, &brush);
    EXPECT_EQ(RGB(255, 0, 0), text);
    EXPECT_EQ(RGB(0, 128, 0), back);
    EXPECT_EQ(RGB(0, 128, 0), brush);
    EXPECT_EQ(std::to_string(RGB(0, 128, 0)), get(kColor, 2));
    // A system colour (0x80000000 + its index) on a label.
    set(kColor, std::to_string(0x80000000u | COLOR_HIGHLIGHT), 1);
    // A value with the top bit set names a system colour by index. The label's text then takes the
    // system button-text colour.
    colours(1, WM_CTLCOLORSTATIC, &text, &back, &brush);
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), back);
    EXPECT_EQ(GetSysColor(COLOR_BTNTEXT), text);
    // None again: the face's colours.
    set(kColor, "-1", 1);
    // "-1" removes the colour, and the label falls back to the button face.
    colours(1, WM_CTLCOLORSTATIC, &text, &back, &brush);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), back);

    // The window's own colour: its background, and the face its labels stand on.
    set(kColor, std::to_string(RGB(0, 0, 160)), 0);
    colours(1, WM_CTLCOLORSTATIC, &text, &back, &brush);
    // The window's own colour becomes the background its labels report.
    EXPECT_EQ(RGB(0, 0, 160), back);
    HDC screen = GetDC(nullptr);
    // WM_ERASEBKGND gets a memory DC with an 8x8 screen-compatible bitmap selected, so that
    // GetPixel can read the painted colour. The window must report the erase as done (1) and fill
    // with its own colour.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(1, SendMessageA(window.hwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
    EXPECT_EQ(RGB(0, 0, 160), GetPixel(dc, 2, 2));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST(Properties, KeptValuesReadBackAndUseTakesAVariable) {
    DictationsWindow window;
    ASSERT_TRUE(window.hwnd());
    set(31859, "Where the file goes", 2);   // Msg
    // Msg is kept per control: control 5 was never given one and reads empty.
    EXPECT_EQ("Where the file goes", get(31859, 2));
    EXPECT_EQ("", get(31859, 5));
    set(32001, "Ready", 0, 2);               // StatusText,2
    // StatusText keeps one value per index; index 1 was never written and reads empty.
    EXPECT_EQ("Ready", get(32001, 0, 2));
    EXPECT_EQ("", get(32001, 0, 1));

    // References to structures read back as their addresses.
    int queue[4] = {};
    // SetPropQ and SetPropF store references, and reading them gives each address as an unsigned
    // decimal.
    Tsl$PushLong(31842);   // From
    Tsl$SetPropQ(5, queue, 0, 0, 0);
    EXPECT_EQ(std::to_string(reinterpret_cast<uintptr_t>(queue)), get(31842, 5));
    Tsl$PushLong(31897);   // Follows
    Tsl$SetPropF(0, queue + 1, 0, 0, 0);
    EXPECT_EQ(std::to_string(reinterpret_cast<uintptr_t>(queue + 1)), get(31897));

    char other[8] = {'N', 'e', 'w', ' ', 'p', 'a', 't', 'h'};
    // Wraps the 8 bytes of other, which have no terminating null, as a variable; the control must
    // show exactly those 8 characters.
    TslUfo* variable = Tsl$Mem2Ufo(18, other, sizeof other, 0, 0);
    ASSERT_TRUE(variable);
    Tsl$PushLong(kUse);
    Tsl$SetPropV(2, variable, 0, 0, 0);
    Tsl$FreeUfo(variable);   // the control keeps its own object over the variable
    EXPECT_EQ("New path", text_of(window.control(2)));
    EXPECT_EQ("New path", get(kUse, 2));

    // Update (an action) takes what the control shows into its variable.
    SetWindowTextA(window.control(2), "Typed");
    // Update copies the control's text back into the variable, padded with blanks to its 8 bytes,
    // so "Typed" becomes "Typed   ".
    Tsl$PushLong(31952);
    Tsl$DoProp(2, 0, 0);
    EXPECT_EQ("Typed   ", std::string(other, sizeof other));
    Tsl$PushLong(31952);
    // For a feq with no control, the action must do nothing; the test only needs the call to
    // return.
    Tsl$DoProp(99, 0, 0);   // no such control: nothing
}

TEST(Properties, FieldAndWindowFunctions) {
    DictationsWindow window;
    ASSERT_TRUE(window.hwnd());
    // GetFieldProperty returns a C string, which is empty for an unknown feq. SetWindowProperty
    // and SetClassProperty take the window object directly, and Disable on it must disable and
    // then re-enable the top-level window.
    EXPECT_STREQ("305", Wsl$GetFieldProperty(2, kWidth));
    EXPECT_STREQ("", Wsl$GetFieldProperty(99, kWidth));
    Wsl$SetFieldProperty(3, kText, "&Go");
    EXPECT_EQ("&Go", text_of(window.control(3)));
    Wsl$SetWindowProperty(window.object(), kText, "Renamed");
    EXPECT_EQ("Renamed", text_of(window.hwnd()));
    Wsl$SetClassProperty(window.object(), kDisable, "1");
    EXPECT_FALSE(IsWindowEnabled(window.hwnd()));
    Wsl$SetClassProperty(window.object(), kDisable, "");
    EXPECT_TRUE(IsWindowEnabled(window.hwnd()));
}

namespace {
int g_lock_calls;
// Counts calls of the lock hook installed in HooksAreSetThroughTheSystemProperties.
void T60_CALL count_lock() { ++g_lock_calls; }
// Writes a routine's address in unsigned decimal, the form in which the system hooks are set and
// read back.
std::string address_text(void (T60_CALL *routine)()) {
    return std::to_string(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(routine)));
}
}  // namespace

TEST(Properties, HooksAreSetThroughTheSystemProperties) {
    std::string routine = address_text(count_lock);
    struct Row {
        int number, index;
        int read_as;   // the number the hook reads back under
    };
    // Each row sets a hook, reads it back under read_as, clears it there by writing "0", and
    // checks that the number and index it was set under now read empty. LibHook with an index
    // reaches another hook: index 5 reads back under 31284 and index 18 under 31329.
    const Row rows[] = {
        {31280, 0, 31280}, {31281, 0, 31281}, {31282, 0, 31282}, {31283, 0, 31283}, {31284, 0, 31284},
        {31285, 0, 31285}, {31286, 0, 31286}, {31287, 0, 31287}, {31291, 0, 31291}, {31292, 0, 31292},
        {31293, 0, 31293}, {31328, 0, 31328}, {31329, 0, 31329},
        {kLibHook, 5, 31284},    // LibHook,5: HaltHook
        {kLibHook, 18, 31329},   // LibHook,18: FileDialogAHook
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        set(rows[i].number, routine, 0, rows[i].index, kSystem);
        EXPECT_EQ(routine, get(rows[i].read_as, 0, 0, kSystem)) << "row " << i;
        set(rows[i].read_as, "0", 0, 0, kSystem);
        EXPECT_EQ("", get(rows[i].number, 0, rows[i].index, kSystem)) << "row " << i << " cleared";
    }
    // A hook set through its property is the one the runtime calls.
    g_lock_calls = 0;
    set(31295, routine, 0, 0, kSystem);   // LockThreadHook
    // Only the call made while the hook is set may reach count_lock; the second LOCKTHREAD comes
    // after the hook was written as 0, so the count must be 1.
    Tsl$LOCKTHREAD();
    set(31295, "0", 0, 0, kSystem);
    Tsl$LOCKTHREAD();
    EXPECT_EQ(1, g_lock_calls);
}

TEST(Properties, TargetOfTheSystemObjectIsTheThreadsTargetWindow) {
    DictationsWindow first;
    DictationsWindow second;
    ASSERT_TRUE(first.hwnd() && second.hwnd());
    // The window opened last is the thread's target, so Target reads second. Writing first's
    // address makes first the target, and window argument 0 then reaches first only.
    EXPECT_EQ(std::to_string(reinterpret_cast<uintptr_t>(second.object())), get(kTarget, 0, 0, kSystem));
    set(kTarget, std::to_string(reinterpret_cast<uintptr_t>(first.object())), 0, 0, kSystem);
    EXPECT_EQ(first.object(), Wsl$GetTargetWindow());
    set(kText, "First", 0);   // window 0: the target
    EXPECT_EQ("First", text_of(first.hwnd()));
    EXPECT_NE("First", text_of(second.hwnd()));
}

TEST(Properties, SystemValues) {
    // 31934 reads the executable's module handle, and 31264 the temp path exactly as GetTempPathA
    // gives it, trailing backslash included.
    EXPECT_EQ(std::to_string(reinterpret_cast<uintptr_t>(GetModuleHandleA(nullptr))), get(31934, 0, 0, kSystem));
    char temp[MAX_PATH + 1] = "";
    GetTempPathA(sizeof temp, temp);
    EXPECT_EQ(temp, get(31264, 0, 0, kSystem));
    set(31289, "204", 0, 0, kSystem);   // CharSet, kept
    // CharSet keeps the value written on the system object and reads it back.
    EXPECT_EQ("204", get(31289, 0, 0, kSystem));
    set(20 + 1, "10", 0, 0, kSystem);   // a font group below 0x7000
    // The font group number 21, below 0x7000, also keeps a written value on the system object,
    // while the unknown 12345 reads empty.
    EXPECT_EQ("10", get(21, 0, 0, kSystem));
    EXPECT_EQ("", get(12345, 0, 0, kSystem));
}
