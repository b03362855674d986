// run.cpp - starting other programs (RUN) and their exit codes (RUNCODE), and the
// exports.
#include <windows.h>
#include <cstring>
#include "kernel/error_state.h"
#include "kernel/hooks.h"
#include "kernel/library_module.h"
#include "services/run.h"
#include "values/stack/value_stack_access.h"
#include "t60runx.h"

namespace t60 {

RunOutcome run_program(char* command_line, bool wait) {
    RunOutcome outcome = {};
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command_line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &start, &process)) {
        outcome.start_error = GetLastError();
        return outcome;
    }
    outcome.started = true;
    if (wait) {
        // Other threads of the program may run while this one waits.
        call_unlock_thread_hook();
        WaitForSingleObject(process.hProcess, INFINITE);
        call_lock_thread_hook();
        GetExitCodeProcess(process.hProcess, &outcome.exit_code);
        outcome.error_after_wait = GetLastError();
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return outcome;
}

static_assert(sizeof(STARTUPINFOA) == 68);

}  // namespace t60

using namespace t60;

extern "C" {

// Stack: the command line (-1). Clears the error state; sets RUNCODE (the exit code of
// a waited run, 0 without waiting, -4 when the start failed) and, on a failed start,
// the system's code as the error; a waited run that ends with a non-zero exit code
// sets the system's last-error value of that moment (0 gives 300).
void T60_CALL Tsl$RUN(int wait) {
    DynStr command = pop_dynstr(thread_stack());
    clear_error();
    char empty[1] = {0};
    RunOutcome outcome = run_program(command.data() ? command.data() : empty, wait != 0);
    int32_t run_code;
    if (!outcome.started) {
        run_code = kRunCodeNotStarted;
        set_error(static_cast<int>(outcome.start_error));
    } else if (wait) {
        run_code = static_cast<int32_t>(outcome.exit_code);
        if (outcome.exit_code != 0) {
            SetLastError(outcome.error_after_wait);
            set_error(static_cast<int>(outcome.error_after_wait));
        }
    } else {
        run_code = 0;
    }
    if (LibraryThreadData* data = library_thread_data()) data->run_code = run_code;
}

int T60_CALL Tsl$RUNCODE(void) {
    LibraryThreadData* data = library_thread_data();
    return data ? data->run_code : 0;
}

}  // extern "C"
