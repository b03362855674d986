// ini.cpp - reading and writing entries of initialisation (INI) files, and the exports.
// The runtime keeps no state between calls: the system reads or rewrites the file on
// each one.
#include <windows.h>
#include <cstring>
#include "services/ini.h"
#include "services/stack_args.h"
#include "values/stack/value_stack_access.h"
#include "t60runx.h"

namespace t60 {

namespace {

// A file name longer than its buffer is refused rather than cut: the cut name would be
// another file, which a write would create or change.
// A null name (one that held a NUL byte) is refused for the same reason.
bool file_name_fits(const char* file) { return file && std::strlen(file) < kIniFileNameSize; }

// Copies a text into a value buffer, cut to 1023 characters.
void copy_value(char* buffer, const DynStr& text) {
    uint32_t count = text.length() < kIniValueSize - 1 ? text.length() : kIniValueSize - 1;
    std::memcpy(buffer, text.c_str(), count);
    buffer[count] = 0;
}

}  // namespace

void read_ini_entry(const char* section, const char* entry, const char* file, char* value) {
    if (!file_name_fits(file)) return;
    // The default is copied apart: the system writes its answer over the buffer.
    char fallback[kIniValueSize];
    std::memcpy(fallback, value, std::strlen(value) + 1);
    if (*file)
        GetPrivateProfileStringA(section, entry, fallback, value, kIniValueSize, file);
    else
        GetProfileStringA(section, entry, fallback, value, kIniValueSize);
}

bool write_ini_entry(const char* section, const char* entry, const char* value, const char* file) {
    if (!file_name_fits(file)) return false;
    if (*file) return WritePrivateProfileStringA(section, entry, value, file) != 0;
    return WriteProfileStringA(section, entry, value) != 0;
}

}  // namespace t60

using namespace t60;

extern "C" {

// Stack: section (top), entry, default, file name (-4); pushes the value (+1). Sets no
// error.
void T60_CALL Tsl$GETINI(void) {
    ValueStack& stack = thread_stack();
    DynStr section = pop_clipped(stack);
    DynStr entry = pop_clipped(stack);
    char value[kIniValueSize];
    copy_value(value, pop_clipped(stack));
    DynStr file = pop_clipped(stack);
    read_ini_entry(section.c_str(), entry.c_str(), path_argument(file), value);
    push_copy(stack, value, static_cast<uint32_t>(std::strlen(value)));
}

// Stack: section (top), entry, value, file name (-4), all popped whatever the flags.
// Sets no error and reports nothing: a file that cannot be written stays as it was.
void T60_CALL Tsl$PUTINI(int entry_omitted, int value_omitted) {
    ValueStack& stack = thread_stack();
    DynStr section = pop_clipped(stack);
    DynStr entry = pop_clipped(stack);
    char value[kIniValueSize];
    copy_value(value, pop_clipped(stack));
    DynStr file = pop_clipped(stack);
    write_ini_entry(section.c_str(), static_cast<uint8_t>(entry_omitted) ? nullptr : entry.c_str(),
                    static_cast<uint8_t>(value_omitted) ? nullptr : value, path_argument(file));
}

}  // extern "C"
