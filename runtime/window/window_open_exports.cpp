// window_open_exports.cpp - Tsl$pwopen and its siblings: window objects made before
// their windows are opened; and internal exports through which the tests of the library
// locate a window's structure and bind its variables before windows can open.
#include <windows.h>
#include <cstdarg>
#include <new>

#include "kernel/faults.h"
#include "kernel/hooks.h"
#include "t60runx.h"
#include "window/window_open.h"

using namespace t60;

namespace {

// A window argument that is not a live window object is taken as none.
screen* as_screen(TslWindow* window) { return live_window(window); }

void make_window(TslWindow** handle, WindowKind kind, const char* key, const char* label, va_list addresses) {
    screen* object = nullptr;
    try {
        object = make_window_object(kind, PendingOpen(key, label, addresses));
    } catch (const std::bad_alloc&) {
        raise_internal_fault(kFaultMemory);
    }
    if (handle) *handle = reinterpret_cast<TslWindow*>(object);
}

// MDI children and the APPLICATION frame exist only while threading is on; with it
// switched off (the Threading property) the process runs without an MDI frame and they
// are made as plain windows.
WindowKind unless_single_threaded(WindowKind kind) { return threading_enabled() ? kind : WindowKind::window; }

}  // namespace

extern "C" {

void T60_CALL Tsl$pwopen(TslWindow** window, const char* key, const char* label, ...) {
    va_list addresses;
    va_start(addresses, label);
    make_window(window, WindowKind::window, key, label, addresses);
    va_end(addresses);
}

void T60_CALL Tsl$propen(TslWindow** window, const char* key, const char* label, ...) {
    va_list addresses;
    va_start(addresses, label);
    make_window(window, WindowKind::report, key, label, addresses);
    va_end(addresses);
}

void T60_CALL Tsl$pmopen(TslWindow** window, const char* key, const char* label, ...) {
    va_list addresses;
    va_start(addresses, label);
    make_window(window, unless_single_threaded(WindowKind::mdi_child), key, label, addresses);
    va_end(addresses);
}

void T60_CALL Tsl$paopen(TslWindow** window, const char* key, const char* label, ...) {
    va_list addresses;
    va_start(addresses, label);
    make_window(window, unless_single_threaded(WindowKind::application), key, label, addresses);
    va_end(addresses);
}

int T60_CALL t60_internal_window_kind(TslWindow* window) {
    screen* object = as_screen(window);
    return object ? static_cast<int>(object->kind()) : -1;
}

int T60_CALL t60_internal_locate_window(TslWindow* window) {
    WindowStructure found;
    screen* object = as_screen(window);
    if (!object || !locate_window(*object, &found)) return 0;
    return static_cast<int>(found.record);
}

int T60_CALL t60_internal_bind_window(TslWindow* window, TslUfo** objects, int capacity) {
    WindowStructure found;
    std::vector<Ufo*> bound;
    screen* object = as_screen(window);
    if (!object || !locate_window(*object, &found) || !bind_use_variables(*object, found, &bound))
        return -1;
    for (size_t i = 0; i < bound.size(); ++i) {
        if (static_cast<int>(i) < capacity) objects[i] = reinterpret_cast<TslUfo*>(bound[i]);
        else release_ufo(bound[i]);
    }
    return static_cast<int>(bound.size());
}

}  // extern "C"
