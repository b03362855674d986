// startup_minimal.cpp - the smallest program of the runtime, for the start-up benchmark:
// it starts as every compiled program does (__sysinit, __sysstart), does nothing, and
// ends through Wsl$CloseDown and _exit. What it costs beyond startup_hello is what the
// runtime costs a batch program that uses none of it.
#include <windows.h>
#include "t60runx.h"

namespace {

ModuleRecord g_record;
__attribute__((section(".twtls"))) TemplateHeader g_template = {-1, &g_record};

void T60_CALL main_procedure() { Tsl$code(); }

}  // namespace

int main() {
    __asm__ volatile("fninit");   // a compiled program's entry resets the FPU first
    g_record.tls_start = reinterpret_cast<uint8_t*>(&g_template);
    g_record.tls_init_end = g_record.tls_zero_start = g_record.tls_end =
        reinterpret_cast<uint8_t*>(&g_template + 1);
    g_record.is_program = 1;
    g_record.version = 6100;
    if (__sysinit(nullptr, &g_record, nullptr)) {
        Tsl$init();
        __sysstart(main_procedure);
        Wsl$CloseDown();
    }
    _exit(0);
}
