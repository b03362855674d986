// window_events.h - what the event loop keeps for each window: its queue, its current
// event, its running loop; the message pump that feeds the queue from Win32 messages and
// delivers it to the loop body; the thread's keyboard state that events carry.
#pragma once
#include <windows.h>
#include <cstdint>
#include <vector>
#include "window/event_loop.h"
#include "window/events/event_delivery.h"
#include "window/screen.h"

namespace t60 {

class control;

// Private messages of the window system.
constexpr UINT kUseChangedMessage = 0xB001;      // a USE variable changed: redisplay
constexpr UINT kSelectingMessage = 0xB002;       // a control is being selected (lparam: it)
constexpr UINT kRaiseActiveMessage = 0xB015;     // bring the frame's active window up
constexpr UINT kPostedEventMessage = 0xB01B;     // lparam: an Event made by another thread
constexpr UINT_PTR kDoEventTimer = 2;            // the timer of Wsl$DoEvent

// The keyboard state of a thread (only that thread touches it): the last key code word
// (low 11 bits the key code, bit 0x800 carried along), character and shift state. Each
// event copies it when it is made.
struct KeyState {
    uint32_t code = 0;
    uint8_t character = 0;
    uint8_t state = 0;
};
KeyState& thread_keys();

// The loop's side of one window; made on the window's own thread on first use and only
// touched there. The window owns it (screen::events).
//
// Invariants: `current` is the event of the last pass (owned here), null before the first
// and after the loop ends; `run` is the window's running loop while its pump runs, else
// null; `delivering` is true while a pass of this window's body is in progress or a sweep
// runs, so that a window procedure never starts a second, nested pass (it queues instead).
class WindowEvents final : public DeliveryTarget {
public:
    explicit WindowEvents(screen& window) : window_(window) {}
    ~WindowEvents() override;

    EventQueue queue;
    Event* current = nullptr;
    LoopRun* run = nullptr;
    bool loop_open = false;        // the pump runs until this is cleared
    bool delivering = false;
    bool focused = false;          // GainFocus was the last activation event
    uint32_t use_changes = 0;      // 0xB001 messages counted since the last redisplay
    uint32_t do_event = 0;         // the event Wsl$DoEvent's timer queues
    std::vector<uint32_t> alert_keys;

    // DeliveryTarget
    field* selected_field() const override;
    bool timer_set() const override { return window_.timer != 0; }
    bool closing() const override { return window_.closing; }
    void mark_closing() override { window_.closing = true; }
    void end_open() override { loop_open = false; }
    int32_t run_pass(Event* event) override;
    void complete_selection(Event& event) override;
    bool abandoned() const override { return run && run->abandoned; }

    screen& window() const { return window_; }

private:
    screen& window_;
};

// The window's loop state, made when first needed (on the window's thread).
WindowEvents& events_of(screen& window);
// Null when none was made.
inline WindowEvents* existing_events(const screen& window) { return static_cast<WindowEvents*>(window.events); }

// A new event for the window, with the calling thread's keyboard state and the window's
// selected field; null when memory ran out.
Event* make_event(uint32_t code, screen& window, field* about);

// Queues the event (owned from here): on the window's own thread directly, from another
// thread through kPostedEventMessage (destroyed when the post fails).
void queue_event(Event* event, EventQueue::Place place = EventQueue::Place::tail);

// Delivers an event now when the window's pump is the one running and no pass is in
// progress (events raised synchronously: Selecting, LoseFocus, GainFocus); otherwise it
// goes to the head of the queue.
void deliver_now(Event* event);

// The top-level window procedure's event table: true when the message was handled, with
// its result. Notifications of controls make their events and return false, so that the
// controls still see them.
bool route_event_message(screen& window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);

// Tsl$StartEventLoop: runs the loop of the thread's current window. False when the thread
// has no open window (the caller raises 537).
bool start_window_loop(const void* caller_frame, bool* first_pass);

// The thread's current (target) window, null when none is open.
screen* current_window();
// The current event of the thread's current window, null when none.
Event* current_event();

// Refreshes controls from their USE variables (Tsl$DISPLAY's range rules): (0, any) all,
// (feq, 0) that one, otherwise first..last in either order.
void display_controls(screen& window, int32_t first, int32_t last);
// The reverse: the screen values into the USE variables.
void update_controls(screen& window, int32_t first, int32_t last);

// Tsl$SELECT for a control: the window's selected field becomes it (or the first control
// from it on that takes the focus), which gets the focus; start and end select its text.
void select_control(screen& window, int32_t feq, int32_t start, int32_t end);
// Tsl$SELECT(0): the accept-all walk starts.
void start_accept_all(screen& window);

// Reject codes of Rejected events (Tsl$REJECTCODE): why a control's check refused the
// value it shows.
enum RejectCode : uint32_t {
    kRejectNone = 0,
    kRejectNotANumber = 1,     // a numeric picture met a character that no number has
    kRejectNotADate = 2,       // a date or time picture could not read the text
    kRejectRequired = 3,       // a required (REQ) control is blank
};

// Control attribute bit: the control must not be left blank.
constexpr uint32_t kControlRequired = 0x00080000;

// The control's check of the text it shows: 0 when it takes it, else the reject code.
uint32_t control_refusal(const control& about);

// The key code a key stands for after the process-wide aliases (Tsl$ALIAS).
uint32_t key_alias(uint32_t code);
// Runs the idle routine (Tsl$IDLE) when one is stored and this is the main thread; false
// when none ran.
bool call_idle_routine();

// Handles a message that a pump takes for itself before dispatching (counted redisplays,
// posted events for the thread, keys): true when it needs no dispatch.
bool pre_dispatch(MSG& message);

}  // namespace t60
