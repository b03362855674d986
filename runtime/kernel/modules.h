// modules.h - module registration, initialisation walks and per-thread instances.
#pragma once
#include "kernel/module_record.h"
#include "kernel/thread_context.h"

namespace t60 {

void init_walk(const ModuleRecord* record, uint32_t flags);
void term_walk(const ModuleRecord* record, uint32_t flags);

inline int module_slot(const ModuleRecord* record) {
    return record && record->tls_start
        ? reinterpret_cast<const TemplateHeader*>(record->tls_start)->slot : -1;
}

// Registers the module in the lowest free slot; false when it already has one.
bool register_module(ModuleRecord* record);
void release_module_slot(ModuleRecord* record);

ModuleRecord* find_module_by_instance(HINSTANCE instance);
// The module with thread data whose template contains the address, or null.
ModuleRecord* find_module_by_address(const void* address);

// Module initialisation for the calling thread (with the process flag: as at process
// level, including the early process routines).
void init_module_for_thread(ModuleRecord* record, bool process);
void term_module_for_thread(ThreadContext* context, ModuleRecord* record, bool process);
void term_module_for_all_threads(ModuleRecord* record);

// Drops one reference; at 0 a started or attached thread's context goes back to its page.
void release_reference(ThreadContext* context);

}  // namespace t60
