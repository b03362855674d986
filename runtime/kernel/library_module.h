// library_module.h - the runtime library's own module record and thread-local data.
#pragma once
#include <cstdint>
#include "kernel/module_record.h"

namespace t60 {

// The runtime's thread-local variables: one copy per thread, reached through
// library_thread_data() (THR$GetInstance on the library's own template).
struct LibraryThreadData {
    TemplateHeader header;
    int32_t run_code;               // RUNCODE of the thread's last RUN
};

extern ModuleRecord g_library_record;
extern LibraryThreadData g_library_tls;
LibraryThreadData* library_thread_data();

}  // namespace t60
