// hooks.cpp - the SYSTEM hook routines and the lock-thread exports.
#include "kernel/hooks.h"
#include <windows.h>
#include "t60runx.h"

namespace t60 {

// Keeps one process-wide table of routine pointers, indexed by Hook, that the rest of the runtime
// reads through system_hook; an unset entry reads as null. The lock-thread exports call the
// installed LockThread or UnlockThread routine and do nothing when none is set.
static void* volatile g_hooks[static_cast<int>(Hook::Count)];
// Stored inverted, so a zero-initialised flag means threading is on.
static volatile LONG g_threading_off;

void* system_hook(Hook which) { return g_hooks[static_cast<int>(which)]; }
void set_system_hook(Hook which, void* routine) { g_hooks[static_cast<int>(which)] = routine; }

void call_lock_thread_hook() {
    if (auto hook = reinterpret_cast<HookPlain>(system_hook(Hook::LockThread))) hook();
}

void call_unlock_thread_hook() {
    if (auto hook = reinterpret_cast<HookPlain>(system_hook(Hook::UnlockThread))) hook();
}

bool threading_enabled() { return g_threading_off == 0; }
void set_threading_enabled(bool enabled) { g_threading_off = enabled ? 0 : 1; }

}  // namespace t60

using namespace t60;

extern "C" void T60_CALL Tsl$LOCKTHREAD() { call_lock_thread_hook(); }
extern "C" void T60_CALL Tsl$LOCKTHREAD_NCT() { call_lock_thread_hook(); }
extern "C" void T60_CALL Wsl$LOCKTHREAD() { call_lock_thread_hook(); }
extern "C" void T60_CALL Tsl$UNLOCKTHREAD() { call_unlock_thread_hook(); }
extern "C" void T60_CALL Tsl$UNLOCKTHREAD_NCT() { call_unlock_thread_hook(); }
// Same unlock as the Tsl$ exports, and always returns 0.
extern "C" int T60_CALL Wsl$UNLOCKTHREAD() {
    call_unlock_thread_hook();
    return 0;
}
extern "C" int T60_CALL Tsl$THREADLOCKED() {
    // Without a LockThread routine, no thread counts as locked, even when a ThreadLocked routine
    // is installed.
    if (!system_hook(Hook::LockThread)) return 0;
    auto hook = reinterpret_cast<HookResult>(system_hook(Hook::ThreadLocked));
    return hook ? hook() : 0;
}
