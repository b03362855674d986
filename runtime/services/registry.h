// registry.h - reading, writing and deleting registry values and key trees.
#pragma once
#include <windows.h>
#include <cstdint>
#include "values/stack/value_stack.h"

namespace t60 {

// Key paths are used up to 255 characters; a longer one is refused, never cut (a cut
// path could name another key, whose tree a delete would remove).
constexpr uint32_t kKeyPathLimit = 255;

// Value types as the system numbers them.
enum RegistryType : uint32_t {
    kRegNone = 0, kRegText = 1, kRegExpandText = 2, kRegBinary = 3, kRegNumber = 4,
    kRegNumberBigEndian = 5, kRegTextList = 7, kRegNumber64 = 11,
};

// Creates or opens the key and stores the text as a value of the type: 1 and 2 the
// text and a NUL, 7 the text and two NULs, 3 the bytes, 4 and 5 the unsigned number at
// the text's start (little- or big-endian), 11 the text's 64-bit integer, 0 and others
// no data. Trailing NUL bytes of the text are dropped first. Returns the system's code
// (0 on success); 87 for a null or too long key path or a null name.
uint32_t put_registry_value(HKEY root, const char* path, const char* name, const char* text,
                            uint32_t length, uint32_t type);

// Reads a value as text: 1 and 2 up to the first NUL, 4 and 5 the unsigned number, 11
// the signed 64-bit number, other types all the bytes. The text is empty when the key
// or the value is missing, the value is empty, or the read fails; *type receives the
// value's type, 0 when the key cannot be opened or the value does not exist.
void get_registry_value(HKEY root, const char* path, const char* name, DynStr& text,
                        uint32_t* type);

// Deletes a value; with an empty name, the key named by the path with all its
// sub-keys (through the shell's SHDeleteKeyA when it is there and succeeds, else by
// delete_key_tree). An empty path, or one that is only "\", deletes nothing. Reports
// nothing.
void delete_registry_entry(HKEY root, const char* path, const char* name);

// The runtime's own deletion of a key tree: each first sub-key's tree, until none is
// left, then the key itself. Stops at the first failure; what is not yet deleted stays.
bool delete_key_tree(HKEY parent, const char* name);

// Whether delete_registry_entry skips the shell and uses delete_key_tree at once; set
// by the test seam only.
extern volatile long g_own_key_delete;

// The 64-bit integer of a text as the decimal stack reads it (the first 99 characters,
// the integer part, modulo 2^64); and the decimal text of one.
int64_t text_to_int64(const char* text, uint32_t length);
uint32_t int64_to_text(int64_t value, char* out);   // out: 21 bytes; returns the length

}  // namespace t60
