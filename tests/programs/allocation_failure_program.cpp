// allocation_failure_program.cpp - runs into an allocation the runtime cannot do
// without: "value-stack", the first push of the main thread when its value stack
// cannot be allocated; "clone", Tsl$CloneUfo of a value whose copy cannot be
// allocated; "evaluator", the main thread's first PUSHBIND when its evaluator cannot
// be allocated. The runtime must report it in its "Runtime error" box and end with code 2.
#include <cstring>
#include "support/allocation_failure.h"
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
    if (std::strcmp(g_scenario, "value-stack") == 0) {
        t60_internal_fail_allocation(1);
        Tsl$PushLong(1);
    } else if (std::strcmp(g_scenario, "clone") == 0) {
        TslUfo* value = Tsl$Long2Ufo(7);
        t60_internal_fail_allocation(1);
        Tsl$CloneUfo(value, 0);
    } else if (std::strcmp(g_scenario, "evaluator") == 0) {
        Tsl$PushLong(1);   // the value stack exists: the failing allocation is the evaluator's
        Tsl$PopLong();
        t60_internal_fail_allocation(1);
        Tsl$PushBind(0);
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
