// event_functions_exports.cpp - the language's event functions: what the current event
// is, posting events, selecting controls, showing and taking USE values, and the key
// state that events carry.
#include "kernel/thread_context.h"
#include "t60runx.h"
#include "window/control.h"
#include "window/window_events.h"
#include "window/window_lock.h"

using namespace t60;

namespace {

constexpr uint32_t kKeyCodeBits = 0x7FF;

int32_t feq_of(const Event* event) {
    return event && event->about && event->about->IsField() ? event->about->feq : 0;
}

// The current window of thread `thread` (0: the caller's), read under the window lock
// for another thread.
screen* window_of_thread(int thread) {
    if (thread == 0) return current_window();
    ThreadContext* context = find_thread(thread);
    if (!context) return nullptr;
    if (context->os_thread_id == GetCurrentThreadId()) return current_window();
    WindowLockGuard lock;
    auto* block = static_cast<WindowBlock*>(context->window_system);
    if (!block) return nullptr;
    return block->target && block->target->open ? block->target : block->top;
}

}  // namespace

extern "C" {

int T60_CALL Tsl$EVENT(void) {
    Event* event = current_event();
    return event ? static_cast<int>(language_event(event->number)) : 0;
}

int T60_CALL Tsl$FIELD(void) { return feq_of(current_event()); }

void T60_CALL Tsl$POST(int number, int feq, int thread, int extra) {
    screen* window = window_of_thread(thread);
    if (!window) return;
    field* about = nullptr;
    if (feq) {
        if (window->is_report()) return Tsl$rterr(522, nullptr);
        about = window->find_control(feq);
        if (!about) return;
    }
    Event* event = make_event(event_code(static_cast<uint32_t>(number)), *window, about);
    if (!event) return;
    event->words[0] = static_cast<uint32_t>(extra);
    queue_event(event);
}

void T60_CALL Tsl$SELECT(int feq, int start, int end) {
    screen* window = current_window();
    if (!window || window->is_report()) return;
    if (feq == 0) start_accept_all(*window);
    else select_control(*window, feq, start, end);
}

void T60_CALL Tsl$DISPLAY(int first, int last) {
    if (screen* window = current_window()) display_controls(*window, first, last);
}

int T60_CALL Tsl$KEYCODE(void) {
    Event* event = current_event();
    return static_cast<int>((event ? event->key_code : thread_keys().code) & kKeyCodeBits);
}

void T60_CALL Tsl$SETKEYCODE(int code) {
    const uint32_t low = static_cast<uint32_t>(code) & kKeyCodeBits;
    KeyState& keys = thread_keys();
    keys.code = (keys.code & ~kKeyCodeBits) | low;
    if (Event* event = current_event()) event->key_code = (event->key_code & ~kKeyCodeBits) | low;
}

}  // extern "C"
