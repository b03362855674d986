// stack_misuse_program.cpp - misuses the stacks; the runtime must report it and end
// with code 2. Scenarios:
//   "overflow": 33 pushes; "underflow": a pop from the empty stack; "rotate": a
//   rotation as deep as the stack; "decimal": an addition on the empty decimal stack;
//   "unattached": Tsl$PushLong on a thread made with CreateThread, which the runtime
//   does not know (no context, so no error state and no value stack); "unattached_bind":
//   Tsl$PushBind(0) on such a thread (no context, so no evaluator can be made for it);
//   "hook_overflow", "hook_dstack", "hook_rterr", "hook_unattached": with a
//   FatalErrorHook set, the full stack of 33 pushes, Tsl$DStack2Stack onto 32 entries,
//   Tsl$rterr(36) with 32 entries, and the unattached thread; "hook_faulting": a pop
//   from the empty stack with a hook that itself pops from the empty stack. The hook
//   writes "hook CODE [REPORT]" into the file named by the second argument.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <string>
#include "support/program_module.h"
#include "support/stack_text.h"

namespace {
struct Template {
    TemplateHeader header;
    int value;
};
ModuleRecord g_record;
T60_TEMPLATE Template g_template;
const char* g_scenario = "";
const char* g_hook_file = "";

// The report arrives on the value stack. The hook then pushes and pops a value of its
// own, as a real hook formatting a message would.
void T60_CALL fatal_hook(int code) {
    std::string report = t60test::pop_text();
    Tsl$PushLong(code);
    Tsl$PopLong();
    if (FILE* file = std::fopen(g_hook_file, "wb")) {
        std::fprintf(file, "hook %d [%s]", code, report.c_str());
        std::fclose(file);
    }
    if (std::strcmp(g_scenario, "hook_faulting") == 0) Tsl$PopLong();
}

void set_fatal_hook() {
    Tsl$PushLong(31288);
    Tsl$PushLong(static_cast<int>(reinterpret_cast<intptr_t>(fatal_hook)));
    Tsl$SetPropS(0, 0, -1);
}

DWORD WINAPI unattached_thread(void*) {
    Tsl$PushLong(1);
    return 0;
}

DWORD WINAPI unattached_bind_thread(void*) {
    Tsl$PushBind(0);
    return 0;
}

void run_unattached_thread(LPTHREAD_START_ROUTINE work = unattached_thread) {
    HANDLE thread = CreateThread(nullptr, 0, work, nullptr, 0, nullptr);
    // The fault ends the process; the wait only bounds a runtime that lets it through.
    WaitForSingleObject(thread, 30000);
    CloseHandle(thread);
}

bool is(const char* scenario) { return std::strcmp(g_scenario, scenario) == 0; }

void T60_CALL program_main() {
    if (std::strncmp(g_scenario, "hook_", 5) == 0) set_fatal_hook();
    if (is("overflow") || is("hook_overflow")) {
        for (int i = 0; i < 33; ++i) Tsl$PushLong(i);
    } else if (is("underflow") || is("hook_faulting")) {
        Tsl$PopLong();
    } else if (is("decimal")) {
        Tsl$DecAdd();
    } else if (is("rotate")) {
        Tsl$PushLong(1);
        Tsl$PushLong(2);
        Tsl$StackRotate(2);
    } else if (is("hook_dstack")) {
        for (int i = 0; i < 32; ++i) Tsl$PushLong(i);
        Tsl$DPushLong(5);
        Tsl$DStack2Stack();
    } else if (is("hook_rterr")) {
        for (int i = 0; i < 32; ++i) Tsl$PushLong(i);
        Tsl$rterr(36, "reading the file");
    } else if (is("unattached") || is("hook_unattached")) {
        run_unattached_thread();
    } else if (is("unattached_bind")) {
        run_unattached_thread(unattached_bind_thread);
    }
}
}  // namespace

int main(int argc, char** argv) {
    g_scenario = argc > 1 ? argv[1] : "";
    g_hook_file = argc > 2 ? argv[2] : "";
    t60test::fill_record(g_record, g_template, nullptr, nullptr, 6100, true);
    if (__sysinit(nullptr, &g_record, nullptr)) {
        __sysstart(program_main);
        Wsl$CloseDown();
    }
    _exit(0);
}
