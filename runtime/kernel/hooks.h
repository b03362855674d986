// hooks.h - routines that a program installs through SYSTEM properties.
#pragma once
#include <cstdint>

namespace t60 {

enum class Hook : int {
    Halt,            // void (int code)
    Stop,            // void (int message_omitted)
    Assert,          // void (int line)
    Assert2,         // void (int line)
    FatalError,      // void (int code)
    LockThread,      // void ()
    UnlockThread,    // void ()
    ThreadLocked,    // int ()
    Count
};

void* system_hook(Hook which);
void set_system_hook(Hook which, void* routine);

using HookWithCode = void(__cdecl*)(int);
using HookPlain = void(__cdecl*)();
using HookResult = int(__cdecl*)();

void call_lock_thread_hook();
void call_unlock_thread_hook();

// Whether threading has been switched off through the Threading property.
bool threading_enabled();
void set_threading_enabled(bool enabled);

}  // namespace t60
