// file_name_check.cpp - the completion and check of a file name, shared by the copy and
// rename of files and by the file drivers.
#include <windows.h>
#include <cstring>
#include "services/file_name_check.h"

namespace t60 {

// Scans back from the end. "a\b.txt" gives 2, and "C:x" gives 2 through the drive rule.
size_t last_component(const char* path, size_t length) {
    for (size_t i = length; i > 0; --i)
        if (path[i - 1] == '\\' || path[i - 1] == '/') return i;
    return length >= 2 && path[1] == ':' ? 2 : 0;
}

size_t extension_offset(const char* path, size_t length) {
    size_t start = last_component(path, length);
    const char* component = path + start;
    size_t count = length - start;
    // "." and ".." are folder references, so their dots are not extensions.
    if ((count == 1 && component[0] == '.') ||
        (count == 2 && component[0] == '.' && component[1] == '.'))
        return length;
    // Only dots within the last component count: "d.x\file" gives its length.
    for (size_t i = length; i > start; --i)
        if (path[i - 1] == '.') return i - 1;
    return length;
}

bool holds_wildcard(const char* text) { return std::strpbrk(text, "*?") != nullptr; }

namespace {

bool holds_forbidden_character(const char* name, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // ':', '\' and '/' are allowed because they build paths.
        if (c < 32 || c == '*' || c == '?' || c == '<' || c == '>' || c == '|' || c == '"')
            return true;
    }
    return false;
}

}  // namespace

uint32_t check_file_name(const char* name, const char* extension_source, char* out) {
    out[0] = 0;
    size_t length = std::strlen(name);
    if (length == 0 || length >= kPathLimit || holds_forbidden_character(name, length))
        return kInvalidFileName;

    char named[kPathLimit + kPathLimit];
    std::memcpy(named, name, length + 1);
    // False when the name ends in a separator or is only a drive, so such a name never gets an
    // extension.
    bool has_component = last_component(name, length) < length;
    // The trailing-dot test covers ".." and ".", which extension_offset reports as having none.
    // "..", for example, gets no extension appended.
    bool has_extension = extension_offset(name, length) < length || name[length - 1] == '.';
    if (has_component && !has_extension && extension_source) {
        size_t source_length = std::strlen(extension_source);
        // The extension is taken with its dot: "out" with source "in.dat" gives at 2, count 4, and
        // so "out.dat".
        size_t at = extension_offset(extension_source, source_length);
        size_t count = source_length - at;
        if (length + count >= kPathLimit) return kInvalidFileName;
        std::memcpy(named + length, extension_source + at, count + 1);
    }

    DWORD full = GetFullPathNameA(named, kPathLimit, out, nullptr);
    // A result of kPathLimit or more is the size the full path would need, meaning it did not fit.
    if (full == 0 || full >= kPathLimit) {
        out[0] = 0;
        return kInvalidFileName;
    }
    return 0;
}

}  // namespace t60
