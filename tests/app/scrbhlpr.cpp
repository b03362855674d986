// scrbhlpr.cpp - a stand-in for the transcription program: it appends one line to a log
// saying how it was started, and ends. The log is the file that the environment variable
// SCRBHLPR_LOG names (C:\scrbhlpr.log without it); each line holds, separated by tabs:
//   the process's creation time (FILETIME, decimal: two stand-ins started back to back
//   may write their lines in either order), its own path, the argument (the command
//   line after the program's path), and 1 or 0 for whether that file exists.
#include <windows.h>
#include <cstdio>
#include <cstring>

namespace {

// The command line after the program's path (quoted or not) and the blanks after it.
const char* argument_of(const char* line) {
    if (*line == '"') {
        const char* close = std::strchr(line + 1, '"');
        line = close ? close + 1 : line + std::strlen(line);
    } else {
        while (*line && *line != ' ' && *line != '\t') ++line;
    }
    while (*line == ' ' || *line == '\t') ++line;
    return line;
}

// Two stand-ins may write at the same moment: the log is opened without sharing, and
// a writer that finds it taken tries again for a while.
HANDLE open_log(const char* path) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        HANDLE log = CreateFileA(path, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (log != INVALID_HANDLE_VALUE) return log;
        if (GetLastError() != ERROR_SHARING_VIOLATION) return log;
        Sleep(10);
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char log_path[MAX_PATH] = "C:\\scrbhlpr.log";
    GetEnvironmentVariableA("SCRBHLPR_LOG", log_path, sizeof log_path);
    FILETIME created, ended, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user);
    unsigned long long when = (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    const char* argument = argument_of(GetCommandLineA());
    int exists = GetFileAttributesA(argument) != INVALID_FILE_ATTRIBUTES;
    static char line[4 * MAX_PATH + 64];
    int length = std::snprintf(line, sizeof line, "%llu\t%s\t%s\t%d\r\n", when, self, argument, exists);
    if (length < 0) return 1;
    if (length >= static_cast<int>(sizeof line)) length = sizeof line - 1;
    HANDLE log = open_log(log_path);
    if (log == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    BOOL ok = WriteFile(log, line, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(log);
    return ok ? 0 : 1;
}
