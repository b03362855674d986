// batch_program.cpp - a batch program: it starts as every compiled program does, works
// with strings, decimals, pictures and INI files, then reads a registry value and a
// VARIANT. It writes to the file named on its command line which of the libraries the
// runtime delay-loads were loaded at each step, one line a step:
//   start: ...          after __sysinit (none expected)
//   batch: ...          after the batch work (none expected)
//   registry 1: ...     after GETREG of a value every prefix has (ADVAPI32 only)
//   variant 5: ...      after popping a VARIANT holding 5 as a LONG (OLEAUT32 too)
// "-" stands for no library. Exit code 0, or 100 for a bad command line.
#include <windows.h>
#include <cstdio>
#include <string>
#include "support/program_module.h"

namespace {
struct Template {
    TemplateHeader header;
    int value;
};
ModuleRecord g_record;
T60_TEMPLATE Template g_template;
FILE* g_out;

void note(const std::string& step) {
    static const char* const kLibraries[] = {"USER32",   "GDI32",  "ADVAPI32", "OLEAUT32", "OLE32",
                                             "SHELL32",  "COMDLG32", "SHLWAPI", "IMM32"};
    std::string loaded;
    for (const char* name : kLibraries) {
        if (!GetModuleHandleA((std::string(name) + ".dll").c_str())) continue;
        if (!loaded.empty()) loaded += ' ';
        loaded += name;
    }
    std::fprintf(g_out, "%s: %s\n", step.c_str(), loaded.empty() ? "-" : loaded.c_str());
}

void T60_CALL program_main() {
    Tsl$code();
    char text[32];
    Tsl$PushCString("batch ");
    Tsl$PushLong(42);
    Tsl$StackConcat();
    Tsl$StackUPPER();
    Tsl$PopString(text, 10);
    Tsl$DPushCString("12.50");
    Tsl$DPushLong(3);
    Tsl$DecMul();
    int product = Tsl$DPopLong();
    Tsl$PushPictLong("@D17", 80000);
    Tsl$PopString(text, sizeof text);
    Tsl$PushCString("no such file.ini");   // GETINI: section on top, file name last
    Tsl$PushCString("default");
    Tsl$PushCString("entry");
    Tsl$PushCString("section");
    Tsl$GETINI();
    Tsl$PopString(text, sizeof text);
    note(product == 37 ? "batch" : "batch (wrong product)");

    Tsl$PushCString("CurrentVersion");   // value name, then the key on top
    Tsl$PushCString("Software\\Microsoft\\Windows NT\\CurrentVersion");
    Tsl$GETREG(static_cast<int>(reinterpret_cast<uintptr_t>(HKEY_LOCAL_MACHINE)), nullptr);
    Tsl$PopString(text, sizeof text);
    note(std::string("registry ") + (text[0] != ' ' ? "1" : "0"));

    Tsl$PushVariantLong(5);
    note("variant " + std::to_string(Tsl$PopLong()));
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !(g_out = std::fopen(argv[1], "w"))) return 100;
    t60test::fill_record(g_record, g_template, nullptr, nullptr, 6100, true);
    if (__sysinit(nullptr, &g_record, nullptr)) {
        note("start");
        __sysstart(program_main);
        Wsl$CloseDown();
    }
    std::fclose(g_out);
    _exit(0);
}
