// file_charset.h - the character set of the process's file interface, for path texts.
#pragma once
#include <cstdint>

namespace t60 {

// Whether the process's file interface reads path texts in the OEM code page
// (SetFileApisToOEM); programs always hold their texts in the ANSI set.
bool file_interface_is_oem();

// Converts a path text in place between the program's (ANSI) set and the set the file
// interface takes; both do nothing while the interface is ANSI.
void to_file_charset(char* text, uint32_t length);
void from_file_charset(char* text, uint32_t length);

// Copies a program's path text into `out` (260 bytes) in the file interface's set.
// False, with nothing usable in `out`, for a null or empty text and for one of 260
// characters or more: a long name is refused, never cut, so that a call can never
// reach another file whose name is the long name's beginning.
bool to_file_path(const char* text, char* out);

}  // namespace t60
