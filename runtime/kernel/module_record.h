// module_record.h - the binary contract between a compiled module and the runtime.
#pragma once
#include <cstddef>
#include <cstdint>
#include "t60runx.h"

namespace t60 {

using ::InitEntry;
using ::ModuleRecord;
using ::TemplateHeader;

static_assert(sizeof(InitEntry) == 28 || sizeof(void*) != 4);
static_assert(offsetof(ModuleRecord, instance) == 3 * sizeof(void*));
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(ModuleRecord) == 60);
static_assert(offsetof(ModuleRecord, tls_start) == 16);
static_assert(offsetof(ModuleRecord, fixups_begin) == 32);
static_assert(offsetof(ModuleRecord, import_begin) == 40);
static_assert(offsetof(ModuleRecord, is_program) == 48);
static_assert(offsetof(ModuleRecord, has_thread_data) == 50);
static_assert(offsetof(ModuleRecord, version) == 52);
static_assert(offsetof(ModuleRecord, build) == 54);
static_assert(offsetof(InitEntry, early_process_init) == 20);
static_assert(sizeof(TemplateHeader) == 8);
#endif

// Walk flags of the initialisation table.
enum : uint32_t {
    kWalkThread = 1,
    kWalkThreadPre = 2,
    kWalkProcess = 0x10,
    kWalkEarlyProcess = 0x20,
};

// The runtime's own version: 6.100, build 9028, not a beta.
constexpr uint16_t kRuntimeVersion = 6100;
constexpr uint16_t kRuntimeBuild = 9028;

}  // namespace t60
