// atoms.h - ASTRING atoms: interned texts, equal exactly when their pointers are,
// each with a list of tied (key, value) pairs and a remembered upper-case form.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "values/strings/locale_tables.h"
#include "values/strings/table_lock.h"

namespace t60 {

// An ASTRING value: the address of an atom's text, or null for the empty text.
using AString = const char*;

// An atom, allocated once and never moved or freed while its table lives:
//   full_length  the text length (texts may be longer than the 16-bit length holds)
//   hash         hash of the text (atom_hash)
//   ties         pairs of 32-bit (key, value) ended by the key -1; null when empty
//   upper        the atom of the upper-case text once asked for; an upper-case atom
//                points to itself
//   length       the text length as 16 bits (0xFFFF for longer texts)
//   text         the text without trailing blanks, followed by a NUL
// From `hash` on this is the atom record that compiled code sees behind an ASTRING
// value (the address of `text`): hash, ties, upper, length, text, packed. The full
// length therefore lies in front of the record rather than inside it.
struct AtomHeader {
    uint32_t full_length;
    uint32_t hash;
    int32_t* ties;
    std::atomic<AString> upper;
    uint16_t length;
    char text[];
};

static_assert(offsetof(AtomHeader, text) == offsetof(AtomHeader, length) + 2);
#if defined(_WIN32) && !defined(_WIN64)
// The record relative to the text: hash at -14, ties at -10, upper at -6, length at -2.
static_assert(offsetof(AtomHeader, text) - offsetof(AtomHeader, hash) == 14 &&
              offsetof(AtomHeader, text) - offsetof(AtomHeader, ties) == 10 &&
              offsetof(AtomHeader, text) - offsetof(AtomHeader, upper) == 6);
#endif

inline AtomHeader* atom_header(AString atom) {
    return reinterpret_cast<AtomHeader*>(const_cast<char*>(atom) - offsetof(AtomHeader, text));
}
// The length of an atom's text; 0 for the null atom.
inline uint32_t atom_length(AString atom) { return atom ? atom_header(atom)->full_length : 0; }

// The hash of a text of length L: below 32 bytes, h = L then h = h*5 + byte for each
// byte; from 32 bytes on, L xor the first four bytes xor the last four bytes, each read
// as a little-endian 32-bit word. Arithmetic wraps at 32 bits.
uint32_t atom_hash(const char* text, std::size_t len);

// The key that ends a tie list and, given to untie, stands for every key.
constexpr int32_t kAllTies = -1;

// An open-addressing hash table of atoms with linear probing (bucket = hash modulo the
// table size). Interning and the all-atoms untie run under the table's lock; the tie
// operations on one atom are serialised by their callers.
class AtomTable {
public:
    explicit AtomTable(TableLock& lock);
    ~AtomTable();
    AtomTable(const AtomTable&) = delete;
    AtomTable& operator=(const AtomTable&) = delete;

    // The atom of a text with its trailing blanks removed; null for an empty or
    // all-blank text. When a new atom cannot be allocated the result is null and
    // *out_of_memory (when given) is set.
    AString intern(const char* text, std::size_t len, bool* out_of_memory = nullptr);

    // The atom of the upper-case form (by the tables' case pairs), computed once and
    // remembered in the atom. Null for null, and null on allocation failure.
    AString upper(AString atom, const LocaleTables& tables);

    // Stores value under key in the atom's tie list, replacing an earlier value; key 0
    // takes a new key from the table's counter (-101, -102, ...). Returns the key, or
    // 0 when nothing was stored (the key -1, which ends a list, or no memory).
    int32_t tie(AString atom, int32_t key, int32_t value);
    // The value tied under key, or 0.
    int32_t tied(AString atom, int32_t key) const;
    // Removes key (kAllTies: every key) from the atom's list, or with all_atoms from
    // the list of every atom of the table, the null atom included.
    void untie(AString atom, bool all_atoms, int32_t key);

    std::size_t size() const { return count_; }

private:
    int32_t*& ties_of(AString atom) { return atom ? atom_header(atom)->ties : null_ties_; }
    bool grow();

    TableLock& lock_;
    AtomHeader** slots_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t count_ = 0;
    int32_t* null_ties_ = nullptr;
    std::atomic<int32_t> next_key_{-101};
};

// The process-wide table (made on first use with a lock from new_table_lock()).
AtomTable& process_atoms();

// Interns a text in the process-wide table (trailing blanks removed; null for an empty
// or all-blank text). Raises no error: on allocation failure the result is null.
AString intern_text(const char* text, std::size_t len);

}  // namespace t60
