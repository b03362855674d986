// window_resource_program.cpp - opens window structures that cannot be opened: "missing"
// (a label no module holds), "cut", "loop" and "chain" (damaged resources), and "short"
// (the sample with fewer USE variables than its records name); "sample" opens the
// sample with all of them and ends normally. The runtime must report each failure in
// its "Runtime error" box and end with code 2.
#include <cstring>
#include "support/program_module.h"
#include "support/window_seams.h"

namespace {
struct Template {
    TemplateHeader header;
    int value;
};
ModuleRecord g_record;
T60_TEMPLATE Template g_template;
const char* g_scenario = "";

struct Variables {
    int32_t longs[6];
    char text[100];
    char* indirect = text;
    int32_t places = 1;
    double real;
    uint8_t bytes[4][20];
};

void T60_CALL program_main() {
    TslWindow* window = nullptr;
    TslUfo* objects[20];
    Variables v;
    if (std::strcmp(g_scenario, "missing") == 0) Tsl$pwopen(&window, "WindowTests$Sample", "P9$NOWHERE", nullptr);
    if (std::strcmp(g_scenario, "cut") == 0) Tsl$pwopen(&window, "Damaged$Cut", "P1$CUT", nullptr);
    if (std::strcmp(g_scenario, "loop") == 0) Tsl$pwopen(&window, "Damaged$Loop", "P1$LOOPED", nullptr);
    if (std::strcmp(g_scenario, "chain") == 0) Tsl$pwopen(&window, "Damaged$Chain", "P1$CHAIN", nullptr);
    if (std::strcmp(g_scenario, "short") == 0)
        Tsl$pwopen(&window, "WindowTests$Sample", "P1$SAMPLE", &v.longs[0], &v.longs[1], &v.longs[2], nullptr);
    if (std::strcmp(g_scenario, "sample") == 0)
        Tsl$pwopen(&window, "WindowTests$Sample", "P1$SAMPLE", &v.longs[0], &v.longs[1], &v.longs[2], v.bytes[0],
                   v.bytes[1], v.bytes[2], v.bytes[3], &v.indirect, v.bytes[0], &v.places, &v.longs[3], v.bytes[1],
                   &v.real, v.bytes[2], &v.longs[4], &v.longs[5], &v.longs[0], nullptr);
    if (window) t60_internal_bind_window(window, objects, 20);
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
