// error_state_exports.cpp - the error functions that push or pop values: the error texts
// pushed for the program, runtime error reports and failed assertions.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include "kernel/error_state.h"
#include "kernel/hooks.h"
#include "kernel/process_state.h"
#include "t60runx.h"
#include "values/stack/value_stack_access.h"
#include "values/strings/strings.h"

namespace t60 {
namespace {

// Pushes a copy of a blank-padded field without its trailing blanks.
void push_clipped(const char* field, uint32_t size) {
    push_copy(thread_stack(), field, static_cast<uint32_t>(clipped_length(field, size)));
}

// The report of Tsl$rterr: the code's message (as Tsl$seterror stores it, without its
// trailing blanks), " : " and the text. A thread without a context has no error state:
// its report still gets the code's message, and nothing is stored.
void build_report(int code, const char* text, char (&report)[1001]) {
    size_t used = 0;
    report[0] = 0;
    if (code != 0) {
        char buffer[256];
        const char* message;
        size_t length;
        if (current_context()) {
            Tsl$seterror(code);
            message = error_block().image.message;
            length = clipped_length(message, 256);
        } else {
            message = error_message_text(code, buffer);
            while (*message == ' ') ++message;
            length = clipped_length(message, strnlen(message, 255));
        }
        std::memcpy(report, message, length);
        used = length;
        report[used] = 0;
    }
    if (text && *text)
        std::snprintf(report + used, sizeof report - used, "%s%s", used ? " : " : "", text);
}

// Hands the report to the FatalErrorHook on the value stack. The fault being reported
// may be a full stack: the process is ending, so its entries are let go to make room,
// rather than fault again inside the report.
void push_report(const char* report) {
    ValueStack& stack = thread_stack();
    if (stack.depth == ValueStack::kCapacity) clear_value_stack(stack);
    push_copy(stack, report, static_cast<uint32_t>(std::strlen(report)));
}

void assertion_failed(int line, const char* file, const char* message, bool with_message) {
    const char* name = file ? file : "";
    if (with_message && message[0] && system_hook(Hook::Assert2)) {
        ValueStack& stack = thread_stack();
        push_copy(stack, message, static_cast<uint32_t>(std::strlen(message)));
        push_copy(stack, name, static_cast<uint32_t>(std::strlen(name)));
        reinterpret_cast<HookWithCode>(system_hook(Hook::Assert2))(line);
        return;
    }
    if (auto hook = reinterpret_cast<HookWithCode>(system_hook(Hook::Assert))) {
        push_copy(thread_stack(), name, static_cast<uint32_t>(std::strlen(name)));
        hook(line);
        return;
    }
    char text[1400];
    if (with_message)
        std::snprintf(text, sizeof text, "Assertion failed  on line: %d in file %s. Message: %.512s. Shall I GPF?",
                      line, name, message);
    else
        std::snprintf(text, sizeof text, "Assertion failed  on line: %d in file %s. Shall I GPF?", line, name);
    ErrorImage saved;
    save_error_state(&saved);
    int answer = runtime_message_box(text, "Assertion Failed", MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION);
    restore_error_state(&saved);
    if (answer == IDYES && IsDebuggerPresent()) DebugBreak();
}

}  // namespace
}  // namespace t60

using namespace t60;

extern "C" {

void T60_CALL Tsl$StackErrstr() { push_clipped(error_block().image.message, 256); }

void T60_CALL Tsl$ERRORFILE() {
    const char* text;
    uint32_t length;
    error_file_name(&text, &length);
    push_copy(thread_stack(), text, text ? length : 0);
}

void T60_CALL Tsl$FILEERRORCODE() { push_clipped(error_block().image.file_code, 80); }

void T60_CALL Tsl$FILEERRORMSG() { push_clipped(error_block().image.file_message, 256); }

// Every fatal condition ends here, the runtime's own faults included (kernel/faults.cpp),
// so nothing on this path may fault again: a fault inside the outermost handler would end
// the process with the raw exception code instead of this report.
void T60_CALL Tsl$rterr(int code, const char* text) {
    char report[1001];
    build_report(code, text, report);
    bool active = g_process.runtime_active != 0;
    auto hook = reinterpret_cast<HookWithCode>(system_hook(Hook::FatalError));
    // Without a context there is no value stack to hand the report over on: the box
    // shows it instead.
    if (hook && current_context()) {
        if (active) {
            push_report(report);
            hook(code);
        }
    } else {
        char boxed[1100];
        std::snprintf(boxed, sizeof boxed, "%s\nDo you want to GPF?", report);
        int answer = runtime_message_box(boxed, "Runtime error",
                                 MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2);
        // Yes hands the process to a debugger when one is there to take it.
        if (answer == IDYES && IsDebuggerPresent()) DebugBreak();
    }
    close_main_thread();
    InterlockedExchange(&g_process.halted, 1);
    if (active) t60_exit(2);
}

void T60_CALL Tsl$AssertFailed(int line, const char* file) { assertion_failed(line, file, "", false); }

void T60_CALL Tsl$AssertFailedM(int line, const char* file) {
    DynStr message = pop_dynstr(thread_stack());
    message.clip();
    assertion_failed(line, file, message.c_str(), true);
}

}  // extern "C"
