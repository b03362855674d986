// window_exports.cpp - the exported window functions: open, close and free, targets,
// unit conversions, handles and controls made at run time.
#include <windows.h>
#include "kernel/thread_context.h"
#include "t60runx.h"
#include "window/control.h"
#include "window/control_creator.h"
#include "window/screen.h"
#include "window/window_classes.h"
#include "window/window_events.h"
#include "window/window_lock.h"

using namespace t60;

namespace {

// A window argument that is not a live window object is taken as none.
screen* as_screen(TslWindow* window) { return live_window(window); }
TslWindow* as_handle(screen* window) { return reinterpret_cast<TslWindow*>(window); }
control* as_control(TslControl* object) { return reinterpret_cast<control*>(object); }

// Thread number 0 names the calling thread's own window block; any other number is looked up among
// the known threads, and null comes back when no thread has that number.
WindowBlock* block_of_thread(int thread) {
    if (thread == 0) return thread_window_block();
    ThreadContext* context = find_thread(thread);
    return context ? static_cast<WindowBlock*>(context->window_system) : nullptr;
}

}  // namespace

extern "C" {

void T60_CALL Tsl$OPENwindow(TslWindow* window) {
    if (screen* object = as_screen(window)) object->Open(nullptr);
}

void T60_CALL Tsl$OPENowned(TslWindow* window, TslWindow* owner) { open_owned(as_screen(window), as_screen(owner)); }

void T60_CALL Tsl$CLOSEwindow(TslWindow* window) { close_window(as_screen(window)); }

// A window object that was never opened is left untouched. The freeing flag is set before the
// close runs. The object is deleted only when the close left it shut and the keep_window_objects
// option is off.
void T60_CALL Tsl$freewindow(TslWindow* window) {
    screen* object = as_screen(window);
    if (!object || !object->ever_opened) return;
    object->freeing = true;
    close_window(object);
    if (!g_window_options.keep_window_objects && !object->open) object->Delete();
}

// Dialog units and client pixels convert through the one reference_scale in each direction, with X
// and Y handled separately.
int T60_CALL Wsl$DlgToClientX(int value) { return reference_scale().to_pixels_x(value); }
int T60_CALL Wsl$DlgToClientY(int value) { return reference_scale().to_pixels_y(value); }
int T60_CALL Wsl$ClientToDlgX(int pixels) { return reference_scale().from_pixels_x(pixels); }
int T60_CALL Wsl$ClientToDlgY(int pixels) { return reference_scale().from_pixels_y(pixels); }

// Walks from the given handle up through its parents with GetAncestor until a handle known as a
// window object turns up, so a control's handle resolves to its window; a null handle, or a chain
// with no known window, gives null.
TslWindow* T60_CALL Wsl$Hwnd2Screen(void* hwnd) {
    for (HWND window = static_cast<HWND>(hwnd); window; window = GetAncestor(window, GA_PARENT)) {
        screen* known = screen_of(window);
        if (!known) continue;
        // The window answers for itself on its own thread; for another thread's window
        // the object it carries is read directly rather than waiting on that thread.
        if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
            return reinterpret_cast<TslWindow*>(SendMessageA(window, query_screen_message(), 0, 0));
        return as_handle(known);
    }
    return nullptr;
}

void* T60_CALL Wsl$Screen2Hwnd(TslWindow* window) {
    screen* object = as_screen(window);
    return object ? object->hwnd : nullptr;
}

void* T60_CALL Wsl$ControlHandle(TslControl* object) {
    control* c = as_control(object);
    return c ? c->hwnd : nullptr;
}

// An argument that is not a live window falls back to the target of the existing window block;
// with no block or no target the result is null.
void* T60_CALL Wsl$WINDOWSHANDLE(TslWindow* window) {
    screen* object = as_screen(window);
    if (!object) {
        WindowBlock* block = existing_window_block();
        object = block ? block->target : nullptr;
    }
    return object ? object->hwnd : nullptr;
}

// Null until a window block exists.
TslWindow* T60_CALL Wsl$GetActiveWindow(void) {
    WindowBlock* block = existing_window_block();
    return block ? as_handle(block->active) : nullptr;
}

TslWindow* T60_CALL Wsl$GetTargetWindow(void) {
    WindowBlock* block = existing_window_block();
    return block ? as_handle(block->target) : nullptr;
}

// Controls are added only to an open window, under the window lock; the record arrives as raw
// bytes for create_control_at_run_time.
TslControl* T60_CALL Wsl$CreateControl(TslWindow* window, const void* record) {
    screen* object = as_screen(window);
    if (!object || !object->open) return nullptr;
    WindowLockGuard lock;
    return reinterpret_cast<TslControl*>(
        create_control_at_run_time(*object, static_cast<const uint8_t*>(record)));
}

// The control is unlinked from its owner's list, the focus and its pending events are cleared, and
// only then is it deleted. This order ensures that no list, focus or event is left holding the
// freed control.
void T60_CALL Wsl$DeleteControl(TslControl* object) {
    control* c = as_control(object);
    if (!c) return;
    WindowLockGuard lock;
    // A control with a parent field sits in that parent's children; otherwise it sits in the
    // window's top-level list. Only its first occurrence there is removed.
    std::vector<field*>& owners = c->parent ? c->parent->children : c->window->children;
    for (auto it = owners.begin(); it != owners.end(); ++it)
        if (*it == c) {
            owners.erase(it);
            break;
        }
    if (c->window->focus == c) c->window->focus = nullptr;
    forget_field_events(*c->window, c);
    delete_field(c);
}

// Runs under the window lock; an unknown thread number changes nothing.
void T60_CALL Tsl$SETTARGET(TslWindow* window, int thread) {
    WindowLockGuard lock;
    WindowBlock* block = block_of_thread(thread);
    if (!block) return;
    screen* object = as_screen(window);
    // A live, open window becomes the target. A closed or unknown window resets the target to the
    // block's top window.
    block->target = object && object->open ? object : block->top;
}

// Event numbers are copied in queue order up to capacity, but the full count is returned. For
// example, 5 queued events with capacity 3 fill three slots and return 5, so a caller can see that
// its buffer was short.
int T60_CALL t60_internal_window_events(TslWindow* window, int* numbers, int capacity) {
    screen* object = as_screen(window);
    WindowEvents* events = object ? existing_events(*object) : nullptr;
    if (!events) return 0;
    int count = 0;
    events->queue.sweep([&](Event* event) {
        if (count < capacity) numbers[count] = static_cast<int>(event->number);
        ++count;
        return false;
    });
    return count;
}

void T60_CALL t60_internal_refuse_window_creation(int after) { refuse_window_creation(after); }

}  // extern "C"
