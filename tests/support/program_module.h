// program_module.h - module records for test programs and in-process test modules.
#pragma once
#include <cstdint>
#include "t60runx.h"

namespace t60test {

// Fills a module record over a thread-local template (a struct that begins with its
// TemplateHeader and lives in a .twtls section) and an initialisation table.
template <class Template>
void fill_record(ModuleRecord& record, Template& tls, InitEntry* begin, InitEntry* end,
                 uint16_t version, bool program) {
    record = ModuleRecord{};
    record.init_begin = begin;
    record.init_end = end;
    auto* start = reinterpret_cast<uint8_t*>(&tls);
    record.tls_start = start;
    record.tls_init_end = start + sizeof(Template);
    record.tls_zero_start = start + sizeof(Template);
    record.tls_end = start + sizeof(Template);
    record.is_program = program ? 1 : 0;
    record.version = version;
    tls.header.slot = -1;
    tls.header.record = &record;
}

}  // namespace t60test

#define T60_TEMPLATE __attribute__((section(".twtls")))
