// voxfetch.cpp - module VoxFetch: the program's entry point, its ModuleRecord with the
// initialisation table of all six modules, its globals and thread-local template, and
// the main procedure, which builds the database connection string from kiv.ini and runs
// the Download Dictations window with full-window drag turned off.
#include <windows.h>
#include "voxfetch.h"

extern "C" {

char GLO_FILE[2000];
char GLO_DBOWNER[200];
char GLO_FILETYPENAME[200];
int32_t LCURRENTFDSETTING;
int32_t LADJFDSETTING;

// The loader fills the import address table; the record names it as the program's
// import data (the fix-up list is empty, so nothing in the program is patched from it).
extern uint8_t VoxFetch_ImportStart[] __asm__("__IAT_start__");
extern uint8_t VoxFetch_ImportEnd[] __asm__("__IAT_end__");

extern ModuleRecord VoxFetch_Record;
__attribute__((section(".twtls"))) VoxFetchTemplate VoxFetch_Template = {{-1, &VoxFetch_Record}, {}, {}, 0, 0, 0};

// One entry per module, all of priority 5, in the order the modules were linked.
InitEntry VoxFetch_InitTable[6] = {
    {5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                         // VoxFe_RD
    {5, nullptr, nullptr, VoxFe_RU_ThreadInit, nullptr, nullptr, nullptr},             // VoxFe_RU
    {5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                         // VoxFe_SF
    {5, VoxFetch_ProcessInit, nullptr, VoxFetch_ThreadInit, nullptr, nullptr, nullptr}, // VoxFetch
    {5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                         // VoxFe001
    {5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},                         // VoxFe002
};

ModuleRecord VoxFetch_Record = {
    nullptr,
    VoxFetch_InitTable,
    VoxFetch_InitTable + 6,
    nullptr,
    reinterpret_cast<uint8_t*>(&VoxFetch_Template),
    reinterpret_cast<uint8_t*>(&VoxFetch_Template) + 8,      // initialised part: the header
    reinterpret_cast<uint8_t*>(&VoxFetch_Template) + 16,
    reinterpret_cast<uint8_t*>(&VoxFetch_Template) + 540,
    nullptr,                                                 // no import fix-ups
    nullptr,
    VoxFetch_ImportStart,
    VoxFetch_ImportEnd,
    1,                                                       // the program
    0,
    0,
    0,                                                       // not a beta build
    6100,
    0,
    0,
};
static_assert(sizeof(ModuleRecord) == 60);

void T60_CALL VoxFetch_ProcessInit(void) {
    Tsl$init();
    Tsl$clearstr(GLO_FILE, 2000);
    Tsl$clearstr(GLO_DBOWNER, 200);
    Tsl$clearstr(GLO_FILETYPENAME, 200);
}

void T60_CALL VoxFetch_ThreadInit(void) {
    *VoxFetch_Instance(&VoxFetch_Template.GLOBALREQUEST) = 0;
    *VoxFetch_Instance(&VoxFetch_Template.GLOBALRESPONSE) = 0;
    *VoxFetch_Instance(&VoxFetch_Template.VCRREQUEST) = 0;
}

}  // extern "C"

namespace {

// Pushes the INI file's path: the short form of the current folder, clipped, and
// "\kiv.ini" (+1).
void push_kiv_ini() {
    Tsl$PushString("", 0);
    Tsl$SHORTPATH();
    Tsl$StackCLIP();
    Tsl$PushString("\\kiv.ini", 8);
    Tsl$StackConcat();
}

// GETINI(section "database", entry, default, kiv.ini) (+1).
void push_database_setting(const char* entry, int entry_length, const char* fallback, int fallback_length) {
    push_kiv_ini();
    Tsl$PushString(fallback, fallback_length);
    Tsl$PushString(entry, entry_length);
    Tsl$PushString("database", 8);
    Tsl$GETINI();
}

void T60_CALL VoxFetch_main(void) {
    Tsl$code();
    // GLO:DBOWNER = GETINI('database', 'server', '(local)', kiv.ini)
    push_database_setting("server", 6, "(local)", 7);
    Tsl$PopString(GLO_DBOWNER, 200);
    // GLO:DBOWNER = CLIP(GLO:DBOWNER) & ',' & GETINI('database', 'database', 'fernwood', kiv.ini)
    Tsl$PushString(GLO_DBOWNER, 200);
    Tsl$StackCLIP();
    Tsl$PushString(",", 1);
    Tsl$StackConcat();
    push_database_setting("database", 8, "fernwood", 8);
    Tsl$StackConcat();
    Tsl$PopString(GLO_DBOWNER, 200);
    // IF GETINI('database', 'logon', 'Fernwood', kiv.ini) = 'Fernwood' (the default
    // collation, so the comparison is case-sensitive) the user and password follow.
    push_database_setting("logon", 5, "Fernwood", 8);
    Tsl$PushString("Fernwood", 8);
    if (!Tsl$StackCompareNEQ()) {
        Tsl$PushString(GLO_DBOWNER, 200);
        Tsl$StackCLIP();
        Tsl$PushString(",fernwood,5kov8", 15);
        Tsl$StackConcat();
        Tsl$PopString(GLO_DBOWNER, 200);
    }
    // Full-window drag stays off while the window is up, and comes back only when it
    // was on (the values are compared with 1 exactly).
    SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &LCURRENTFDSETTING, 0);
    if (LCURRENTFDSETTING == 1)
        SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, 0, &LADJFDSETTING, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
    VoxFe001_Main();
    if (LCURRENTFDSETTING == 1)
        SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, 1, &LADJFDSETTING, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}

}  // namespace

// The process's entry point (the linker's, not the C library's: nothing of the C
// library's start-up runs before the runtime's).
extern "C" void T60_CALL VoxFetch_Entry(void) {
    __asm__ volatile("fninit");
    if (__sysinit(nullptr, &VoxFetch_Record, nullptr)) {
        __sysstart(VoxFetch_main);
        Wsl$CloseDown();
    }
    _exit(0);
}
