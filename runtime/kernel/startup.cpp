// startup.cpp - module start-up and termination, and the library's own entry point.
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "kernel/faults.h"
#include "kernel/hooks.h"
#include "kernel/library_module.h"
#include "kernel/modules.h"
#include "kernel/process_state.h"
#include "kernel/system_block.h"
#include "kernel/thread_lifecycle.h"
#include "kernel/thread_table.h"
#include "t60runx.h"

namespace t60 {

// Process-wide state. Its flags are set with InterlockedExchange, and __sysinit stores the
// program's instance and record in it for t60_exit.
ProcessState g_process;
EnvironmentHooks g_environment_hooks;
// Null until something installs a box function; runtime_message_box then falls back to MessageBoxA
// with no owner window.
int (*g_message_box)(const char* text, const char* caption, unsigned style);

int runtime_message_box(const char* text, const char* caption, unsigned style) {
    return g_message_box ? g_message_box(text, caption, style) : MessageBoxA(nullptr, text, caption, style);
}

namespace {

// Declared ahead because g_library_table below names them before their definitions.
void library_detach_process();
void library_free_thread();

// The locale tables and the environment file are read once, before any module's own
// initialisation can format a date or compare a string.
void library_start_locale() {
    if (g_environment_hooks.start) g_environment_hooks.start();
}

// Two entries: priority 220 runs the start routine, and priority 180 holds the process-termination
// and thread-termination routines defined further down.
InitEntry g_library_table[] = {
    {220, library_start_locale, nullptr, nullptr, nullptr, nullptr, nullptr},
    {180, nullptr, library_detach_process, nullptr, library_free_thread, nullptr, nullptr},
};

}  // namespace

// The library's own thread-local template (a .twtls section like every module's).
LibraryThreadData g_library_tls __attribute__((section(".twtls"))) = {{-1, &g_library_record}, 0};

// The table's end is computed from the array, so adding an entry needs no other change. The
// thread-local template spans exactly g_library_tls, and the three pointers after its start all
// point just past it. kRuntimeVersion is what version_accepted checks when DllMain hands this
// record to __sysinit.
ModuleRecord g_library_record = {
    nullptr, g_library_table, g_library_table + sizeof g_library_table / sizeof *g_library_table,
    nullptr,
    reinterpret_cast<uint8_t*>(&g_library_tls),
    reinterpret_cast<uint8_t*>(&g_library_tls + 1),
    reinterpret_cast<uint8_t*>(&g_library_tls + 1),
    reinterpret_cast<uint8_t*>(&g_library_tls + 1),
    nullptr, nullptr, nullptr, nullptr,
    0, 0, 0, 0, kRuntimeVersion, 0, 0,
};

LibraryThreadData* library_thread_data() {
    return static_cast<LibraryThreadData*>(THR$GetInstance(&g_library_tls, &g_library_tls));
}

namespace {

// Priority 180, process termination: this copy lets go of the SystemBlock. The last
// copy gives back the TLS index and ends the main thread's context.
void library_detach_process() {
    // Without a SystemBlock there is nothing to release. Each copy decrements the attach count,
    // but only the copy that brings it to zero closes the main thread's handle and frees the TLS
    // index; the others release only the main context's objects.
    if (!g_block) return;
    BlockGuard guard;
    MainThreadContext* main = &g_block->main;
    if (InterlockedDecrement(&g_block->attach_count) == 0) {
        release_thread_objects(main);
        if (main->os_thread_handle) CloseHandle(main->os_thread_handle);
        main->os_thread_handle = nullptr;
        main->os_thread_id = 0;
        TlsFree(g_tls_index);
    } else {
        release_thread_objects(main);
    }
}

// Priority 180, thread termination: the thread's context goes, after a foreign thread
// has run its end-of-thread steps.
void library_free_thread() {
    ThreadContext* context = current_context();
    if (!context) return;
    // The owner mark distinguishes foreign threads; only a foreign thread whose context has not
    // ended runs end_of_thread here. The OS id and the TLS value are cleared before the last
    // reference is dropped.
    if (context == main_context()) return;   // ended with the process, above
    if (!context->owner_mark && context->state != kEnded) end_of_thread(context);
    release_thread_objects(context);
    if (context->os_thread_handle) CloseHandle(context->os_thread_handle);
    context->os_thread_handle = nullptr;
    register_thread_id(context, 0);
    TlsSetValue(g_tls_index, nullptr);
    // The thread's own reference; the module reference being dropped returns the slot.
    release_reference(context);
}

const char* module_name(const ModuleRecord* record, char* buffer, DWORD size) {
    // GetModuleFileNameA returns 0 on failure, and the generic text then replaces the path.
    if (GetModuleFileNameA(static_cast<HMODULE>(record->instance), buffer, size)) return buffer;
    return record->is_program ? "This program" : "A component DLL";
}

bool version_accepted(const ModuleRecord* record) {
    const char* second = " will not operate correctly with the current version of Tessel\r\n"
                         "Please, obtain a new version of this program";
    int version = record->version;
    // Versions are hundreds plus a minor part. With a runtime of high 61 and low 2 (6102), a
    // module of 6101 passes: 61 equals 61 and 1 is at most 2. A module of 6103 is refused as too
    // new, and 6001 is refused by the hundreds check. Anything below 100 is reported as built with
    // an older release.
    int runtime = g_version_record.high * 100 + g_version_record.low;
    char name[MAX_PATH];
    char text[3 * MAX_PATH];
    if (version / 100 == 0) {
        std::snprintf(text, sizeof text, "%s was built using Tessel 6.0 or below\r\n%s",
                      module_name(record, name, sizeof name), second);
    } else if (record->beta == 1 && g_version_record.beta != 1) {
        std::snprintf(text, sizeof text,
                      "%s was built using the beta version of Tessel %d.%03d.%d\r\n%s",
                      module_name(record, name, sizeof name), version / 1000, version % 1000,
                      record->build, second);
    } else if (version / 100 == runtime / 100 && version % 100 <= runtime % 100) {
        return true;
    } else {
        std::snprintf(text, sizeof text,
                      "%s requires Tessel version %d.%03d.%d or later\r\nCurrent version is %d.%03d.%d",
                      module_name(record, name, sizeof name), version / 1000, version % 1000,
                      record->build, runtime / 1000, runtime % 1000, g_version_record.build);
    }
    // The box is shown directly, not through runtime_message_box. A false result makes __sysinit
    // return 0, which fails the load.
    MessageBoxA(nullptr, text, "Tessel 6.1 build Tessel 6.100.00", MB_OK | MB_ICONSTOP);
    return false;
}

// The image's uninitialised-data sections (read and write, content bits exactly
// "uninitialised data") are zero-filled for their virtual size.
void zero_uninitialised_sections(HINSTANCE handle) {
    auto base = reinterpret_cast<uint8_t*>(handle);
    // The image base must be page aligned, and both headers must be readable and carry their
    // signatures before any section header is walked.
    if (!base || (reinterpret_cast<uintptr_t>(base) & 0xFFF)) return;
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    if (IsBadReadPtr(dos, sizeof *dos) || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    if (IsBadReadPtr(nt, sizeof *nt) || nt->Signature != IMAGE_NT_SIGNATURE) return;
    IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        DWORD c = section->Characteristics;
        // 0xC0000000 is the read and write flags, and 0xC0 masks the initialised (0x40) and
        // uninitialised (0x80) data bits. A section carrying both content bits is left alone.
        if ((c & 0xC0000000u) == 0xC0000000u && (c & 0xC0u) == 0x80u)
            std::memset(base + section->VirtualAddress, 0, section->Misc.VirtualSize);
    }
}

void apply_import_fixups(const ModuleRecord* record) {
    // Each pair is the address of a word array and its length in bytes, so 12 bytes gives 3 words.
    // A word pointing inside the import range is replaced by the 32-bit value stored at that
    // address. A null begin skips the loop, and an odd trailing word is ignored.
    for (uint32_t* pair = record->fixups_begin; pair && pair + 1 < record->fixups_end; pair += 2) {
        auto* word = reinterpret_cast<uint32_t*>(pair[0]);
        uint32_t count = pair[1] / 4;
        for (uint32_t i = 0; i < count; ++i) {
            auto* target = reinterpret_cast<uint8_t*>(word[i]);
            if (target >= record->import_begin && target < record->import_end)
                word[i] = *reinterpret_cast<uint32_t*>(target);
        }
    }
}

}  // namespace
}  // namespace t60

using namespace t60;

extern "C" int T60_CALL __sysinit(void* instance, ModuleRecord* record, void* reserved) {
    HMODULE process_module = GetModuleHandleA(nullptr);
    g_process.process_module = process_module;
    // The loader passes a null reserved pointer for a LoadLibrary load, so only that case, with an
    // instance, counts as dynamic.
    bool dynamic = instance != nullptr && reserved == nullptr;
    attach_system_block();
    HINSTANCE handle = static_cast<HINSTANCE>(instance);
    // A program's record takes the process module's handle rather than the instance passed in.
    if (record && record->is_program) handle = process_module;
    if (!Wsl$GetLibInstance()) Wsl$SetLibInstance(handle);
    if (record) {
        record->instance = handle;
        record->build = kRuntimeBuild;
        // The version is checked before registration, so a refused module never takes a slot.
        if (!version_accepted(record)) return 0;
        if (record->is_program) {
            g_process.program_instance = handle;
            g_process.program_record = record;
        }
        if (!register_module(record)) return 0;
        record->loaded_dynamically = dynamic ? 1 : 0;
        // Sections are zeroed and fixups applied before init_module_for_thread, so the module's
        // initialisation sees zeroed data and resolved imports.
        zero_uninitialised_sections(handle);
        apply_import_fixups(record);
        init_module_for_thread(record, true);
    }
    return 1;
}

extern "C" void T60_CALL __sysstart(void (*main_procedure)()) {
    // The unlock hook runs even when no main procedure is given.
    if (main_procedure) main_procedure();
    call_unlock_thread_hook();
}

extern "C" int T60_CALL __systerm(void* instance, ModuleRecord* record, void* word) {
    if (!record) record = find_module_by_instance(static_cast<HINSTANCE>(instance));
    if (record && !IsBadReadPtr(record, sizeof(ModuleRecord))) {
        int mode;
        // A null word gives mode 2, which is what DllMain passes on FreeLibrary. Word 1, from
        // t60_exit, gives mode 0 for a program or a static load and mode 1 for a dynamic one. Any
        // other word, such as DllMain's at process exit, gives mode 1.
        if (word == nullptr) mode = 2;
        else if (word == reinterpret_cast<void*>(1))
            mode = record->is_program ? 0 : (record->loaded_dynamically ? 1 : 0);
        else mode = 1;
        term_module_for_all_threads(record);
        // Faults apply only while the module still held a slot. A dynamic module freed with mode 2
        // is accepted silently, while a static module in mode 2 raises kFaultNotDynamic.
        if (module_slot(record) != -1) {
            release_module_slot(record);
            if (record->loaded_dynamically) {
                if (mode == 0) raise_internal_fault(kFaultNoFreeLibrary);
                if (mode == 1) {
                    // The prefix takes 27 characters; with at most MAX_PATH of path, two for CR LF
                    // and one terminator, the total stays within MAX_PATH + 40.
                    char name[MAX_PATH + 40] = "No call to FreeLibrary for ";
                    size_t used = std::strlen(name);
                    GetModuleFileNameA(static_cast<HMODULE>(record->instance), name + used,
                                       MAX_PATH);
                    std::strcat(name, "\r\n");
                    OutputDebugStringA(name);
                }
            } else if (mode == 2) {
                raise_internal_fault(kFaultNotDynamic);
            }
        }
    }
    // Runs even when no record is found, pairing the attach made by __sysinit.
    detach_system_block();
    return 1;
}

extern "C" int T60_CALL __systhrinit(void* instance, ModuleRecord* record) {
    if (!record) {
        // Looked up and handed to __sysinit, which refuses a registered module.
        ModuleRecord* found = find_module_by_instance(static_cast<HINSTANCE>(instance));
        return found ? __sysinit(instance, found, nullptr) : 0;
    }
    // With a record, only the per-thread initialisation runs, with false where __sysinit passes
    // true.
    init_module_for_thread(record, false);
    return 1;
}

extern "C" int T60_CALL __systhrterm(void* instance, ModuleRecord* record) {
    if (!record) record = find_module_by_instance(static_cast<HINSTANCE>(instance));
    ThreadContext* context = current_context();
    // Nothing is terminated for a thread that has no context.
    if (record && context) term_module_for_thread(context, record, false);
    return 1;
}

extern "C" void T60_CALL Tsl$init() {
    // Only the first call seeds rand, from the tick count mixed with the process id.
    if (InterlockedExchange(&g_process.init_called, 1) == 0)
        std::srand(static_cast<unsigned>(GetTickCount() ^ GetCurrentProcessId()));
}

extern "C" void T60_CALL Tsl$code() { InterlockedExchange(&g_process.code_started, 1); }

extern "C" int T60_CALL __getversion() {
    int version = g_version_record.high * 100 + g_version_record.low;
    // The version is split into major and minor halves: 6100 gives 6 * 65536 + 100.
    return (version / 1000) * 65536 + version % 1000;
}

extern "C" void* T60_CALL Tsw$LoadLibrary(const char* file_name) { return LoadLibraryA(file_name); }
extern "C" int T60_CALL Tsw$FreeLibrary(void* module) {
    return FreeLibrary(static_cast<HMODULE>(module));
}
extern "C" void T60_CALL Tsw$SetStartInfo() {}
extern "C" void T60_CALL Tsw$CallDestructors() {}

extern "C" void* T60_CALL Wsl$GetLibInstance() { return g_process.window_library_instance; }
extern "C" void T60_CALL Wsl$SetLibInstance(void* instance) {
    g_process.window_library_instance = static_cast<HINSTANCE>(instance);
}

namespace {

// A thread is leaving. The program's module gets no notification of its own, so a
// foreign thread attached with its modules still holds the program's instance; it is
// terminated here. When the library itself was never initialised for the thread (an
// attach without modules), its termination routine does not run, so the context is
// freed here directly: otherwise its slot and its OS thread id would stay in the table.
BOOL thread_detach(HINSTANCE instance) {
    ThreadContext* context = current_context();
    if (context && context != main_context() && g_process.program_record &&
        g_process.program_record != &g_library_record)
        term_module_for_thread(context, g_process.program_record, false);
    BOOL result = __systhrterm(instance, &g_library_record);
    // A context still current after __systhrterm means the library's own thread-termination
    // routine did not free it, so it is freed here.
    if (context && context != main_context() && current_context() == context) library_free_thread();
    return result;
}

}  // namespace

// The library's entry point: the loader's four reasons, with the library's own record.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        // State and the fault handler are in place before __sysinit. Reserved is passed on so that
        // __sysinit can tell a dynamic load from a static one.
        g_process.library_instance = instance;
        g_process.process_module = GetModuleHandleA(nullptr);
        InterlockedExchange(&g_process.runtime_active, 1);
        install_fault_handler();
        return __sysinit(instance, &g_library_record, reserved);
    case DLL_PROCESS_DETACH:
        // Reserved is null for FreeLibrary and non-null at process exit, which selects mode 2 or
        // mode 1 in __systerm.
        return __systerm(instance, &g_library_record, reserved);
    case DLL_THREAD_ATTACH:
        return __systhrinit(instance, &g_library_record);
    case DLL_THREAD_DETACH:
        return thread_detach(instance);
    // Any other reason is accepted without action.
    default:
        return TRUE;
    }
}
