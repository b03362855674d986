// suspend_program.cpp - SUSPEND of started threads, then the end of the program. Writes
// SUSPEND's result and what each thread did to the file named second on its command
// line; ends with code 0 through Wsl$CloseDown and _exit. Scenarios (first argument):
//   parent   a thread not released yet is suspended, then resumed by its parent: it runs
//   other    a grandchild not released yet is suspended, then resumed by a thread that
//            is not its parent: it waits for its parent's release again, then runs
//   waiting  a thread not released yet is suspended and never resumed: close-down
//            releases and resumes it
//   running  a running thread is suspended and never resumed: close-down resumes it
// A fault shows as a program that never ends.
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
HANDLE g_ran;           // set by the thread the scenario watches
HANDLE g_started;       // the running thread is running; the grandchild is started
HANDLE g_may_go_on;     // the running thread, or the grandchild's parent, may end
volatile LONG g_grandchild;

void note(const char* text) {
    DWORD written;
    WriteFile(g_file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

void T60_CALL watched() {
    note("ran;");
    SetEvent(g_ran);
}

void T60_CALL parent_of_watched() {
    InterlockedExchange(&g_grandchild, Tsl$START(watched, 0));
    SetEvent(g_started);
    WaitForSingleObject(g_may_go_on, 10000);
}   // ending releases the grandchild

void T60_CALL running_then_suspended() {
    SetEvent(g_started);
    WaitForSingleObject(g_may_go_on, 10000);
    note("ran;");
    SetEvent(g_ran);
}

void suspend(int number) {
    char text[32];
    std::snprintf(text, sizeof text, "suspend %d;", Tsl$SUSPEND(number, 1));
    note(text);
}

// Waits for the watched thread while the program still runs; false when it did not run.
bool watched_ran() { return WaitForSingleObject(g_ran, 10000) == WAIT_OBJECT_0; }
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 100;
    g_file = CreateFileA(argv[2], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    t60test::fill_record(g_record, g_template, nullptr, nullptr, 6100, true);
    if (!__sysinit(nullptr, &g_record, nullptr)) return 101;
    g_ran = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_may_go_on = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const char* scenario = argv[1];
    if (std::strcmp(scenario, "parent") == 0) {
        int number = Tsl$START(watched, 0);
        suspend(number);
        Tsl$RESUME(number);
        if (!watched_ran()) note("not run;");
    } else if (std::strcmp(scenario, "other") == 0) {
        Tsl$RESUME(Tsl$START(parent_of_watched, 0));
        if (WaitForSingleObject(g_started, 10000) != WAIT_OBJECT_0) return 102;
        suspend(g_grandchild);
        Tsl$RESUME(g_grandchild);   // not this thread's child
        SetEvent(g_may_go_on);
        if (!watched_ran()) note("not run;");
    } else if (std::strcmp(scenario, "waiting") == 0) {
        suspend(Tsl$START(watched, 0));
    } else if (std::strcmp(scenario, "running") == 0) {
        int number = Tsl$START(running_then_suspended, 0);
        Tsl$RESUME(number);
        if (WaitForSingleObject(g_started, 10000) != WAIT_OBJECT_0) return 102;
        suspend(number);
        SetEvent(g_may_go_on);
    }
    Wsl$CloseDown();
    note("closed;");
    _exit(0);
}
