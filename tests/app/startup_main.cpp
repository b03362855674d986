// startup_main.cpp - Main for the child that runs VoxFetch's start-up code: instead of
// opening the window it writes what the start-up left, one item a line, to the file
// that the environment variable VOXFETCH_STARTUP_LOG names:
//   GLO:DBOWNER without trailing blanks
//   the full-window-drag setting while Main runs (the system's answer, 0 or 1)
#include <windows.h>
#include "voxfetch.h"

extern "C" void T60_CALL VoxFe001_Main(void) {
    char path[MAX_PATH];
    if (!GetEnvironmentVariableA("VOXFETCH_STARTUP_LOG", path, sizeof path)) return;
    int length = Tsl$FastClip(sizeof GLO_DBOWNER, GLO_DBOWNER);
    BOOL drag = FALSE;
    SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &drag, 0);
    // Written through the system alone: the program runs without the C library's
    // start-up, so its stdio is not set up.
    HANDLE out = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return;
    char setting[3] = {drag ? '1' : '0', '\n', 0};
    DWORD written = 0;
    WriteFile(out, GLO_DBOWNER, static_cast<DWORD>(length), &written, nullptr);
    WriteFile(out, "\n", 1, &written, nullptr);
    WriteFile(out, setting, 2, &written, nullptr);
    CloseHandle(out);
}
