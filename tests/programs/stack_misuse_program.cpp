// stack_misuse_program.cpp - misuses the value stack ("overflow": 33 pushes,
// "underflow": a pop from the empty stack, "rotate": a rotation as deep as the stack,
// "decimal": an addition on the empty decimal stack).
// The runtime must report it in its "Runtime error" box and end with code 2.
#include <cstring>
#include "support/program_module.h"

namespace {
struct Template {
    TemplateHeader header;
    int value;
};
ModuleRecord g_record;
T60_TEMPLATE Template g_template;
const char* g_scenario = "";

void T60_CALL program_main() {
    if (std::strcmp(g_scenario, "overflow") == 0) {
        for (int i = 0; i < 33; ++i) Tsl$PushLong(i);
    } else if (std::strcmp(g_scenario, "underflow") == 0) {
        Tsl$PopLong();
    } else if (std::strcmp(g_scenario, "decimal") == 0) {
        Tsl$DecAdd();
    } else if (std::strcmp(g_scenario, "rotate") == 0) {
        Tsl$PushLong(1);
        Tsl$PushLong(2);
        Tsl$StackRotate(2);
    }
}
}  // namespace

int main(int argc, char** argv) {
    g_scenario = argc > 1 ? argv[1] : "";
    t60test::fill_record(g_record, g_template, nullptr, nullptr, 6100, true);
    if (__sysinit(nullptr, &g_record, nullptr)) {
        __sysstart(program_main);
        Wsl$CloseDown();
    }
    _exit(0);
}
