// screen.cpp - window objects: the open request, opening with the thread's window stack
// and target, the unit scale, the Win32 window and its style, the timer, closing and
// the thread's block.
#include "window/screen.h"
#include <cstring>
#include <new>
#include <unordered_set>
#include "kernel/process_state.h"
#include "kernel/thread_context.h"
#include "t60runx.h"
#include "window/control.h"
#include "window/control_creator.h"
#include "window/frame_style.h"
#include "window/icons.h"
#include "window/window_classes.h"
#include "window/window_lock.h"
#include "window/window_open.h"
#include "window/window_events.h"

namespace t60 {

// Zero-initialized at namespace scope, so build_menu_bar stays null and Open builds no menu until
// the menu layer installs its function.
MenuHooks g_menu_hooks;
// Every option starts false or zero. The property setters change them for the whole process, and
// each open reads them afresh.
WindowOptions g_window_options;

namespace {

// Runtime errors of this layer.
constexpr int kErrorNoOwner = 510;
constexpr int kErrorApplicationActive = 526;
constexpr int kErrorApplicationFailed = 528;
constexpr int kErrorWindowFailed = 529;
constexpr int kErrorNoApplication = 530;
// Raised when an MDI child is opened on the same thread that owns the APPLICATION frame.
constexpr int kErrorMdiOnFrameThread = 532;
constexpr int kErrorMdiFailed = 533;
constexpr int kErrorAlreadyOpen = 535;

constexpr uint32_t kAttributeSized = 0x800;      // queue Sized at open
constexpr uint32_t kAttributes2Option = 0x4;     // set on every window by an option
// The one timer id every window uses. Close kills the timer by the same id.
constexpr UINT kTimerId = 1;

// The APPLICATION frame of the process, guarded by the window lock.
screen* g_application;

// Each screen::Open copies the new window's scale here, so reference_scale follows the last window
// opened. g_reference_set tells whether any window has opened yet.
UnitScale g_reference_scale;
bool g_reference_set;

// Reports the code with no extra text. Callers return right after it, so a failed step leaves the
// object as far as it got.
void runtime_error(int code) { Tsl$rterr(code, nullptr); }

// --- the thread's block, and the kernel's hooks into it

void close_down_block(void* object) {
    auto* block = static_cast<WindowBlock*>(object);
    // Walks from the top down to the bottom of the stack. Closing the bottom window makes
    // close_window close every window above it first, so the whole stack goes.
    screen* bottom = block->top;
    while (bottom && bottom->below) bottom = bottom->below;
    if (bottom) close_window(bottom);
}

// The thread is ending: its windows close with it (on the thread itself; another
// thread cannot destroy them, and they go with the thread anyway).
void destroy_block(void* object) {
    auto* block = static_cast<WindowBlock*>(object);
    // Windows are closed only on their owning thread; close_window itself returns without acting
    // for a window of another thread.
    if (block->thread_id == GetCurrentThreadId()) close_down_block(block);
    // Any window still linked loses its block pointer, so none refers to the block deleted next.
    for (screen* window = block->top; window; window = window->below) window->block = nullptr;
    delete block;
}

bool block_may_suspend(void* object) {
    auto* block = static_cast<WindowBlock*>(object);
    WindowLockGuard lock;
    // A thread that owns the APPLICATION frame may not be suspended. The check holds the window
    // lock because g_application is shared between threads.
    return !(g_application && g_application->block == block);
}

HWND block_live_window(void* object) {
    auto* block = static_cast<WindowBlock*>(object);
    // Returns the first window on the stack, top first, whose Win32 window still exists, or null
    // when none does.
    for (screen* window = block->top; window; window = window->below)
        if (window->hwnd && IsWindow(window->hwnd)) return window->hwnd;
    return nullptr;
}

// The hooks are installed once per process, by the first thread that makes a block, so they are
// set before the kernel has any block to call them with.
INIT_ONCE g_hooks_once = INIT_ONCE_STATIC_INIT;
BOOL CALLBACK install_hooks(PINIT_ONCE, PVOID, PVOID*) {
    g_window_hooks.close_down = close_down_block;
    g_window_hooks.destroy = destroy_block;
    g_window_hooks.may_suspend = block_may_suspend;
    g_window_hooks.live_window = block_live_window;
    return TRUE;
}

// --- reading the record

std::string record_text(const ResourceImage& image, uint32_t offset) {
    std::string_view text;
    // An offset of 0 means no text. An offset that cannot be read also gives an empty string.
    return offset && image.text(offset, &text) ? std::string(text) : std::string();
}

AString record_atom(const ResourceImage& image, uint32_t offset) {
    std::string_view text;
    // Returns null rather than an empty atom when the record gives no text, so callers can test
    // the pointer.
    if (!offset || !image.text(offset, &text)) return nullptr;
    return intern_text(text.data(), text.size());
}

// The window's font: the record's typeface, size and weight; "MS Sans Serif" 8 when
// the record gives none. Style bits above the weight: 0x1000 italic, 0x2000 underline,
// 0x4000 strike-out.
HFONT make_font(const ResourceImage& image, uint32_t font_record) {
    std::string typeface = "MS Sans Serif";
    int points = 8;
    int weight = FW_NORMAL;
    bool italic = false, underline = false, strike = false;
    FontRecord font;
    if (font_record && image.read(font_record, &font)) {
        std::string face = record_text(image, font.typeface);
        if (!face.empty()) typeface = face;
        // A size of 0, or the not-given marker, keeps the default 8 points.
        if (font.points && font.points != kFontNotGiven) points = static_cast<int>(font.points);
        if (font.style != kFontNotGiven) {
            // The low 12 bits are the weight, and 0 there keeps FW_NORMAL. For example, a style of
            // 0x12BC gives weight 0x2BC = 700 (bold) plus italic.
            if (font.style & 0xFFF) weight = static_cast<int>(font.style & 0xFFF);
            italic = font.style & 0x1000;
            underline = font.style & 0x2000;
            strike = font.style & 0x4000;
        }
    }
    // A negative height asks for a character height: 8 points at 96 pixels per inch give
    // -MulDiv(8, 96, 72) = -11 pixels.
    return CreateFontA(-MulDiv(points, screen_pixels_per_inch_y(), 72), 0, 0, 0, weight, italic, underline, strike,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, typeface.c_str());
}

void dispatch_pending_paints() {
    // A window that never validates its area would keep WM_PAINT pending for ever; the
    // bound keeps a close from waiting on it.
    MSG message;
    for (int i = 0; i < 256 && PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i)
        DispatchMessageA(&message);
}

}  // namespace

// --- the open request

PendingOpen::PendingOpen(const char* key, const char* label, va_list addresses) : key_(key ? key : "") {
    // This is the MAKEINTRESOURCE convention: the pointer's integer value is kept as the record
    // offset, and label_ stays empty.
    if (reinterpret_cast<uintptr_t>(label) < 0x10000) {
        direct_record_ = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(label));
    } else {
        label_ = label;
    }
    while (void* address = va_arg(addresses, void*)) addresses_.push_back(address);
}

// --- the thread's window block

WindowBlock* existing_window_block() {
    // Never makes a block. Returns null when the thread has none yet or is unknown to the runtime.
    ThreadContext* context = current_context();
    return context ? static_cast<WindowBlock*>(context->window_system) : nullptr;
}

WindowBlock* thread_window_block() {
    ThreadContext* context = current_context();
    if (!context) return nullptr;
    if (!context->window_system) {
        InitOnceExecuteOnce(&g_hooks_once, install_hooks, nullptr, nullptr);
        auto* block = new WindowBlock;
        // The recorded id lets close_window and destroy_block tell whether they run on the owning
        // thread.
        block->thread_id = GetCurrentThreadId();
        context->window_system = block;
    }
    return static_cast<WindowBlock*>(context->window_system);
}

// --- window objects

namespace {

// The window objects that exist, for live_window. Made on first use and never
// destroyed, so that objects deleted during the process's ending still find it.
struct LiveWindows {
    SRWLOCK lock = SRWLOCK_INIT;
    std::unordered_set<const void*> objects;
};

LiveWindows& live_windows() {
    static LiveWindows* windows = new LiveWindows;
    return *windows;
}

}  // namespace

screen* live_window(const void* handle) {
    if (!handle) return nullptr;
    LiveWindows& live = live_windows();
    // Lookups share the lock and run side by side; constructors and destructors take it
    // exclusively.
    AcquireSRWLockShared(&live.lock);
    bool found = live.objects.count(handle) != 0;
    ReleaseSRWLockShared(&live.lock);
    // The handle is only compared, never dereferenced, until it is found in the set; only then is
    // it returned as an object.
    return found ? static_cast<screen*>(const_cast<void*>(handle)) : nullptr;
}

screen::screen(WindowKind kind, PendingOpen request) : kind_(kind), request_(std::move(request)) {
    LiveWindows& live = live_windows();
    AcquireSRWLockExclusive(&live.lock);
    // Entered before anything else happens, so live_window accepts the object from construction
    // on.
    live.objects.insert(this);
    ReleaseSRWLockExclusive(&live.lock);
}

screen::~screen() {
    LiveWindows& live = live_windows();
    AcquireSRWLockExclusive(&live.lock);
    // Taken out of the set first, so live_window refuses the object while it is torn down. The
    // qualified call makes plain that, inside a destructor, only screen's Close runs.
    live.objects.erase(this);
    ReleaseSRWLockExclusive(&live.lock);
    if (open) screen::Close();
    // Controls still held are deleted here; after a Close, children is already empty.
    for (field* child : children) delete child;
    if (font) DeleteObject(font);
    if (own_brush) DeleteObject(own_brush);
    // The loop's per-window storage is freed last, after Close has discarded the queued events.
    free_events(*this);
}

screen* make_window_object(WindowKind kind, PendingOpen request) {
    switch (kind) {
    case WindowKind::mdi_child: return new mdichild(std::move(request));
    case WindowKind::application: return new appframe(std::move(request));
    case WindowKind::report: return new reportscreen(std::move(request));
    // WindowKind::window and any other kind without a class of its own become a plain screen.
    default: return new screen(kind, std::move(request));
    }
}

screen* application_frame() {
    WindowLockGuard lock;
    return g_application;
}

UnitScale reference_scale() {
    if (!g_reference_set) {
        // Before any window has opened, a scale is measured in dialog units from MS Sans Serif 8
        // at 96 pixels per inch. This happens on each call and is not stored.
        HFONT font = CreateFontA(-MulDiv(8, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                 "MS Sans Serif");
        UnitScale scale = make_unit_scale(kUnitDialog, false, false, measure_unit_source(font));
        DeleteObject(font);
        return scale;
    }
    return g_reference_scale;
}

LRESULT screen::default_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Plain windows use DefWindowProcA. MDI children and the frame override this with the MDI
    // defaults.
    return DefWindowProcA(window, message, wparam, lparam);
}

// The runtime's own handling of top-level messages: a table that the event loop
// extends. Controls' notifications reach their objects.
bool screen::route(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    // The event loop's table is asked first. Only the messages it leaves reach the colour,
    // background and notification handling below.
    if (route_event_message(*this, message, wparam, lparam, result)) return true;
    if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN || message == WM_CTLCOLOREDIT ||
        message == WM_CTLCOLORLISTBOX) {
        // Colours the program gave the control come first.
        control* about = control_of(reinterpret_cast<HWND>(lparam));
        // Statics and buttons stand on the window's face. Edits and list boxes pass on_face false
        // to the control.
        bool on_face = message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN;
        if (about && about->paint_colours(reinterpret_cast<HDC>(wparam), on_face, result)) return true;
    }
    if (message == WM_CTLCOLORSTATIC || message == WM_CTLCOLORBTN) {
        // Labels, buttons and frames stand on the window's face, as in dialogs: its own
        // colour when the program gave it one.
        LOGBRUSH face = {};
        // The colour is read back from the brush itself. With no own brush, or one that cannot be
        // read, the system button-face colour is used.
        if (!own_brush || !GetObjectA(own_brush, sizeof face, &face)) face.lbColor = GetSysColor(COLOR_BTNFACE);
        SetBkColor(reinterpret_cast<HDC>(wparam), face.lbColor);
        SetTextColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_BTNTEXT));
        result = reinterpret_cast<LRESULT>(own_brush ? own_brush : GetSysColorBrush(COLOR_BTNFACE));
        return true;
    }
    // Without an own brush the message falls through to false, and the default procedure erases.
    if (message == WM_ERASEBKGND && own_brush) {
        RECT area;
        GetClientRect(hwnd, &area);
        FillRect(reinterpret_cast<HDC>(wparam), &area, own_brush);
        result = 1;
        return true;
    }
    if (message == WM_NOTIFY) {
        // A control's helper window (a SPIN's arrows) carries its control as a property.
        auto* header = reinterpret_cast<NMHDR*>(lparam);
        control* about = control_of(header->hwndFrom);
        // A helper window is not itself a control. If it is a direct child of this window, its
        // property names the control it belongs to.
        if (!about && GetParent(header->hwndFrom) == hwnd)
            about = static_cast<control*>(GetPropA(header->hwndFrom, kObjectProperty));
        // When a control is found, its answer alone decides whether the message counts as handled.
        if (about) return about->notify(message, wparam, lparam, result);
    } else if (message == WM_COMMAND && lparam) {
        if (control* about = control_of(reinterpret_cast<HWND>(lparam)))
            return about->notify(message, wparam, lparam, result);
    }
    return false;
}

control* screen::find_control(int32_t wanted) const {
    struct Search {
        int32_t feq;
        control* found;
    } search = {wanted, nullptr};
    // A non-capturing lambda converts to the plain function pointer each_control takes, so the
    // search state travels through context. The first control in record order with that feq wins,
    // and later duplicates are never returned.
    each_control([](control& c, void* context) {
        auto* s = static_cast<Search*>(context);
        if (!s->found && c.feq == s->feq) s->found = &c;
    }, &search);
    return search.found;
}

namespace {
void visit_fields(const std::vector<field*>& fields, void (*visit)(control&, void*), void* context) {
    for (field* f : fields) {
        // Depth first: a container is visited before what it holds. Fields that are not controls
        // are skipped, but their children are still walked.
        if (auto* c = dynamic_cast<control*>(f)) visit(*c, context);
        visit_fields(f->children, visit, context);
    }
}
}  // namespace

void screen::each_control(void (*visit)(control&, void*), void* context) const {
    visit_fields(children, visit, context);
}

// Steps shared by the kinds: the record, the stack, the scale; then the kind's frame,
// the timer, the first events and the controls.
void screen::Open(screen* owner_window) {
    // An already-open window is refused with 535 before anything is touched.
    if (open) return runtime_error(kErrorAlreadyOpen);
    WindowBlock* thread_block = thread_window_block();
    // The block is null when the thread is unknown to the runtime.
    if (!thread_block) return runtime_error(kErrorWindowFailed);
    // The window lock is held for the rest of the open, through making the Win32 window and the
    // controls.
    WindowLockGuard lock;

    WindowStructure structure;
    if (!locate_window(*this, &structure)) return;   // 502 reported
    base = structure.base;
    base_size = structure.size;
    record = structure.record;
    const ResourceImage image = structure.image();
    WindowRecord window_record;
    if (!image.read(record, &window_record)) return runtime_error(502);
    attributes = window_record.attributes;
    x = window_record.position.x;
    y = window_record.position.y;
    width = window_record.position.width;
    height = window_record.position.height;
    // The option adds bit 2 to every window's second word. For example, a record word of 0x1
    // becomes 0x5.
    attributes2 = window_record.attributes2 | (g_window_options.attributes2_bit2 ? kAttributes2Option : 0);
    // The timer is kept in hundredths of a second. SetTimer below takes milliseconds, timer * 10,
    // so 50 gives 500 ms.
    timer = window_record.timer;
    std::string title = record_text(image, window_record.title);
    message = record_atom(image, window_record.common.message);
    help = record_atom(image, window_record.common.string3);
    std::string_view icon_text;
    // icon_given records that the record names an icon, whether or not loading succeeds. The frame
    // style depends on it.
    icon_given = window_record.icon && image.resource_name(window_record.icon, &icon_text) &&
                 !icon_text.empty();
    // A name whose first byte is 0xFF is still loaded but is not kept as icon_name.
    if (icon_given && static_cast<unsigned char>(icon_text[0]) != 0xFF)
        icon_name = intern_text(icon_text.data(), icon_text.size());
    icon = icon_given ? load_named_icon(icon_text) : nullptr;

    block = thread_block;
    below = thread_block->top;
    // Pushed before the frame is made, so the new window is top, target and active while its frame
    // and controls are made. below links to the previous top.
    thread_block->top = this;
    thread_block->target = this;
    thread_block->active = this;
    owner = owner_window;

    font = make_font(image, window_record.font);
    metrics = measure_unit_source(font);
    // The scale comes from the window's own font metrics and unit bits. It becomes the process's
    // reference scale at once.
    scale = make_unit_scale(attributes, false, g_window_options.points_for_windows, metrics);
    g_reference_scale = scale;
    g_reference_set = true;

    // The menu is built only when the hook is installed and the record has a bar. has_menu_bar
    // still follows the record, so the frame style allows for a bar even with no menu.
    if (g_menu_hooks.build_menu_bar && window_record.menu_bar)
        menu = g_menu_hooks.build_menu_bar(*this, image, window_record.menu_bar);
    has_menu_bar = window_record.menu_bar != 0;
    // make_frame has already reported the error when it fails.
    if (!make_frame(owner_window, title)) return;
    if (icon) SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    if (timer) SetTimer(hwnd, kTimerId, timer * 10, nullptr);
    // open becomes true only once the Win32 window exists.
    open = true;
    ever_opened = true;

    // OpenWindow is queued first. Sized follows only for records with the 0x800 attribute whose
    // window was not created minimized.
    post_event(*this, event_code(kEvOpenWindow), nullptr);
    if ((attributes & kAttributeSized) && !(GetWindowLongA(hwnd, GWL_STYLE) & WS_MINIMIZE))
        post_event(*this, event_code(kEvSized), nullptr);
    // Controls come last, after the first events are queued, still within the window lock.
    create_controls(*this, structure);
}

namespace {

// Where a window given in the record's units lies, as CreateWindowEx takes it: the
// record's width and height are the client area's, and its x and y place the client
// area (relative to the owner's client area when there is an owner, else to the
// screen), as dialog templates do. What the record does not give is left to the
// system's defaults; a window without a caption is a pop-up, for which the system has
// none, so it gets half the work area, centred.
struct Placement {
    int x, y, cx, cy;
};

Placement place_frame(const screen& window, DWORD style, DWORD ex_style, bool menu, HWND relative_to) {
    const UnitScale& scale = window.scale;
    // AdjustWindowRectEx grows the client rectangle into the outer one. outer.left and outer.top
    // come out negative by the border and caption, so adding them to the client origin gives the
    // outer origin.
    RECT client = {0, 0, scale.to_pixels_x(window.width), scale.to_pixels_y(window.height)};
    RECT outer = client;
    AdjustWindowRectEx(&outer, style, menu, ex_style);
    Placement place = {CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    bool popup = style & WS_POPUP;
    RECT work = {0, 0, 0, 0};
    if (popup) SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // The record's size is used only when both width and height are given. Otherwise the system
    // default applies, except for pop-ups.
    if (window.width != kNotGiven && window.height != kNotGiven) {
        place.cx = outer.right - outer.left;
        place.cy = outer.bottom - outer.top;
    } else if (popup) {
        // For example, a 1920x1040 work area gives a 960x520 pop-up.
        place.cx = (work.right - work.left) / 2;
        place.cy = (work.bottom - work.top) / 2;
    }
    if (window.x != kNotGiven && window.y != kNotGiven) {
        POINT origin = {scale.to_pixels_x(window.x), scale.to_pixels_y(window.y)};
        // With an owner, the record's origin is relative to the owner's client area, turned into
        // screen coordinates.
        if (relative_to) ClientToScreen(relative_to, &origin);
        place.x = origin.x + outer.left;
        place.y = origin.y + outer.top;
    } else if (popup) {
        // Centred in the work area: with the 1920x1040 area and a 960x520 size, x = 480 and y =
        // 260 from the work area's corner.
        place.x = work.left + (work.right - work.left - place.cx) / 2;
        place.y = work.top + (work.bottom - work.top - place.cy) / 2;
    }
    return place;
}

}  // namespace

bool screen::make_frame(screen* owner_window, const std::string& title) {
    FrameRecord record_bits = {attributes2, icon_given, !title.empty(), has_menu_bar,
                               kind() == WindowKind::mdi_child};
    FrameStyle frame = frame_style(record_bits);
    DWORD style = frame.style;
    mdi_maximized = frame.mdi_maximized;
    // A style without a full caption becomes a pop-up. MDI children are the exception and stay
    // children of the MDI client.
    if ((style & WS_CAPTION) != WS_CAPTION && kind() != WindowKind::mdi_child) style |= WS_POPUP;
    classinfo& info = frame_class(kind() == WindowKind::application ? FrameClass::Application
                                  : kind() == WindowKind::mdi_child  ? FrameClass::MdiChild
                                                            : FrameClass::Window);
    // Each kind has its own failure code: 528 for the APPLICATION frame, 533 for MDI children, and
    // 529 otherwise.
    int error = kind() == WindowKind::application ? kErrorApplicationFailed
              : kind() == WindowKind::mdi_child    ? kErrorMdiFailed
                                          : kErrorWindowFailed;
    if (!info.init() || !register_runtime_classes()) {
        runtime_error(error);
        return false;
    }
    HWND parent = owner_window ? owner_window->hwnd : nullptr;
    if (kind() == WindowKind::mdi_child) {
        // mdichild::Open has checked, under the lock, that the frame and its client exist. The
        // child is made in that client, with the object as the creation data.
        screen* frame_window = g_application;
        Placement place = place_frame(*this, style, 0, false, nullptr);
        hwnd = CreateMDIWindowA(info.class_name(), title.c_str(), style, place.x, place.y, place.cx,
                                place.cy, frame_window->client, g_process.library_instance,
                                reinterpret_cast<LPARAM>(this));
    } else {
        // Here the menu decides whether AdjustWindowRectEx allows for a menu bar, and the owner's
        // client area is the origin.
        Placement place = place_frame(*this, style, 0, menu != nullptr, parent);
        hwnd = CreateWindowExA(0, info.class_name(), title.c_str(), style, place.x, place.y, place.cx,
                               place.cy, parent, menu, g_process.library_instance, this);
    }
    if (!hwnd) {
        runtime_error(error);
        return false;
    }
    return true;
}

void screen::close_controls() {
    // The Win32 windows go with their parent; the objects after them.
    std::vector<field*> fields;
    // The swap empties children before any field is deleted, so nothing reached during deletion
    // walks a half-deleted list.
    fields.swap(children);
    for (field* f : fields) delete f;
    // focus pointed into the deleted controls.
    focus = nullptr;
}

// Off the stack first, so that whatever the destruction sends finds the window gone.
void screen::Close() {
    // Closing a closed window does nothing, so Close may be reached again from the destructor or
    // close_window.
    if (!open) return;
    open = false;
    if (block) {
        // The window is unlinked from anywhere in the stack: either the top moves down, or the
        // window above is linked past this one.
        if (block->top == this) {
            block->top = below;
        } else {
            for (screen* above = block->top; above; above = above->below)
                if (above->below == this) {
                    above->below = below;
                    break;
                }
        }
        // Target and active fall back to the new top, which may be null.
        if (block->target == this) block->target = block->top;
        if (block->active == this) block->active = block->top;
    }
    below = nullptr;
    HWND window = hwnd;
    if (window) {
        // The timer is killed before the window it belongs to is destroyed.
        if (timer) KillTimer(window, kTimerId);
        DestroyWindow(window);
    }
    hwnd = nullptr;
    menu = nullptr;
    // The control objects go after DestroyWindow has already taken their Win32 windows.
    close_controls();
    if (font) DeleteObject(font);
    font = nullptr;
    // The icon belongs to the icons' table, so it is only forgotten, not destroyed.
    icon = nullptr;
    discard_events(*this);
}

// --- MDI children

void mdichild::Open(screen* owner_window) {
    if (open) return runtime_error(kErrorAlreadyOpen);
    {
        WindowLockGuard lock;
        // Both checks run under the lock: the frame must be open with its client, and the child
        // must come from a thread other than the frame's. The scope releases the lock before
        // screen::Open takes it again.
        if (!g_application || !g_application->client) return runtime_error(kErrorNoApplication);
        if (g_application->block && g_application->block->thread_id == GetCurrentThreadId())
            return runtime_error(kErrorMdiOnFrameThread);
    }
    screen::Open(owner_window);
}

LRESULT mdichild::default_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Messages the runtime leaves go to the MDI child default procedure.
    return DefMDIChildProcA(window, message, wparam, lparam);
}

// --- the APPLICATION frame

void appframe::Open(screen* owner_window) {
    if (open) return runtime_error(kErrorAlreadyOpen);
    {
        WindowLockGuard lock;
        // g_application is claimed under the lock before the open, so a second frame is refused
        // with 526 even while the first is still opening.
        if (g_application) return runtime_error(kErrorApplicationActive);
        g_application = this;
    }
    screen::Open(owner_window);
    // A null hwnd means screen::Open failed and has reported it, so no client is made.
    if (!hwnd) return;
    // No window menu is given; MDI children get command ids from 0xFF00 upwards.
    CLIENTCREATESTRUCT clients = {nullptr, 0xFF00};
    client = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                             WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0, 0, 0, 0,
                             hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(0xCAC)),
                             g_process.library_instance, &clients);
    if (!client) return runtime_error(kErrorApplicationFailed);
    RECT area;
    GetClientRect(hwnd, &area);
    // The client is sized to fill the frame's client area, without a repaint now.
    MoveWindow(client, 0, 0, area.right, area.bottom, FALSE);
}

void appframe::Close() {
    if (!open) return;
    screen::Close();
    client = nullptr;
    WindowLockGuard lock;
    // g_application is cleared only if it still names this frame.
    if (g_application == this) g_application = nullptr;
}

LRESULT appframe::default_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // DefFrameProcA needs the client to pass MDI messages on to it.
    return DefFrameProcA(window, client, message, wparam, lparam);
}

// --- reports

void reportscreen::Open(screen* owner_window) {
    if (open) return runtime_error(kErrorAlreadyOpen);
    WindowLockGuard lock;
    WindowStructure structure;
    if (!locate_window(*this, &structure)) return;
    base = structure.base;
    base_size = structure.size;
    record = structure.record;
    const ResourceImage image = structure.image();
    WindowRecord report_record;
    if (!image.read(record, &report_record)) return runtime_error(502);
    // Only the unit bits are kept. The scale below is made in report mode (second argument true),
    // and a report gets no stack place, no events and no controls.
    attributes = report_record.attributes & kUnitBits;
    font = make_font(image, report_record.font);
    metrics = measure_unit_source(font);
    scale = make_unit_scale(attributes, true, g_window_options.points_for_windows, metrics);
    classinfo& info = runtime_class(RuntimeClass::Report);
    if (!register_runtime_classes()) return runtime_error(kErrorWindowFailed);
    // The window is a hidden, zero-size pop-up, owned by the owner's Win32 window when there is
    // one.
    hwnd = CreateWindowExA(0, info.class_name(), nullptr, WS_POPUP, 0, 0, 0, 0,
                           owner_window ? owner_window->hwnd : nullptr, nullptr,
                           g_process.library_instance, nullptr);
    if (!hwnd) return runtime_error(kErrorWindowFailed);
    // The object travels as a window property rather than as creation data.
    SetPropA(hwnd, kObjectProperty, this);
    // The report records its thread's block but is not pushed on the stack, so closing other
    // windows never closes it.
    block = thread_window_block();
    open = true;
    ever_opened = true;
}

void reportscreen::Close() {
    // With no stack place, events or controls, a report's close only destroys its window and its
    // font.
    if (!open) return;
    open = false;
    if (hwnd) DestroyWindow(hwnd);
    hwnd = nullptr;
    if (font) DeleteObject(font);
    font = nullptr;
}

void open_owned(screen* window, screen* owner_window) {
    // Reports and closed windows cannot own. A null window passes the owner check and is then
    // ignored.
    if (!owner_window || owner_window->is_report() || !owner_window->open) return runtime_error(kErrorNoOwner);
    if (window) window->Open(owner_window);
}

// --- closing

void close_window(screen* window) {
    if (!window || !window->open) return;
    WindowBlock* block = window->block;
    // A window of another thread is left alone, since Win32 destroys windows only on the thread
    // that made them.
    if (block && block->thread_id != GetCurrentThreadId()) return;
    WindowLockGuard lock;
    if (window->is_report()) {
        window->Close();
    } else {
        while (block && block->top && block->top != window) block->top->Close();
        window->Close();
    }
    // Pending paints are dispatched unless the window's second attribute word has
    // kFrameNoPaintFlush.
    if (!(window->attributes2 & kFrameNoPaintFlush)) dispatch_pending_paints();
}

}  // namespace t60
