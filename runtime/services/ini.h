// ini.h - reading and writing entries of initialisation (INI) files.
#pragma once
#include <cstdint>

namespace t60 {

constexpr uint32_t kIniValueSize = 1024;     // value buffers: at most 1023 characters
constexpr uint32_t kIniFileNameSize = 260;   // file names: at most 259 characters

// Reads an entry into `value` (kIniValueSize bytes), which holds the default on entry
// and keeps it when the entry or the file is missing. An empty file name reads WIN.INI.
// Empty section and entry names are passed as empty texts, never as null, so no list
// of names is ever read. A null file name, or one too long for its buffer, reads nothing.
void read_ini_entry(const char* section, const char* entry, const char* file, char* value);

// Writes an entry: a null entry removes the whole section, a null value the entry. An
// empty file name writes WIN.INI. False when the system refuses, or the file name is
// null or too long for its buffer (nothing is written then).
bool write_ini_entry(const char* section, const char* entry, const char* value, const char* file);

}  // namespace t60
