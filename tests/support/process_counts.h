// process_counts.h - what a test reads to show that repeating an operation leaves the
// process's memory and handles where they were.
#pragma once
#include <windows.h>
#include <psapi.h>

namespace t60test {

// The process's committed private memory, in bytes.
inline SIZE_T committed_bytes() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

// The process's open kernel handles.
inline DWORD handle_count() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

}  // namespace t60test
