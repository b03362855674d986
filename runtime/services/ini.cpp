// ini.cpp - reading and writing entries of initialisation (INI) files, and the exports.
// The runtime keeps no state between calls: the system reads or rewrites the file on
// each one.
#include <windows.h>
#include <cstring>
#include "kernel/allocator.h"
#include "kernel/error_state.h"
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

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool has_line_break(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

// The file the profile functions use for a name: WIN.INI in the Windows folder for the
// empty name, a bare name (no folder, no drive) in the Windows folder too, any other
// name as it is. False when the path does not fit.
bool profile_path(const char* file, char* path) {
    const char* name = *file ? file : "win.ini";
    if (*file && std::strpbrk(file, "\\/:")) {
        std::strcpy(path, file);   // fits: the name is shorter than kIniFileNameSize
        return true;
    }
    UINT length = GetWindowsDirectoryA(path, MAX_PATH);
    if (length == 0 || length + 1 + std::strlen(name) >= MAX_PATH) return false;
    path[length] = '\\';
    std::strcpy(path + length + 1, name);
    return true;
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

int ini_text_refusal(const char* section, const char* entry, const char* value) {
    if (has_line_break(section) || (value && has_line_break(value))) return kIniUnsafeText;
    if (entry) {
        const char* first = entry;
        while (is_blank(*first)) ++first;
        if (has_line_break(entry) || std::strchr(entry, '=') || *first == '[') return kIniUnsafeText;
    }
    return 0;
}

int ini_file_refusal(const char* file) {
    if (!file_name_fits(file)) return kIniBadFileName;
    char path[MAX_PATH];
    if (!profile_path(file, path)) return 0;   // the system will not find it either
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return kIniReadOnly;
    return 0;
}

void write_ini_entry(const char* section, const char* entry, const char* value, const char* file) {
    if (*file) WritePrivateProfileStringA(section, entry, value, file);
    else WriteProfileStringA(section, entry, value);
}

IniEntryList::~IniEntryList() { release(text_); }

uint32_t IniEntryList::length_of(const char* text) { return static_cast<uint32_t>(std::strlen(text)); }

bool IniEntryList::reserve(uint32_t more) {
    if (failed_) return false;
    if (used_ + more <= capacity_) return true;
    if (used_ + more > 0x40000000u) {   // beyond what the doubling below can reach
        failed_ = true;
        return false;
    }
    uint32_t grown = capacity_ ? capacity_ : 4096;
    while (grown < used_ + more) grown *= 2;
    char* text = static_cast<char*>(reallocate(text_, grown));
    if (!text) {
        failed_ = true;
        return false;
    }
    text_ = text;
    capacity_ = grown;
    return true;
}

void IniEntryList::add(const char* name, const char* value, uint32_t value_length) {
    if (value_length > kIniValueSize - 1) value_length = kIniValueSize - 1;
    uint32_t name_length = length_of(name);
    if (!reserve(name_length + value_length + 2)) return;
    std::memcpy(text_ + used_, name, name_length + 1);
    used_ += name_length + 1;
    std::memcpy(text_ + used_, value, value_length);
    used_ += value_length;
    text_[used_++] = 0;
    ++count_;
}

bool write_ini_entries(const char* section, const IniEntryList& entries, const char* file) {
    entries.each([&](const char* name, const char* value) {
        write_ini_entry(section, name, value, file);
        return true;
    });
    return true;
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
// Clears the error state. A refused write (a file name that does not fit, a read-only
// file, a name or value that would write other entries) changes nothing and sets its
// code; a file that the system cannot write stays as it was, with no error.
void T60_CALL Tsl$PUTINI(int entry_omitted, int value_omitted) {
    ValueStack& stack = thread_stack();
    DynStr section = pop_clipped(stack);
    DynStr entry = pop_clipped(stack);
    DynStr text = pop_clipped(stack);
    DynStr file = pop_clipped(stack);
    clear_error();
    bool entry_given = !static_cast<uint8_t>(entry_omitted);
    bool value_given = !static_cast<uint8_t>(value_omitted);
    char value[kIniValueSize];
    copy_value(value, text);
    const char* entry_name = entry_given ? entry.c_str() : nullptr;
    const char* value_text = value_given ? value : nullptr;
    // A NUL byte ends a text as a line end would: the system would take it cut there.
    bool cut = !path_argument(section) || (entry_given && !path_argument(entry)) ||
               (value_given && !path_argument(text));
    int refusal = cut ? kIniUnsafeText : ini_text_refusal(section.c_str(), entry_name, value_text);
    if (!refusal) refusal = ini_file_refusal(path_argument(file));
    if (refusal) {
        set_error(refusal);
        return;
    }
    write_ini_entry(section.c_str(), entry_name, value_text, path_argument(file));
}

}  // extern "C"
