// message_box.cpp - the message box dialog, Tsl$MessageBox and Wsl$MsgBox, and the
// kernel's boxes (HALT, STOP, assertions, runtime errors) shown through it.
#include "window/message_box.h"

#include <cstdlib>
#include <cstring>

#include "kernel/error_state.h"
#include "kernel/hooks.h"
#include "kernel/process_state.h"
#include "kernel/thread_context.h"
#include "t60runx.h"
#include "values/stack/value_stack.h"
#include "values/stack/value_stack_access.h"
#include "window/cursor.h"

using namespace t60;

namespace {

MessageBoxReplacement volatile g_replacement = nullptr;

// A dialog template in memory: DLGTEMPLATE, no menu, the default class, the caption and
// the font; then each item DWORD-aligned: DLGITEMTEMPLATE, the class as 0xFFFF and its
// atom, the title, no creation data. Texts are UTF-16, converted from the ANSI code page.
class DialogTemplate {
public:
    DialogTemplate(DWORD style, DWORD ex_style, short cx, short cy, const std::string& caption) {
        put_dword(style);
        put_dword(ex_style);
        count_at_ = words_.size();
        put(0);                         // item count, filled in as items are added
        put(0); put(0); put(static_cast<WORD>(cx)); put(static_cast<WORD>(cy));
        put(0);                         // no menu
        put(0);                         // the dialog class
        put_text(caption);
        put(8);                         // DS_SETFONT: point size and face
        put_text("MS Shell Dlg");
    }

    void add(WORD atom, DWORD style, short x, short y, short cx, short cy, int id, const std::string& title) {
        if (words_.size() % 2) put(0);
        put_dword(style | WS_CHILD | WS_VISIBLE);
        put_dword(0);
        put(static_cast<WORD>(x)); put(static_cast<WORD>(y));
        put(static_cast<WORD>(cx)); put(static_cast<WORD>(cy));
        put(static_cast<WORD>(id));
        put(0xFFFF);
        put(atom);
        put_text(title);
        put(0);
        ++words_[count_at_];
    }

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void put(WORD w) { words_.push_back(w); }
    void put_dword(DWORD d) { put(LOWORD(d)); put(HIWORD(d)); }
    void put_text(const std::string& text) {
        int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        size_t at = words_.size();
        words_.resize(at + n + 1, 0);
        if (n) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                   reinterpret_cast<wchar_t*>(&words_[at]), n);
    }
    std::vector<WORD> words_;   // a vector of WORDs keeps the template WORD-aligned
    size_t count_at_ = 0;
};

constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kStaticAtom = 0x0082;

// Layout in dialog units. A character of the dialog font is about 4 units wide and 8
// high; the text column is at most 280 units wide and wraps beyond that.
constexpr short kMargin = 7, kIconSize = 20, kButtonHeight = 14, kGap = 4;
constexpr short kMaxTextWidth = 280;

struct Layout {
    short text_x, text_width, text_height;
    std::vector<short> button_widths;
};

Layout lay_out(const MessageBoxRequest& request) {
    Layout layout = {};
    layout.text_x = request.icon ? kMargin + kIconSize + kMargin : kMargin;
    size_t longest = 0, start = 0;
    std::vector<size_t> lines;
    const std::string& text = request.text;
    while (true) {
        size_t end = text.find('\n', start);
        size_t stop = end == std::string::npos ? text.size() : end;
        size_t length = stop - start;
        if (length && text[stop - 1] == '\r') --length;
        lines.push_back(length);
        if (length > longest) longest = length;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    int width = static_cast<int>(longest) * 4 + 4;
    layout.text_width = static_cast<short>(width < 40 ? 40 : width > kMaxTextWidth ? kMaxTextWidth : width);
    int rows = 0;
    for (size_t length : lines) {
        int wraps = (static_cast<int>(length) * 4 + layout.text_width - 1) / layout.text_width;
        rows += wraps < 1 ? 1 : wraps;
    }
    int height = rows * 8 + 2;
    if (request.icon && height < kIconSize) height = kIconSize;
    layout.text_height = static_cast<short>(height > 600 ? 600 : height);
    for (const MessageButton& b : request.buttons) {
        int w = static_cast<int>(b.caption.size()) * 4 + 12;
        layout.button_widths.push_back(static_cast<short>(w < 45 ? 45 : w > 200 ? 200 : w));
    }
    return layout;
}

struct RunningBox {
    const MessageBoxRequest* request;
    int default_id;
};

int value_of(const MessageBoxRequest& request, int id) {
    for (const MessageButton& b : request.buttons)
        if (b.id == id) return b.value;
    return 0;
}

INT_PTR CALLBACK box_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto* box = reinterpret_cast<RunningBox*>(lparam);
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        if (box->request->icon)
            SendDlgItemMessageA(dialog, kMessageIconId, STM_SETICON,
                                reinterpret_cast<WPARAM>(box->request->icon), 0);
        if (box->request->flags & kMessageSystemModal)
            SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetFocus(GetDlgItem(dialog, box->default_id));
        return FALSE;
    }
    case WM_COMMAND: {
        auto* box = reinterpret_cast<RunningBox*>(GetWindowLongPtrA(dialog, DWLP_USER));
        if (!box || HIWORD(wparam) != BN_CLICKED) return FALSE;
        int id = LOWORD(wparam);
        bool is_button = false;
        for (const MessageButton& b : box->request->buttons) is_button |= b.id == id;
        // Escape and the close box arrive as IDCANCEL: with no Cancel button they close
        // the box without a choice (0).
        if (is_button || id == IDCANCEL) EndDialog(dialog, id);
        return TRUE;
    }
    }
    return FALSE;
}

// The system's button set and icon of a MessageBoxA style, as the kernel asks for them.
int win32_style_box(const char* text, const char* caption, unsigned style) {
    MessageBoxRequest request;
    request.text = text ? text : "";
    request.caption = caption ? caption : "";
    request.buttons = numeric_buttons(style & MB_TYPEMASK);
    static const WORD kIcons[] = {0, 32513, 32514, 32515, 32516};   // hand, ?, !, i
    unsigned icon = (style & MB_ICONMASK) >> 4;
    if (icon && icon < 5) request.icon = LoadIconA(nullptr, MAKEINTRESOURCEA(kIcons[icon]));
    size_t default_index = (style & MB_DEFMASK) >> 8;
    if (default_index < request.buttons.size()) request.default_value = request.buttons[default_index].value;
    if (style & MB_SYSTEMMODAL) request.flags |= kMessageSystemModal;
    request.owner = message_box_owner();
    return run_message_box(request);
}

// The kernel reaches the box through this hook (it may not include window headers).
struct KernelBoxInstaller {
    KernelBoxInstaller() { g_message_box = win32_style_box; }
} g_kernel_box_installer;

}  // namespace

std::vector<MessageButton> t60::numeric_buttons(int set) {
    switch (set) {
    case MB_OKCANCEL: return {{"OK", IDOK, IDOK}, {"Cancel", IDCANCEL, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{"&Abort", IDABORT, IDABORT}, {"&Retry", IDRETRY, IDRETRY}, {"&Ignore", IDIGNORE, IDIGNORE}};
    case MB_YESNOCANCEL: return {{"&Yes", IDYES, IDYES}, {"&No", IDNO, IDNO}, {"Cancel", IDCANCEL, IDCANCEL}};
    case MB_YESNO: return {{"&Yes", IDYES, IDYES}, {"&No", IDNO, IDNO}};
    case MB_RETRYCANCEL: return {{"&Retry", IDRETRY, IDRETRY}, {"Cancel", IDCANCEL, IDCANCEL}};
    default: return {{"OK", IDOK, IDOK}};
    }
}

std::vector<MessageButton> t60::caption_buttons(const std::string& list) {
    std::vector<MessageButton> buttons;
    size_t start = 0;
    while (true) {
        size_t end = list.find('|', start);
        int n = static_cast<int>(buttons.size());
        buttons.push_back({list.substr(start, end == std::string::npos ? std::string::npos : end - start),
                           kFirstCaptionButton + n, n + 1});
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return buttons;
}

HWND t60::message_box_owner() {
    ThreadContext* context = current_context();
    if (context && context->window_system && g_window_hooks.live_window)
        if (HWND window = g_window_hooks.live_window(context->window_system)) return window;
    return GetActiveWindow();
}

int t60::run_message_box(const MessageBoxRequest& request) {
    if (request.buttons.empty()) return 0;
    Layout layout = lay_out(request);
    const size_t n = request.buttons.size();
    const bool alternative = request.flags & kMessageAlternative;
    int row = 0, column = 0;
    for (short w : layout.button_widths) {
        row += w + kGap;
        if (w > column) column = w;
    }
    row -= kGap;
    int text_right = layout.text_x + layout.text_width + kMargin;
    int cx, cy;
    if (alternative) {
        cx = text_right + column + kMargin;
        int buttons_height = kMargin + static_cast<int>(n) * (kButtonHeight + kGap) - kGap + kMargin;
        cy = kMargin + layout.text_height + kMargin;
        if (cy < buttons_height) cy = buttons_height;
    } else {
        cx = text_right > row + 2 * kMargin ? text_right : row + 2 * kMargin;
        cy = kMargin + layout.text_height + kMargin + kButtonHeight + kMargin;
    }

    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    DWORD ex_style = 0;
    if (request.flags & kMessageSystemModal) {
        style |= DS_SYSMODAL;
        ex_style |= WS_EX_TOPMOST;
    }
    DialogTemplate dialog(style, ex_style, static_cast<short>(cx), static_cast<short>(cy), request.caption);
    if (request.icon)
        dialog.add(kStaticAtom, SS_ICON, kMargin, kMargin, kIconSize, kIconSize, kMessageIconId, "");
    dialog.add(kStaticAtom, SS_LEFT | SS_NOPREFIX | WS_GROUP, layout.text_x, kMargin, layout.text_width,
               layout.text_height, kMessageTextId, request.text);

    int default_id = request.buttons[0].id;
    for (const MessageButton& b : request.buttons)
        if (request.default_value && b.value == request.default_value) {
            default_id = b.id;
            break;
        }
    int x = alternative ? text_right : (cx - row) / 2;
    int y = alternative ? kMargin : cy - kMargin - kButtonHeight;
    for (size_t i = 0; i < n; ++i) {
        const MessageButton& b = request.buttons[i];
        DWORD kind = (b.id == default_id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP | (i == 0 ? WS_GROUP : 0);
        short w = alternative ? static_cast<short>(column) : layout.button_widths[i];
        dialog.add(kButtonAtom, kind, static_cast<short>(x), static_cast<short>(y), w, kButtonHeight, b.id, b.caption);
        if (alternative) y += kButtonHeight + kGap;
        else x += w + kGap;
    }

    RunningBox box = {&request, default_id};
    INT_PTR id = DialogBoxIndirectParamA(g_process.library_instance, dialog.get(), request.owner, box_procedure,
                                         reinterpret_cast<LPARAM>(&box));
    // Dialogs may leave the FPU in another precision: back to extended.
    unsigned short control;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control |= 0x300;
    __asm__ volatile("fldcw %0" : : "m"(control));
    return id <= 0 ? 0 : value_of(request, static_cast<int>(id));
}

void t60::set_message_box_replacement(MessageBoxReplacement replacement) { g_replacement = replacement; }

namespace {

// Runs a box for a program: the runtime lock is released while it is up, so that the
// runtime's other threads go on; the focus goes back where it was.
int run_for_program(MessageBoxRequest& request) {
    request.owner = message_box_owner();
    HWND focus = GetFocus();
    call_unlock_thread_hook();
    int result = run_message_box(request);
    call_lock_thread_hook();
    if (focus && IsWindow(focus)) SetFocus(focus);
    return result;
}

}  // namespace

// Stack: text (top), caption, icon, buttons (-4), trailing blanks clipped. In the text a
// "|" is a line break. buttons: "" the default (OK, value 1); a number without "|" a
// numeric set (see numeric_buttons); else captions separated by "|", valued 1, 2 ...
// from the left. The error state is the same after the box as before it.
int T60_CALL Tsl$MessageBox(int, int, int, int default_value, int style) {
    if (MessageBoxReplacement replacement = g_replacement) return replacement(style);
    ErrorImage saved;
    save_error_state(&saved);
    ValueStack& stack = thread_stack();
    DynStr text = pop_dynstr(stack);
    DynStr caption = pop_dynstr(stack);
    DynStr icon = pop_dynstr(stack);
    DynStr buttons = pop_dynstr(stack);
    text.clip();
    caption.clip();
    icon.clip();
    buttons.clip();

    MessageBoxRequest request;
    for (const char* c = text.c_str(); c < text.c_str() + text.length(); ++c) {
        if (*c == '|') request.text += "\r\n";
        else request.text += *c;
    }
    request.caption.assign(caption.c_str(), caption.length());
    bool icon_owned = false;
    request.icon = load_icon_string(icon.c_str(), icon.length(), &icon_owned);
    std::string list(buttons.c_str(), buttons.length());
    if (list.empty())
        request.buttons = numeric_buttons(MB_OK);
    else if (list[0] >= '0' && list[0] <= '9' && list.find('|') == std::string::npos)
        request.buttons = numeric_buttons(std::atoi(list.c_str()));
    else
        request.buttons = caption_buttons(list);
    request.default_value = default_value;
    request.flags = style & (kMessageSystemModal | kMessageAlternative);

    int result = run_for_program(request);
    if (icon_owned) DestroyIcon(request.icon);
    restore_error_state(&saved);
    return result;
}

// The runtime's own messages: icon a stock icon number (32513 the hand ... 0 none),
// buttons a numeric set, default_value the value of the default button, style as for
// Tsl$MessageBox. The error state is kept.
int T60_CALL Wsl$MsgBox(const char* text, const char* caption, int icon, int buttons, int default_value,
                        int style) {
    ErrorImage saved;
    save_error_state(&saved);
    MessageBoxRequest request;
    request.text = text ? text : "";
    request.caption = caption ? caption : "";
    if (icon) request.icon = LoadIconA(nullptr, MAKEINTRESOURCEA(icon));
    request.buttons = numeric_buttons(buttons);
    request.default_value = default_value;
    request.flags = style & (kMessageSystemModal | kMessageAlternative);
    int result = run_for_program(request);
    restore_error_state(&saved);
    return result;
}

extern "C" T60_API void T60_CALL t60_internal_replace_message_box(int(__cdecl* replacement)(int style)) {
    set_message_box_replacement(replacement);
}
