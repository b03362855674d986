// run_recorder.cpp - a program for the tests of RUN: waits, writes its own command line
// to a file and ends with the exit code it was given.
//   run_recorder.exe RECORD_FILE EXIT_CODE DELAY_MS [anything ...]
// The record is written only after the delay (so a test can tell whether its caller
// waited), to a temporary name that is then moved into place (so a reader never sees
// half of it).
#include <windows.h>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) return 100;
    Sleep(static_cast<DWORD>(std::atoi(argv[3])));
    std::string temporary = std::string(argv[1]) + ".part";
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 101;
    const char* line = GetCommandLineA();
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
    CloseHandle(file);
    if (!MoveFileExA(temporary.c_str(), argv[1], MOVEFILE_REPLACE_EXISTING)) return 102;
    return std::atoi(argv[2]);
}
