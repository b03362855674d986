// paths.cpp - the current folder, the short and long forms of a path, its split, and
// their exports.
#include <windows.h>
#include <cstring>
#include "kernel/error_state.h"
#include "services/file_charset.h"
#include "services/file_name_check.h"
#include "services/paths.h"
#include "services/stack_args.h"
#include "values/stack/value_stack_access.h"
#include "t60runx.h"

namespace t60 {

// Read by short_path on each call: nonzero makes it skip GetShortPathNameA and fake an "invalid
// parameter" refusal, so the 8.3 form is built by short_name_by_rule.
volatile long g_refuse_short_path = 0;

namespace {

// The longest path the short and long forms take: 260 characters.
constexpr uint32_t kFormLimit = kPathLimit;

// The path to convert, in the program's set: the given one, or the current folder for
// an empty one. False when it cannot take part (too long, a NUL in it, no current
// folder); `given` is then the result as it stands.
bool path_to_convert(const DynStr& path, DynStr& given, char* os_form) {
    if (path.empty()) {
        char folder[kPathLimit];
        DWORD length = GetCurrentDirectoryA(kPathLimit, folder);
        // When the buffer is too small, GetCurrentDirectoryA returns the size it needs, so any
        // length of kPathLimit or more means the folder did not fit; the result is then empty.
        if (length == 0 || length >= kPathLimit) {
            given.assign("", 0);
            return false;
        }
        // The folder is turned into the program's set before it is kept in `given`, so every
        // fallback result is program text.
        from_file_charset(folder, length);
        given.assign(folder, length);
    } else {
        given.assign(path.c_str(), path.length());
    }
    // A strlen shorter than the length means an embedded NUL. os_form has kFormLimit + 1 bytes, so
    // a 260-character path plus its NUL still fits the copy below.
    if (given.length() > kFormLimit || std::strlen(given.c_str()) != given.length()) return false;
    std::memcpy(os_form, given.c_str(), given.length() + 1);
    to_file_charset(os_form, given.length());
    return true;
}

// A result in the file interface's set becomes the program's text, a bare drive "X:"
// with "\" appended.
void finish_form(char* text, uint32_t length, DynStr& result) {
    // For example, "C:" comes back as "C:\", while "C:\DIR" is kept as it is.
    from_file_charset(text, length);
    result.assign(text, length);
    if (length == 2 && text[1] == ':') result.append("\\", 1);
}

// The same drive rule for a path given back unchanged; `given` is already program text, so it is
// not converted.
void finish_given(const DynStr& given, DynStr& result) {
    result.assign(given.c_str(), given.length());
    if (given.length() == 2 && given.c_str()[1] == ':') result.append("\\", 1);
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Length of the root of an absolute path: "X:\" or "\\server\share\"; 0 for any other
// form.
size_t root_length(const char* path, size_t length) {
    // For example, "C:\x" gives 3, and "\\srv\share\dir" gives 12 (the root with its closing "\").
    // "\\?" prefixes, an empty server name and "\\srv" with no share give 0; "\\srv\share" with no
    // closing "\" gives the whole length.
    if (length >= 3 && path[1] == ':' && path[2] == '\\') return 3;
    if (length >= 2 && path[0] == '\\' && path[1] == '\\' && (length < 3 || path[2] != '?')) {
        const char* server_end = std::strchr(path + 2, '\\');
        if (!server_end || server_end == path + 2) return 0;
        const char* share_end = std::strchr(server_end + 1, '\\');
        return share_end ? static_cast<size_t>(share_end - path) + 1 : length;
    }
    return 0;
}

void copy_part(char* out, uint32_t size, const char* from, size_t count) {
    if (!out) return;
    // The part is cut to fit with its NUL; size is always 3 or 256 here.
    if (count > size - 1) count = size - 1;
    std::memcpy(out, from, count);
    out[count] = 0;
}

}  // namespace

uint32_t set_current_folder(const char* folder) {
    char path[kPathLimit];
    if (!to_file_path(folder, path)) return kInvalidFileName;
    if (SetCurrentDirectoryA(path)) return 0;
    DWORD code = GetLastError();
    // A failure that leaves no system code is still reported as "path not found", so 0 means only
    // success.
    return code ? code : ERROR_PATH_NOT_FOUND;
}

void short_name_by_rule(const char* path, char* out) {
    size_t length = std::strlen(path);
    size_t written = 0;
    size_t i = 0;
    auto put = [&](char c) {
        // Characters past kShortRuleLimit are dropped, so `out` needs kShortRuleLimit + 1 bytes
        // for the NUL written at the end.
        if (written < kShortRuleLimit) out[written++] = c;
    };
    auto mapped = [&](size_t at) {
        char c = path[at];
        if (c == '/') return '\\';
        // A ":" stays only at index 1, the drive letter's colon.
        if (c == ':') return at == 1 ? ':' : '_';
        // The NUL check is needed because strchr also finds the terminator, which would turn a 0
        // into "_".
        if (c != 0 && std::strchr(" +,;=[]", c)) return '_';
        return c;
    };
    while (i <= length && written < kShortRuleLimit) {
        size_t end = i;
        while (end < length && !is_separator(path[end])) ++end;
        size_t count = end - i;
        // "." and ".." are copied whole rather than split at their dot.
        bool dots = (count == 1 && path[i] == '.') ||
                    (count == 2 && path[i] == '.' && path[i + 1] == '.');
        size_t dot = end;
        if (!dots)
            for (size_t k = end; k > i; --k)
                if (path[k - 1] == '.') {
                    dot = k - 1;
                    break;
                }
        // For example, "Program Files/readme.text" becomes "Program_\readme.tex": the name is cut
        // at 8 characters, its blank is mapped, and the extension keeps its dot plus three
        // characters.
        size_t name_end = dots ? end : (dot - i > 8 ? i + 8 : dot);
        for (size_t k = i; k < name_end; ++k) put(mapped(k));
        if (!dots && dot < end) {
            size_t extension_end = end - dot > 4 ? dot + 4 : end;
            for (size_t k = dot; k < extension_end; ++k) put(mapped(k));
        }
        // The separator is written only when more path follows, so a trailing one is kept once and
        // the empty component after it adds nothing.
        if (end < length) put('\\');
        i = end + 1;
    }
    out[written] = 0;
}

void short_path(const DynStr& path, DynStr& result) {
    DynStr given;
    char os_form[kFormLimit + 1];
    if (!path_to_convert(path, given, os_form)) {
        finish_given(given, result);
        return;
    }
    char form[kPathLimit];
    DWORD length;
    if (g_refuse_short_path) {
        length = 0;
        SetLastError(ERROR_INVALID_PARAMETER);
    } else {
        length = GetShortPathNameA(os_form, form, kPathLimit);
    }
    // Only "invalid parameter" selects the rule form. Any other failure, or a result too long for
    // `form` (then the size needed is returned), gives the path itself.
    if (length == 0 && GetLastError() == ERROR_INVALID_PARAMETER) {
        char rule_form[kShortRuleLimit + 1];
        short_name_by_rule(os_form, rule_form);
        finish_form(rule_form, static_cast<uint32_t>(std::strlen(rule_form)), result);
    } else if (length == 0 || length >= kPathLimit) {
        finish_given(given, result);
    } else {
        finish_form(form, length, result);
    }
}

void long_path(const DynStr& path, DynStr& result) {
    DynStr given;
    char os_form[kFormLimit + 1];
    if (!path_to_convert(path, given, os_form)) {
        finish_given(given, result);
        return;
    }
    char full[kPathLimit];
    DWORD length = GetFullPathNameA(os_form, kPathLimit, full, nullptr);
    // root_length returns 0 for an unusable full path, such as a "\\?\" form, and the path is then
    // given back unchanged.
    size_t root = length && length < kPathLimit ? root_length(full, length) : 0;
    if (root == 0) {
        finish_given(given, result);
        return;
    }
    char form[kPathLimit];
    // The root is copied as it stands; only the components after it are looked up.
    std::memcpy(form, full, root);
    size_t written = root;
    size_t i = root;
    // Each probe is the form built so far plus the next raw component, so FindFirstFileA reports
    // that component's stored name. For example, "C:\PROGRA~1\x" becomes "C:\Program Files\x" when
    // both exist.
    while (i < length) {
        size_t end = i;
        while (end < length && full[end] != '\\') ++end;
        if (end > i) {
            if (written + (end - i) >= kPathLimit) {
                finish_given(given, result);
                return;
            }
            char probe[kPathLimit];
            std::memcpy(probe, form, written);
            std::memcpy(probe + written, full + i, end - i);
            probe[written + end - i] = 0;
            WIN32_FIND_DATAA found;
            // A wildcard would let the search match some other name, so such a component counts as
            // not found.
            HANDLE search = holds_wildcard(probe + written) ? INVALID_HANDLE_VALUE
                                                            : FindFirstFileA(probe, &found);
            if (search == INVALID_HANDLE_VALUE) {
                finish_given(given, result);
                return;
            }
            FindClose(search);
            size_t count = std::strlen(found.cFileName);
            // The +1 leaves room for the separator or the NUL that follows.
            if (written + count + 1 >= kPathLimit) {
                finish_given(given, result);
                return;
            }
            std::memcpy(form + written, found.cFileName, count);
            written += count;
        }
        if (end < length) form[written++] = '\\';
        i = end + 1;
    }
    form[written] = 0;
    finish_form(form, static_cast<uint32_t>(written), result);
}

int split_path(const char* path, char* drive, char* folder, char* name, char* extension) {
    // A null path splits like an empty one: every part is empty and the flags are 0.
    if (!path) path = "";
    size_t length = std::strlen(path);
    int flags = 0;
    size_t start = 0;
    // Only the colon is checked, so any first character counts as the drive.
    if (length >= 2 && path[1] == ':') {
        copy_part(drive, kSplitDriveSize, path, 2);
        flags |= kSplitDrive;
        start = 2;
    } else {
        copy_part(drive, kSplitDriveSize, path, 0);
    }
    size_t base = start;
    for (size_t i = length; i > start; --i)
        if (is_separator(path[i - 1])) {
            base = i;
            break;
        }
    // A last component "." or ".." names a folder, not a file.
    size_t rest = length - base;
    // After this reset the name, the extension and the wildcard search all see an empty text.
    if ((rest == 1 && path[base] == '.') || (rest == 2 && path[base] == '.' && path[base + 1] == '.'))
        base = length;
    copy_part(folder, kSplitPartSize, path + start, base - start);
    if (base > start) flags |= kSplitFolder;
    // For example, "C:\dir\file.tar.gz" gives "C:", "\dir\", "file.tar" and ".gz", with flags
    // 16|8|4|2 = 30.
    size_t dot = length;
    for (size_t i = length; i > base; --i)
        if (path[i - 1] == '.') {
            dot = i - 1;
            break;
        }
    copy_part(name, kSplitPartSize, path + base, dot - base);
    if (dot > base) flags |= kSplitName;
    copy_part(extension, kSplitPartSize, path + dot, length - dot);
    if (dot < length) flags |= kSplitExtension;
    // Wildcards are looked for only in the last component.
    if (std::strpbrk(path + base, "*?")) flags |= kSplitWildcards;
    return flags;
}

}  // namespace t60

using namespace t60;

extern "C" {

void T60_CALL Tsl$SETPATH(void) {
    DynStr folder = pop_clipped(thread_stack());
    // Whatever code set_current_folder returns, the error reported is "path not found".
    if (set_current_folder(path_argument(folder)) == 0) clear_error();
    else set_error(ERROR_PATH_NOT_FOUND);
}

void T60_CALL Tsl$SHORTPATH(void) {
    // No error is ever set after this, because short_path always gives a text (the path itself on
    // failure).
    clear_error();
    ValueStack& stack = thread_stack();
    DynStr path = pop_clipped(stack);
    DynStr result;
    short_path(path, result);
    push_copy(stack, result.c_str(), result.length());
}

void T60_CALL Tsl$LONGPATH(void) {
    clear_error();
    // As with SHORTPATH, a failed conversion pushes the path unchanged and sets no error.
    ValueStack& stack = thread_stack();
    DynStr path = pop_clipped(stack);
    DynStr result;
    long_path(path, result);
    push_copy(stack, result.c_str(), result.length());
}

// The buffers are cut to kSplitDriveSize and kSplitPartSize, so callers must supply at least those
// sizes.
int T60_CALL Tsl$fnsplit(const char* path, char* drive, char* folder, char* name, char* extension) {
    return split_path(path, drive, folder, name, extension);
}

// Internal, for the tests only (declared in their support header, never to programs):
// on, the system's short-path service is taken as refusing every path with "invalid
// parameter", so that SHORTPATH builds the 8.3 form by rule.
void T60_CALL t60_internal_refuse_short_path(int on) { g_refuse_short_path = on ? 1 : 0; }

}  // extern "C"
