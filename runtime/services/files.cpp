// files.cpp - copy, rename, removal and existence of whole files, and their exports.
#include <windows.h>
#include <cstring>
#include "kernel/error_state.h"
#include "services/file_charset.h"
#include "services/file_name_check.h"
#include "services/files.h"
#include "services/stack_args.h"
#include "values/stack/value_stack_access.h"
#include "t60runx.h"

namespace t60 {

namespace {

constexpr uint32_t kBadPathName = 161;   // the system's ERROR_BAD_PATHNAME

// A failed call's system code; never 0, so that a failure is never taken for success.
uint32_t last_failure() {
    DWORD code = GetLastError();
    return code ? code : ERROR_ACCESS_DENIED;
}

// Whether two names lead to the same full path, in any letter case. Both are made
// absolute first, so "a.txt" and ".\A.TXT" count as one file.
bool same_file_name(const char* a, const char* b) {
    char full_a[kPathLimit];
    char full_b[kPathLimit];
    DWORD length_a = GetFullPathNameA(a, kPathLimit, full_a, nullptr);
    DWORD length_b = GetFullPathNameA(b, kPathLimit, full_b, nullptr);
    if (length_a == 0 || length_a >= kPathLimit || length_a != length_b) return false;
    CharUpperBuffA(full_a, length_a);
    CharUpperBuffA(full_b, length_b);
    return std::memcmp(full_a, full_b, length_a) == 0;
}

// One attempt on one target name (both in the file interface's set).
uint32_t transfer_once(const char* source, const char* target, FileTransfer how) {
    if (how == FileTransfer::copy) {
        if (same_file_name(source, target)) return 0;
        // A read-only file is never replaced. Windows refuses it itself; a system that
        // maps the attribute onto permissions its superuser ignores would not.
        DWORD attributes = GetFileAttributesA(target);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            return ERROR_ACCESS_DENIED;
        if (CopyFileA(source, target, FALSE)) return 0;
        uint32_t code = last_failure();
        return code == kBadPathName ? kInvalidFileName : code;
    }
    if (MoveFileA(source, target)) return 0;
    return last_failure();
}

enum class Candidate { made, none, invalid };

// The destination taken as a folder: "\" added unless it ends in one (".\" after a
// bare drive), then the source's base name. None when it would not stay under the
// path limit; a name longer than a drive that ends in ":" is invalid.
Candidate folder_candidate(const char* destination, const char* source, char* out) {
    size_t length = std::strlen(destination);
    std::memcpy(out, destination, length);
    char last = destination[length - 1];
    if (last == ':') {
        if (length >= 4) return Candidate::invalid;
        out[length++] = '.';
        out[length++] = '\\';
    } else if (last != '\\' && last != '/') {
        if (length + 1 >= kPathLimit) return Candidate::none;
        out[length++] = '\\';
    }
    size_t source_length = std::strlen(source);
    size_t base = last_component(source, source_length);
    size_t count = source_length - base;
    if (length + count >= kPathLimit) return Candidate::none;
    std::memcpy(out + length, source + base, count + 1);
    return Candidate::made;
}

}  // namespace

int reported_file_error(uint32_t code) {
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return static_cast<int>(code);
    return ERROR_ACCESS_DENIED;
}

uint32_t transfer_file(const char* source, const char* destination, FileTransfer how) {
    char from[kPathLimit];
    char to[kPathLimit];
    if (!to_file_path(source, from) || !to_file_path(destination, to)) return kInvalidFileName;

    char target[kPathLimit];
    switch (folder_candidate(to, from, target)) {
    case Candidate::invalid:
        return kInvalidFileName;
    case Candidate::made: {
        uint32_t code = transfer_once(from, target, how);
        if (code == 0) return 0;
        // Into an existing folder the first try is final: taking the folder's name as a
        // file name would report success for a copy that landed beside the folder,
        // replacing whatever file had that name.
        DWORD attributes = GetFileAttributesA(to);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return code;
        break;
    }
    case Candidate::none:
        break;
    }
    uint32_t code = check_file_name(to, from, target);
    if (code) return code;
    return transfer_once(from, target, how);
}

uint32_t remove_file(const char* name) {
    char path[kPathLimit];
    if (!to_file_path(name, path) || holds_wildcard(path)) return kInvalidFileName;
    if (DeleteFileA(path)) return 0;
    return last_failure();
}

bool file_exists(const char* name) {
    char path[kPathLimit];
    if (!to_file_path(name, path) || holds_wildcard(path)) return false;
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace t60

using namespace t60;

namespace {

// Stack: source (top), destination (-2). Clears the error state; a failure sets 2, 3
// or 5.
void transfer_export(FileTransfer how) {
    ValueStack& stack = thread_stack();
    DynStr source = pop_clipped(stack);
    DynStr destination = pop_clipped(stack);
    clear_error();
    uint32_t code = transfer_file(path_argument(source), path_argument(destination), how);
    if (code) set_error(reported_file_error(code));
}

}  // namespace

extern "C" {

void T60_CALL Tsl$CopyFile(void) { transfer_export(FileTransfer::copy); }

void T60_CALL Tsl$RenameFile(void) { transfer_export(FileTransfer::rename); }

void T60_CALL Tsl$RemoveFile(void) {
    DynStr name = pop_clipped(thread_stack());
    clear_error();
    uint32_t code = remove_file(path_argument(name));
    if (code) set_error(reported_file_error(code));
}

int T60_CALL Tsl$FileExists(void) {
    DynStr name = pop_clipped(thread_stack());
    return file_exists(path_argument(name)) ? 1 : 0;
}

}  // extern "C"
