// version_program.cpp - a program whose record carries the version given on its
// command line ("version_program 6000", "version_program 6100 beta"). Its main
// procedure ends the process with code 42, so the exit code tells whether it ran.
#include <cstdlib>
#include <cstring>
#include "support/program_module.h"

namespace {
struct Template {
    TemplateHeader header;
    int value;
};
ModuleRecord g_record;
T60_TEMPLATE Template g_template;

void T60_CALL program_main() {
    Tsl$PushNull();
    Tsl$HALT(42, 1);
}
}  // namespace

int main(int argc, char** argv) {
    int version = argc > 1 ? std::atoi(argv[1]) : 6100;
    t60test::fill_record(g_record, g_template, nullptr, nullptr, static_cast<uint16_t>(version), true);
    if (argc > 2 && std::strcmp(argv[2], "beta") == 0) g_record.beta = 1;
    if (__sysinit(nullptr, &g_record, nullptr)) {
        __sysstart(program_main);
        Wsl$CloseDown();
    }
    _exit(0);
}
