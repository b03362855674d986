// registry.cpp - reading, writing and deleting registry values and key trees, and the
// exports. Every call opens the key it needs and closes it again; nothing is kept.
#include <windows.h>
#include <cstdlib>
#include <cstring>
#include "services/registry.h"
#include "services/stack_args.h"
#include "values/decimal/decimal_text.h"
#include "values/stack/value_stack_access.h"
#include "values/strings/strings.h"
#include "t60runx.h"

namespace t60 {

volatile long g_own_key_delete = 0;

namespace {

bool key_path_fits(const char* path) { return path && std::strlen(path) <= kKeyPathLimit; }

// The unsigned number at the start of a text: white space, then digits up to the first
// other character; wraps modulo 2^32 like the C library's conversion loop.
uint32_t leading_number(const char* text, uint32_t length) {
    uint32_t i = 0;
    while (i < length && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    uint32_t value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

uint32_t big_endian(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

using DeleteKeyTree = LONG(WINAPI*)(HKEY, const char*);

// The shell's deletion of a key tree, when its library can be loaded and has it.
bool shell_delete_key(HKEY parent, const char* name) {
    HMODULE shell = LoadLibraryA("SHLWAPI.DLL");
    if (!shell) return false;
    auto routine = reinterpret_cast<DeleteKeyTree>(GetProcAddress(shell, "SHDeleteKeyA"));
    bool done = routine && routine(parent, name) == ERROR_SUCCESS;
    FreeLibrary(shell);
    return done;
}

}  // namespace

int64_t text_to_int64(const char* text, uint32_t length) {
    length = static_cast<uint32_t>(clipped_length(text, length));
    DecimalEntry value;
    dec_parse_text(value, text, length > 99 ? 99 : length);
    uint64_t magnitude = 0;
    for (int i = value.high; i >= kDecUnits; --i) magnitude = magnitude * 10 + value.digits[i];
    return static_cast<int64_t>(value.sign < 0 ? 0 - magnitude : magnitude);
}

uint32_t int64_to_text(int64_t value, char* out) {
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char digits[20];
    uint32_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    uint32_t length = 0;
    if (value < 0) out[length++] = '-';
    while (count) out[length++] = digits[--count];
    out[length] = 0;
    return length;
}

uint32_t put_registry_value(HKEY root, const char* path, const char* name, const char* text,
                            uint32_t length, uint32_t type) {
    if (!key_path_fits(path) || !name) return ERROR_INVALID_PARAMETER;
    while (length > 0 && text[length - 1] == 0) --length;

    // The data: the text with room for two NULs, or a number.
    char* block = nullptr;
    const BYTE* data = nullptr;
    DWORD size = 0;
    uint32_t number = 0;
    int64_t number64 = 0;
    switch (type) {
    case kRegText:
    case kRegExpandText:
    case kRegTextList:
    case kRegBinary:
        block = static_cast<char*>(std::malloc(length + 2));
        if (!block) return ERROR_NOT_ENOUGH_MEMORY;
        if (length) std::memcpy(block, text, length);
        block[length] = block[length + 1] = 0;
        data = reinterpret_cast<BYTE*>(block);
        size = type == kRegBinary ? length : type == kRegTextList ? length + 2 : length + 1;
        break;
    case kRegNumber:
    case kRegNumberBigEndian:
        number = leading_number(text, length);
        if (type == kRegNumberBigEndian) number = big_endian(number);
        data = reinterpret_cast<BYTE*>(&number);
        size = 4;
        break;
    case kRegNumber64:
        number64 = text_to_int64(text, length);
        data = reinterpret_cast<BYTE*>(&number64);
        size = 8;
        break;
    default:
        break;
    }

    HKEY key;
    LONG result = RegCreateKeyExA(root, path, 0, const_cast<char*>(""), 0, KEY_WRITE, nullptr,
                                  &key, nullptr);
    if (result == ERROR_SUCCESS) {
        result = RegSetValueExA(key, name, 0, type, data, size);
        RegCloseKey(key);
    }
    std::free(block);
    return static_cast<uint32_t>(result);
}

void get_registry_value(HKEY root, const char* path, const char* name, DynStr& text,
                        uint32_t* type) {
    text.assign("", 0);
    *type = kRegNone;
    HKEY key;
    if (!key_path_fits(path) || !name ||
        RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    DWORD kind = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &kind, nullptr, &size) == ERROR_SUCCESS) {
        *type = kind;
        // At least 8 zeroed bytes, so that a number shorter than its type reads as zero-
        // extended rather than past the data.
        DWORD capacity = size < 8 ? 8 : size;
        BYTE* data = size && kind ? static_cast<BYTE*>(std::calloc(capacity + 1, 1)) : nullptr;
        DWORD read = size;
        if (data && RegQueryValueExA(key, name, nullptr, &kind, data, &read) == ERROR_SUCCESS) {
            char number[24];
            uint32_t value;
            int64_t value64;
            switch (kind) {
            case kRegText:
            case kRegExpandText:
                text.assign(reinterpret_cast<char*>(data),
                            static_cast<uint32_t>(strnlen(reinterpret_cast<char*>(data), read)));
                break;
            case kRegNumber:
                std::memcpy(&value, data, 4);
                text.assign(number, int64_to_text(value, number));
                break;
            case kRegNumberBigEndian:
                std::memcpy(&value, data, 4);
                text.assign(number, int64_to_text(big_endian(value), number));
                break;
            case kRegNumber64:
                std::memcpy(&value64, data, 8);
                text.assign(number, int64_to_text(value64, number));
                break;
            default:
                text.assign(reinterpret_cast<char*>(data), read);
                break;
            }
        }
        std::free(data);
    }
    RegCloseKey(key);
}

bool delete_key_tree(HKEY parent, const char* name) {
    HKEY key;
    if (RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
    for (;;) {
        char sub_key[256];
        DWORD length = sizeof sub_key;
        LONG result = RegEnumKeyExA(key, 0, sub_key, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS || !delete_key_tree(key, sub_key)) {
            RegCloseKey(key);
            return false;
        }
    }
    RegCloseKey(key);
    return RegDeleteKeyA(parent, name) == ERROR_SUCCESS;
}

void delete_registry_entry(HKEY root, const char* path, const char* name) {
    if (!key_path_fits(path) || !name) return;
    HKEY key;
    if (*name) {
        if (RegOpenKeyExA(root, path, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
        RegDeleteValueA(key, name);
        RegCloseKey(key);
        return;
    }
    // Trailing "\" are dropped: an empty key name would make the shell empty the parent
    // itself ("\" alone: the whole root).
    char trimmed[kKeyPathLimit + 1];
    size_t length = std::strlen(path);
    while (length > 0 && path[length - 1] == '\\') --length;
    if (length == 0) return;
    std::memcpy(trimmed, path, length);
    trimmed[length] = 0;
    const char* parent_path = "";   // no "\": the parent is the root itself
    const char* key_name = trimmed;
    if (char* split = std::strrchr(trimmed, '\\')) {
        *split = 0;
        parent_path = trimmed;
        key_name = split + 1;
    }
    HKEY parent;
    if (RegOpenKeyExA(root, parent_path, 0, KEY_ALL_ACCESS, &parent) != ERROR_SUCCESS) return;
    if (g_own_key_delete || !shell_delete_key(parent, key_name)) delete_key_tree(parent, key_name);
    RegCloseKey(parent);
}

}  // namespace t60

using namespace t60;

namespace {

HKEY root_key(int root) { return reinterpret_cast<HKEY>(static_cast<intptr_t>(root)); }

}  // namespace

extern "C" {

// Stack: key path (top), value name, value (-3). Returns the system's code.
int T60_CALL Tsl$PUTREG(int root, int type) {
    ValueStack& stack = thread_stack();
    DynStr path = pop_clipped(stack);
    DynStr name = pop_clipped(stack);
    DynStr value = pop_clipped(stack);
    return static_cast<int>(put_registry_value(root_key(root), path_argument(path),
                                               path_argument(name), value.c_str(),
                                               value.length(), static_cast<uint32_t>(type)));
}

// Stack: key path (top), value name (-2); pushes the value's text (+1). The type
// variable, when given, receives the value's type through its Assign(long).
void T60_CALL Tsl$GETREG(int root, TslUfo* type_variable) {
    ValueStack& stack = thread_stack();
    DynStr path = pop_clipped(stack);
    DynStr name = pop_clipped(stack);
    DynStr text;
    uint32_t type;
    get_registry_value(root_key(root), path_argument(path), path_argument(name), text, &type);
    push_copy(stack, text.c_str(), text.length());
    if (type_variable) Tsl$AssignLong2Ufo(type_variable, static_cast<int>(type));
}

// Stack: key path (top), value name (-2). Reports nothing.
void T60_CALL Tsl$DELETEREG(int root) {
    ValueStack& stack = thread_stack();
    DynStr path = pop_clipped(stack);
    DynStr name = pop_clipped(stack);
    delete_registry_entry(root_key(root), path_argument(path), path_argument(name));
}

// Internal, for the tests only (declared in their support header, never to programs):
// on, DELETEREG deletes key trees by the runtime's own rule instead of SHLWAPI's.
void T60_CALL t60_internal_own_key_delete(int on) { g_own_key_delete = on ? 1 : 0; }

}  // extern "C"
