// event_functions_exports.cpp - the language's event functions: what the current event
// is, posting events, selecting controls, showing and taking USE values, and the key
// state that events carry.
#include <windows.h>
#include <commctrl.h>
#include <cstdio>
#include "kernel/thread_context.h"
#include "values/stack/value_stack_access.h"
#include "values/typed_variables/typed_variables.h"
#include "t60runx.h"
#include "window/control.h"
#include "window/window_events.h"
#include "window/window_lock.h"
#include <algorithm>
#include <vector>

using namespace t60;

namespace {

// Key codes keep their value in the low 11 bits: KEYCODE returns only these, and SETKEYCODE
// replaces only these, so bits above are kept; for example 0x1234 masks to 0x234.
constexpr uint32_t kKeyCodeBits = 0x7FF;

// Zero stands for no field: there is no event, the event is about no control, or that control is
// not a field.
int32_t feq_of(const Event* event) {
    return event && event->about && event->about->IsField() ? event->about->feq : 0;
}

// The current window of thread `thread` (0: the caller's), read under the window lock
// for another thread.
screen* window_of_thread(int thread) {
    if (thread == 0) return current_window();
    ThreadContext* context = find_thread(thread);
    if (!context) return nullptr;
    // A thread number that names the caller itself is read directly, without taking the window
    // lock.
    if (context->os_thread_id == GetCurrentThreadId()) return current_window();
    WindowLockGuard lock;
    auto* block = static_cast<WindowBlock*>(context->window_system);
    if (!block) return nullptr;
    // The thread's target window counts only while it is open; otherwise its top window is used.
    return block->target && block->target->open ? block->target : block->top;
}

// Every control of the window (0 for none) with the lowest or highest feq.
int32_t extreme_feq(const screen& window, bool highest) {
    struct Search {
        bool highest;
        int32_t feq;
    } search = {highest, 0};
    // A feq of 0 marks "none found yet", so the first field visited is always taken; feqs 3, 1, 5
    // give 1 as lowest and 5 as highest.
    window.each_control([](control& c, void* context) {
        auto* s = static_cast<Search*>(context);
        if (!c.IsField()) return;
        if (!s->feq || (s->highest ? c.feq > s->feq : c.feq < s->feq)) s->feq = c.feq;
    }, &search);
    return search.feq;
}

// The choice a control shows: the selected row of a list (1-based), the RADIO that is on
// in an OPTION, the page of a SHEET; 0 for other kinds and no choice.
int32_t choice_of(const control& about) {
    if (!about.hwnd) return 0;
    switch (about.type) {
    case kTypeList: {
        LRESULT row = SendMessageA(about.hwnd, LB_GETCURSEL, 0, 0);
        // The list box reports a zero-based row, so row 0 is returned as choice 1 and LB_ERR (no
        // selection) as 0.
        return row == LB_ERR ? 0 : static_cast<int32_t>(row) + 1;
    }
    case kTypeCombo:
    case kTypeDropList:
    case kTypeDropCombo: {
        LRESULT row = SendMessageA(about.hwnd, CB_GETCURSEL, 0, 0);
        return row == CB_ERR ? 0 : static_cast<int32_t>(row) + 1;
    }
    case kTypeOption: {
        int32_t index = 0;
        // Only RADIO children are counted, so the index is a position among the radios; with
        // children string, radio, checked radio the result is 2.
        for (field* child : about.children) {
            auto* radio = dynamic_cast<control*>(child);
            if (!radio || radio->type != kTypeRadio) continue;
            ++index;
            if (radio->hwnd && SendMessageA(radio->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED) return index;
        }
        return 0;
    }
    case kTypeSheet: {
        LRESULT page = SendMessageA(about.hwnd, TCM_GETCURSEL, 0, 0);
        // The tab control returns -1 when no page is selected, which gives 0.
        return page < 0 ? 0 : static_cast<int32_t>(page) + 1;
    }
    default:
        return 0;
    }
}

}  // namespace

extern "C" {

int T60_CALL Tsl$EVENT(void) {
    Event* event = current_event();
    // The internal event number is mapped to the language's event code; with no current event the
    // result is 0.
    return event ? static_cast<int>(language_event(event->number)) : 0;
}

int T60_CALL Tsl$FIELD(void) { return feq_of(current_event()); }

void T60_CALL Tsl$POST(int number, int feq, int thread, int extra) {
    screen* window = window_of_thread(thread);
    if (!window) return;
    field* about = nullptr;
    if (feq) {
        // Posting to a control of a report raises runtime error 522, and nothing is queued.
        if (window->is_report()) return Tsl$rterr(522, nullptr);
        about = window->find_control(feq);
        // A feq with no matching control drops the post without an error.
        if (!about) return;
    }
    Event* event = make_event(event_code(static_cast<uint32_t>(number)), *window, about);
    if (!event) return;
    // The caller's extra value travels in the event's first word.
    event->words[0] = static_cast<uint32_t>(extra);
    queue_event(event);
}

void T60_CALL Tsl$SELECT(int feq, int start, int end) {
    screen* window = current_window();
    if (!window || window->is_report()) return;
    // A feq of 0 starts accepting the whole window rather than selecting one control.
    if (feq == 0) start_accept_all(*window);
    else select_control(*window, feq, start, end);
}

void T60_CALL Tsl$DISPLAY(int first, int last) {
    if (screen* window = current_window()) display_controls(*window, first, last);
}

int T60_CALL Tsl$ACCEPTED(void) {
    Event* event = current_event();
    return event && language_event(event->number) == kEvAccepted ? feq_of(event) : 0;
}

int T60_CALL Tsl$SELECTED(void) {
    Event* event = current_event();
    return event && language_event(event->number) == kEvSelected ? feq_of(event) : 0;
}

int T60_CALL Tsl$FOCUS(void) {
    screen* window = current_window();
    if (!window || !window->hwnd) return 0;
    HWND focus = GetFocus();
    // The walk goes up from the focus window toward the current window, and the first ancestor
    // that is a control decides. It counts only when it belongs to this window and is a field;
    // focus outside the window gives 0.
    for (HWND at = focus; at && at != window->hwnd; at = GetParent(at))
        if (control* about = control_of(at)) return about->window == window && about->IsField() ? about->feq : 0;
    return 0;
}

int T60_CALL Tsl$CHOICE(int feq) {
    screen* window = current_window();
    if (!window) return 0;
    // A feq of 0 means the field of the current event.
    if (feq == 0) feq = feq_of(current_event());
    control* about = feq ? window->find_control(feq) : nullptr;
    return about ? choice_of(*about) : 0;
}

int T60_CALL Tsl$REJECTCODE(void) {
    Event* event = current_event();
    // A reject code exists only for rejected events; any other event gives 0.
    return event && event->kind() == EventKind::rejected ? static_cast<int>(event->reject_code()) : 0;
}

// Pushes the control's use label ("?LOC:NAME"); an empty string for no such control.
void T60_CALL Tsl$FIELDNAME(int feq) {
    screen* window = current_window();
    control* about = window && feq ? window->find_control(feq) : nullptr;
    // Some string is always pushed, so the caller's stack stays balanced even when the control is
    // unknown.
    if (about && about->use_label) push_atom(thread_stack(), about->use_label);
    else push_copy(thread_stack(), "", 0);
}

void T60_CALL Tsl$UPDATE(int first, int last) {
    if (screen* window = current_window()) update_controls(*window, first, last);
}

void T60_CALL Tsl$CHANGE(int feq) {
    screen* window = current_window();
    control* about = window && feq ? window->find_control(feq) : nullptr;
    if (!about || !about->use) {
        // The new value is popped anyway to keep the stack balanced when there is no control or
        // USE variable to take it.
        pop_dynstr(thread_stack());
        return;
    }
    // The new value moves from the stack into the USE variable, and the control is redrawn to show
    // it.
    about->use->Pop();
    about->Display();
}

void T60_CALL Tsl$ALERT(int first, int last) {
    screen* window = current_window();
    if (!window) return;
    // A last of 0 alerts just the first key, and a reversed range is swapped; ALERT(9, 5) adds 5
    // through 9. Each key is masked to 11 bits and added only if not already present.
    if (last == 0) last = first;
    if (last < first) std::swap(first, last);
    std::vector<uint32_t>& keys = events_of(*window).alert_keys;
    for (int key = first; key <= last; ++key)
        if (std::find(keys.begin(), keys.end(), static_cast<uint32_t>(key) & 0x7FF) == keys.end())
            keys.push_back(static_cast<uint32_t>(key) & 0x7FF);
}

int T60_CALL Tsl$FIRSTFIELD(void) {
    screen* window = current_window();
    return window ? extreme_feq(*window, false) : 0;
}

int T60_CALL Tsl$LASTFIELD(void) {
    screen* window = current_window();
    return window ? extreme_feq(*window, true) : 0;
}

int T60_CALL Tsl$INCOMPLETE(void) {
    screen* window = current_window();
    if (!window) return 0;
    struct Search {
        control* missing;
    } search = {nullptr};
    window->each_control([](control& c, void* context) {
        auto* s = static_cast<Search*>(context);
        // Once one is found every later control is skipped, so the result is the first required
        // field, in visiting order, whose refusal is kRejectRequired.
        if (s->missing || !c.IsField() || !(c.attributes & kControlRequired)) return;
        if (control_refusal(c) == kRejectRequired && (!s->missing || c.feq < s->missing->feq)) s->missing = &c;
    }, &search);
    if (!search.missing) return 0;
    // The missing field is selected before its feq is returned.
    select_control(*window, search.missing->feq, 0, 0);
    return search.missing->feq;
}

// The event is posted to the thread's window about no control, with an extra value of 0.
void T60_CALL Wsl$PostThreadEvent(int thread, int number) { Tsl$POST(number, 0, thread, 0); }

// The event is queued by the pump when the window's timer 2 fires, one millisecond on (at
// once through a posted timer message when the timer cannot be set); the pump removes
// the timer when it returns.
void T60_CALL Wsl$DoEvent(int number, int argument) {
    screen* window = current_window();
    if (!window || !window->hwnd) return;
    // Only the event code is stored; the pump queues it when timer 2 fires.
    events_of(*window).do_event = event_code(static_cast<uint32_t>(number));
    if (!SetTimer(window->hwnd, kDoEventTimer, 1, nullptr))
        PostMessageA(window->hwnd, WM_TIMER, kDoEventTimer, 0);
}

void T60_CALL Tsl$DEBUGHOOK(void) {}

// Writes the event's name to the debugger's output and returns it; a number without a
// name is written as "EVENT:n".
const char* T60_CALL WslDebug$PrintEvent(int number) {
    // The buffer is per thread, so a returned name stays valid until the same thread prints
    // another unnamed event.
    static thread_local char unnamed[24];
    const char* name = event_name(static_cast<uint32_t>(number));
    if (!name) {
        std::snprintf(unnamed, sizeof unnamed, "EVENT:%d", number);
        name = unnamed;
    }
    OutputDebugStringA(name);
    return name;
}

int T60_CALL Tsl$KEYCODE(void) {
    Event* event = current_event();
    // With no current event, the thread's own key state is read instead.
    return static_cast<int>((event ? event->key_code : thread_keys().code) & kKeyCodeBits);
}

void T60_CALL Tsl$SETKEYCODE(int code) {
    const uint32_t low = static_cast<uint32_t>(code) & kKeyCodeBits;
    KeyState& keys = thread_keys();
    keys.code = (keys.code & ~kKeyCodeBits) | low;
    // The current event's key code is changed too, so a later KEYCODE within the same event sees
    // the new code.
    if (Event* event = current_event()) event->key_code = (event->key_code & ~kKeyCodeBits) | low;
}

}  // extern "C"
