// window_module.cpp - a compiled library of the language as the window tests load it:
// it registers itself when loaded and holds a window resource whose name the test
// program's own resource also has, for another key.
#include <windows.h>
#include "support/program_module.h"

namespace {
struct Template {
    TemplateHeader header;
    int value;
};
ModuleRecord g_record;
T60_TEMPLATE Template g_template;
}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        t60test::fill_record(g_record, g_template, nullptr, nullptr, 6100, false);
        return __sysinit(instance, &g_record, reserved) != 0;
    case DLL_PROCESS_DETACH:
        __systerm(instance, &g_record, reserved);
        break;
    }
    return TRUE;
}
