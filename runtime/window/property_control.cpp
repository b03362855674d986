// property_control.cpp - control properties, each read from and written to the
// control's Win32 window where it has one: text, place, visibility, state, font,
// selection, the USE variable.
#include <windows.h>
#include <commctrl.h>
#include <cstdlib>
#include <string>
#include "kernel/thread_table.h"
#include "values/stack/value_stack_access.h"
#include "values/typed_variables/typed_variables.h"
#include "window/control.h"
#include "window/property.h"
#include "window/screen.h"

namespace t60 {
namespace {

// Kinds whose Win32 window shows the control's own text (a caption); the others show
// their USE variable.
bool shows_caption(const control& c) {
    // The listed kinds always show their own text. Any other kind shows its text only when it has
    // no USE variable.
    switch (c.type) {
    case kTypePrompt: case kTypeButton: case kTypeCheck: case kTypeRadio: case kTypeOption:
    case kTypeGroupBox: case kTypeTab: case kTypeStringConst: case kTypeImage:
        return true;
    default: return !c.use;
    }
}

// The edit kinds, which answer the EM_ messages used for ReadOnly, Password, Upr, Touched,
// LineCount and the selection.
bool is_edit(const control& c) {
    switch (c.type) {
    case kTypeEntry: case kTypeSpin: case kTypeText: case kTypeRichText: return true;
    default: return false;
    }
}
// Used to choose between LB_ messages for a list and CB_ messages for the combo kinds.
bool is_list(const control& c) { return c.type == kTypeList; }
bool is_drop(const control& c) {
    return c.type == kTypeCombo || c.type == kTypeDropList || c.type == kTypeDropCombo;
}
// Kinds that answer BM_GETCHECK and BM_SETCHECK for Checked.
bool is_box(const control& c) { return c.type == kTypeCheck || c.type == kTypeRadio; }

std::string window_text(HWND window) {
    // The buffer holds one extra character for the terminator. It is then cut to the count
    // actually copied, or to empty when nothing was copied.
    int length = GetWindowTextLengthA(window);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    length = GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(length > 0 ? length : 0));
    return text;
}

// Removes every '&', so "&&" also disappears entirely. A null text gives the empty string.
std::string without_ampersands(const char* text) {
    std::string plain;
    for (const char* p = text ? text : ""; *p; ++p)
        if (*p != '&') plain += *p;
    return plain;
}

// Where the control lies now, in pixels of the window's client area as its record
// gives it: below the tool bar's band, unless the control is in the tool bar.
RECT current_place(const control& c) {
    // Starts from the recorded pixels. When the control and its window both have Win32 windows,
    // the real screen rectangle is read and mapped into the window's client area (a RECT is two
    // POINTs).
    RECT place = c.pixels;
    if (c.hwnd && c.window->hwnd) {
        GetWindowRect(c.hwnd, &place);
        MapWindowPoints(nullptr, c.window->hwnd, reinterpret_cast<POINT*>(&place), 2);
    }
    // The band offset is subtracted here and added back by move_to, so a read followed by a write
    // of the same value does not shift the control.
    OffsetRect(&place, 0, -c.band_offset());
    return place;
}

// Reads the style word, sets or clears the one bit, and writes the word back.
void set_style_bit(HWND window, DWORD bit, bool on) {
    LONG style = GetWindowLongA(window, GWL_STYLE);
    SetWindowLongA(window, GWL_STYLE, on ? (style | bit) : (style & ~static_cast<LONG>(bit)));
}

// Enables or disables the control and what it holds, leaving those disabled by their
// own attribute as they are.
void enable_tree(control& c, bool on) {
    // A control stays disabled if its own attribute disables it, even when on is true. Children
    // that are not controls are skipped.
    if (c.hwnd) EnableWindow(c.hwnd, on && c.enabled());
    for (field* child : c.children)
        if (auto* inner = dynamic_cast<control*>(child)) enable_tree(*inner, on);
}

}  // namespace

// The style flags sit above the twelve bits kept for the weight. For example, bold (700) with
// italic is 700 | 0x1000 = 4796.
constexpr int kFontItalic = 0x1000;
constexpr int kFontUnderline = 0x2000;
constexpr int kFontStrikeout = 0x4000;

// Parses decimal text and keeps 32 bits, so "-1" becomes 0xFFFFFFFF and means no colour. With the
// top bit set, the low byte is a system colour index: 0x80000005 reads GetSysColor(5). Otherwise
// the low 24 bits are the COLORREF. Non-numeric text parses to 0, which is black.
bool colour_of(const std::string* text, COLORREF* colour) {
    if (!text || text->empty()) return false;
    uint32_t value = static_cast<uint32_t>(std::strtoll(text->c_str(), nullptr, 10));
    if (value == 0xFFFFFFFFu) return false;
    *colour = (value & 0x80000000u) ? GetSysColor(static_cast<int>(value & 0xFF)) : value & 0xFFFFFF;
    return true;
}

// False when there is no font or its LOGFONT cannot be read, as well as for a number that is not a
// font property.
bool read_font_property(HFONT font, int number) {
    LOGFONTA face = {};
    if (!font || !GetObjectA(font, sizeof face, &face)) return false;
    switch (number) {
    case kPropFontName: push_property_text(face.lfFaceName); return true;
    case kPropFontSize: {
        HDC screen_dc = GetDC(nullptr);
        int dpi = GetDeviceCaps(screen_dc, LOGPIXELSY);
        ReleaseDC(nullptr, screen_dc);
        // The height's sign is dropped and the result is converted at the screen's vertical dpi.
        // For example, 16 pixels at 96 dpi gives MulDiv(16, 72, 96) = 12 points.
        int pixels = face.lfHeight < 0 ? -face.lfHeight : face.lfHeight;
        push_property_number(MulDiv(pixels, 72, dpi));
        return true;
    }
    case kPropFontStyle:
        push_property_number(face.lfWeight | (face.lfItalic ? kFontItalic : 0) |
                             (face.lfUnderline ? kFontUnderline : 0) | (face.lfStrikeOut ? kFontStrikeout : 0));
        return true;
    case kPropFontCharSet: push_property_number(face.lfCharSet); return true;
    default: return false;
    }
}

// Without a readable font, it starts from the default GUI font's description, so the result
// differs from that font in one field only.
HFONT changed_font(HFONT font, int number, const PropertyValue& value) {
    LOGFONTA face = {};
    if (!font || !GetObjectA(font, sizeof face, &face)) GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    switch (number) {
    case kPropFontName: lstrcpynA(face.lfFaceName, value.text.c_str(), LF_FACESIZE); break;
    case kPropFontSize: {
        HDC screen_dc = GetDC(nullptr);
        // A negative height selects by character height. For example, 12 points at 96 dpi gives
        // -MulDiv(12, 96, 72) = -16. Width 0 lets the font mapper choose.
        face.lfHeight = -MulDiv(value.number(), GetDeviceCaps(screen_dc, LOGPIXELSY), 72);
        ReleaseDC(nullptr, screen_dc);
        face.lfWidth = 0;
        break;
    }
    case kPropFontStyle: {
        int style = value.number();
        // The low twelve bits are the weight. The three flag bits become italic, underline and
        // strikeout.
        face.lfWeight = style & 0xFFF;
        face.lfItalic = (style & kFontItalic) != 0;
        face.lfUnderline = (style & kFontUnderline) != 0;
        face.lfStrikeOut = (style & kFontStrikeout) != 0;
        break;
    }
    case kPropFontCharSet: face.lfCharSet = static_cast<BYTE>(value.number()); break;
    // An unknown number returns before any font is created, so nothing is left for the caller to
    // free.
    default: return nullptr;
    }
    return CreateFontIndirectA(&face);
}

int window_thread_number(const screen& window) {
    // 0 when the window has no block. Otherwise the thread context is found by the block's thread
    // id.
    return window.block ? thread_number(find_context_by_thread_id(window.block->thread_id)) : 0;
}

// Each handled case pushes and returns. A case that does not apply to this kind, or that has no
// Win32 window, breaks to the default, which pushes a kept value or nothing.
void control::GetProperty(int number) {
    const UnitScale& scale = window->scale;
    switch (number) {
    case kPropText:
        // Caption kinds, and any control without a Win32 window, answer the stored text. The
        // others answer what their window shows.
        if (shows_caption(*this) || !hwnd) push_property_text(text);
        else push_property_text(window_text(hwnd));
        return;
    case kPropScreenText:
        // Without a Win32 window nothing is pushed, so the caller gets the null value.
        if (hwnd) push_property_text(window_text(hwnd));
        return;
    case kPropType: push_property_number(type); return;
    case kPropFeq: push_property_number(feq); return;
    case kPropParent: push_property_number(parent ? parent->feq : 0); return;
    case kPropXpos: push_property_number(scale.from_pixels_x(current_place(*this).left)); return;
    case kPropYpos: push_property_number(scale.from_pixels_y(current_place(*this).top)); return;
    case kPropWidth: {
        RECT place = current_place(*this);
        push_property_number(scale.from_pixels_x(place.right - place.left));
        return;
    }
    case kPropHeight: {
        RECT place = current_place(*this);
        push_property_number(scale.from_pixels_y(place.bottom - place.top));
        return;
    }
    // Hide reports the control's own attribute and mark. Visible reports Win32 visibility, which
    // is also false while an ancestor window is hidden.
    case kPropHide: push_property_flag((attributes & kControlHidden) || (flags & kMarkedHidden)); return;
    case kPropVisible: push_property_flag(hwnd && IsWindowVisible(hwnd)); return;
    case kPropDisable: push_property_flag(attributes & kControlDisabled); return;
    case kPropEnabled: push_property_flag(hwnd && IsWindowEnabled(hwnd)); return;
    case kPropSkip: push_property_flag(attributes & kControlSkip); return;
    case kPropHandle: push_property_number(static_cast<long>(reinterpret_cast<uintptr_t>(hwnd))); return;
    case kPropThread: push_property_number(window_thread_number(*window)); return;
    // Nothing is pushed when there is no USE variable.
    case kPropUse:
        if (use) use->Push();
        return;
    case kPropFontName: case kPropFontSize: case kPropFontStyle: case kPropFontCharSet:
        read_font_property(font(), number);
        return;
    case kPropDefault:
        // Only a button has a Default state. For any other kind the read falls through to a kept
        // value.
        if (type == kTypeButton) return push_property_flag(default_button);
        break;
    case kPropReadOnly:
        if (is_edit(*this) && hwnd) return push_property_flag(GetWindowLongA(hwnd, GWL_STYLE) & ES_READONLY);
        break;
    case kPropPassword:
        if (is_edit(*this) && hwnd) return push_property_flag(SendMessageA(hwnd, EM_GETPASSWORDCHAR, 0, 0) != 0);
        break;
    case kPropUpr:
        if (is_edit(*this) && hwnd) return push_property_flag(GetWindowLongA(hwnd, GWL_STYLE) & ES_UPPERCASE);
        break;
    case kPropTouched:
        if (is_edit(*this) && hwnd) return push_property_flag(SendMessageA(hwnd, EM_GETMODIFY, 0, 0) != 0);
        break;
    case kPropLineCount:
        if (is_edit(*this) && hwnd) return push_property_number(static_cast<long>(SendMessageA(hwnd, EM_GETLINECOUNT, 0, 0)));
        break;
    // Results are 1-based. A list or combo with no selection returns -1 from its message, and
    // reads as 0.
    case kPropSelected:   // SelStart for the edit kinds
        if (!hwnd) break;
        if (is_list(*this)) return push_property_number(static_cast<long>(SendMessageA(hwnd, LB_GETCURSEL, 0, 0)) + 1);
        if (is_drop(*this)) return push_property_number(static_cast<long>(SendMessageA(hwnd, CB_GETCURSEL, 0, 0)) + 1);
        if (type == kTypeSheet) return push_property_number(static_cast<long>(SendMessageA(hwnd, TCM_GETCURSEL, 0, 0)) + 1);
        if (is_edit(*this)) {
            DWORD start = 0;
            SendMessageA(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
            // EM_GETSEL gives a 0-based start, so a caret before the first character reads as
            // SelStart 1.
            return push_property_number(static_cast<long>(start) + 1);
        }
        break;
    case kPropSelEnd:
        if (hwnd && is_edit(*this)) {
            DWORD end = 0;
            SendMessageA(hwnd, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
            // The end offset is not adjusted. Selecting the first three characters gives start 0
            // and end 3, which read as SelStart 1 and SelEnd 3, an inclusive 1-based range.
            return push_property_number(static_cast<long>(end));
        }
        break;
    case kPropItems:
        if (!hwnd) break;
        if (is_list(*this)) return push_property_number(static_cast<long>(SendMessageA(hwnd, LB_GETCOUNT, 0, 0)));
        if (is_drop(*this)) return push_property_number(static_cast<long>(SendMessageA(hwnd, CB_GETCOUNT, 0, 0)));
        if (type == kTypeSheet) return push_property_number(static_cast<long>(SendMessageA(hwnd, TCM_GETITEMCOUNT, 0, 0)));
        break;
    case kPropProgress:
        if (type == kTypeProgress && hwnd) return push_property_number(static_cast<long>(SendMessageA(hwnd, PBM_GETPOS, 0, 0)));
        break;
    case kPropRangeLow:
    case kPropRangeHigh:
        if (type == kTypeProgress && hwnd)
            return push_property_number(static_cast<long>(SendMessageA(hwnd, PBM_GETRANGE, number == kPropRangeLow, 0)));
        break;
    case kPropChecked:
        // An indeterminate state reads as off.
        if (is_box(*this) && hwnd) return push_property_flag(SendMessageA(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED);
        break;
    case kPropValue:
        // A stored Value takes precedence. Without one, a Radio answers its caption without '&'
        // and a Check answers 1.
        if (kept(kept_key(number, -1))) break;
        if (type == kTypeRadio) return push_property_text(without_ampersands(text));
        if (type == kTypeCheck) return push_property_number(1);
        break;
    case kPropVScrollPos:
        if (hwnd) return push_property_number(GetScrollPos(hwnd, SB_VERT));
        break;
    case kPropHScrollPos:
        if (hwnd) return push_property_number(GetScrollPos(hwnd, SB_HORZ));
        break;
    default: break;
    }
    property::GetProperty(number);
}

void control::GetIndexProperty(int number, int element) {
    // The element is 0-based, from index - 1. Out of range, nothing is pushed and the caller gets
    // the null value.
    if (number == kPropChild) {
        if (element >= 0 && static_cast<size_t>(element) < children.size())
            push_property_number(children[static_cast<size_t>(element)]->feq);
        return;
    }
    property::GetIndexProperty(number, element);
}

bool control::SetIndexProperty(int number, int element, const PropertyValue& value) {
    // Child is only read. A write is refused rather than stored in the kept map.
    if (number == kPropChild) return false;
    return property::SetIndexProperty(number, element, value);
}

bool control::DoProperty(int number, int element) {
    // Only Update is an action here. Anything else gets the default answer, false.
    if (number != kPropUpdate) return property::DoProperty(number, element);
    Update();
    return true;
}

// Uses the colours stored through FontColor and Color. It returns false when neither is usable,
// leaving painting to the default. The background counts only when a brush was made for it. A side
// not given falls back to the system's button-face or window colours, depending on on_face.
bool control::paint_colours(HDC dc, bool on_face, LRESULT& result) {
    COLORREF text_colour = 0, back_colour = 0;
    bool text_given = colour_of(kept(kept_key(kPropFontColor, -1)), &text_colour);
    bool back_given = colour_of(kept(kept_key(kPropColor, -1)), &back_colour) && own_brush;
    if (!text_given && !back_given) return false;
    SetTextColor(dc, text_given ? text_colour : GetSysColor(on_face ? COLOR_BTNTEXT : COLOR_WINDOWTEXT));
    SetBkColor(dc, back_given ? back_colour : GetSysColor(on_face ? COLOR_BTNFACE : COLOR_WINDOW));
    result = reinterpret_cast<LRESULT>(back_given ? own_brush : GetSysColorBrush(on_face ? COLOR_BTNFACE : COLOR_WINDOW));
    return true;
}

// text points into own_text, so it stays valid only until own_text is next assigned.
void control::set_text(const std::string& caption) {
    own_text = caption;
    text = own_text.c_str();
    if (!hwnd) return;
    if (type == kTypeTab && parent && parent->type == kTypeSheet) {
        auto* sheet = static_cast<control*>(parent);
        // A tab's position in the sheet counts only the Tab siblings before it, so non-tab
        // children do not shift the index.
        int index = 0;
        for (field* sibling : sheet->children) {
            if (sibling == this) break;
            if (sibling->type == kTypeTab) ++index;
        }
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = own_text.data();
        SendMessageA(sheet->hwnd, TCM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }
    // Caption kinds repaint from text. The others have their window text set directly.
    if (shows_caption(*this)) Display();
    else SetWindowTextA(hwnd, text);
}

// The place is in client coordinates without the band. It is kept in the window's units and in
// pixels with the band added back.
void control::move_to(const RECT& place) {
    const UnitScale& scale = window->scale;
    x = scale.from_pixels_x(place.left);
    y = scale.from_pixels_y(place.top);
    width = scale.from_pixels_x(place.right - place.left);
    height = scale.from_pixels_y(place.bottom - place.top);
    // Clearing these flags makes the given width and height count as explicit.
    flags &= ~static_cast<uint32_t>(kDefaultWidth | kDefaultHeight);
    pixels = place;
    OffsetRect(&pixels, 0, band_offset());
    if (hwnd)
        MoveWindow(hwnd, pixels.left, pixels.top, pixels.right - pixels.left,
                   CreationHeight(pixels.bottom - pixels.top), TRUE);
}

void control::set_hidden(bool hide) {
    if (hide) {
        // Hidden while still visible by its attributes, so that what it holds goes too.
        show(false);
        if (hwnd) ShowWindow(hwnd, SW_HIDE);
        attributes |= kControlHidden;
    } else {
        attributes &= ~static_cast<uint32_t>(kControlHidden);
        flags &= ~static_cast<uint32_t>(kMarkedHidden);
        // It becomes visible again only if its parent currently shows its children, so a child of
        // a hidden container stays hidden.
        show(!parent || parent->shows_children());
    }
}

// Returns true when the control handled the number. Cases that do not apply break to the default,
// which stores the text only for numbers keepable accepts.
bool control::SetProperty(int number, const PropertyValue& value) {
    const UnitScale& scale = window->scale;
    switch (number) {
    case kPropText: set_text(value.text); return true;
    case kPropXpos: case kPropYpos: case kPropWidth: case kPropHeight: {
        // Starts from the current place and changes one side. Xpos and Ypos move the control at
        // its size. Width and Height keep the left and top and move the right or bottom edge, so
        // Width 100 sets right to left + to_pixels_x(100).
        RECT place = current_place(*this);
        int n = value.number();
        if (number == kPropXpos) OffsetRect(&place, scale.to_pixels_x(n) - place.left, 0);
        else if (number == kPropYpos) OffsetRect(&place, 0, scale.to_pixels_y(n) - place.top);
        else if (number == kPropWidth) place.right = place.left + scale.to_pixels_x(n);
        else place.bottom = place.top + scale.to_pixels_y(n);
        move_to(place);
        return true;
    }
    case kPropHide: set_hidden(value.on()); return true;
    case kPropVisible: set_hidden(!value.on()); return true;
    case kPropDisable:
    case kPropEnabled: {
        // Disable on and Enabled off both disable the control.
        bool disable = number == kPropDisable ? value.on() : !value.on();
        if (disable) attributes |= kControlDisabled;
        else attributes &= ~static_cast<uint32_t>(kControlDisabled);
        auto* container = dynamic_cast<control*>(parent);
        // Passes down whether the container is enabled, so re-enabling a control inside a disabled
        // container still leaves it disabled.
        enable_tree(*this, !container || !container->hwnd || IsWindowEnabled(container->hwnd));
        return true;
    }
    case kPropSkip:
        if (value.on()) attributes |= kControlSkip;
        else attributes &= ~static_cast<uint32_t>(kControlSkip);
        // The tab stop is set only for a control that takes focus and is not skipped.
        if (hwnd) set_style_bit(hwnd, WS_TABSTOP, TakesFocus() && !value.on());
        return true;
    case kPropUse: {
        // Only the reference forms carry an object. A plain text write of Use is refused.
        if (!value.object) return false;
        // The control keeps its own clone. The old variable is released only once the clone
        // exists, so a failed clone leaves the old one in place.
        Ufo* replacement = value.object->AClone(1);
        if (!replacement) return false;
        if (use) release_ufo(use);
        use = replacement;
        Display();
        return true;
    }
    case kPropFontName: case kPropFontSize: case kPropFontStyle: case kPropFontCharSet: {
        // The new font is made before the old one is deleted, so a failure keeps the current font.
        HFONT made = changed_font(font(), number, value);
        if (!made) return false;
        if (own_font) DeleteObject(own_font);
        own_font = made;
        if (hwnd) SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(own_font), TRUE);
        return true;
    }
    case kPropReadOnly:
        if (!is_edit(*this) || !hwnd) break;
        SendMessageA(hwnd, EM_SETREADONLY, value.on(), 0);
        return true;
    case kPropPassword:
        if (!is_edit(*this) || !hwnd) break;
        // '*' masks the text and 0 shows it again. The invalidation repaints the text in its new
        // form.
        SendMessageA(hwnd, EM_SETPASSWORDCHAR, value.on() ? '*' : 0, 0);
        InvalidateRect(hwnd, nullptr, TRUE);
        return true;
    case kPropUpr:
        if (!is_edit(*this) || !hwnd) break;
        set_style_bit(hwnd, ES_UPPERCASE, value.on());
        return true;
    case kPropTouched:
        if (!is_edit(*this) || !hwnd) break;
        SendMessageA(hwnd, EM_SETMODIFY, value.on(), 0);
        return true;
    case kPropDefault:
        if (type != kTypeButton) break;
        default_button = value.on();
        if (hwnd) SendMessageA(hwnd, BM_SETSTYLE, default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        return true;
    case kPropSelected:
        if (!hwnd) break;
        if (is_list(*this)) {
            // The 1-based value becomes a 0-based index. Writing 0 sends -1, which removes the
            // selection.
            SendMessageA(hwnd, LB_SETCURSEL, static_cast<WPARAM>(value.number() - 1), 0);
            return true;
        }
        if (is_drop(*this)) {
            SendMessageA(hwnd, CB_SETCURSEL, static_cast<WPARAM>(value.number() - 1), 0);
            return true;
        }
        if (type == kTypeSheet) {
            // The sheet learns of the change as it does of a click: its own handling
            // shows the page and sets the USE variable.
            SendMessageA(hwnd, TCM_SETCURSEL, static_cast<WPARAM>(value.number() - 1), 0);
            // The id is the feq plus kControlIdBase, sent both in the header and as wParam.
            NMHDR header = {hwnd, static_cast<UINT_PTR>(feq + kControlIdBase), static_cast<UINT>(TCN_SELCHANGE)};
            SendMessageA(window->hwnd, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
            return true;
        }
        if (is_edit(*this)) {
            // The current end is kept unless it lies before the new start, in which case the
            // selection collapses to the start. With end 2, SelStart 5 selects from 4 to 4.
            int start = value.number() - 1;
            DWORD end = 0;
            SendMessageA(hwnd, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
            SendMessageA(hwnd, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end) < start ? start : end);
            return true;
        }
        break;
    case kPropSelEnd:
        if (!hwnd || !is_edit(*this)) break;
        {
            DWORD start = 0;
            SendMessageA(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
            // The start is kept and the end is set to the value as given, matching what SelEnd
            // reads.
            SendMessageA(hwnd, EM_SETSEL, start, value.number());
        }
        return true;
    case kPropProgress:
        if (type != kTypeProgress || !hwnd) break;
        SendMessageA(hwnd, PBM_SETPOS, static_cast<WPARAM>(value.number()), 0);
        return true;
    case kPropRangeLow:
    case kPropRangeHigh:
        if (type != kTypeProgress || !hwnd) break;
        {
            // Both ends are read first so that the end not written survives PBM_SETRANGE32.
            int low = static_cast<int>(SendMessageA(hwnd, PBM_GETRANGE, TRUE, 0));
            int high = static_cast<int>(SendMessageA(hwnd, PBM_GETRANGE, FALSE, 0));
            if (number == kPropRangeLow) low = value.number();
            else high = value.number();
            SendMessageA(hwnd, PBM_SETRANGE32, static_cast<WPARAM>(low), high);
        }
        return true;
    case kPropChecked:
        if (!is_box(*this) || !hwnd) break;
        SendMessageA(hwnd, BM_SETCHECK, value.on() ? BST_CHECKED : BST_UNCHECKED, 0);
        return true;
    case kPropVScrollPos:
    case kPropHScrollPos:
        if (!hwnd) break;
        SetScrollPos(hwnd, number == kPropVScrollPos ? SB_VERT : SB_HORZ, value.number(), TRUE);
        return true;
    case kPropFontColor:
    case kPropColor: {
        // The text is stored through the default first, and the brush is rebuilt from what was
        // stored. A Color of -1 or empty leaves no brush, so paint_colours then ignores the
        // background.
        property::SetProperty(number, value);
        COLORREF colour = 0;
        if (number == kPropColor) {
            if (own_brush) DeleteObject(own_brush);
            own_brush = colour_of(kept(kept_key(number, -1)), &colour) ? CreateSolidBrush(colour) : nullptr;
        }
        if (hwnd) InvalidateRect(hwnd, nullptr, TRUE);
        return true;
    }
    // These are only read. Returning false here keeps them out of the kept map.
    case kPropType: case kPropFeq: case kPropParent: case kPropHandle: case kPropThread:
    case kPropScreenText: case kPropLineCount: case kPropItems:
        return false;   // read only
    default: break;
    }
    // Numbers this control does not handle are stored in the kept map if keepable accepts them.
    return property::SetProperty(number, value);
}

}  // namespace t60
