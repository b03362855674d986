// ini.h - reading and writing entries of initialisation (INI) files.
#pragma once
#include <cstdint>

namespace t60 {

constexpr uint32_t kIniValueSize = 1024;     // value buffers: at most 1023 characters
constexpr uint32_t kIniFileNameSize = 260;   // file names: at most 259 characters

// The codes a write reports when it refuses (set by the exports; nothing is written):
constexpr int kIniBadFileName = 45;      // "Invalid Filename": a null or too long file name
constexpr int kIniReadOnly = 5;          // "Access Denied": the file is read-only, as COPY says
constexpr int kIniUnsafeText = 387;      // "Invalid Parameter": a name or value below
constexpr int kIniNoMemory = 8;          // "Insufficient Memory"

// Reads an entry into `value` (kIniValueSize bytes), which holds the default on entry
// and keeps it when the entry or the file is missing. An empty file name reads WIN.INI.
// Empty section and entry names are passed as empty texts, never as null, so no list
// of names is ever read. A null file name, or one too long for its buffer, reads nothing.
void read_ini_entry(const char* section, const char* entry, const char* file, char* value);

// Whether a section, entry name or value (entry and value may be null: omitted) can be
// written as given: 0, else kIniUnsafeText. The file holds one entry a line, so a CR or
// LF anywhere would end the line and let the rest become entries and sections of their
// own (a NUL byte, which the callers look for in the popped texts, would cut the text);
// in an entry name, "=" would make the line another entry, and a "[" before any other
// character (blanks apart) a section header. 387 "Invalid Parameter" is the code: the
// argument is refused as given, before any file is touched.
int ini_text_refusal(const char* section, const char* entry, const char* value);

// Whether a write to the file may go ahead: kIniBadFileName for a null or too long
// name, kIniReadOnly when the file the system would write (WIN.INI for the empty name,
// the Windows folder for a bare name) carries the read-only attribute, else 0. Windows
// refuses such a file itself; where the attribute maps onto permissions that the
// superuser ignores, the profile writer would rewrite it.
int ini_file_refusal(const char* file);

// Writes an entry: a null entry removes the whole section, a null value the entry. An
// empty file name writes WIN.INI. The caller has checked the texts and the file.
void write_ini_entry(const char* section, const char* entry, const char* value, const char* file);

// Entries to write into one section, in order: each a name and a value (cut to
// kIniValueSize - 1 characters), kept as "name\0value\0" in one block that grows by
// doubling. A failed allocation marks the list as failed and adds nothing more.
class IniEntryList {
public:
    IniEntryList() = default;
    ~IniEntryList();
    IniEntryList(const IniEntryList&) = delete;
    IniEntryList& operator=(const IniEntryList&) = delete;

    void add(const char* name, const char* value, uint32_t value_length);
    bool failed() const { return failed_; }
    uint32_t count() const { return count_; }
    // Visits the entries in order; stops and returns false when visit does.
    template <class Visit>
    bool each(Visit visit) const {
        for (uint32_t at = 0; at < used_;) {
            const char* name = text_ + at;
            const char* value = name + length_of(name) + 1;
            at = static_cast<uint32_t>(value + length_of(value) + 1 - text_);
            if (!visit(name, value)) return false;
        }
        return true;
    }

private:
    static uint32_t length_of(const char* text);
    bool reserve(uint32_t more);
    char* text_ = nullptr;
    uint32_t used_ = 0;
    uint32_t capacity_ = 0;
    uint32_t count_ = 0;
    bool failed_ = false;
};

// Writes every entry into the section of the file, as writing them one by one in order
// with write_ini_entry would: an entry that exists gets the new value (the first one
// of that name), the others are added at the section's end, and every other line of
// the file stays. The section is read once and written back once, unless the section
// holds lines that a whole-section write would drop (comments, lines without "=", a
// second header of the same name), the file cannot be scanned, or it is WIN.INI or
// SYSTEM.INI (whose sections the system may keep elsewhere): then the entries are
// written one by one, each a rewrite of the whole file. Blank lines inside a section
// written whole are not kept. The caller has checked the
// texts and the file. False when memory ran out (nothing is written then).
bool write_ini_entries(const char* section, const IniEntryList& entries, const char* file);

}  // namespace t60
