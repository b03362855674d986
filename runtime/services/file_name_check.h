// file_name_check.h - the completion and check of a file name, shared by the copy and
// rename of files and by the file drivers.
#pragma once
#include <cstddef>
#include <cstdint>

namespace t60 {

constexpr uint32_t kPathLimit = 260;          // the system's path buffer, NUL included
constexpr uint32_t kInvalidFileName = 45;     // error code: invalid file name

// Offset of a path's last component: just after its last "\" or "/", or after a
// leading drive "X:", else 0.
size_t last_component(const char* path, size_t length);

// Offset of the extension (its ".") within a path's last component, or `length` when
// the component has none. The components "." and ".." have none.
size_t extension_offset(const char* path, size_t length);

// True when the text holds "*" or "?".
bool holds_wildcard(const char* text);

// Completes a file name into `out` (kPathLimit bytes):
//   - a name whose last component has no "." gets the extension of extension_source's
//     last component (nothing when that has none or the source is null); a name that
//     ends in "." keeps no extension (the system drops the trailing dot);
//   - the name is made absolute against the current folder.
// Returns 0, or 45 with `out` emptied when the name is empty, holds a wildcard or a
// character that no file name may hold ("<>|" and controls), or when the name or the
// completed name is 260 characters or longer. Texts are in the file interface's
// character set (file_charset.h).
uint32_t check_file_name(const char* name, const char* extension_source, char* out);

}  // namespace t60
