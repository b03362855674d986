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

// WIN.INI and SYSTEM.INI, whose sections the system may keep elsewhere than in the
// file: under wine, what its section writer writes into WIN.INI never reads back.
bool system_file(const char* path) {
    const char* name = path;
    for (const char* at = path; *at; ++at)
        if (*at == '\\' || *at == '/' || *at == ':') name = at + 1;
    return lstrcmpiA(name, "win.ini") == 0 || lstrcmpiA(name, "system.ini") == 0;
}

// The system's upper case of every byte, for matching names as the profile functions
// do (without regard to case).
struct UpperTable {
    UpperTable() {
        for (int c = 0; c < 256; ++c) upper[c] = static_cast<char>(c);
        CharUpperBuffA(upper + 1, 255);
    }
    char upper[256];
};

const char* upper_table() {
    static const UpperTable table;
    return table.upper;
}

// A name or line with its blanks around it removed, as the profile functions take it.
struct Span {
    const char* text;
    uint32_t length;
};

Span trimmed(const char* text, uint32_t length) {
    while (length > 0 && is_blank(*text)) ++text, --length;
    while (length > 0 && is_blank(text[length - 1])) --length;
    return Span{text, length};
}

bool same_name(Span a, Span b) {
    if (a.length != b.length) return false;
    const char* upper = upper_table();
    for (uint32_t i = 0; i < a.length; ++i)
        if (upper[static_cast<uint8_t>(a.text[i])] != upper[static_cast<uint8_t>(b.text[i])]) return false;
    return true;
}

uint32_t name_hash(Span name) {
    const char* upper = upper_table();
    uint32_t hash = 2166136261u;
    for (uint32_t i = 0; i < name.length; ++i)
        hash = (hash ^ static_cast<uint8_t>(upper[static_cast<uint8_t>(name.text[i])])) * 16777619u;
    return hash;
}

// A block of the runtime's heap, given back when the holder goes.
struct Block {
    ~Block() { release(data); }
    char* data = nullptr;
};

// --- whether the section can be written whole

enum class SectionShape {
    plain,          // only entries (or blank lines): a whole-section write keeps them
    entry_by_entry  // something a whole-section write would drop, or the file unclear
};

// Reads the file the system would use and looks at the section's lines as the profile
// functions parse them: a line "[name]" opens a section (the name runs to the last
// "]"), ";" opens a comment. A section that is absent, or whose lines are all
// "key=value" or blank and whose header appears once, is plain. `size` receives the
// file's size (0 when it is missing).
SectionShape section_shape(const char* file, const char* section, uint32_t* size) {
    *size = 0;
    char path[MAX_PATH];
    if (!profile_path(file, path) || system_file(path)) return SectionShape::entry_by_entry;
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? SectionShape::plain : SectionShape::entry_by_entry;
    DWORD high = 0;
    DWORD length = GetFileSize(handle, &high);
    Block text;
    DWORD got = 0;
    bool read = length != INVALID_FILE_SIZE && high == 0 && length < 0x10000000u &&
                (text.data = static_cast<char*>(allocate(length + 1))) != nullptr &&
                ReadFile(handle, text.data, length, &got, nullptr) && got == length;
    CloseHandle(handle);
    if (!read) return SectionShape::entry_by_entry;
    *size = length;
    // Other encodings (a byte-order mark, UTF-16 text) are the system's to read.
    if (std::memchr(text.data, 0, length) ||
        (length >= 3 && std::memcmp(text.data, "\xEF\xBB\xBF", 3) == 0))
        return SectionShape::entry_by_entry;
    Span wanted = trimmed(section, static_cast<uint32_t>(std::strlen(section)));
    int headers = 0;
    bool inside = false;
    for (DWORD at = 0; at < length;) {
        const char* start = text.data + at;
        const char* end = static_cast<const char*>(std::memchr(start, '\n', length - at));
        uint32_t count = end ? static_cast<uint32_t>(end - start) : length - at;
        at += count + 1;
        while (count > 0 && (start[count - 1] == '\r' || is_blank(start[count - 1]))) --count;
        Span line = trimmed(start, count);
        if (line.length > 0 && line.text[0] == '[') {
            const char* close = nullptr;
            for (uint32_t i = line.length; i-- > 1;)
                if (line.text[i] == ']') {
                    close = line.text + i;
                    break;
                }
            if (!close) return SectionShape::entry_by_entry;
            inside = same_name(trimmed(line.text + 1, static_cast<uint32_t>(close - line.text - 1)), wanted);
            if (inside && ++headers > 1) return SectionShape::entry_by_entry;
            continue;
        }
        if (!inside || line.length == 0) continue;
        if (line.text[0] == ';' || !std::memchr(line.text, '=', line.length)) return SectionShape::entry_by_entry;
    }
    return SectionShape::plain;
}

// --- the whole-section write

// The section's lines as the system reports them ("key=value", each NUL-terminated,
// then one more NUL), read with a buffer that doubles until the text fits. Null when
// memory runs out. Here and below the file is a named one, never WIN.INI.
char* read_section(const char* section, const char* file, uint32_t size_hint, uint32_t* length) {
    uint32_t size = size_hint + 2 > 4096 ? size_hint + 2 : 4096;
    for (;;) {
        char* text = static_cast<char*>(allocate(size));
        if (!text) return nullptr;
        DWORD got = GetPrivateProfileSectionA(section, text, size, file);
        // The system answers size - 2 when the text was cut.
        if (got + 2 < size || size >= 0x40000000u) {
            text[got] = 0;
            *length = got;
            return text;
        }
        release(text);
        size *= 2;
    }
}

// One line of the section being written.
struct Line {
    Span key;      // as written in the line
    Span value;
};

// The lines of the section, the existing ones first, with an index from upper-cased
// name to the first line of that name (open addressing; slot value line + 1, 0 free).
// Capacity is fixed from the start: the existing lines and every entry to add.
class SectionLines {
public:
    ~SectionLines() {
        release(lines_);
        release(slots_);
    }
    bool reserve(uint32_t most) {
        slot_count_ = 16;
        while (slot_count_ < most * 2) slot_count_ *= 2;
        lines_ = static_cast<Line*>(allocate(sizeof(Line) * (most ? most : 1)));
        slots_ = static_cast<uint32_t*>(allocate_zeroed(slot_count_, sizeof(uint32_t)));
        return lines_ && slots_;
    }
    // The first line named key, or null.
    Line* find(Span name) {
        for (uint32_t slot = name_hash(name) & (slot_count_ - 1);; slot = (slot + 1) & (slot_count_ - 1)) {
            if (slots_[slot] == 0) return nullptr;
            Line& line = lines_[slots_[slot] - 1];
            if (same_name(trimmed(line.key.text, line.key.length), name)) return &line;
        }
    }
    void add(Span key, Span value) {
        lines_[count_] = Line{key, value};
        Span name = trimmed(key.text, key.length);
        if (!find(name)) {
            uint32_t slot = name_hash(name) & (slot_count_ - 1);
            while (slots_[slot] != 0) slot = (slot + 1) & (slot_count_ - 1);
            slots_[slot] = count_ + 1;
        }
        ++count_;
    }
    // The section's text for the system: "key=value\0" a line, then a NUL.
    char* compose() const {
        uint32_t size = 1;
        for (uint32_t i = 0; i < count_; ++i) size += lines_[i].key.length + lines_[i].value.length + 2;
        char* text = static_cast<char*>(allocate(size));
        if (!text) return nullptr;
        char* out = text;
        for (uint32_t i = 0; i < count_; ++i) {
            std::memcpy(out, lines_[i].key.text, lines_[i].key.length);
            out += lines_[i].key.length;
            *out++ = '=';
            std::memcpy(out, lines_[i].value.text, lines_[i].value.length);
            out += lines_[i].value.length;
            *out++ = 0;
        }
        *out = 0;
        return text;
    }

private:
    Line* lines_ = nullptr;
    uint32_t count_ = 0;
    uint32_t* slots_ = nullptr;
    uint32_t slot_count_ = 0;
};

bool write_section_whole(const char* section, const IniEntryList& entries, const char* file,
                         uint32_t size_hint) {
    uint32_t length = 0;
    Block existing;
    existing.data = read_section(section, file, size_hint, &length);
    if (!existing.data) return false;
    uint32_t lines = 0;
    for (const char* at = existing.data; *at; at += std::strlen(at) + 1) ++lines;
    SectionLines merged;
    if (!merged.reserve(lines + entries.count())) return false;
    for (const char* at = existing.data; *at; at += std::strlen(at) + 1) {
        uint32_t line = static_cast<uint32_t>(std::strlen(at));
        const char* equals = static_cast<const char*>(std::memchr(at, '=', line));
        uint32_t key = equals ? static_cast<uint32_t>(equals - at) : line;
        merged.add(Span{at, key}, equals ? Span{equals + 1, line - key - 1} : Span{at + line, 0});
    }
    entries.each([&](const char* name, const char* value) {
        Span key{name, static_cast<uint32_t>(std::strlen(name))};
        Span text{value, static_cast<uint32_t>(std::strlen(value))};
        if (Line* line = merged.find(trimmed(key.text, key.length))) line->value = text;
        else merged.add(key, text);
        return true;
    });
    Block text;
    text.data = merged.compose();
    if (!text.data) return false;
    WritePrivateProfileSectionA(section, text.data, file);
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
    if (entries.count() == 0) return true;   // not even an empty section is made
    uint32_t size = 0;
    if (section_shape(file, section, &size) == SectionShape::plain)
        return write_section_whole(section, entries, file, size);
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
