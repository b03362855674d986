// window_events.cpp - each window's events: queueing and posting across threads, the
// message pump, the top-level window procedure's event table, activation, selection and
// delivery of passes to the loop body.
#include "window/window_events.h"
#include <algorithm>
#include <new>
#include <string>
#include "kernel/error_state.h"
#include "kernel/thread_context.h"
#include "t60runx.h"
#include "window/control.h"
#include "window/window_classes.h"
#include "window/window_lock.h"

namespace t60 {

namespace {

thread_local KeyState t_keys;

constexpr int kErrorReportControl = 522;

// Selecting: delivered while the control takes the focus; unless the pass answers 1,
// Selected follows through the queue.
class SelectingEvent final : public Event {
public:
    using Event::Event;
    void complete(int32_t pass_result) override {
        if (pass_result == 1 || !window || !about) return;
        if (Event* selected = make_event(event_code(kEvSelected), *window, about)) {
            selected->copy_words(*this);
            queue_event(selected);
        }
    }
};

// Whether the window is still one of the calling thread's open windows (an event posted
// by another thread may arrive after its window went).
bool open_on_this_thread(const screen* window) {
    WindowBlock* block = existing_window_block();
    for (screen* open = block ? block->top : nullptr; open; open = open->below)
        if (open == window) return true;
    return false;
}

void take_posted(Event* event, bool urgent) {
    if (!event) return;
    if (!open_on_this_thread(event->window)) {
        delete event;
        return;
    }
    events_of(*event->window).queue.push(event, urgent ? EventQueue::Place::head : EventQueue::Place::tail);
}

control* control_at(const screen& window, int32_t feq) { return feq > 0 ? window.find_control(feq) : nullptr; }

}  // namespace

KeyState& thread_keys() { return t_keys; }

// --- each window's loop state

WindowEvents::~WindowEvents() { delete current; }

namespace {
// A window's queue that cannot grow drops the event and says so through the runtime's
// out-of-memory handler.
[[maybe_unused]] const bool g_queue_memory_handler = (EventQueue::out_of_memory = &out_of_memory, true);
}  // namespace

WindowEvents& events_of(screen& window) {
    if (!window.events) window.events = new WindowEvents(window);
    return *static_cast<WindowEvents*>(window.events);
}

void discard_events(screen& window) {
    WindowEvents* events = existing_events(window);
    if (!events) return;
    events->queue.clear();
    window.accept_all = false;
    // A pass in progress still refers to its event; it goes when the pump ends, and no
    // longer names the controls, which are gone.
    if (!events->delivering) {
        delete events->current;
        events->current = nullptr;
    } else if (events->current) {
        events->current->about = nullptr;
        events->current->selected = nullptr;
    }
}

void forget_field_events(screen& window, field* gone) {
    WindowEvents* events = existing_events(window);
    if (!events) return;
    events->queue.sweep([&](Event* event) {
        if (event->selected == gone) event->selected = nullptr;
        if (event->about != gone) return false;
        delete event;
        return true;
    });
    if (Event* current = events->current) {
        if (current->about == gone) current->about = nullptr;
        if (current->selected == gone) current->selected = nullptr;
    }
}

void free_events(screen& window) {
    delete existing_events(window);
    window.events = nullptr;
}

field* WindowEvents::selected_field() const { return window_.focus; }

int32_t WindowEvents::run_pass(Event* event) {
    Event* previous = current;
    current = event;
    delete previous;
    if (window_.block) window_.block->target = &window_;
    clear_error();
    event->begin();
    const bool was_delivering = delivering;
    delivering = true;
    int32_t result = run ? deliver_pass(*run) : 0;
    if (abandoned()) return 0;   // the window may be gone: nothing more is touched
    delivering = was_delivering;
    event->complete(result);
    return result;
}

void WindowEvents::complete_selection(Event& event) {
    auto* about = dynamic_cast<control*>(event.about);
    if (!about || !about->hwnd) return;
    if (GetFocus() != about->hwnd) SetFocus(about->hwnd);
}

// --- making and queueing events

Event* make_event(uint32_t code, screen& window, field* about) {
    Event* event = code == event_code(kEvSelecting) ? new (std::nothrow) SelectingEvent(code, &window, about)
                                                    : new (std::nothrow) Event(code, &window, about);
    if (!event) return nullptr;
    event->selected = window.focus;
    event->key_code = t_keys.code;
    event->key_char = t_keys.character;
    event->key_state = t_keys.state;
    return event;
}

void queue_event(Event* event, EventQueue::Place place) {
    if (!event) return;
    screen& window = *event->window;
    WindowBlock* block = window.block;
    if (!block || block->thread_id == GetCurrentThreadId()) {
        WindowEvents& events = events_of(window);
        // The pump sweeps the queue before it waits again: a wake-up is needed only for
        // the first event queued while no pass or sweep of this window is in progress.
        bool wake = events.queue.empty() && !events.delivering;
        if (events.queue.push(event, place) && wake && window.hwnd) PostMessageA(window.hwnd, WM_NULL, 0, 0);
        return;
    }
    WPARAM urgent = place == EventQueue::Place::head;
    BOOL posted = window.hwnd
        ? PostMessageA(window.hwnd, kPostedEventMessage, urgent, reinterpret_cast<LPARAM>(event))
        : PostThreadMessageA(block->thread_id, kPostedEventMessage, urgent, reinterpret_cast<LPARAM>(event));
    if (!posted) delete event;
}

void post_event(screen& window, uint32_t number, field* about) {
    if (about && !about->IsField()) return;
    if (about && window.is_report()) {
        Tsl$rterr(kErrorReportControl, nullptr);
        return;
    }
    queue_event(make_event(number, window, about));
}

void deliver_now(Event* event) {
    if (!event) return;
    screen& window = *event->window;
    WindowEvents& events = events_of(window);
    LoopRun* run = events.run;
    if (!run || run != innermost_loop() || run->state != LoopRun::pumping || events.delivering ||
        running_fiber() != run->pump_fiber) {
        queue_event(event, EventQueue::Place::head);
        return;
    }
    events.run_pass(event);
}

// --- the window procedure's table

namespace {

void activate(screen& window, bool active) {
    if (!window.open) return;
    WindowEvents& events = events_of(window);
    if (active == events.focused) return;
    events.focused = active;
    if (active && window.block) window.block->active = &window;
    deliver_now(make_event(event_code(active ? kEvGainFocus : kEvLoseFocus), window, nullptr));
}

// An entry whose text was changed is completed when it loses the focus: a text its check
// refuses gives Rejected with the reason (the USE variable keeps its value); otherwise
// the value goes into the USE variable and Accepted follows.
void complete_entry(control& entry) {
    if (!SendMessageA(entry.hwnd, EM_GETMODIFY, 0, 0)) return;
    SendMessageA(entry.hwnd, EM_SETMODIFY, FALSE, 0);
    if (uint32_t code = control_refusal(entry)) {
        auto* rejected = new (std::nothrow) RejectedEvent(entry.window, &entry, code);
        if (!rejected) return;
        rejected->selected = entry.window->focus;
        rejected->key_code = t_keys.code;
        rejected->key_char = t_keys.character;
        rejected->key_state = t_keys.state;
        queue_event(rejected);
        return;
    }
    entry.Update();
    post_event(*entry.window, event_code(kEvAccepted), &entry);
}

// The events a control's notification stands for.
void control_notification(control& about, UINT code) {
    switch (about.type) {
    case kTypeButton:
        if (code == BN_CLICKED) post_event(*about.window, event_code(kEvAccepted), &about);
        break;
    case kTypeCheck:
    case kTypeRadio:
        if (code == BN_CLICKED) {
            about.Update();
            post_event(*about.window, event_code(kEvAccepted), &about);
        }
        break;
    case kTypeEntry:
    case kTypeSpin:
    case kTypeText:
        if (code == EN_KILLFOCUS) complete_entry(about);
        break;
    case kTypeList:
        if (code == LBN_SELCHANGE) post_event(*about.window, event_code(kEvNewSelection), &about);
        else if (code == LBN_DBLCLK) post_event(*about.window, event_code(kEvAccepted), &about);
        break;
    case kTypeCombo:
    case kTypeDropList:
    case kTypeDropCombo:
        if (code == CBN_SELCHANGE) post_event(*about.window, event_code(kEvNewSelection), &about);
        else if (code == CBN_DROPDOWN) post_event(*about.window, event_code(27), &about);
        break;
    default:
        break;
    }
}

// The default button's identifier for the dialog keys (Enter presses it).
LRESULT default_button_id(const screen& window) {
    struct Search {
        int32_t feq;
    } search = {0};
    window.each_control([](control& c, void* context) {
        auto* s = static_cast<Search*>(context);
        if (!s->feq && c.default_button && c.hwnd && IsWindowEnabled(c.hwnd)) s->feq = c.feq;
    }, &search);
    return search.feq ? MAKELRESULT(search.feq + kControlIdBase, DC_HASDEFID) : 0;
}

}  // namespace

bool route_event_message(screen& window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    switch (message) {
    case kPostedEventMessage:
        take_posted(reinterpret_cast<Event*>(lparam), wparam != 0);
        result = 0;
        return true;
    case WM_CLOSE:
        post_event(window, event_code(kEvCloseWindow), nullptr);
        result = 0;
        return true;
    case WM_CHAR:
        if (wparam != VK_ESCAPE) return false;
        PostMessageA(window.hwnd, WM_CLOSE, 0, 0);
        result = 0;
        return true;
    case WM_COMMAND:
        if (!lparam) {
            if (LOWORD(wparam) == IDCANCEL) {
                PostMessageA(window.hwnd, WM_CLOSE, 0, 0);
                result = 0;
                return true;
            }
            if (LOWORD(wparam) == IDOK) {
                result = 0;
                return true;
            }
            return false;
        }
        if (control* about = control_of(reinterpret_cast<HWND>(lparam)))
            if (about->window == &window) control_notification(*about, HIWORD(wparam));
        return false;
    case DM_GETDEFID:
        result = default_button_id(window);
        return true;
    case WM_TIMER:
        if (wparam == 1) {
            post_event(window, event_code(kEvTimer), nullptr);
        } else if (wparam == kDoEventTimer) {
            KillTimer(window.hwnd, kDoEventTimer);
            if (WindowEvents* events = existing_events(window))
                if (events->do_event) post_event(window, events->do_event, nullptr);
        } else {
            return false;
        }
        result = 0;
        return true;
    case kSelectingMessage: {
        auto* about = reinterpret_cast<control*>(lparam);
        result = 0;
        if (!about || about->window != &window || !about->IsField() || window.closing) return true;
        window.focus = about;
        deliver_now(make_event(event_code(kEvSelecting), window, about));
        result = 0;
        return true;
    }
    case kUseChangedMessage:
        ++events_of(window).use_changes;
        result = 0;
        return true;
    case WM_SETFOCUS:
        if (window.closing) return false;
        if (auto* selected = dynamic_cast<control*>(window.focus))
            if (selected->hwnd && IsWindowVisible(selected->hwnd) && IsWindowEnabled(selected->hwnd)) {
                SetFocus(selected->hwnd);
                result = 0;
                return true;
            }
        return false;
    case WM_NEXTDLGCTL: {
        // Focus navigation (Tab and Shift+Tab through the dialog keys): wparam names the
        // control when lparam says so, else the next (0) or previous tab stop.
        HWND next = LOWORD(lparam) ? reinterpret_cast<HWND>(wparam)
                                   : GetNextDlgTabItem(window.hwnd, GetFocus(), wparam != 0);
        if (next) SetFocus(next);
        result = 0;
        return true;
    }
    case WM_ACTIVATE:
        activate(window, LOWORD(wparam) != WA_INACTIVE);
        return false;
    case WM_MDIACTIVATE:
        // An MDI child learns of its activation this way, not through WM_ACTIVATE.
        activate(window, reinterpret_cast<HWND>(lparam) == window.hwnd);
        return false;
    case WM_INITMENU: {
        HMENU system = GetSystemMenu(window.hwnd, FALSE);
        if (reinterpret_cast<HMENU>(wparam) != system) return false;
        LONG style = GetWindowLongA(window.hwnd, GWL_STYLE);
        if (!(style & WS_MAXIMIZEBOX)) RemoveMenu(system, SC_MAXIMIZE, MF_BYCOMMAND);
        if (!(style & WS_MINIMIZEBOX)) RemoveMenu(system, SC_MINIMIZE, MF_BYCOMMAND);
        if (!(style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) RemoveMenu(system, SC_RESTORE, MF_BYCOMMAND);
        if (!(style & WS_THICKFRAME)) RemoveMenu(system, SC_SIZE, MF_BYCOMMAND);
        if (!(style & WS_CAPTION)) RemoveMenu(system, SC_MOVE, MF_BYCOMMAND);
        return false;
    }
    default:
        return false;
    }
}

// --- the pump

bool pre_dispatch(MSG& message) {
    switch (message.message) {
    case kPostedEventMessage:
        if (message.hwnd) return false;
        take_posted(reinterpret_cast<Event*>(message.lParam), message.wParam != 0);
        return true;
    case kRaiseActiveMessage: {
        screen* frame = application_frame();
        HWND up = frame ? reinterpret_cast<HWND>(SendMessageA(frame->client, WM_MDIGETACTIVE, 0, 0)) : nullptr;
        if (!up && frame) up = frame->hwnd;
        if (up) BringWindowToTop(up);
        return true;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        uint32_t state = (GetKeyState(VK_SHIFT) < 0 ? 0x100 : 0) | (GetKeyState(VK_CONTROL) < 0 ? 0x200 : 0) |
                         (GetKeyState(VK_MENU) < 0 ? 0x400 : 0);
        uint32_t code = key_alias((static_cast<uint32_t>(message.wParam) & 0xFF) | state);
        t_keys.code = (t_keys.code & ~0x7FFu) | (code & 0x7FF);
        t_keys.character = 0;
        t_keys.state = static_cast<uint8_t>(state >> 8);
        // A key on the window's alert list becomes AlertKey for its selected field, and
        // goes no further.
        screen* window = screen_of(GetAncestor(message.hwnd, GA_ROOT));
        WindowEvents* events = window ? existing_events(*window) : nullptr;
        if (events && std::find(events->alert_keys.begin(), events->alert_keys.end(), code & 0x7FF) !=
                          events->alert_keys.end()) {
            field* about = window->focus && window->focus->IsField() ? window->focus : nullptr;
            post_event(*window, event_code(kEvAlertKey), about);
            return true;
        }
        return false;
    }
    case WM_CHAR:
        t_keys.character = static_cast<uint8_t>(message.wParam);
        return false;
    default:
        return false;
    }
}

namespace {

void walk_step(WindowEvents& events);

// A posted event taken from the thread's queue, for the window it names or the thread.
void take_posted_message(const MSG& message) {
    if (message.hwnd && !screen_of(message.hwnd)) {
        DispatchMessageA(&message);
        return;
    }
    take_posted(reinterpret_cast<Event*>(message.lParam), message.wParam != 0);
}

// Counted USE changes: the controls show their variables again.
void redisplay_changes(WindowEvents& events) {
    if (!events.use_changes) return;
    events.use_changes = 0;
    display_controls(events.window(), 0, 0);
}

void window_pump(LoopRun& run) {
    screen& window = *static_cast<screen*>(run.owner);
    WindowEvents& events = events_of(window);
    LoopRun* outer_run = events.run;
    events.run = &run;
    events.loop_open = true;
    if (window.hwnd && IsWindowVisible(window.hwnd)) {
        SetWindowPos(window.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(window.hwnd);
        UpdateWindow(window.hwnd);
    }
    while (window.open && window.hwnd && events.loop_open) {
        redisplay_changes(events);
        events.delivering = true;
        SweepEnd end = deliver_queued(events.queue, events);
        if (end == SweepEnd::abandoned) return;   // nothing of the window is touched again
        events.delivering = false;
        if (end == SweepEnd::failed) events.loop_open = false;
        if (!window.open || !window.hwnd || !events.loop_open) break;
        if (window.accept_all && events.queue.empty()) {
            walk_step(events);
            continue;
        }
        // A loop whose body never showed its window shows it once the first events are
        // handled, so that activation reaches it after OpenWindow.
        if (!IsWindowVisible(window.hwnd) && !window.hidden) {
            ShowWindow(window.hwnd, SW_SHOW);
            continue;
        }
        MSG message;
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            redisplay_changes(events);
            call_idle_routine();
        }
        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got <= 0) {
            // WM_QUIT belongs to an outer loop of the program: it stays for it.
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            window.closing = true;
            break;
        }
        // Further use-changed messages for this window only count.
        if (message.message == kUseChangedMessage && message.hwnd == window.hwnd) {
            ++events.use_changes;
            MSG more;
            while (PeekMessageA(&more, window.hwnd, kUseChangedMessage, kUseChangedMessage, PM_REMOVE))
                ++events.use_changes;
            continue;
        }
        if (message.message == kPostedEventMessage) {
            // Events that other threads post come in bursts: the whole burst is taken
            // before the next sweep.
            take_posted_message(message);
            while (PeekMessageA(&message, nullptr, kPostedEventMessage, kPostedEventMessage, PM_REMOVE))
                take_posted_message(message);
            continue;
        }
        if (pre_dispatch(message)) continue;
        if (message.message == WM_TIMER && message.wParam == kDoEventTimer && message.hwnd == window.hwnd) {
            KillTimer(window.hwnd, kDoEventTimer);
            if (events.do_event) post_event(window, events.do_event, nullptr);
            continue;
        }
        // Enter presses the default button: a changed entry with the focus is completed
        // first, as leaving it would.
        if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN)
            if (control* entry = control_of(message.hwnd))
                if (entry->window == &window && (entry->type == kTypeEntry || entry->type == kTypeSpin))
                    complete_entry(*entry);
        if (window.hwnd && IsDialogMessageA(window.hwnd, &message)) {
            if (run.abandoned) return;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
        if (run.abandoned) return;
    }
    if (events.do_event && window.hwnd) KillTimer(window.hwnd, kDoEventTimer);
    events.do_event = 0;
    events.run = outer_run;
    events.delivering = false;
    events.loop_open = false;
    delete events.current;
    events.current = nullptr;
    if (window.closing && window.open) close_window(&window);
}

}  // namespace

bool start_window_loop(const void* caller_frame, bool* first_pass) {
    screen* window = current_window();
    if (!window || window->is_report()) return false;
    *first_pass = start_loop(window, window_pump, caller_frame) == LoopStart::pass;
    return true;
}

screen* current_window() {
    WindowBlock* block = existing_window_block();
    if (!block) return nullptr;
    if (block->target && block->target->open) return block->target;
    return block->top;
}

Event* current_event() {
    screen* window = current_window();
    WindowEvents* events = window ? existing_events(*window) : nullptr;
    return events ? events->current : nullptr;
}

// --- checks and the accept-all walk

namespace {

std::string shown_text(const control& about) {
    int length = GetWindowTextLengthA(about.hwnd);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    length = GetWindowTextA(about.hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(length > 0 ? length : 0));
    return text;
}

bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The controls the walk passes: those that show a value the user can change.
bool walked(const control& c) {
    return c.IsField() && c.hwnd && c.use && c.TakesFocus() && c.type != kTypeButton;
}

}  // namespace

uint32_t control_refusal(const control& about) {
    if (!about.hwnd) return 0;
    std::string text = shown_text(about);
    if (blank(text)) return (about.attributes & kControlRequired) ? kRejectRequired : kRejectNone;
    if (!about.picture_text || !about.picture.valid()) return 0;
    switch (about.picture.pic_class()) {
    case kPicNumeric:
    case kPicScientific:
        for (char c : text)
            if (!((c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '+' || c == '.' || c == ',' ||
                  c == '(' || c == ')' || ((c == 'e' || c == 'E') && about.picture.pic_class() == kPicScientific)))
                return kRejectNotANumber;
        return 0;
    case kPicDate:
    case kPicTime: {
        char plain[PicDesc::kDeformatSize];
        size_t length = about.picture.DeformatPict(plain, sizeof plain, text.data(), text.size());
        std::string value(plain, length);
        return blank(value) || value == "0" ? kRejectNotADate : kRejectNone;
    }
    default:
        return 0;
    }
}

void start_accept_all(screen& window) {
    window.accept_all = true;
    window.accept_all_next = 0;
}

namespace {

// One step of the accept-all walk, taken when the queue is empty: Accepted for the next
// control in field order, or the walk stops at a control that refuses its value (it is
// selected), or, past the last control, Completed.
void walk_step(WindowEvents& events) {
    screen& window = events.window();
    struct Search {
        size_t from;
        size_t index;
        control* next;
    } search = {window.accept_all_next, 0, nullptr};
    window.each_control([](control& c, void* context) {
        auto* s = static_cast<Search*>(context);
        if (!s->next && s->index >= s->from && walked(c)) s->next = &c;
        if (!s->next) ++s->index;
    }, &search);
    if (!search.next) {
        window.accept_all = false;
        post_event(window, event_code(kEvCompleted), nullptr);
        return;
    }
    control& next = *search.next;
    window.accept_all_next = search.index + 1;
    if (control_refusal(next)) {
        window.accept_all = false;
        select_control(window, next.feq, 0, 0);
        return;
    }
    if (next.type == kTypeEntry || next.type == kTypeSpin || next.type == kTypeText) next.Update();
    post_event(window, event_code(kEvAccepted), &next);
}

}  // namespace

// --- display, update, select

namespace {

template <class Visit>
void each_in_range(screen& window, int32_t first, int32_t last, Visit visit) {
    if (first == 0) {
        window.each_control([](control& c, void* context) { (*static_cast<Visit*>(context))(c); }, &visit);
        return;
    }
    if (last == 0) last = first;
    if (last < first) std::swap(first, last);
    for (int32_t feq = first; feq <= last; ++feq)
        if (control* c = window.find_control(feq)) visit(*c);
}

}  // namespace

void display_controls(screen& window, int32_t first, int32_t last) {
    if (window.is_report() || !window.open) return;
    ErrorImage saved;
    save_error_state(&saved);
    each_in_range(window, first, last, [](control& c) { c.Display(); });
    if (window.hwnd && !window.hidden && !IsWindowVisible(window.hwnd)) ShowWindow(window.hwnd, SW_SHOW);
    restore_error_state(&saved);
}

void update_controls(screen& window, int32_t first, int32_t last) {
    if (window.is_report() || !window.open) return;
    each_in_range(window, first, last, [](control& c) { c.Update(); });
}

void select_control(screen& window, int32_t feq, int32_t start, int32_t end) {
    WindowEvents& events = events_of(window);
    Event* current = events.current;
    if (!(current && current->about && current->about->feq == feq)) window.accept_all = false;
    control* chosen = control_at(window, feq);
    if (!chosen) return;
    // A container, or a control that takes no focus, hands the selection on to the first
    // control from it on (in field order) that does.
    if (!chosen->TakesFocus()) {
        struct Search {
            control* from;
            bool passed;
            control* found;
        } search = {chosen, false, nullptr};
        window.each_control([](control& c, void* context) {
            auto* s = static_cast<Search*>(context);
            if (&c == s->from) s->passed = true;
            else if (s->passed && !s->found && c.TakesFocus() && c.hwnd && IsWindowEnabled(c.hwnd)) s->found = &c;
        }, &search);
        if (search.found) chosen = search.found;
    }
    window.focus = chosen;
    MSG pending;
    while (window.hwnd && PeekMessageA(&pending, window.hwnd, WM_NEXTDLGCTL, WM_NEXTDLGCTL, PM_REMOVE)) {
    }
    if (!chosen->hwnd) return;
    SetFocus(chosen->hwnd);
    if (start > 0 && (chosen->type == kTypeEntry || chosen->type == kTypeSpin || chosen->type == kTypeText))
        SendMessageA(chosen->hwnd, EM_SETSEL, static_cast<WPARAM>(start - 1),
                     static_cast<LPARAM>(end >= start ? end : start - 1));
}


}  // namespace t60
