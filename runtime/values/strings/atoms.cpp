// atoms.cpp - the ASTRING atom table and the tie lists.
#include "values/strings/atoms.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "kernel/allocator.h"
#include "values/strings/char_class.h"
#include "values/strings/text_bytes.h"

namespace t60 {

namespace {

// With this capacity, the 511th atom triggers growth, since (510 + 1) * 2 = 1022 exceeds 1021.
constexpr std::size_t kInitialCapacity = 1021;  // prime; the table grows at half full

bool is_prime(std::size_t n) {
    if (n < 2) return false;
    for (std::size_t d = 2; d * d <= n; ++d) {
        if (n % d == 0) return false;
    }
    return true;
}

std::size_t next_prime(std::size_t n) {
    while (!is_prime(n)) ++n;
    return n;
}

// Counts (key, value) pairs up to the ending key -1. A null list has 0.
std::size_t tie_pairs(const int32_t* ties) {
    std::size_t n = 0;
    if (ties) {
        while (ties[2 * n] != kAllTies) ++n;
    }
    return n;
}

void remove_tie(int32_t*& ties, int32_t key) {
    if (ties == nullptr) return;
    if (key == kAllTies) {
        release(ties);
        ties = nullptr;
        return;
    }
    const std::size_t n = tie_pairs(ties);
    for (std::size_t i = 0; i < n; ++i) {
        if (ties[2 * i] != key) continue;
        // Pairs after it, and the end key, move down one place.
        std::memmove(ties + 2 * i, ties + 2 * i + 2, (2 * (n - i - 1) + 1) * sizeof(int32_t));
        // A list left with only its end key is freed and set to null, keeping the rule that an
        // empty list is null. Longer lists are not shrunk.
        if (n == 1) {
            release(ties);
            ties = nullptr;
        }
        return;
    }
}

}  // namespace

uint32_t atom_hash(const char* text, std::size_t len) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    uint32_t h = static_cast<uint32_t>(len);
    // For example "AB": h = 2, then 2 * 5 + 65 = 75, then 75 * 5 + 66 = 441.
    if (len < 32) {
        for (std::size_t i = 0; i < len; ++i) h = h * 5 + p[i];
        return h;
    }
    auto le32 = [](const unsigned char* q) {
        return static_cast<uint32_t>(q[0]) | static_cast<uint32_t>(q[1]) << 8 |
               static_cast<uint32_t>(q[2]) << 16 | static_cast<uint32_t>(q[3]) << 24;
    };
    // Long texts are hashed only by their length and their first and last four bytes.
    return h ^ le32(p) ^ le32(p + len - 4);
}

AtomTable::AtomTable(TableLock& lock) : lock_(lock) {}

AtomTable::~AtomTable() {
    for (std::size_t i = 0; i < capacity_; ++i) {
        if (AtomHeader* a = slots_[i]) {
            release(a->ties);
            a->~AtomHeader();
            release(a);
        }
    }
    release(slots_);
    release(null_ties_);
}

bool AtomTable::grow() {
    // The first capacity is 1021. After that it becomes the next prime from 2 * capacity + 1, so
    // 1021 grows to 2053.
    const std::size_t capacity = capacity_ == 0 ? kInitialCapacity : next_prime(2 * capacity_ + 1);
    AtomHeader** slots = static_cast<AtomHeader**>(allocate_zeroed(capacity, sizeof(AtomHeader*)));
    if (slots == nullptr) return false;
    for (std::size_t i = 0; i < capacity_; ++i) {
        AtomHeader* a = slots_[i];
        if (a == nullptr) continue;
        std::size_t b = a->hash % capacity;
        while (slots[b] != nullptr) b = b + 1 == capacity ? 0 : b + 1;
        slots[b] = a;
    }
    release(slots_);
    slots_ = slots;
    capacity_ = capacity;
    return true;
}

AString AtomTable::intern(const char* text, std::size_t len, bool* out_of_memory) {
    if (out_of_memory) *out_of_memory = false;
    if (text == nullptr) return nullptr;
    // Trailing blanks are dropped before hashing, so "AB " and "AB" give the same atom.
    len = bytes::clipped_length(reinterpret_cast<const unsigned char*>(text), len);
    if (len == 0) return nullptr;
    const uint32_t h = atom_hash(text, len);
    TableLockGuard guard(lock_);
    if (capacity_ != 0) {
        std::size_t b = h % capacity_;
        while (AtomHeader* a = slots_[b]) {
            // The same text always yields the same pointer: an existing atom matches by hash, full
            // length and bytes.
            if (a->hash == h && a->full_length == len && bytes::equal(a->text, text, len)) return a->text;
            b = b + 1 == capacity_ ? 0 : b + 1;
        }
    }
    // Not there: keep the table at most half full, then insert.
    if ((count_ + 1) * 2 > capacity_ && !grow()) {
        if (out_of_memory) *out_of_memory = true;
        return nullptr;
    }
    // The length must fit full_length. The block holds the header, the text and a NUL.
    void* block = len < UINT32_MAX ? allocate(offsetof(AtomHeader, text) + len + 1) : nullptr;
    if (block == nullptr) {
        if (out_of_memory) *out_of_memory = true;
        return nullptr;
    }
    AtomHeader* a = new (block) AtomHeader;
    a->hash = h;
    a->ties = nullptr;
    a->upper.store(nullptr, std::memory_order_relaxed);
    a->full_length = static_cast<uint32_t>(len);
    // The 16-bit length saturates at 0xFFFF, so for example 70000 bytes stores 0xFFFF.
    a->length = static_cast<uint16_t>(len < 0xFFFF ? len : 0xFFFF);
    std::memcpy(a->text, text, len);
    a->text[len] = 0;
    std::size_t b = h % capacity_;
    while (slots_[b] != nullptr) b = b + 1 == capacity_ ? 0 : b + 1;
    slots_[b] = a;
    ++count_;
    return a->text;
}

AString AtomTable::upper(AString atom, const LocaleTables& tables) {
    if (atom == nullptr) return nullptr;
    AtomHeader* a = atom_header(atom);
    // A remembered upper-case atom is returned without locking or allocating.
    if (AString u = a->upper.load(std::memory_order_acquire)) return u;
    const std::size_t len = a->full_length;
    char small[256];
    // Texts of up to 256 bytes are upper-cased in a stack buffer; longer ones use a heap block.
    char* buffer = len <= sizeof small ? small : static_cast<char*>(allocate(len));
    if (buffer == nullptr) return nullptr;
    std::memcpy(buffer, a->text, len);
    upper_text(tables, buffer, len);
    AString u = intern(buffer, len);
    if (buffer != small) release(buffer);
    if (u == nullptr) return nullptr;
    // Racing threads compute the same atom, so the stores agree.
    atom_header(u)->upper.store(u, std::memory_order_release);
    a->upper.store(u, std::memory_order_release);
    return u;
}

int32_t AtomTable::tie(AString atom, int32_t key, int32_t value) {
    if (key == kAllTies) return 0;
    // fetch_sub returns the counter's previous value, so the first automatic keys are -101, then
    // -102.
    if (key == 0) key = next_key_.fetch_sub(1, std::memory_order_relaxed);
    int32_t*& ties = ties_of(atom);
    const std::size_t n = tie_pairs(ties);
    for (std::size_t i = 0; i < n; ++i) {
        if (ties[2 * i] == key) {
            ties[2 * i + 1] = value;
            return key;
        }
    }
    // Grows the list by one pair plus the end key. For example, an empty list becomes 3 ints: key,
    // value, -1. On failure the old list is kept and 0 is returned.
    int32_t* grown = static_cast<int32_t*>(reallocate(ties, (2 * (n + 1) + 1) * sizeof(int32_t)));
    if (grown == nullptr) return 0;
    grown[2 * n] = key;
    grown[2 * n + 1] = value;
    grown[2 * n + 2] = kAllTies;
    ties = grown;
    return key;
}

int32_t AtomTable::tied(AString atom, int32_t key) const {
    // The null atom keeps its ties in null_ties_.
    const int32_t* ties = atom ? atom_header(atom)->ties : null_ties_;
    if (ties == nullptr || key == kAllTies) return 0;
    for (std::size_t i = 0; ties[2 * i] != kAllTies; ++i) {
        if (ties[2 * i] == key) return ties[2 * i + 1];
    }
    return 0;
}

void AtomTable::untie(AString atom, bool all_atoms, int32_t key) {
    if (!all_atoms) {
        remove_tie(ties_of(atom), key);
        return;
    }
    // Only the all-atoms form takes the table lock, while it walks every slot and then the null
    // atom's list.
    TableLockGuard guard(lock_);
    for (std::size_t i = 0; i < capacity_; ++i) {
        if (AtomHeader* a = slots_[i]) remove_tie(a->ties, key);
    }
    remove_tie(null_ties_, key);
}

AtomTable& process_atoms() {
    // Made once, on the first call; the function-local static is initialised thread-safely, and
    // the table is never destroyed.
    static AtomTable* table = new AtomTable(new_table_lock());
    return *table;
}

AString intern_text(const char* text, std::size_t len) { return process_atoms().intern(text, len); }

}  // namespace t60
