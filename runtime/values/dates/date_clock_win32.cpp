// date_clock_win32.cpp - the local clock through GetLocalTime and SetLocalTime.
#include <windows.h>

#include "values/dates/date_clock.h"

namespace t60 {

namespace {

// Changing the clock needs the system-time privilege in the process token; it is held
// by administrators but disabled until asked for. Asked once per process.
void enable_system_time_privilege() {
    static const bool done = [] {
        HANDLE token;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
            return true;
        TOKEN_PRIVILEGES privileges{};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (LookupPrivilegeValueA(nullptr, "SeSystemtimePrivilege", &privileges.Privileges[0].Luid))
            AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
        CloseHandle(token);
        return true;
    }();
    (void)done;
}

}  // namespace

LocalClock read_local_clock() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
            now.wMilliseconds / 10};
}

bool write_local_clock(const LocalClock& c) {
    DWORD saved = GetLastError();   // a refusal is not the program's error to see
    enable_system_time_privilege();
    SYSTEMTIME time{};
    time.wYear = WORD(c.year);
    time.wMonth = WORD(c.month);
    time.wDay = WORD(c.day);
    time.wHour = WORD(c.hour);
    time.wMinute = WORD(c.minute);
    time.wSecond = WORD(c.second);
    time.wMilliseconds = WORD(c.hundredths * 10);
    BOOL ok = SetLocalTime(&time);
    SetLastError(saved);
    return ok != FALSE;
}

}  // namespace t60
