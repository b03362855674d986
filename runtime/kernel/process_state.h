// process_state.h - process-wide state of this runtime copy, outside the SystemBlock.
#pragma once
#include <windows.h>
#include "kernel/module_record.h"

namespace t60 {

struct ProcessState {
    HINSTANCE program_instance;
    ModuleRecord* program_record;
    HINSTANCE library_instance;
    HMODULE process_module;
    volatile LONG runtime_active;   // set on attach, cleared by Wsl$CloseDown
    volatile LONG halted;           // set by Tsl$HALT, Tsl$STOP and fatal errors
    volatile LONG exit_started;     // once-flag of _exit
    volatile LONG init_called;      // once-flag of Tsl$init
    volatile LONG code_started;     // once-flag of Tsl$code
    HINSTANCE window_library_instance;
};

extern ProcessState g_process;

// Close-down of the main thread: once only, marks it closed, runs the routine given to
// Tsl$SHUTDOWN, deletes its lock.
void close_main_thread();

// The window system's per-thread object; the window system installs these when it
// comes up. Without it a thread has no windows.
struct WindowSystemHooks {
    void (*close_down)(void* window_system);       // closes its windows
    void (*destroy)(void* window_system);          // frees the object
    bool (*may_suspend)(void* window_system);      // may the owning thread be suspended
    HWND (*live_window)(void* window_system);      // a window of the thread, for owners
};
extern WindowSystemHooks g_window_hooks;

// The program's environment file and the locale settings belong to the values layer,
// which installs these before the library starts (its constructors run before the
// loader's attach notification reaches DllMain).
struct EnvironmentHooks {
    void (*start)();                         // reads the environment file, once
    const char* (*value)(const char* key);   // a key's value, or null
};
extern EnvironmentHooks g_environment_hooks;

// The window system's message box, which the window layer installs when the library
// loads; it takes and returns what MessageBoxA does, with no owner given. Null (a process
// without the window layer): the system's own box.
extern int (*g_message_box)(const char* text, const char* caption, unsigned style);
// Shows the kernel's messages (runtime errors, HALT, STOP, assertions) through it.
int runtime_message_box(const char* text, const char* caption, unsigned style);

// Commits the thread's open transactions at its end (the file drivers install it).
extern void (*g_commit_transaction)();

}  // namespace t60

// The exported _exit and _atexit (named so that they do not clash with the C library's).
extern "C" void __cdecl t60_exit(int code) __attribute__((noreturn));
extern "C" int __cdecl t60_atexit(void (__cdecl *routine)());
