// shutdown_exports.cpp - HALT and STOP, which take their message from the value stack.
#include <windows.h>
#include "kernel/error_state.h"
#include "kernel/hooks.h"
#include "kernel/process_state.h"
#include "t60runx.h"
#include "values/stack/value_stack_access.h"

using namespace t60;

// Shows a message as the window system's box would, keeping the error state.
static int show_message(const char* text, const char* caption, UINT style) {
    // The error state is captured before the box and put back after it, so whatever the box or a
    // replacement box function changes there is not seen by the caller.
    ErrorImage saved;
    save_error_state(&saved);
    int answer = runtime_message_box(text, caption, style);
    restore_error_state(&saved);
    return answer;
}

extern "C" void T60_CALL Tsl$HALT(int code, int no_message) {
    // With a Halt hook the message is left on the value stack. Without one it is popped even when
    // no_message is set, and only the box is skipped.
    if (auto hook = reinterpret_cast<HookWithCode>(system_hook(Hook::Halt))) {
        hook(code);
    } else {
        DynStr message = pop_dynstr(thread_stack());
        if (no_message == 0) show_message(message.c_str(), "Halt", MB_OK | MB_ICONHAND);
    }
    close_main_thread();
    InterlockedExchange(&g_process.halted, 1);
    t60_exit(code);
}

extern "C" void T60_CALL Tsl$STOP(int message_omitted) {
    if (auto hook = reinterpret_cast<HookWithCode>(system_hook(Hook::Stop))) {
        hook(message_omitted);
        return;
    }
    DynStr message = pop_dynstr(thread_stack());
    // An omitted message is the popped text with "Exit?" appended. Retry and Ignore both return to
    // the caller, and only Abort ends the program, with code 0.
    if (message_omitted) message.append("Exit?");
    int answer = show_message(message.c_str(), "Stop", MB_ABORTRETRYIGNORE | MB_ICONHAND | MB_DEFBUTTON1);
    if (answer != IDABORT) return;
    close_main_thread();
    InterlockedExchange(&g_process.halted, 1);
    t60_exit(0);
}
