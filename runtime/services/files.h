// files.h - copy, rename, removal and existence of whole files.
#pragma once
#include <cstdint>

namespace t60 {

enum class FileTransfer { copy, rename };

// The codes that the language reports for the failures below: 2 and 3 stay, every
// other code (45 and the system's own) becomes 5 (access denied).
int reported_file_error(uint32_t code);

// Copies or renames a file (program texts). The destination is first taken as a
// folder (the source's base name appended to it), then, unless it names an existing
// folder, as a file name completed by check_file_name; a failure of the second try is
// final. A copy onto the same file (the same full name in any letter case) succeeds
// and does nothing; a copy replaces an existing destination unless it is read-only, a
// rename never replaces. Returns 0; 45 (invalid file name) for a null name (the stack
// text held a NUL byte), an empty one, one of 260 characters or more, a destination
// with a wildcard, or the system's "bad path name"; else the system's code of the last
// try. A failure never changes the source.
uint32_t transfer_file(const char* source, const char* destination, FileTransfer how);

// Deletes a file, never by pattern. Returns 0; 45 for a null, empty or too long name or
// one with a wildcard; else the system's code.
uint32_t remove_file(const char* name);

// True when the name exists as a file or a folder (false for a null, empty, too long or
// wildcard name).
bool file_exists(const char* name);

}  // namespace t60
