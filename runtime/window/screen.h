// screen.h - window objects (plain windows, MDI children, APPLICATION frames, reports):
// what Tsl$pwopen and its siblings make and the open request they keep, opening them
// with the thread's stack of open windows, closing; and the event queue's seam.
#pragma once
#include <windows.h>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>
#include "values/strings/atoms.h"
#include "window/property.h"
#include "window/resources/resource_image.h"
#include "window/events/event_record.h"
#include "window/unit_scale.h"

namespace t60 {

class control;
class field;
class screen;
class Ufo;

// What a window open asks for: the module key and the structure's label (or, instead of
// a label, the offset of a record in the current dump base), and the program's USE
// variable addresses in record order, read through a cursor as the records bind them.
class PendingOpen {
public:
    // addresses: the caller's list up to, not including, its 0 terminator. A label
    // below 0x10000 is not text but a record offset.
    PendingOpen(const char* key, const char* label, va_list addresses);

    const std::string& key() const { return key_; }
    const std::string& label() const { return label_; }
    uint32_t direct_record() const { return direct_record_; }
    size_t address_count() const { return addresses_.size(); }

    // The next address of the list, null when it is exhausted.
    void* next_address() { return cursor_ < addresses_.size() ? addresses_[cursor_++] : nullptr; }
    // Binding starts again from the first address (each open binds afresh).
    void rewind() { cursor_ = 0; }

private:
    std::string key_;
    std::string label_;
    uint32_t direct_record_ = 0;
    std::vector<void*> addresses_;
    size_t cursor_ = 0;
};

// The kinds of window object, one per open operation.
enum class WindowKind : uint8_t {
    window,         // Tsl$pwopen
    mdi_child,      // Tsl$pmopen
    application,    // Tsl$paopen: the APPLICATION frame
    report,         // Tsl$propen
};

// The event loop's side of a window (window_events.cpp): queueing an event on it (the
// number as the runtime holds it, event_code(...)); dropping its waiting and current
// events when it closes; freeing what the loop kept for it when the object goes.
void post_event(screen& window, uint32_t number, field* about);
void discard_events(screen& window);
void free_events(screen& window);
// A control is going: its waiting events go without reaching the body, and the current
// event no longer names it.
void forget_field_events(screen& window, field* gone);

// The menu bar's seam: the menu layer installs how a window's menu bar is built from
// its record (the Win32 menu handed to CreateWindowEx). Without it windows open with
// no menu.
struct MenuHooks {
    HMENU (*build_menu_bar)(screen& window, const ResourceImage& image, uint32_t bar_record);
};
extern MenuHooks g_menu_hooks;

// Process-wide options of the window layer, set through the runtime's properties.
struct WindowOptions {
    bool points_for_windows;    // unit bits 0x300 mean points on windows too, not pixels
    bool attributes2_bit2;      // every window's second attribute word gets bit 2
    bool keep_window_objects;   // Tsl$freewindow closes but does not delete
    int screener_mode;          // 2: controls take no tab stops
};
extern WindowOptions g_window_options;

// The window-system object of a thread (ThreadContext::window_system): the thread's
// stack of open windows (top, linked downwards through screen::below), its target
// window (what the event, display and property functions address) and its active
// window. Only the owning thread touches it.
struct WindowBlock {
    screen* top = nullptr;
    screen* target = nullptr;
    screen* active = nullptr;
    DWORD thread_id = 0;
};
// The calling thread's block, made on first use; null when the thread is unknown to
// the runtime.
WindowBlock* thread_window_block();
WindowBlock* existing_window_block();

// A program's window argument (its WINDOW variable, or a window number) as a window
// object: null unless it is one the runtime made and has not yet deleted. Every window
// object is entered in a process-wide set when made and taken out when deleted, so
// that a freed or foreign pointer is refused, never followed.
screen* live_window(const void* handle);

// A window object. Lifecycle: made (Tsl$pwopen) -> open (on its thread's stack, with a
// Win32 window) -> closing (CloseWindow accepted) -> closed (off the stack, no Win32
// window) -> deleted (Tsl$freewindow). The controls live from open to close and are
// owned by the window through `children`. The kinds differ in how they open and close:
// MDI children (mdichild) under the APPLICATION frame's client, the frame (appframe)
// with that client, reports (reportscreen) with the unit bits of their record only.
class screen : public property {
public:
    screen(WindowKind kind, PendingOpen request);
    ~screen() override;
    screen(const screen&) = delete;
    screen& operator=(const screen&) = delete;

    WindowKind kind() const { return kind_; }
    bool is_report() const { return kind_ == WindowKind::report; }
    PendingOpen& request() { return request_; }

    // Opens the window, owned by `owner` or by none. Runtime errors: 535 already open,
    // 502 no window structure, 529/533/528 the Win32 window could not be made.
    virtual void Open(screen* owner);
    // Closes this window alone: its controls, its Win32 window, its place on the stack.
    virtual void Close();
    virtual void Delete() { delete this; }

    // The procedure behind the runtime's own handling of its Win32 window's messages.
    virtual LRESULT default_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    bool route(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
    void attach(HWND window) { hwnd = window; }
    void detach() { hwnd = nullptr; }

    // Window properties (property_window.cpp): the Win32 window's where it has them,
    // the rest kept by the object.
    void GetProperty(int number) override;
    void GetIndexProperty(int number, int element) override;
    bool SetProperty(int number, const PropertyValue& value) override;
    // Update: every control's shown value into its USE variable.
    bool DoProperty(int number, int element) override;

    // The control with this feq, searched through the containers; null when none.
    control* find_control(int32_t feq) const;
    // Every control in record order, containers before what they hold.
    void each_control(void (*visit)(control&, void*), void* context) const;

    const uint8_t* base = nullptr;    // the dump base the record was read from
    uint32_t base_size = 0;
    uint32_t record = 0;              // offset of the window record in it
    uint32_t attributes = 0;
    uint32_t attributes2 = 0;
    int32_t x = kNotGiven, y = kNotGiven, width = kNotGiven, height = kNotGiven;
    uint32_t timer = 0;               // hundredths of a second, 0 = none
    HWND hwnd = nullptr;
    HWND client = nullptr;            // an APPLICATION frame's MDI client
    // Pixels at the top of the client area taken by the tool bar's controls (placed at
    // their record positions there); the window's other controls lie below the band,
    // and the client area is that much taller than the record says.
    int32_t tool_bar_band = 0;
    HFONT font = nullptr;             // owned
    HBRUSH own_brush = nullptr;       // owned; of the Color property (null: the class's)
    HICON icon = nullptr;             // kept by the icons' table, not by the window
    HMENU menu = nullptr;
    WindowBlock* block = nullptr;
    screen* below = nullptr;
    screen* owner = nullptr;
    control* focus = nullptr;
    void* events = nullptr;           // the event loop's WindowEvents, made on first use
    UnitScale scale;
    UnitSource metrics = {};          // of the window's font, for default sizes
    bool has_menu_bar = false;
    bool icon_given = false;          // the record names an icon (loaded or not)
    bool mdi_maximized = false;       // an MDI child to be shown maximized when shown
    // The accept-all walk: while `accept_all` is on and the window's queue is empty,
    // the event loop delivers Accepted to the controls one after another, from
    // `accept_all_next` (an index in each_control's order); the walk's end clears it.
    // The AcceptAll property reads the flag, and writing it restarts the walk.
    bool accept_all = false;
    size_t accept_all_next = 0;
    bool hidden = false;              // hidden by the program (Hide): the loop does not show it
    bool open = false;
    bool ever_opened = false;
    bool closing = false;
    bool freeing = false;
    AString help = nullptr;
    AString message = nullptr;
    AString icon_name = nullptr;
    std::vector<field*> children;     // owned, in record order

protected:
    bool make_frame(screen* owner, const std::string& title);
    void close_controls();

private:
    WindowKind kind_;
    PendingOpen request_;
};

class mdichild : public screen {
public:
    explicit mdichild(PendingOpen request) : screen(WindowKind::mdi_child, std::move(request)) {}
    void Open(screen* owner) override;
    LRESULT default_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
};

class appframe : public screen {
public:
    explicit appframe(PendingOpen request) : screen(WindowKind::application, std::move(request)) {}
    void Open(screen* owner) override;
    void Close() override;
    LRESULT default_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
};

// The report window object: the unit bits of its record only, and a window of class
// "TslReportClass" that the report machinery draws its pages into.
class reportscreen : public screen {
public:
    explicit reportscreen(PendingOpen request) : screen(WindowKind::report, std::move(request)) {}
    void Open(screen* owner) override;
    void Close() override;
};

// The object of a kind (Tsl$pwopen and its siblings); std::bad_alloc when memory ran
// out.
screen* make_window_object(WindowKind kind, PendingOpen request);

// The open APPLICATION frame of the process (null when none).
screen* application_frame();

// The process's reference scale: that of the last window opened (dialog units of
// "MS Sans Serif" 8 before any).
UnitScale reference_scale();

// Tsl$OPENowned: the owner must be an open window that is not a report (runtime error
// 510 otherwise).
void open_owned(screen* window, screen* owner);

// Tsl$CLOSEwindow: closes the window and every window its thread opened after it, top
// first, under the window lock; then dispatches pending paints.
void close_window(screen* window);

}  // namespace t60
