// thread_sample.cpp - a small program compiled against the runtime: it starts through
// __sysinit and __sysstart, starts two threads with a parameter each, prints what
// happened and ends through Wsl$CloseDown and _exit.
#include <windows.h>
#include <cstdio>
#include "t60runx.h"

namespace {

struct Template {
    TemplateHeader header;
    int calls;        // thread-local: each thread counts its own
};
ModuleRecord g_record;
__attribute__((section(".twtls"))) Template g_template = {{-1, &g_record}, 0};

int* calls() { return static_cast<int*>(THR$GetInstance(&g_template.calls, &g_template)); }

CRITICAL_SECTION g_print;

void say(const char* text) {
    EnterCriticalSection(&g_print);
    std::printf("%s\n", text);
    std::fflush(stdout);
    LeaveCriticalSection(&g_print);
}

void T60_CALL worker() {
    char name[32];
    Tsl$PopCString(name, sizeof name);   // the parameter START handed over
    for (int i = 0; i < 3; ++i) ++*calls();
    char line[128];
    std::snprintf(line, sizeof line, "thread %d: started with \"%s\", counted %d in its own copy",
                  Tsl$THREAD(), name, *calls());
    say(line);
}

void T60_CALL main_procedure() {
    Tsl$code();
    char line[128];
    std::snprintf(line, sizeof line, "main: runtime version %d.%03d, thread %d",
                  __getversion() >> 16, __getversion() & 0xFFFF, Tsl$THREAD());
    say(line);
    Tsl$PushCString("first");
    int first = Tsl$START1(worker, 0);
    Tsl$PushCString("second");
    int second = Tsl$START1(worker, 0);
    std::snprintf(line, sizeof line, "main: started threads %d and %d; they wait to be released", first, second);
    say(line);
    ++*calls();
    Tsl$RESUME(first);
    Tsl$RESUME(second);
    std::snprintf(line, sizeof line, "main: released them; its own count is %d", *calls());
    say(line);
}

}  // namespace

int main() {
    InitializeCriticalSection(&g_print);
    g_record.tls_start = reinterpret_cast<uint8_t*>(&g_template);
    g_record.tls_init_end = g_record.tls_zero_start = g_record.tls_end =
        reinterpret_cast<uint8_t*>(&g_template + 1);
    g_record.is_program = 1;
    g_record.version = 6100;
    if (__sysinit(nullptr, &g_record, nullptr)) {
        Tsl$init();
        __sysstart(main_procedure);
        Wsl$CloseDown();   // waits for both threads
        say("main: all threads ended; closing down");
    }
    _exit(0);
}
