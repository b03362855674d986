// hooks.h - routines that a program installs through SYSTEM properties (the property
// table's hook numbers are the one way they are set: window/system_properties.cpp).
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
    Message,         // the message box's, the dialogs' and the others below are kept
    ColorDialog,     // for the parts of the runtime that offer them to the program
    FileDialog,
    FontDialog,
    PrinterDialog,
    FileDialogA,
    SystemProp,
    InitAString,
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
