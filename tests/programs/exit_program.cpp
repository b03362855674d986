// exit_program.cpp - exercises the exit sequence; writes what ran to the file named
// second on its command line. Scenarios (first argument):
//   order   A, B, A, C registered, the first A cancelled: C A B run, exit code 0
//   limit   33 accepted, the 34th refused (writes "refused"), then _exit(0)
//   twice   the newest routine calls _exit(9) again: nothing runs twice, code 9
//   null    a null routine is refused (writes "refused;"), A then runs, code 0
//   halt    a routine is registered, then Standard$HALT: nothing runs, code 255
//   haltbox HALT(7) with a message: the box is shown, the routines run, code 7
#include <windows.h>
#include <cstdio>
#include <cstring>
#include "support/program_module.h"

namespace {
struct Template {
    TemplateHeader header;
    int value;
};
ModuleRecord g_record;
T60_TEMPLATE Template g_template;
HANDLE g_file;

void note(const char* text) {
    DWORD written;
    WriteFile(g_file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}
void T60_CALL routine_a() { note("A"); }
void T60_CALL routine_b() { note("B"); }
void T60_CALL routine_c() { note("C"); }
void T60_CALL routine_again() {
    note("X");
    _exit(9);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 100;
    g_file = CreateFileA(argv[2], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    t60test::fill_record(g_record, g_template, nullptr, nullptr, 6100, true);
    if (!__sysinit(nullptr, &g_record, nullptr)) return 101;
    const char* scenario = argv[1];
    if (std::strcmp(scenario, "order") == 0) {
        _atexit(routine_a);
        _atexit(routine_b);
        _atexit(routine_a);
        _atexit(routine_c);
        _cancelexit(routine_a);
    } else if (std::strcmp(scenario, "limit") == 0) {
        int accepted = 0;
        for (int i = 0; i < 33; ++i) accepted += _atexit(routine_b) == 0;
        char text[32];
        std::snprintf(text, sizeof text, "%d;", accepted);
        note(text);
        if (_atexit(routine_a) == 1) note("refused;");
    } else if (std::strcmp(scenario, "null") == 0) {
        if (_atexit(nullptr) == 1) note("refused;");
        _atexit(routine_a);
    } else if (std::strcmp(scenario, "twice") == 0) {
        _atexit(routine_a);
        _atexit(routine_again);
    } else if (std::strcmp(scenario, "haltbox") == 0) {
        _atexit(routine_a);
        Tsl$PushCString("Stock file is missing");
        Tsl$HALT(7, 0);
    } else if (std::strcmp(scenario, "halt") == 0) {
        _atexit(routine_a);
        Standard$HALT();
    }
    Wsl$CloseDown();
    _exit(0);
}
