// paths.h - the current folder, the short and long forms of a path, and its split.
#pragma once
#include <cstdint>
#include "values/stack/value_stack.h"

namespace t60 {

// Changes the current drive and folder (program text). Returns 0, 45 for an empty or
// too long name, or the system's code.
uint32_t set_current_folder(const char* folder);

// The short (8.3) form of a path, always given: an empty path stands for the current
// folder; when the system refuses the path as an invalid parameter the form is built
// by short_name_by_rule; on any other failure, and for a path of more than 260
// characters, the path itself. A bare drive "X:" gets "\" appended.
void short_path(const DynStr& path, DynStr& result);

// The long form of a path: made absolute, then each component from the left replaced
// by the name the system's find-first reports for it. Failures, a wildcard in a
// component and a path of more than 260 characters give the path itself (the current
// folder for an empty one). A bare drive "X:" gets "\" appended.
void long_path(const DynStr& path, DynStr& result);

// The 8.3 form of a path by rule: "/" becomes "\"; in each component the name is cut
// to 8 characters and the extension (after the last ".") to 3; blank, "+", ",", ";",
// "=", "[", "]", and ":" anywhere but in the second position, become "_". The result
// (NUL-terminated in `out`, kShortRuleLimit + 1 bytes) has at most 143 characters.
constexpr uint32_t kShortRuleLimit = 143;
void short_name_by_rule(const char* path, char* out);

// Whether the system's short-path service is taken as refusing every path with
// "invalid parameter" (what some file systems answer); set by the test seam only.
extern volatile long g_refuse_short_path;

// Splits a path into its drive ("X:"), folder (up to and with its last "\" or "/"),
// name and extension (from the last "." of the last component, with the "."). Each
// buffer may be null; parts are cut to its size (3, 256, 256, 256 bytes with the NUL).
// Returns the flags of the parts present: 1 wildcards, 2 extension, 4 name, 8 folder,
// 16 drive.
enum : int { kSplitWildcards = 1, kSplitExtension = 2, kSplitName = 4, kSplitFolder = 8, kSplitDrive = 16 };
constexpr uint32_t kSplitDriveSize = 3;
constexpr uint32_t kSplitPartSize = 256;
int split_path(const char* path, char* drive, char* folder, char* name, char* extension);

}  // namespace t60
