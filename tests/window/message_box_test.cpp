// message_box_test.cpp - Tsl$MessageBox and Wsl$MsgBox on real dialogs under wine, read
// and answered from a helper thread; HALT and runtime errors of child programs.
#include <windows.h>
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

#include "support/dialog_answerer.h"
#include "support/stack_text.h"
#include "t60runx.h"

// Installs a routine that Tsl$MessageBox calls instead of showing a dialog. The test that installs
// one passes nullptr again before any later test shows a box.
extern "C" T60_API void T60_CALL t60_internal_replace_message_box(int(__cdecl* replacement)(int style));

using t60test::executable_folder;
using t60test::run_program;

namespace {

// One Button-class child found by add_button: its control id, its caption, whether its style is
// the default push button, and its screen rectangle from GetWindowRect, which the layout test
// compares.
struct SeenButton {
    int id;
    std::string text;
    bool is_default;
    RECT rect;
};

// What a box showed, read while it was up.
struct SeenBox {
    std::string caption, text;
    std::vector<SeenButton> buttons;
    bool has_icon = false;
    int text_lines = 0;            // lines the text control can show (in-process only)
    LONG_PTR instance = 0;         // the module that made the dialog
    LONG_PTR ex_style = 0;
    HWND owner = nullptr;
    std::string during;            // what the test's probe saw while the box was up
};

// Reads a window's text through WM_GETTEXT with a 2 s timeout and SMTO_ABORTIFHUNG, so the reader
// thread cannot hang on a stuck dialog. On timeout or failure the zero-filled buffer gives an
// empty string, and texts longer than 4095 characters are cut.
std::string text_of(HWND window) {
    char buffer[4096] = {};
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                        2000, &result);
    return buffer;
}

struct Search {
    DWORD pid;
    HWND found;
};

// EnumWindows callback. It stops the walk by returning FALSE at the first visible top-level window
// of the searched process whose class is the standard dialog class #32770, and stores that window
// in found. If nothing matches, found stays null.
BOOL CALLBACK find_box(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char name[32];
    if (pid == search->pid && IsWindowVisible(window) && GetClassNameA(window, name, sizeof name) &&
        lstrcmpA(name, "#32770") == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// EnumChildWindows callback that records each child of class Button in enumeration order, which is
// the order captions() joins them in. The low four style bits are the button type, so comparing
// them with BS_DEFPUSHBUTTON marks the default button. It returns TRUE so that every child is
// visited.
BOOL CALLBACK add_button(HWND child, LPARAM data) {
    auto* box = reinterpret_cast<SeenBox*>(data);
    char name[32];
    if (GetClassNameA(child, name, sizeof name) && lstrcmpiA(name, "Button") == 0) {
        RECT r;
        GetWindowRect(child, &r);
        LONG style = GetWindowLongA(child, GWL_STYLE);
        box->buttons.push_back({GetDlgCtrlID(child), text_of(child), (style & 0xF) == BS_DEFPUSHBUTTON, r});
    }
    return TRUE;
}

// Watches for the first box of a process on a thread of its own, reads it, runs the
// probe (in this process) and presses the button with the given id (a WM_COMMAND with
// the id when there is no such button).
class BoxReader {
public:
    // The watcher thread starts inside the constructor, so a reader must exist before the call
    // that shows the box, because that call blocks until the box is answered. pid lets the reader
    // watch a child program's box. probe runs on the watcher thread.
    BoxReader(int press, DWORD pid = GetCurrentProcessId(), std::function<std::string()> probe = {})
        : press_(press), pid_(pid), probe_(std::move(probe)) {
        done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &BoxReader::watch, this, 0, nullptr);
    }
    // Stops the watcher if no box ever appeared, then waits up to 30 s for its thread to end. The
    // watcher checks stop_ once every 20 ms.
    ~BoxReader() {
        InterlockedExchange(&stop_, 1);
        WaitForSingleObject(thread_, 30000);
        CloseHandle(thread_);
        CloseHandle(done_);
    }
    // Returns true once a box was read and answered; the event is manual-reset, so it stays
    // signalled. seen() is only filled after this returns true.
    bool wait() { return WaitForSingleObject(done_, 20000) == WAIT_OBJECT_0; }
    const SeenBox& seen() const { return seen_; }

private:
    // Polls for a matching box every 20 ms until one appears or stop_ is set. The press is posted
    // rather than sent, so the watcher never waits on the dialog's thread. When no control has the
    // id, a WM_COMMAND with it goes to the box itself. That is how a box that shows only OK is
    // closed with IDCANCEL and returns 0 in the buttons table.
    static DWORD WINAPI watch(void* p) {
        auto* self = static_cast<BoxReader*>(p);
        while (!self->stop_) {
            Search search = {self->pid_, nullptr};
            EnumWindows(find_box, reinterpret_cast<LPARAM>(&search));
            if (search.found) {
                self->read(search.found);
                HWND button = GetDlgItem(search.found, self->press_);
                if (button) PostMessageA(button, BM_CLICK, 0, 0);
                else PostMessageA(search.found, WM_COMMAND, static_cast<WPARAM>(self->press_), 0);
                // Set only after read() has filled seen_, so a true wait() means seen() is
                // complete.
                SetEvent(self->done_);
                return 0;
            }
            Sleep(20);
        }
        return 0;
    }
    // Fills seen_ from the live dialog. The control with id 0xFFFF is taken as the message text,
    // and the control with id 0x14 as the icon; whether STM_GETICON returns a handle for it
    // decides has_icon.
    void read(HWND box) {
        // The box is visible once its WM_INITDIALOG is done; its controls are all there.
        seen_.caption = text_of(box);
        HWND text = GetDlgItem(box, 0xFFFF);
        if (text) seen_.text = text_of(text);
        HWND icon = GetDlgItem(box, 0x14);
        DWORD_PTR handle = 0;
        // handle stays 0 when there is no such control or the message times out, so has_icon is
        // then false.
        if (icon) SendMessageTimeoutA(icon, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &handle);
        seen_.has_icon = handle != 0;
        EnumChildWindows(box, add_button, reinterpret_cast<LPARAM>(&seen_));
        seen_.instance = GetWindowLongPtrA(box, GWLP_HINSTANCE);
        seen_.ex_style = GetWindowLongPtrA(box, GWL_EXSTYLE);
        seen_.owner = GetWindow(box, GW_OWNER);
        // Measured only for a box of this process; for a child program's box, text_lines stays 0.
        // The text control's own font is selected into its DC so that tmHeight is that font's line
        // height, and the old object is put back before the DC is released.
        if (pid_ == GetCurrentProcessId() && text) {
            HDC dc = GetDC(text);
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(text, WM_GETFONT, 0, 0)));
            TEXTMETRICA metrics;
            GetTextMetricsA(dc, &metrics);
            SelectObject(dc, old);
            ReleaseDC(text, dc);
            RECT r;
            GetClientRect(text, &r);
            // Integer division counts whole lines only: a client height of 40 with a tmHeight of
            // 13 gives 3.
            seen_.text_lines = (r.bottom - r.top) / metrics.tmHeight;
        }
        // Runs before watch() posts the press, so the probe sees the state while the box is still
        // up.
        if (probe_) seen_.during = probe_();
    }
    int press_;
    DWORD pid_;
    std::function<std::string()> probe_;
    HANDLE thread_ = nullptr, done_ = nullptr;
    // Written by the destructor and read in the watcher loop; volatile so that each loop pass
    // reads it again.
    volatile LONG stop_ = 0;
    SeenBox seen_;
};

// Pushes s with its explicit length rather than relying on a terminating null.
void push(const std::string& s) { Tsl$PushString(s.data(), static_cast<int>(s.size())); }

// MESSAGE(text, caption, icon, buttons, default, style): the buttons are pushed first,
// the text last (on top).
int message(const std::string& text, const std::string& caption, const std::string& icon,
            const std::string& buttons, int default_value = 0, int style = 0) {
    push(buttons);
    push(icon);
    push(caption);
    push(text);
    // Returns whatever Tsl$MessageBox gives: the value of the pressed button, or the replacement's
    // result while one is installed.
    return Tsl$MessageBox(0, 0, 0, default_value, style);
}

// Joins button captions with commas in enumeration order. For example, "&Yes" and "&No" give
// "&Yes,&No", and a box with no buttons gives an empty string.
std::string captions(const SeenBox& box) {
    std::string all;
    for (const SeenButton& b : box.buttons) all += (all.empty() ? "" : ",") + b.text;
    return all;
}

// The runtime's module in this process; tests compare a box's GWLP_HINSTANCE with it.
HMODULE runtime_module() { return GetModuleHandleA("t60runx.dll"); }

// A bar in the text becomes a CR LF line break, and trailing blanks of both text and caption are
// dropped, so "Download  " shows as "Download". Empty buttons give a single OK button, and
// pressing it returns 1.
TEST(MessageBoxDialog, BarBreaksTheTextIntoTwoLines) {
    BoxReader reader(IDOK);
    EXPECT_EQ(message("Dictation file is missing.|Check the source path.   ", "Download  ", "", ""), 1);
    ASSERT_TRUE(reader.wait());
    const SeenBox& box = reader.seen();
    EXPECT_EQ(box.text, "Dictation file is missing.\r\nCheck the source path.");
    EXPECT_EQ(box.caption, "Download");
    EXPECT_GE(box.text_lines, 2);
    EXPECT_EQ(captions(box), "OK");
    EXPECT_FALSE(box.has_icon);
    EXPECT_EQ(box.instance, reinterpret_cast<LONG_PTR>(runtime_module()));
}

// In each row the reader presses press, and the call must return expected. Numeric sets return the
// Win32 id of the pressed button. Named buttons get ids counted from 100 and return their
// position. For example, in "Save|Discard|Cancel" a default of 2 marks id 101, and pressing id
// 102, the third button, returns 3.
TEST(MessageBoxDialog, ButtonsReturnTheValuesOfTheButtonsPressed) {
    struct Row {
        const char* buttons;
        int default_value;
        int press;
        int expected;
        const char* captions;
        int default_id;
    } rows[] = {
        {"", 0, IDOK, 1, "OK", IDOK},
        {"3", 0, IDNO, IDNO, "&Yes,&No,Cancel", IDYES},             // numeric set 3
        {"3", IDCANCEL, IDCANCEL, IDCANCEL, "&Yes,&No,Cancel", IDCANCEL},
        {"3|4", 0, 101, 2, "3,4", 100},                              // two captions
        {"Save|Discard|Cancel", 2, 102, 3, "Save,Discard,Cancel", 101},
        {"4", IDNO, IDYES, IDYES, "&Yes,&No", IDNO},
        {"2", 0, IDRETRY, IDRETRY, "&Abort,&Retry,&Ignore", IDABORT},
        {"", 0, IDCANCEL, 0, "OK", IDOK},                            // closed without a choice
    };
    // Each row makes a fresh reader, because a reader answers one box and then stops.
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row& r = rows[i];
        BoxReader reader(r.press);
        int result = message("Choose", "Row", "", r.buttons, r.default_value);
        ASSERT_TRUE(reader.wait()) << "row " << i;
        EXPECT_EQ(result, r.expected) << "row " << i << " buttons \"" << r.buttons << "\"";
        EXPECT_EQ(captions(reader.seen()), r.captions) << "row " << i;
        int default_id = 0;
        for (const SeenButton& b : reader.seen().buttons)
            if (b.is_default) default_id = b.id;
        EXPECT_EQ(default_id, r.default_id) << "row " << i;
    }
}

// The box must leave the error code and its text as they were. The text is taken before the reader
// starts, so the comparison sees only what the box changed.
TEST(MessageBoxDialog, ErrorStateIsTheSameAfterTheBox) {
    Tsl$seterror(2);
    std::string before_text;
    Tsl$StackErrstr();
    before_text = t60test::pop_text();
    BoxReader reader(IDOK);
    message("Saved?", "", "", "");
    ASSERT_TRUE(reader.wait());
    EXPECT_EQ(Tsl$ERRORCODE(), 2);
    Tsl$StackErrstr();
    EXPECT_EQ(t60test::pop_text(), before_text);
}

TEST(MessageBoxDialog, IconStringShowsTheIcon) {
    BoxReader reader(IDOK);
    message("Stop", "", std::string("\xFF\x01\x02\x7F", 4), "");   // stock icon 0x7F01, the hand
    ASSERT_TRUE(reader.wait());
    EXPECT_TRUE(reader.seen().has_icon);
}

// Style 2|4 must give a topmost box whose buttons are stacked: both share a left edge, and the
// second starts at or below the first's bottom. The plain call afterwards checks the default case:
// not topmost, with both buttons on one top.
TEST(MessageBoxDialog, SystemModalIsTopmostAndTheAlternativeLayoutStacksTheButtons) {
    BoxReader reader(IDNO);
    EXPECT_EQ(message("Continue?", "", "", "4", 0, 2 | 4), IDNO);
    ASSERT_TRUE(reader.wait());
    const SeenBox& box = reader.seen();
    EXPECT_TRUE(box.ex_style & WS_EX_TOPMOST);
    ASSERT_EQ(box.buttons.size(), 2u);
    EXPECT_EQ(box.buttons[0].rect.left, box.buttons[1].rect.left);
    EXPECT_GT(box.buttons[1].rect.top, box.buttons[0].rect.bottom - 1);

    BoxReader plain(IDYES);
    EXPECT_EQ(message("Continue?", "", "", "4"), IDYES);
    ASSERT_TRUE(plain.wait());
    ASSERT_EQ(plain.seen().buttons.size(), 2u);
    EXPECT_FALSE(plain.seen().ex_style & WS_EX_TOPMOST);
    EXPECT_EQ(plain.seen().buttons[0].rect.top, plain.seen().buttons[1].rect.top);
}

// Lock hooks count their calls: the box is up with the runtime lock released.
volatile LONG g_locks, g_unlocks;
// Hook routines the runtime calls when it takes or releases its lock; each one only counts its
// calls.
void T60_CALL lock_hook() { InterlockedIncrement(&g_locks); }
void T60_CALL unlock_hook() { InterlockedIncrement(&g_unlocks); }
// Sets a runtime hook on the system object (window argument -1). The property number is pushed
// first and the routine's address, cut to int, goes on top. The test passes nullptr to take the
// hooks off again.
void set_hook(int property, void* routine) {
    Tsl$PushLong(property);
    Tsl$PushLong(static_cast<int>(reinterpret_cast<intptr_t>(routine)));
    Tsl$SetPropS(0, 0, -1);
}

// The frame is made active and the edit gets the focus first, so that the box's owner and the
// focus after the box can be checked. The counters are zeroed after the hooks are installed, so
// only calls made around the box are counted.
TEST(MessageBoxDialog, OwnedByTheActiveWindowWithTheLockReleasedAndTheFocusGivenBack) {
    HWND frame = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, frame, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    SetActiveWindow(frame);
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    set_hook(31295, reinterpret_cast<void*>(lock_hook));
    set_hook(31294, reinterpret_cast<void*>(unlock_hook));
    g_locks = 0;
    g_unlocks = 0;
    // The probe records "unlocks/locks" at the moment the box is up, on the reader thread.
    BoxReader reader(IDOK, GetCurrentProcessId(),
                     [] { return std::to_string(g_unlocks) + "/" + std::to_string(g_locks); });
    message("Owned", "", "", "");
    ASSERT_TRUE(reader.wait());
    set_hook(31295, nullptr);
    set_hook(31294, nullptr);
    EXPECT_EQ(reader.seen().during, "1/0");     // released while up
    EXPECT_EQ(g_locks, 1);                      // retaken after
    EXPECT_EQ(reader.seen().owner, frame);
    EXPECT_EQ(GetFocus(), edit);
    DestroyWindow(frame);
}

// Filled in by replacement() so the test can check what the runtime passed to it.
int g_replacement_style;
std::string g_replacement_text;
// When it is called, the four pushed arguments are still on the value stack with the text on top.
// It pops the text and discards the other three, so none is left behind. Its 42 becomes the result
// of Tsl$MessageBox.
int __cdecl replacement(int style) {
    g_replacement_style = style;
    g_replacement_text = t60test::pop_text();   // the arguments are the replacement's
    for (int i = 0; i < 3; ++i) t60test::pop_text();
    return 42;
}

// The replacement is removed before any check runs, so a failing check cannot leave later tests
// without a real box.
TEST(MessageBoxDialog, ReplacementIsCalledInsteadOfTheBox) {
    t60_internal_replace_message_box(replacement);
    int result = message("Replaced", "", "", "", 0, 4);
    t60_internal_replace_message_box(nullptr);
    EXPECT_EQ(result, 42);
    EXPECT_EQ(g_replacement_style, 4);
    EXPECT_EQ(g_replacement_text, "Replaced");
}

// Wsl$MsgBox takes text and caption as C strings, and icon, buttons and default as numbers.
// Buttons 4 gives &Yes,&No as in the table above, and IDNO as the default marks No. Error code 5,
// set beforehand, must survive the box.
TEST(MessageBoxDialog, MsgBoxTakesNumbers) {
    Tsl$seterror(5);
    BoxReader reader(IDYES);
    EXPECT_EQ(Wsl$MsgBox("Overwrite the copy?", "Copy", 32514, 4, IDNO, 0), IDYES);
    ASSERT_TRUE(reader.wait());
    EXPECT_EQ(reader.seen().caption, "Copy");
    EXPECT_EQ(reader.seen().text, "Overwrite the copy?");
    EXPECT_TRUE(reader.seen().has_icon);
    EXPECT_EQ(captions(reader.seen()), "&Yes,&No");
    EXPECT_EQ(Tsl$ERRORCODE(), 5);
    bool no_is_default = false;
    for (const SeenButton& b : reader.seen().buttons) no_is_default |= b.id == IDNO && b.is_default;
    EXPECT_TRUE(no_is_default);
}

// HALT's box and the runtime-error box of child programs are the runtime's dialog (made
// by t60runx, which loads at the same base in every process), with their old texts.
TEST(MessageBoxDialog, HaltAndRuntimeErrorsShowTheRuntimeBox) {
    // Each command starts with the program's name and its closing quote; the opening quote and the
    // folder are added where the program is run.
    struct Row {
        std::string command;
        int press;
        DWORD code;
        const char* caption;
        const char* text;
    } rows[] = {
        {"exit_program.exe\" haltbox \"" + executable_folder() + "t60_msgbox_halt.txt\"", IDOK, 7, "Halt",
         "Stock file is missing"},
        {"stack_misuse_program.exe\" overflow", IDNO, 2, "Runtime error",
         "Internal error 01 : value stack overflow (fault 0x00100000)\nDo you want to GPF?"},
    };
    // The reader is made after the child starts and watches the child's pid. After the pressed
    // answer, each child must exit within 30 s with its row's code: 7 after OK on the halt box, 2
    // after No on the runtime error.
    for (size_t i = 0; i < 2; ++i) {
        DWORD pid = 0;
        HANDLE process = nullptr;
        ASSERT_EQ(0, run_program("\"" + executable_folder() + rows[i].command, 0, &pid, &process)) << "row " << i;
        BoxReader reader(rows[i].press, pid);
        EXPECT_TRUE(reader.wait()) << "row " << i;
        ASSERT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0) << "row " << i;
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        CloseHandle(process);
        EXPECT_EQ(code, rows[i].code) << "row " << i;
        EXPECT_EQ(reader.seen().caption, rows[i].caption) << "row " << i;
        EXPECT_EQ(reader.seen().text, rows[i].text) << "row " << i;
        EXPECT_EQ(reader.seen().instance, reinterpret_cast<LONG_PTR>(runtime_module())) << "row " << i;
    }
    // Deletes the t60_msgbox_halt.txt path named in the first row's command.
    DeleteFileA((executable_folder() + "t60_msgbox_halt.txt").c_str());
}

}  // namespace
