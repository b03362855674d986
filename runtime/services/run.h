// run.h - starting other programs (RUN) and their exit codes (RUNCODE).
#pragma once
#include <windows.h>
#include <cstdint>

namespace t60 {

constexpr int32_t kRunCodeNotStarted = -4;

// What became of a start.
struct RunOutcome {
    bool started;
    DWORD start_error;        // the system's code when the start failed
    DWORD exit_code;          // after a waited run
    DWORD error_after_wait;   // the system's last-error value once the wait was over
};

// Starts a program from a command line (the program's path first, parsed by the
// system; no handles inherited, the caller's environment and folder) and, when asked,
// waits for it to end, with the thread-lock hooks released around the wait. The
// command line is a writable text, as the system requires.
RunOutcome run_program(char* command_line, bool wait);

}  // namespace t60
