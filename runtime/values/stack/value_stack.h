// value_stack.h - the per-thread stack of values on which compiled code evaluates.
#pragma once
#include <cstdint>
#include <cstring>
#include "values/decimal/decimal_entry.h"
#include "values/stack/stack_fault.h"
#include "values/strings/atoms.h"
#include "values/strings/text_bytes.h"

namespace t60 {

enum EntryKind : uint32_t { kKindString = 0, kKindAString = 1, kKindBString = 2, kKindVariant = 3 };
enum StorageMode : uint32_t { kBorrowed = 0, kOwned = 1, kInline = 2 };
constexpr uint32_t kInlineSize = 24;
constexpr uint32_t kStackCapacity = 32;

constexpr uint32_t make_tag(EntryKind kind, StorageMode mode) { return kind | (mode << 8); }

// One value. Tag: bits 0-7 kind, bits 8-15 storage mode. The tags that occur:
//   0x000 borrowed string (also the empty entry: data null, length 0), 0x100 owned
//   string (malloc block), 0x200 inline string, 0x001 ASTRING (never owns: atoms live
//   for the process), 0x002 borrowed / 0x102 owned BSTRING, 0x003 borrowed / 0x203
//   inline VARIANT (16 bytes in the inline buffer).
// An inline entry's data always points at its own buffer, so copying an entry to
// another slot must re-aim it (move_entry). Borrowed text is never written through:
// whatever changes text makes the entry owned or inline first (make_writable).
struct StackEntry {
    uint32_t tag;
    void* data;
    uint32_t length;
    char inline_text[kInlineSize];

    EntryKind kind() const { return static_cast<EntryKind>(tag & 0xFF); }
    StorageMode mode() const { return static_cast<StorageMode>((tag >> 8) & 0xFF); }
    char* text() const { return static_cast<char*>(data); }
};

// Fixed array of 32 entries inside the record; entry depth-1 is the top. Never grows.
struct ValueStack {
    static constexpr uint32_t kCapacity = kStackCapacity;
    static constexpr StackFaults kFaults = kValueStackFaults;

    StackEntry* entries;
    uint32_t capacity;
    uint32_t depth;
    void* owner;   // the program's ModuleRecord, the process record that made it
    StackEntry slots[kStackCapacity];
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(StackEntry) == 36);
#endif

void init_value_stack(ValueStack& stack, void* owner);
// Releases every entry still on the stack.
void clear_value_stack(ValueStack& stack);

// --- checked primitives: every push, pop and peek goes through one of these.

// Push: a zeroed slot (the empty string) on top, for the caller to fill. Raises the
// overflow fault on a full stack.
inline StackEntry& push_slot(ValueStack& stack) {
    need_room(stack, 1);
    StackEntry& entry = stack.slots[stack.depth++];
    entry.tag = 0;
    entry.data = nullptr;
    entry.length = 0;
    return entry;
}

// Pop: the former top, still holding its storage; the caller releases it after use.
// Raises the underflow fault on an empty stack.
inline StackEntry& pop_slot(ValueStack& stack) {
    need_entries(stack, 1);
    return stack.slots[--stack.depth];
}

// Peek at i from the top (0 = top). Raises the index fault when i >= depth.
inline StackEntry& peek(ValueStack& stack, uint32_t i) {
    need_index(stack, i);
    return stack.slots[stack.depth - 1 - i];
}

// Frees what the entry owns and leaves it empty.
void release_entry(StackEntry& entry);

// Copies an entry into another slot (no ownership change), re-aiming inline data.
inline void move_entry(StackEntry& to, const StackEntry& from) {
    std::memcpy(&to, &from, sizeof to);
    if (from.mode() == kInline) to.data = to.inline_text;
}

// The decimal text of a LONG: an optional "-" then the digits, built from the right
// end of the buffer backwards. Returns where the text starts; it ends at buffer + 12.
char* long_text(int32_t value, char (&buffer)[12]);

// --- pushes (stack effect: +1; each may raise the overflow fault)

// An entry that refers to the caller's text (Tsl$PushString: no copy). No text, or a
// length of 0, pushes the empty string.
inline void push_borrowed(ValueStack& stack, const char* text, uint32_t length) {
    StackEntry& entry = push_slot(stack);
    if (text && length) {
        entry.data = const_cast<char*>(text);
        entry.length = length;
    }
}
// Copies the text into the entry: inline up to 24 bytes, else an owned heap block (an
// allocation failure pushes the empty string).
void push_copy(ValueStack& stack, const char* text, uint32_t length);
// Takes over a malloc block.
void push_owned(ValueStack& stack, char* block, uint32_t length);
void push_long(ValueStack& stack, int32_t value);
void push_real(ValueStack& stack, double value);
void push_atom(ValueStack& stack, AString atom);
// The plain text of a decimal (dec_to_text), copied into the entry.
void push_decimal(ValueStack& stack, const DecimalEntry& value);

// --- conversions of an entry in place
// Any kind to a plain string (BSTRING and VARIANT through the OLE seam).
void make_plain_string(StackEntry& entry);
// Independent of the caller's memory (StackHeap): borrowed text up to 24 bytes inline,
// longer to an owned block; a borrowed BSTRING duplicated, a borrowed VARIANT copied
// inline. False (entry unchanged) when an allocation fails.
bool make_independent(StackEntry& entry);
// A plain string whose text this entry may change (owned or inline).
bool make_writable(StackEntry& entry);
// Resizes a plain string to n bytes: shorter only cuts the length; longer extends with
// blanks, inline while it fits. False (entry unchanged) when an allocation fails.
bool resize_string(StackEntry& entry, uint32_t n);
// Length as the string operations see it (ASTRING, BSTRING, VARIANT included).
uint32_t entry_length(StackEntry& entry);

// The text of a plain string entry without its trailing blanks, at most limit bytes,
// NUL-terminated in out (limit + 1 bytes): the C string the number conversions read.
void clipped_prefix(const StackEntry& entry, char* out, uint32_t limit);

// --- housekeeping
void rotate(ValueStack& stack, uint32_t n);      // entry n below the top becomes the top
// Joins the top onto the one below it (right operand on top); stack effect -1.
void concat_top(ValueStack& stack);

// --- pops (stack effect: -1)

// The store of any entry (converted to a plain string first) into a fixed-length
// variable (none when destination is null) as pop_to_string stores, then the release
// of the entry.
void store_and_release(StackEntry& entry, char* destination, uint32_t length);

// Pops into a fixed-length variable as Tsl$storestr stores: copied, cut to the length,
// blank-padded; the text may overlap the variable (a variable popped onto itself), and
// the empty entry stores blanks. A borrowed or empty string, the common case, needs
// neither a conversion nor a release, so the pop is the store alone, inline where the
// export is.
inline void pop_to_string(ValueStack& stack, char* destination, uint32_t length) {
    StackEntry& entry = pop_slot(stack);
    if (__builtin_expect(entry.tag != 0 || !destination, 0)) return store_and_release(entry, destination, length);
    bytes::store_padded(destination, length, entry.text(), entry.length);
}

void pop_to_cstring(ValueStack& stack, char* destination, uint32_t size);
void pop_to_pstring(ValueStack& stack, unsigned char* destination, uint32_t size);
// The value as a LONG (Tsl$PopLong): a VARIANT by the platform's conversion (0 when it
// does not convert); any other entry read as a decimal (pop_decimal) and truncated
// toward zero, its integer part taken modulo 2^32 (dec_to_long).
int32_t pop_long(ValueStack& stack);
// The value as a REAL (Tsl$PopReal): a VARIANT by the platform's conversion; any other
// entry's text without trailing blanks, at most 39 bytes, by the C atof rule.
double pop_real(ValueStack& stack);
// The value as a decimal (as Tsl$Stack2DStack reads it): its text without trailing
// blanks, at most 99 bytes, by the decimal parse (dec_parse_text).
void pop_decimal(ValueStack& stack, DecimalEntry& out);
AString pop_atom(ValueStack& stack);
// Hands the text over as a malloc block of exactly its length (null and 0 when empty
// or when the allocation fails).
char* pop_block(ValueStack& stack, uint32_t* length);

// The runtime's growable heap-held string for popped texts with no fixed limit.
// Always NUL-terminated; trailing blanks are kept unless clipped.
class DynStr {
public:
    DynStr() = default;
    DynStr(const char* text, uint32_t length) { assign(text, length); }
    DynStr(const DynStr&) = delete;
    DynStr& operator=(const DynStr&) = delete;
    DynStr(DynStr&& other) noexcept;
    DynStr& operator=(DynStr&& other) noexcept;
    ~DynStr();

    void assign(const char* text, uint32_t length);
    void append(const char* text, uint32_t length);
    void append(const char* text) { append(text, static_cast<uint32_t>(std::strlen(text))); }
    void clip();                                   // removes trailing blanks
    const char* c_str() const { return text_ ? text_ : ""; }
    char* data() { return text_; }
    uint32_t length() const { return length_; }
    bool empty() const { return length_ == 0; }

private:
    bool reserve(uint32_t capacity);
    char* text_ = nullptr;
    uint32_t length_ = 0;
    uint32_t capacity_ = 0;
};

// Pops the top as text (any kind converted), NUL-terminated.
DynStr pop_dynstr(ValueStack& stack);

// --- OLE seam: the BSTRING and VARIANT operations, installed by the Windows build.
// Natively no such entry can be pushed, so these are never reached there.
struct OleOperations {
    void (*to_plain)(StackEntry& entry);           // BSTRING/VARIANT -> owned string or empty
    void (*release)(StackEntry& entry);            // frees an owned BSTR, clears an inline VARIANT
    bool (*make_independent)(StackEntry& entry);
    uint32_t (*length)(StackEntry& entry);
    void (*concat)(StackEntry& left, StackEntry& right);   // result an owned BSTRING in left
    int32_t (*to_long)(StackEntry& entry);         // a VARIANT's value (0 when it does not convert)
    double (*to_real)(StackEntry& entry);
};
extern OleOperations g_ole;

}  // namespace t60
