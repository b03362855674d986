// control_kinds.cpp - the control kinds: each kind's class, style, default size and the
// way it shows its text or USE value.
#include <windows.h>
#include <commctrl.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include "values/stack/value_stack_access.h"
#include "values/typed_variables/typed_variables.h"
#include "window/control.h"
#include "window/icons.h"
#include "window/screen.h"

namespace t60 {
namespace {

int char_width(const control& c) { return c.window->metrics.average_char_width; }
int char_height(const control& c) { return c.window->metrics.char_height; }

// Text compared the way a user reads a control's text: ampersands (mnemonic marks) and
// trailing blanks do not count, letter case does not either.
std::string plain_caption(const char* text) {
    std::string plain;
    for (const char* p = text ? text : ""; *p; ++p)
        if (*p != '&') plain += *p;
    size_t end = plain.find_last_not_of(' ');
    plain.erase(end == std::string::npos ? 0 : end + 1);
    return plain;
}

// A USE value counts as on (a CHECK's box) when its text is neither empty nor a zero.
bool use_is_on(Ufo* use) {
    if (!use) return false;
    use->Push();
    DynStr value = pop_dynstr(thread_stack());
    value.clip();
    if (value.empty()) return false;
    const char* p = value.c_str();
    while (*p == ' ') ++p;
    char* end = nullptr;
    double number = std::strtod(p, &end);
    return !(end && *end == 0 && number == 0);
}

// Paints an own-class control, for WM_PAINT into its window, for WM_PRINTCLIENT into
// the device context given: `paint` draws into the client area, which was filled with
// the face colour first when `fill` is set.
template <class Paint>
bool paint_with(control& c, UINT message, WPARAM wparam, bool fill, Paint paint) {
    PAINTSTRUCT ps;
    HDC dc = message == WM_PRINTCLIENT ? reinterpret_cast<HDC>(wparam) : BeginPaint(c.hwnd, &ps);
    if (!dc) return true;
    RECT area;
    GetClientRect(c.hwnd, &area);
    if (fill) FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ old_font = c.font() ? SelectObject(dc, c.font()) : nullptr;
    int old_mode = SetBkMode(dc, TRANSPARENT);
    COLORREF old_colour = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    paint(dc, area);
    SetTextColor(dc, old_colour);
    SetBkMode(dc, old_mode);
    if (old_font) SelectObject(dc, old_font);
    if (message != WM_PRINTCLIENT) EndPaint(c.hwnd, &ps);
    return true;
}

bool is_paint(UINT message) { return message == WM_PAINT || message == WM_PRINTCLIENT; }

// --- texts

// STRING: a constant text, or (STRSTRING) a variable through its picture; painted by
// the runtime, with no frame.
class StringControl final : public control {
public:
    using control::control;
    const char* TypeName() const override { return type == kTypeStrString ? "STRSTRING" : "STRING"; }
    classinfo& Class() const override { return control_class(ControlClass::String); }
    int SetDefaultWidth() override { return text_extent(shown().c_str()).cx; }
    int SetDefaultHeight() override { return char_height(*this); }
    // The text shown is also the window's text, for whoever reads it.
    void Display() override {
        if (!hwnd) return;
        SetWindowTextA(hwnd, shown().c_str());
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    bool route(UINT message, WPARAM wparam, LPARAM, LRESULT& result) override {
        if (!is_paint(message)) return false;
        result = 0;
        return paint_with(*this, message, wparam, false, [&](HDC dc, RECT& area) {
            char value[PicDesc::kMaxCells + 1];
            GetWindowTextA(hwnd, value, sizeof value);
            DrawTextA(dc, value, -1, &area,
                      (right_aligned() ? DT_RIGHT : DT_LEFT) | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        });
    }

private:
    std::string shown() const { return use ? use_text() : std::string(text ? text : ""); }
};

// PROMPT: the label beside an entry; its "&" marks the mnemonic.
class PromptControl final : public control {
public:
    using control::control;
    const char* TypeName() const override { return "PROMPT"; }
    classinfo& Class() const override { return control_class(ControlClass::Prompt); }
    DWORD KindStyle() const override { return SS_LEFT; }
};

// --- pictures and shapes

class ImageControl final : public control {
public:
    using control::control;
    ~ImageControl() override {
        if (bitmap_) DeleteObject(bitmap_);
    }
    const char* TypeName() const override { return "IMAGE"; }
    classinfo& Class() const override { return control_class(ControlClass::Graphic); }
    int SetDefaultWidth() override { return load() ? size_.cx : 32; }
    int SetDefaultHeight() override { return load() ? size_.cy : 32; }
    void Display() override {
        if (hwnd) InvalidateRect(hwnd, nullptr, TRUE);
    }
    bool route(UINT message, WPARAM wparam, LPARAM, LRESULT& result) override {
        if (!is_paint(message)) return false;
        result = 0;
        return paint_with(*this, message, wparam, false, [&](HDC dc, RECT& area) {
            if (!load()) {
                FrameRect(dc, &area, GetSysColorBrush(COLOR_BTNSHADOW));
            } else if (icon_) {
                DrawIconEx(dc, 0, 0, icon_, area.right, area.bottom, 0, nullptr, DI_NORMAL);
            } else {
                HDC memory = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(memory, bitmap_);
                SetStretchBltMode(dc, COLORONCOLOR);
                StretchBlt(dc, 0, 0, area.right, area.bottom, memory, 0, 0, size_.cx, size_.cy, SRCCOPY);
                SelectObject(memory, old);
                DeleteDC(memory);
            }
        });
    }

private:
    // The record's name: a stock code (four bytes, the first 0xFF) or a file name.
    std::string_view name() const {
        if (!text) return {};
        if (static_cast<unsigned char>(*text) == 0xFF) return std::string_view(text, 4);
        return std::string_view(text);
    }
    // The image is what the record names: a stock icon, an icon by its ".ICO", or a
    // bitmap (each a resource of the current resource module, or a file).
    bool load() {
        if (tried_) return bitmap_ || icon_;
        tried_ = true;
        std::string_view named = name();
        bool is_icon = named.size() == 4 && static_cast<unsigned char>(named[0]) == 0xFF;
        if (!is_icon && named.size() > 4) is_icon = lstrcmpiA(std::string(named.substr(named.size() - 4)).c_str(), ".ico") == 0;
        if (is_icon) {
            icon_ = load_named_icon(named);
            size_ = {GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
            return icon_ != nullptr;
        }
        bitmap_ = load_named_bitmap(named);
        if (!bitmap_) return false;
        BITMAP info;
        GetObjectA(bitmap_, sizeof info, &info);
        size_ = {info.bmWidth, info.bmHeight};
        return true;
    }
    bool tried_ = false;
    HBITMAP bitmap_ = nullptr;
    HICON icon_ = nullptr;
    SIZE size_ = {0, 0};
};

// LINE, BOX, ELLIPSE and PANEL: drawn in the window's text colour (a panel raised).
class ShapeControl final : public control {
public:
    using control::control;
    const char* TypeName() const override {
        switch (type) {
        case kTypeLine: return "LINE";
        case kTypeBox: return "BOX";
        case kTypeEllipse: return "ELLIPSE";
        default: return "PANEL";
        }
    }
    classinfo& Class() const override { return control_class(ControlClass::Graphic); }
    bool IsBackdrop() const override { return type == kTypePanel; }
    DWORD KindStyle() const override { return type == kTypePanel ? WS_CLIPSIBLINGS : 0; }
    // A shape given no extent in one direction, or none that reaches a pixel, is one
    // pixel thick there (a horizontal or vertical line).
    int SetDefaultWidth() override { return 1; }
    int SetDefaultHeight() override { return 1; }
    void AdjustPlace(RECT& place) override {
        if (place.right <= place.left) place.right = place.left + 1;
        if (place.bottom <= place.top) place.bottom = place.top + 1;
    }
    bool route(UINT message, WPARAM wparam, LPARAM, LRESULT& result) override {
        if (!is_paint(message)) return false;
        result = 0;
        return paint_with(*this, message, wparam, type == kTypePanel, [&](HDC dc, RECT& area) {
            HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
            HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            switch (type) {
            case kTypeLine:
                if (area.right <= 1 || area.bottom <= 1) {
                    RECT line = area;
                    FillRect(dc, &line, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                } else {
                    MoveToEx(dc, 0, 0, nullptr);
                    LineTo(dc, area.right, area.bottom);
                }
                break;
            case kTypeBox: Rectangle(dc, 0, 0, area.right, area.bottom); break;
            case kTypeEllipse: Ellipse(dc, 0, 0, area.right, area.bottom); break;
            default: DrawEdge(dc, &area, EDGE_RAISED, BF_RECT); break;
            }
            SelectObject(dc, old_brush);
            SelectObject(dc, old_pen);
        });
    }
};

// REGION: an area of the window that takes the mouse; it shows nothing itself.
class RegionControl final : public control {
public:
    using control::control;
    const char* TypeName() const override { return "REGION"; }
    classinfo& Class() const override { return control_class(ControlClass::Region); }
    DWORD KindExStyle() const override { return WS_EX_TRANSPARENT; }
    int SetDefaultWidth() override { return 1; }
    int SetDefaultHeight() override { return 1; }
    void Display() override {}
    bool route(UINT message, WPARAM, LPARAM, LRESULT& result) override {
        if (message == WM_ERASEBKGND) {
            result = 1;
            return true;
        }
        if (message != WM_PAINT) return false;
        result = 0;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return true;
    }
};

// --- entries

// The widest default an entry takes from its picture, in characters.
constexpr int kMaxDefaultChars = 40;

int entry_chars(const control& c) {
    int chars = c.picture_text && c.picture.valid() ? c.picture.width() : 10;
    return chars > kMaxDefaultChars ? kMaxDefaultChars : chars;
}

// ENTRY: an edit field showing its USE variable through its picture, as long as the
// picture is wide.
class EntryControl : public control {
public:
    using control::control;
    const char* TypeName() const override { return "ENTRY"; }
    classinfo& Class() const override { return control_class(ControlClass::Edit); }
    DWORD KindStyle() const override { return ES_AUTOHSCROLL | (right_aligned() ? ES_RIGHT : 0); }
    DWORD KindExStyle() const override { return WS_EX_CLIENTEDGE; }
    bool TakesFocus() const override { return true; }
    int SetDefaultWidth() override { return entry_chars(*this) * char_width(*this) + 8; }
    int SetDefaultHeight() override { return char_height(*this) + 8; }
    void created() override {
        if (picture_text && picture.valid()) SendMessageA(hwnd, EM_LIMITTEXT, picture.width(), 0);
        control::created();
    }
};

// SPIN: an entry with up and down arrows beside it that step its number.
class SpinControl final : public EntryControl {
public:
    using EntryControl::EntryControl;
    ~SpinControl() override {
        if (arrows_) DestroyWindow(arrows_);
    }
    const char* TypeName() const override { return "SPIN"; }
    int SetDefaultWidth() override {
        return EntryControl::SetDefaultWidth() + GetSystemMetrics(SM_CXVSCROLL);
    }
    void created() override {
        EntryControl::created();
        arrows_ = CreateWindowExA(0, UPDOWN_CLASSA, nullptr,
                                  WS_CHILD | (own_style_visible() ? WS_VISIBLE : 0) | UDS_ALIGNRIGHT |
                                      UDS_ARROWKEYS,
                                  0, 0, 0, 0, window->hwnd, nullptr, nullptr, nullptr);
        if (!arrows_) return;
        SetPropA(arrows_, kObjectProperty, this);
        SendMessageA(arrows_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(hwnd), 0);
        SendMessageA(arrows_, UDM_SETRANGE32, 0x80000000, 0x7FFFFFFF);
    }
    // The arrows step the value itself, not the text, so the picture keeps its form: what
    // is shown is taken into the USE variable, stepped by one and shown again.
    bool notify(UINT message, WPARAM, LPARAM lparam, LRESULT& result) override {
        auto* header = reinterpret_cast<NMUPDOWN*>(lparam);
        if (message != WM_NOTIFY || header->hdr.hwndFrom != arrows_ || header->hdr.code != UDN_DELTAPOS)
            return false;
        if (use) {
            Update();
            use->Assign(use->Real() + (header->iDelta > 0 ? 1.0 : -1.0));
            Display();
        }
        result = 1;   // the arrows keep no position of their own
        return true;
    }
    void show(bool on) override {
        EntryControl::show(on);
        if (arrows_) ShowWindow(arrows_, own_style_visible() ? SW_SHOWNA : SW_HIDE);
    }

private:
    // Visible as far as the entry itself goes (its window may not be shown yet).
    bool own_style_visible() const { return GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE; }
    HWND arrows_ = nullptr;
};

// TEXT: a multi-line edit field.
class TextControl : public control {
public:
    using control::control;
    const char* TypeName() const override { return "TEXT"; }
    classinfo& Class() const override { return control_class(ControlClass::Text); }
    DWORD KindStyle() const override {
        return ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL;
    }
    DWORD KindExStyle() const override { return WS_EX_CLIENTEDGE; }
    bool TakesFocus() const override { return true; }
    int SetDefaultWidth() override { return 30 * char_width(*this) + 8; }
    int SetDefaultHeight() override { return 4 * char_height(*this) + 8; }
};

// The rich-text control: a TEXT field of its own class, which keeps fonts and colours.
class RichTextControl final : public TextControl {
public:
    using TextControl::TextControl;
    const char* TypeName() const override { return "RTF"; }
    classinfo& Class() const override { return control_class(ControlClass::RichText); }
};

// --- buttons

class ButtonControl final : public control {
public:
    using control::control;
    const char* TypeName() const override { return "BUTTON"; }
    classinfo& Class() const override { return control_class(ControlClass::Button); }
    DWORD KindStyle() const override { return default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON; }
    bool TakesFocus() const override { return true; }
    int SetDefaultWidth() override { return text_extent(text).cx + 4 * char_width(*this); }
    int SetDefaultHeight() override { return char_height(*this) + 10; }
};

int check_box_width(const control& c) { return GetSystemMetrics(SM_CXMENUCHECK) + char_width(c); }

// CHECK: its box is ticked while its USE variable holds neither zero nor blanks.
class CheckControl final : public control {
public:
    using control::control;
    const char* TypeName() const override { return "CHECK"; }
    classinfo& Class() const override { return control_class(ControlClass::Check); }
    DWORD KindStyle() const override { return BS_AUTOCHECKBOX; }
    bool TakesFocus() const override { return true; }
    int SetDefaultWidth() override { return text_extent(text).cx + check_box_width(*this); }
    int SetDefaultHeight() override { return char_height(*this) + 4; }
    void Display() override {
        if (!hwnd) return;
        SetWindowTextA(hwnd, text ? text : "");
        SendMessageA(hwnd, BM_SETCHECK, use_is_on(use) ? BST_CHECKED : BST_UNCHECKED, 0);
    }
};

// GROUP and OPTION: a frame with a caption around the controls of their own chain. An
// OPTION's USE variable holds the text of the RADIO that is on.
class GroupControl final : public control {
public:
    using control::control;
    const char* TypeName() const override { return type == kTypeOption ? "OPTION" : "GROUP"; }
    classinfo& Class() const override {
        return control_class(type == kTypeOption ? ControlClass::Option : ControlClass::Group);
    }
    DWORD KindStyle() const override { return BS_GROUPBOX | WS_CLIPSIBLINGS; }
    bool IsBackdrop() const override { return true; }
    // The frame lies below the controls it holds and clips around them: what is left of
    // its inside is the window's face, painted here since the window clips its children.
    bool route(UINT message, WPARAM wparam, LPARAM, LRESULT& result) override {
        if (message != WM_ERASEBKGND) return false;
        RECT area;
        GetClientRect(hwnd, &area);
        FillRect(reinterpret_cast<HDC>(wparam), &area, GetSysColorBrush(COLOR_BTNFACE));
        result = 1;
        return true;
    }
    int SetDefaultWidth() override { return text_extent(text).cx + 4 * char_width(*this); }
    int SetDefaultHeight() override { return 3 * char_height(*this); }
    void Display() override {
        if (!hwnd) return;
        SetWindowTextA(hwnd, text ? text : "");
        for (field* child : children)
            if (auto* inner = dynamic_cast<control*>(child)) inner->Display();
    }
};

class RadioControl final : public control {
public:
    using control::control;
    const char* TypeName() const override { return "RADIO"; }
    classinfo& Class() const override { return control_class(ControlClass::Radio); }
    DWORD KindStyle() const override { return BS_AUTORADIOBUTTON; }
    bool TakesFocus() const override { return true; }
    int SetDefaultWidth() override { return text_extent(text).cx + check_box_width(*this); }
    int SetDefaultHeight() override { return char_height(*this) + 4; }
    void Display() override {
        if (!hwnd) return;
        SetWindowTextA(hwnd, text ? text : "");
        auto* option = dynamic_cast<control*>(parent);
        bool on = false;
        if (option && option->type == kTypeOption && option->use)
            on = lstrcmpiA(plain_caption(option->use_text().c_str()).c_str(),
                           plain_caption(text).c_str()) == 0;
        SendMessageA(hwnd, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }
};

// --- lists

// LIST: a list box whose selected row is the USE value (added as a row when the list
// does not hold it yet).
class ListControl final : public control {
public:
    using control::control;
    const char* TypeName() const override { return "LIST"; }
    classinfo& Class() const override { return control_class(ControlClass::List); }
    DWORD KindStyle() const override { return LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL; }
    DWORD KindExStyle() const override { return WS_EX_CLIENTEDGE; }
    bool TakesFocus() const override { return true; }
    int SetDefaultWidth() override {
        return entry_chars(*this) * char_width(*this) + GetSystemMetrics(SM_CXVSCROLL) + 4;
    }
    int SetDefaultHeight() override { return 5 * char_height(*this) + 4; }
    void Display() override {
        if (!hwnd || !use) return;
        std::string value = use_text();
        LRESULT row = SendMessageA(hwnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(value.c_str()));
        if (row == LB_ERR) row = SendMessageA(hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value.c_str()));
        SendMessageA(hwnd, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    }
};

// COMBO (an entry with its list open below it), DROPCOMBO (an entry with a drop-down
// list) and DROPLIST (a drop-down list without an entry).
class DropControl final : public control {
public:
    using control::control;
    const char* TypeName() const override {
        switch (type) {
        case kTypeDropList: return "DROPLIST";
        case kTypeDropCombo: return "DROPCOMBO";
        default: return "COMBO";
        }
    }
    classinfo& Class() const override { return control_class(ControlClass::Drop); }
    DWORD KindStyle() const override {
        DWORD style = WS_VSCROLL | CBS_AUTOHSCROLL;
        switch (type) {
        case kTypeDropList: return style | CBS_DROPDOWNLIST;
        case kTypeDropCombo: return style | CBS_DROPDOWN;
        default: return style | CBS_SIMPLE | CBS_NOINTEGRALHEIGHT;
        }
    }
    bool TakesFocus() const override { return true; }
    int SetDefaultWidth() override {
        return entry_chars(*this) * char_width(*this) + GetSystemMetrics(SM_CXVSCROLL) + 8;
    }
    int SetDefaultHeight() override {
        return type == kTypeCombo ? 6 * char_height(*this) + 12 : char_height(*this) + 8;
    }
    // The list of a drop-down kind opens below the field, six rows deep.
    int CreationHeight(int height) const override {
        return type == kTypeCombo ? height : height + 6 * char_height(*this) + 4;
    }
    void Display() override {
        if (!hwnd || !use) return;
        std::string value = use_text();
        LRESULT row = SendMessageA(hwnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(value.c_str()));
        if (row == CB_ERR && !value.empty())
            row = SendMessageA(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value.c_str()));
        SendMessageA(hwnd, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
        if (type != kTypeDropList) SetWindowTextA(hwnd, value.c_str());
    }
};

// --- progress and sheets

class ProgressControl final : public control {
public:
    using control::control;
    const char* TypeName() const override { return "PROGRESS"; }
    classinfo& Class() const override { return control_class(ControlClass::Progress); }
    int SetDefaultWidth() override { return 16 * char_width(*this); }
    int SetDefaultHeight() override { return char_height(*this); }
    void Display() override {
        if (!hwnd) return;
        SendMessageA(hwnd, PBM_SETRANGE32, 0, 100);
        SendMessageA(hwnd, PBM_SETPOS, use ? static_cast<WPARAM>(use->Long()) : 0, 0);
    }
};

class TabControl;

// SHEET: a tab control whose TABs are pages of controls; the USE variable holds the
// number of the page shown (1 = the first).
class SheetControl final : public control {
public:
    using control::control;
    const char* TypeName() const override { return "SHEET"; }
    classinfo& Class() const override { return control_class(ControlClass::Sheet); }
    DWORD KindStyle() const override { return WS_CLIPSIBLINGS; }
    bool TakesFocus() const override { return true; }
    bool IsBackdrop() const override { return true; }
    int SetDefaultWidth() override { return 40 * char_width(*this); }
    int SetDefaultHeight() override { return 12 * char_height(*this); }
    void created() override {
        if (font()) SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font()), FALSE);
        if (use) {
            int page = use->Long();
            selected = page > 0 ? page - 1 : 0;
        }
    }
    void Display() override {
        if (!hwnd) return;
        if (use) {
            int page = use->Long();
            select(page > 0 ? page - 1 : 0);
        }
    }
    bool notify(UINT message, WPARAM, LPARAM lparam, LRESULT& result) override {
        if (message != WM_NOTIFY || reinterpret_cast<NMHDR*>(lparam)->code != TCN_SELCHANGE) return false;
        int page = static_cast<int>(SendMessageA(hwnd, TCM_GETCURSEL, 0, 0));
        select(page);
        if (use) use->Assign(static_cast<long>(page + 1));
        result = 0;
        return true;
    }
    // The page area in the window's client coordinates.
    RECT page_area() const {
        RECT area = pixels;
        SendMessageA(hwnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
        return area;
    }
    void select(int page) {
        int count = static_cast<int>(children.size());
        if (page < 0 || page >= count) page = 0;
        selected = page;
        SendMessageA(hwnd, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
        for (field* child : children)
            if (auto* inner = dynamic_cast<control*>(child)) inner->show(shows_children());
    }
    int selected = 0;
};

// TAB: one page of a SHEET. It lies over the sheet's page area and shows its controls
// only while it is the sheet's selected page.
class TabControl final : public control {
public:
    using control::control;
    const char* TypeName() const override { return "TAB"; }
    classinfo& Class() const override { return control_class(ControlClass::Tab); }
    DWORD KindStyle() const override { return WS_CLIPSIBLINGS; }
    DWORD KindExStyle() const override { return WS_EX_TRANSPARENT; }
    bool IsBackdrop() const override { return true; }
    bool shows_children() const override {
        auto* sheet = dynamic_cast<const SheetControl*>(parent);
        if (sheet && index() != sheet->selected) return false;
        return control::shows_children();
    }
    bool visible() const override {
        auto* sheet = dynamic_cast<const SheetControl*>(parent);
        return control::visible() && (!sheet || index() == sheet->selected);
    }
    bool Place(RECT& place) override {
        auto* sheet = dynamic_cast<SheetControl*>(parent);
        if (!sheet || !sheet->hwnd) return false;
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        std::string caption = text ? text : "";
        item.pszText = caption.data();
        SendMessageA(sheet->hwnd, TCM_INSERTITEMA, static_cast<WPARAM>(index()),
                     reinterpret_cast<LPARAM>(&item));
        if (index() == sheet->selected) SendMessageA(sheet->hwnd, TCM_SETCURSEL, index(), 0);
        place = sheet->page_area();
        return true;
    }
    void Display() override {
        for (field* child : children)
            if (auto* inner = dynamic_cast<control*>(child)) inner->Display();
    }
    void show(bool on) override {
        if (hwnd) ShowWindow(hwnd, on && visible() ? SW_SHOWNA : SW_HIDE);
        for (field* child : children)
            if (auto* inner = dynamic_cast<control*>(child)) inner->show(on && shows_children());
    }
    bool route(UINT message, WPARAM, LPARAM, LRESULT& result) override {
        if (message == WM_ERASEBKGND) {
            result = 1;
            return true;
        }
        if (message != WM_PAINT) return false;
        result = 0;
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return true;
    }

private:
    int index() const {
        int i = 0;
        for (field* sibling : parent->children) {
            if (sibling == this) return i;
            if (sibling->type == kTypeTab) ++i;
        }
        return 0;
    }
};

}  // namespace

control* make_control(screen& window, field* parent, const ControlSpec& spec) {
    switch (spec.type) {
    case kTypeStrString:
    case kTypeStringConst: return new StringControl(window, parent, spec);
    case kTypeImage: return new ImageControl(window, parent, spec);
    case kTypeRegion: return new RegionControl(window, parent, spec);
    case kTypeLine:
    case kTypeBox:
    case kTypeEllipse:
    case kTypePanel: return new ShapeControl(window, parent, spec);
    case kTypeEntry: return new EntryControl(window, parent, spec);
    case kTypeSpin: return new SpinControl(window, parent, spec);
    case kTypeText: return new TextControl(window, parent, spec);
    case kTypeButton: return new ButtonControl(window, parent, spec);
    case kTypePrompt: return new PromptControl(window, parent, spec);
    case kTypeOption:
    case kTypeGroupBox: return new GroupControl(window, parent, spec);
    case kTypeCheck: return new CheckControl(window, parent, spec);
    case kTypeRadio: return new RadioControl(window, parent, spec);
    case kTypeList: return new ListControl(window, parent, spec);
    case kTypeCombo:
    case kTypeDropList:
    case kTypeDropCombo: return new DropControl(window, parent, spec);
    case kTypeProgress: return new ProgressControl(window, parent, spec);
    case kTypeSheet: return new SheetControl(window, parent, spec);
    case kTypeTab: return new TabControl(window, parent, spec);
    case kTypeRichText: return new RichTextControl(window, parent, spec);
    default: return nullptr;
    }
}

}  // namespace t60
