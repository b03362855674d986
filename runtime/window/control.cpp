// control.cpp - control objects: creation with the style, group and tab-stop rules,
// default sizes, showing the USE variable through the picture, and deletion.
#include "window/control.h"
#include <cstring>
#include "kernel/process_state.h"
#include "t60runx.h"
#include "values/stack/value_stack_access.h"
#include "values/typed_variables/typed_variables.h"
#include "window/screen.h"

namespace t60 {

// The label is interned from the record's text; a record without one leaves use_label null.
field::field(screen& window, field* parent, const ControlSpec& spec)
    : type(spec.type), feq(spec.feq), attributes(spec.attributes), window(&window),
      parent(parent),
      use_label(spec.use_label ? intern_text(spec.use_label, std::strlen(spec.use_label)) : nullptr) {}

field::~field() {
    // This runs after a derived destructor's body, so a container's Win32 window is destroyed
    // before those of the fields it owns. Each child then deletes its own children in turn.
    for (field* child : children) delete child;
}

control::control(screen& window, field* parent, const ControlSpec& spec)
    : field(window, parent, spec), x(spec.x), y(spec.y), width(spec.width), height(spec.height),
      text(spec.text), picture_text(spec.picture), use(spec.use),
      default_button(spec.default_button), from_record(spec.from_record) {
    // An empty picture string is handed on as null, the same as no picture at all.
    picture.Init(picture_text && *picture_text ? picture_text : nullptr);
    if (spec.in_tool_bar) flags |= kInToolBar;
}

control::~control() {
    // The Win32 window goes first: its last messages still reach this object.
    if (hwnd) DestroyWindow(hwnd);
    // The USE variable came from the spec and is owned by the control, so it is released here and
    // nowhere else.
    if (use) release_ufo(use);
    if (own_font) DeleteObject(own_font);
    if (own_brush) DeleteObject(own_brush);
}

void delete_field(field* object) { delete object; }

namespace {

// The controls of the window or container that holds `object`, in record order.
const std::vector<field*>& siblings_of(const field& object) {
    return object.parent ? object.parent->children : object.window->children;
}

[[noreturn]] void system_error_and_exit(HWND owner) {
    // The error code is read first, before any later call can overwrite it. If the system has no
    // text for the code, the box shows "Error <code>".
    DWORD code = GetLastError();
    char text[512] = "";
    if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                        text, sizeof text, nullptr))
        wsprintfA(text, "Error %lu", code);
    MessageBoxA(owner, text, "System Error", MB_OK | MB_ICONSTOP);
    // The process is marked halted before it exits with status 2.
    InterlockedExchange(&g_process.halted, 1);
    t60_exit(2);
}

}  // namespace

void control::create(DWORD style, DWORD ex_style) {
    classinfo& info = Class();
    // If the kind's window class cannot be registered, the process ends.
    if (!info.init()) system_error_and_exit(window->hwnd);
    style |= KindStyle();
    ex_style |= KindExStyle();

    // This finds the nearest earlier sibling in the same sequence (tool bar or not). For example,
    // with children [tb1, tb2, entry1], both tool-bar controls are skipped for entry1, so previous
    // stays null and entry1 starts a group. A sibling that is not a control is never skipped.
    const std::vector<field*>& siblings = siblings_of(*this);
    field* previous = nullptr;
    // The tool bar's controls are a sequence of their own: the window's first control
    // starts a group even when the tool bar's come before it.
    for (field* sibling : siblings) {
        if (sibling == this) break;
        auto* other = dynamic_cast<control*>(sibling);
        if (other && (other->flags & kInToolBar) != (flags & kInToolBar)) continue;
        previous = sibling;
    }
    // A control starts a group when it is the first of its sequence or comes right after a TAB.
    if (!previous || previous->type == kTypeTab) style |= WS_GROUP;
    if (TakesFocus()) style |= WS_TABSTOP;
    // Screener mode 2 or the SKIP attribute removes the tab stop, and kNoTabStop records that it
    // was removed.
    if (g_window_options.screener_mode == 2 || (attributes & kControlSkip)) {
        style &= ~WS_TABSTOP;
        flags |= kNoTabStop;
    }
    // A control made at run time is always created hidden. kMarkedHidden then keeps show() from
    // showing it.
    if (!from_record) {
        style &= ~WS_VISIBLE;
        flags |= kMarkedHidden;
    } else if (visible() && (!parent || parent->shows_children())) {
        style |= WS_VISIBLE;
    } else {
        style &= ~WS_VISIBLE;
    }
    if (!enabled()) style |= WS_DISABLED;

    RECT place;
    // Place returns true only for a kind that sets its own place in pixels, such as a TAB.
    if (!Place(place)) {
        const UnitScale& scale = window->scale;
        place.left = scale.to_pixels_x(x);
        place.top = scale.to_pixels_y(y);
        int cx, cy;
        // kNotGiven flags the side as defaulted and lets the kind size it.
        if (width == kNotGiven) {
            flags |= kDefaultWidth;
            cx = SetDefaultWidth();
        } else {
            cx = scale.to_pixels_x(width);
        }
        if (height == kNotGiven) {
            flags |= kDefaultHeight;
            cy = SetDefaultHeight();
        } else {
            cy = scale.to_pixels_y(height);
        }
        // The band offset is added after conversion to pixels. For example, a band of 30 and a y
        // of 10 pixels give a top of 40.
        place.top += band_offset();
        place.right = place.left + cx;
        place.bottom = place.top + cy;
        AdjustPlace(place);
    }
    pixels = place;
    // The control ID is feq + 0x4000, and `this` is passed as the creation parameter.
    // CreationHeight lets a drop-down kind be created taller than it is shown.
    HWND created_window = CreateWindowExA(
        ex_style, info.class_name(), nullptr, style | WS_CHILD, place.left, place.top, place.right - place.left,
        CreationHeight(place.bottom - place.top), window->hwnd,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(feq + kControlIdBase)),
        g_process.library_instance, this);
    if (!created_window) system_error_and_exit(window->hwnd);
    // hwnd is set only once creation has succeeded. created() then applies the font and does the
    // first display.
    hwnd = created_window;
    created();
}

HFONT control::font() const { return own_font ? own_font : window->font; }

int32_t control::band_offset() const { return (flags & kInToolBar) ? 0 : window->tool_bar_band; }

SIZE control::text_extent(const char* shown) const {
    SIZE size = {0, 0};
    MeasuringDC measuring(font());
    HDC dc = measuring.get();
    if (!dc) return size;
    // Empty text gives zero width but still one line's height.
    if (shown && *shown) {
        RECT box = {0, 0, 0, 0};
        DrawTextA(dc, shown, -1, &box, DT_CALCRECT | DT_SINGLELINE);
        size.cx = box.right;
        size.cy = box.bottom;
    } else {
        TEXTMETRICA metrics;
        GetTextMetricsA(dc, &metrics);
        size.cy = metrics.tmHeight;
    }
    return size;
}

// A kind without its own rule is as large as its text.
int control::SetDefaultWidth() { return text_extent(text).cx; }
int control::SetDefaultHeight() { return text_extent(text).cy; }

std::string control::use_text() const {
    if (!use) return std::string();
    // The variable pushes its value onto the thread's stack, where it is popped as a string.
    use->Push();
    DynStr value = pop_dynstr(thread_stack());
    std::string shown;
    if (picture.valid() && picture_text) {
        char out[PicDesc::kMaxCells];
        // The value is formatted through the picture into a buffer of at most kMaxCells
        // characters.
        int length = picture.StoreText(out, static_cast<size_t>(picture.width()), value.c_str(),
                                       value.length());
        shown.assign(out, static_cast<size_t>(length));
    } else {
        shown.assign(value.c_str(), value.length());
    }
    size_t end = shown.find_last_not_of(' ');
    // A value of all blanks becomes empty. For example, "   12.50  " becomes "   12.50", and with
    // a numeric picture the leading blanks then go as well, leaving "12.50".
    shown.erase(end == std::string::npos ? 0 : end + 1);
    // A number's leading blanks only right-align it within the picture's width; the
    // control aligns it to the right itself (right_aligned()).
    if (right_aligned()) shown.erase(0, shown.find_first_not_of(' ') == std::string::npos
                                             ? shown.size() : shown.find_first_not_of(' '));
    return shown;
}

bool control::right_aligned() const {
    return picture_text && picture.valid() &&
           (picture.pic_class() == kPicNumeric || picture.pic_class() == kPicScientific);
}

void control::Display() {
    if (!hwnd) return;
    if (use) SetWindowTextA(hwnd, use_text().c_str());
    else SetWindowTextA(hwnd, text ? text : "");
}

void control::Update() {
    if (!hwnd || !use) return;
    int length = GetWindowTextLengthA(hwnd);
    // The buffer has room for the terminator. The string is then cut to the count actually copied.
    std::string shown(static_cast<size_t>(length) + 1, '\0');
    length = GetWindowTextA(hwnd, shown.data(), length + 1);
    shown.resize(static_cast<size_t>(length));
    ValueStack& stack = thread_stack();
    if (picture.valid() && picture_text) {
        // A number was shown without the blanks that right-align it in the picture's
        // cells; they go back in front before the cells are read.
        size_t width = static_cast<size_t>(picture.width());
        // For example, "12.50" with a picture width of 8 becomes "   12.50" again.
        if (right_aligned() && shown.size() < width) shown.insert(0, width - shown.size(), ' ');
        picture.PushDeformatted(stack, shown.data(), shown.size());
    } else {
        push_copy(stack, shown.data(), static_cast<uint32_t>(shown.size()));
    }
    // Pop takes the deformatted or copied value from the stack into the USE variable.
    use->Pop();
}

// The base kind handles no messages and no notifications.
bool control::route(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
bool control::notify(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

void control::created() {
    // The font is set without a redraw; Display then shows the first value.
    if (font()) SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font()), FALSE);
    Display();
}

void control::show(bool on) {
    // A control marked hidden at run time is left hidden. Its children still follow the call,
    // shown only while this control shows its children.
    if (hwnd && visible() && !(flags & kMarkedHidden)) ShowWindow(hwnd, on ? SW_SHOWNA : SW_HIDE);
    for (field* child : children)
        if (auto* inner = dynamic_cast<control*>(child)) inner->show(on && shows_children());
}

}  // namespace t60
