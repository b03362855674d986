// file_charset.cpp - the character set of the process's file interface, for path texts.
#include <windows.h>
#include <cstring>
#include "services/file_charset.h"
#include "services/file_name_check.h"

namespace t60 {

// The system keeps the setting per process and may change it at any time, so it is
// asked on every use rather than cached.
bool file_interface_is_oem() { return !AreFileApisANSI(); }

void to_file_charset(char* text, uint32_t length) {
    if (length && file_interface_is_oem()) CharToOemBuffA(text, text, length);
}

void from_file_charset(char* text, uint32_t length) {
    if (length && file_interface_is_oem()) OemToCharBuffA(text, text, length);
}

bool to_file_path(const char* text, char* out) {
    out[0] = 0;
    if (!text) return false;
    size_t length = std::strlen(text);
    if (length == 0 || length >= kPathLimit) return false;
    std::memcpy(out, text, length + 1);
    to_file_charset(out, static_cast<uint32_t>(length));
    return true;
}

}  // namespace t60
