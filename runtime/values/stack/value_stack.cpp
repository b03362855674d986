// value_stack.cpp - entries, pushes, pops and conversions of the value stack.
#include "values/stack/value_stack.h"
#include <cstdio>
#include <cstdlib>
#include "kernel/allocator.h"
#include "values/decimal/decimal_convert.h"
#include "values/decimal/decimal_text.h"
#include "values/stack/stack_fault.h"
#include "values/strings/strings.h"
#include "values/strings/text_bytes.h"

namespace t60 {

// The BSTRING and VARIANT operations, all null until installed; every call site in this file
// checks its pointer first, so a missing operation makes that step do nothing, or return 0 or
// false.
OleOperations g_ole;
void (*g_stack_fault_raiser)(uint32_t code);

// The installed raiser runs first; if there is none, or it returns, the throw follows, so control
// never comes back to the caller as the [[noreturn]] declaration requires.
void stack_fault(StackFault code) {
    if (g_stack_fault_raiser) g_stack_fault_raiser(code);
    throw StackFaultError(code);
}

// entries is aimed at this record's own slots, so the record must stay where it was initialised;
// zeroed slots are empty entries (tag 0, data null, length 0).
void init_value_stack(ValueStack& stack, void* owner) {
    stack.entries = stack.slots;
    stack.capacity = kStackCapacity;
    stack.depth = 0;
    stack.owner = owner;
    std::memset(stack.slots, 0, sizeof stack.slots);
}

void clear_value_stack(ValueStack& stack) {
    while (stack.depth > 0) release_entry(stack.slots[--stack.depth]);
}

// Only owned strings, owned BSTRINGs and inline VARIANTs hold storage; borrowed text, ASTRINGs and
// inline strings free nothing. The entry ends empty, so releasing it twice frees nothing the
// second time.
void release_entry(StackEntry& entry) {
    switch (entry.tag) {
    case make_tag(kKindString, kOwned):
        release(entry.data);
        break;
    case make_tag(kKindBString, kOwned):
    case make_tag(kKindVariant, kInline):
        if (g_ole.release) g_ole.release(entry);
        break;
    default:
        break;
    }
    entry.tag = 0;
    entry.data = nullptr;
    entry.length = 0;
}

// Fills an empty entry with a copy of the text.
static void set_copy(StackEntry& entry, const char* text, uint32_t length) {
    // A zero length, or a failed allocation below, leaves the entry empty; 24 bytes still fit
    // inline, 25 go to a heap block.
    if (length == 0) return;
    if (length <= kInlineSize) {
        bytes::move(entry.inline_text, text, length);
        entry.data = entry.inline_text;
        entry.tag = make_tag(kKindString, kInline);
    } else {
        char* block = static_cast<char*>(allocate_copy(text, length));
        if (!block) return;
        entry.data = block;
        entry.tag = make_tag(kKindString, kOwned);
    }
    entry.length = length;
}

void push_copy(ValueStack& stack, const char* text, uint32_t length) {
    StackEntry& entry = push_slot(stack);
    // A null text pushes the empty string, leaving the zeroed slot from push_slot as it is.
    if (text) set_copy(entry, text, length);
}

void push_owned(ValueStack& stack, char* block, uint32_t length) {
    StackEntry& entry = push_slot(stack);
    // A null block pushes the empty string; otherwise the entry owns the block, and release_entry
    // frees it later.
    if (!block) return;
    entry.data = block;
    entry.length = length;
    entry.tag = make_tag(kKindString, kOwned);
}

char* long_text(int32_t value, char (&buffer)[12]) {
    char* p = buffer + sizeof buffer;
    // The magnitude is negated as unsigned so INT32_MIN gives 2147483648 without overflow; at most
    // 11 characters ("-2147483648") fit the 12-byte buffer. Example: -305 writes 5, 0, 3, then
    // '-', and returns buffer + 8.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) *--p = '-';
    return p;
}

void push_long(ValueStack& stack, int32_t value) {
    StackEntry& entry = push_slot(stack);
    char digits[12];
    char* text = long_text(value, digits);
    // At most 11 bytes, so a LONG is always stored inline.
    entry.length = static_cast<uint32_t>(digits + sizeof digits - text);
    bytes::move(entry.inline_text, text, entry.length);
    entry.data = entry.inline_text;
    entry.tag = make_tag(kKindString, kInline);
}

void format_real(double value, char* text, unsigned size) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    // The C runtime's exponent always has at least three digits: 1e+020.
    if (char* e = std::strchr(buffer, 'e')) {
        // digits skips the 'e' and the sign. Example: "1e+20" gives count 2, so "20" and its NUL
        // move right by one and a '0' fills the gap: "1e+020".
        char* digits = e + 2;
        size_t count = std::strlen(digits);
        if (count < 3) {
            std::memmove(digits + (3 - count), digits, count + 1);
            std::memset(digits, '0', 3 - count);
        }
    }
    std::snprintf(text, size, "%s", buffer);
}

void push_real(ValueStack& stack, double value) {
    char text[64];
    format_real(value, text, sizeof text);
    size_t length = std::strlen(text);
    // A trailing '.' is dropped from the text.
    if (length > 0 && text[length - 1] == '.') --length;
    push_copy(stack, text, static_cast<uint32_t>(length));
}

void push_atom(ValueStack& stack, AString atom) {
    StackEntry& entry = push_slot(stack);
    // length stays 0; an ASTRING's length is measured from the atom when needed (entry_length,
    // make_plain_string).
    entry.tag = make_tag(kKindAString, kBorrowed);
    entry.data = const_cast<char*>(atom);
}

void push_decimal(ValueStack& stack, const DecimalEntry& value) {
    char text[kDecMaxText];
    int length = dec_to_text(value, text, sizeof text);
    push_copy(stack, text, static_cast<uint32_t>(length));
}

void make_plain_string(StackEntry& entry) {
    switch (entry.kind()) {
    case kKindString:
        return;
    case kKindAString: {
        // An atom becomes a borrowed plain string (tag 0) over the atom's text; nothing is
        // released, since atoms are never owned. A null atom gives the empty entry.
        const char* atom = entry.text();
        entry.tag = 0;
        entry.data = const_cast<char*>(atom);
        entry.length = atom ? atom_length(atom) : 0;
        if (!atom) entry.data = nullptr;
        return;
    }
    default:
        // Without the OLE operation, the entry is left as it was.
        if (g_ole.to_plain) g_ole.to_plain(entry);
        return;
    }
}

bool make_independent(StackEntry& entry) {
    switch (entry.tag) {
    case make_tag(kKindString, kBorrowed): {
        // A borrowed empty string needs no copy: it is simply made the empty entry.
        if (!entry.data || entry.length == 0) {
            entry.data = nullptr;
            entry.length = 0;
            return true;
        }
        StackEntry copy{};
        set_copy(copy, entry.text(), entry.length);
        // The source length is non-zero here, so a copy of length 0 means set_copy failed to
        // allocate; the entry is returned unchanged.
        if (copy.length == 0) return false;
        // move_entry re-aims an inline copy at entry's own buffer, since copy's buffer goes out of
        // scope.
        move_entry(entry, copy);
        return true;
    }
    case make_tag(kKindBString, kBorrowed):
    case make_tag(kKindVariant, kBorrowed):
        return g_ole.make_independent ? g_ole.make_independent(entry) : false;
    default:
        return true;
    }
}

bool make_writable(StackEntry& entry) {
    make_plain_string(entry);
    // After the conversion, owned and inline strings may already be written.
    if (entry.mode() != kBorrowed) return true;
    return make_independent(entry);
}

bool resize_string(StackEntry& entry, uint32_t n) {
    make_plain_string(entry);
    uint32_t length = entry.length;
    // Shrinking only lowers the length: an owned block keeps its size, and the text's other bytes
    // stay where they are.
    if (length >= n) {
        entry.length = n;
        return true;
    }
    StorageMode mode = entry.mode();
    // An owned block cut to length 0 (CLIP of blanks, a zero-length PushTemp) is still a
    // block: it is replaced below, never left behind for the inline buffer.
    if (n <= kInlineSize && (mode == kInline || (mode == kBorrowed && length == 0))) {
        if (mode != kInline) {
            entry.data = entry.inline_text;
            entry.tag = make_tag(kKindString, kInline);
        }
        bytes::fill(entry.inline_text + length, ' ', n - length);
        entry.length = n;
        return true;
    }
    char* block = static_cast<char*>(allocate(n));
    if (!block) return false;
    if (length) std::memcpy(block, entry.data, length);
    bytes::fill(block + length, ' ', n - length);
    // Old borrowed text is left to its owner; only an owned block is freed, after its bytes are
    // copied.
    if (mode == kOwned) release(entry.data);
    entry.data = block;
    entry.length = n;
    entry.tag = make_tag(kKindString, kOwned);
    return true;
}

uint32_t entry_length(StackEntry& entry) {
    switch (entry.kind()) {
    case kKindString: return entry.length;
    // Measured on every call, since push_atom leaves length 0.
    case kKindAString: return entry.data ? atom_length(entry.text()) : 0;
    default: return g_ole.length ? g_ole.length(entry) : 0;
    }
}

void rotate(ValueStack& stack, uint32_t n) {
    need_index(stack, n);
    if (n == 0) return;
    StackEntry saved;
    // Example: depth 4 and n 2 give from 1; slot 1 is saved, slots 2 and 3 move down one, and the
    // saved entry becomes the top. move_entry keeps inline data aimed correctly through each step.
    uint32_t from = stack.depth - 1 - n;
    move_entry(saved, stack.slots[from]);
    for (uint32_t i = from; i + 1 < stack.depth; ++i) move_entry(stack.slots[i], stack.slots[i + 1]);
    move_entry(stack.slots[stack.depth - 1], saved);
}

void concat_top(ValueStack& stack) {
    StackEntry& right = peek(stack, 0);
    StackEntry& left = peek(stack, 1);
    // A BSTRING or VARIANT on either side (kind 2 or above) sends the join to the OLE operation,
    // which leaves the result in left; right is then popped and released either way.
    if (right.kind() >= kKindBString || left.kind() >= kKindBString) {
        if (g_ole.concat) g_ole.concat(left, right);
        release_entry(pop_slot(stack));
        return;
    }
    make_plain_string(right);
    make_plain_string(left);
    uint32_t left_length = left.length;
    uint32_t right_length = right.length;
    // right_length > 0 makes the new length exceed left's, so resize_string takes its growing path
    // and leaves left owned or inline before the write. If right is empty or the allocation fails,
    // left is unchanged, but right is still dropped.
    if (right_length && resize_string(left, left_length + right_length))
        bytes::move(left.text() + left_length, right.text(), right_length);
    release_entry(pop_slot(stack));
}

void store_and_release(StackEntry& entry, char* destination, uint32_t length) {
    make_plain_string(entry);
    if (destination) bytes::store_padded(destination, length, entry.text(), entry.length);
    release_entry(entry);
}

void pop_to_cstring(ValueStack& stack, char* destination, uint32_t size) {
    StackEntry& entry = pop_slot(stack);
    make_plain_string(entry);
    if (destination && size > 0) {
        // At most size - 1 bytes plus a NUL. Example: size 4 and "hello" store "hel". memmove
        // allows the text to overlap the destination.
        uint32_t count = entry.length < size - 1 ? entry.length : size - 1;
        if (count) std::memmove(destination, entry.text(), count);
        destination[count] = 0;
    }
    release_entry(entry);
}

void pop_to_pstring(ValueStack& stack, unsigned char* destination, uint32_t size) {
    StackEntry& entry = pop_slot(stack);
    make_plain_string(entry);
    if (destination && size > 0) {
        uint32_t count = entry.length < size - 1 ? entry.length : size - 1;
        // The length byte holds at most 255, on top of the size - 1 limit.
        if (count > 255) count = 255;
        if (count) std::memmove(destination + 1, entry.text(), count);
        destination[0] = static_cast<unsigned char>(count);
    }
    release_entry(entry);
}

void clipped_prefix(const StackEntry& entry, char* out, uint32_t limit) {
    auto length = static_cast<uint32_t>(clipped_length(entry.text(), entry.length));
    if (length > limit) length = limit;
    if (length) std::memcpy(out, entry.text(), length);
    // out must hold limit + 1 bytes for the terminator.
    out[length] = 0;
}

int32_t pop_long(ValueStack& stack) {
    // The depth test keeps peek from raising the index fault on an empty stack; pop_decimal's pop
    // then raises the underflow fault instead.
    if (stack.depth > 0 && peek(stack, 0).kind() == kKindVariant && g_ole.to_long) {
        StackEntry& entry = pop_slot(stack);
        int32_t value = g_ole.to_long(entry);
        release_entry(entry);
        return value;
    }
    DecimalEntry value;
    pop_decimal(stack, value);
    return dec_to_long(value);
}

double pop_real(ValueStack& stack) {
    StackEntry& entry = pop_slot(stack);
    if (entry.kind() == kKindVariant && g_ole.to_real) {
        double value = g_ole.to_real(entry);
        release_entry(entry);
        return value;
    }
    make_plain_string(entry);
    char text[40];
    // 39 bytes plus the NUL fill text exactly.
    clipped_prefix(entry, text, 39);
    release_entry(entry);
    return std::atof(text);
}

void pop_decimal(ValueStack& stack, DecimalEntry& out) {
    StackEntry& entry = pop_slot(stack);
    make_plain_string(entry);
    uint32_t length = static_cast<uint32_t>(bytes::clipped_length(reinterpret_cast<const unsigned char*>(entry.text()),
                                                                  entry.length));
    dec_parse_text(out, entry.text(), length < 99 ? length : 99);
    release_entry(entry);
}

AString pop_atom(ValueStack& stack) {
    StackEntry& entry = pop_slot(stack);
    // An ASTRING is returned as it is; its release frees nothing.
    if (entry.kind() == kKindAString) {
        AString atom = entry.text();
        release_entry(entry);
        return atom;
    }
    make_plain_string(entry);
    AString atom = intern_text(entry.text(), entry.length);
    release_entry(entry);
    return atom;
}

char* pop_block(ValueStack& stack, uint32_t* length) {
    StackEntry& entry = pop_slot(stack);
    make_plain_string(entry);
    char* block = nullptr;
    uint32_t size = 0;
    // An owned block is handed over as it is; clearing tag and data keeps release_entry from
    // freeing it.
    if (entry.tag == make_tag(kKindString, kOwned)) {
        block = entry.text();
        size = entry.length;
        entry.tag = 0;
        entry.data = nullptr;
    } else if (entry.length) {
        block = static_cast<char*>(allocate_copy(entry.data, entry.length));
        if (block) size = entry.length;
    }
    release_entry(entry);
    if (length) *length = size;
    return block;
}

DynStr::DynStr(DynStr&& other) noexcept
    : text_(other.text_), length_(other.length_), capacity_(other.capacity_) {
    // The moved-from string is left empty, so its destructor frees nothing.
    other.text_ = nullptr;
    other.length_ = other.capacity_ = 0;
}

DynStr& DynStr::operator=(DynStr&& other) noexcept {
    // Without this test, self-assignment would release text_ and then keep the freed pointer.
    if (this != &other) {
        release(text_);
        text_ = other.text_;
        length_ = other.length_;
        capacity_ = other.capacity_;
        other.text_ = nullptr;
        other.length_ = other.capacity_ = 0;
    }
    return *this;
}

DynStr::~DynStr() { release(text_); }

bool DynStr::reserve(uint32_t capacity) {
    // capacity counts the text only, so one more byte is needed for the NUL. Example: capacity_ 10
    // and a request of 12 need 13, and the block grows to 20.
    if (capacity + 1 <= capacity_) return true;
    uint32_t grown = capacity_ * 2 > capacity + 1 ? capacity_ * 2 : capacity + 1;
    char* text = static_cast<char*>(reallocate(text_, grown));
    // On failure the old text and capacity are kept.
    if (!text) return false;
    text_ = text;
    capacity_ = grown;
    return true;
}

void DynStr::assign(const char* text, uint32_t length) {
    length_ = 0;
    if (text_) text_[0] = 0;
    append(text, length);
}

void DynStr::append(const char* text, uint32_t length) {
    // If the room cannot be had, the string is left unchanged.
    if (!reserve(length_ + length)) return;
    if (length) std::memmove(text_ + length_, text, length);
    length_ += length;
    text_[length_] = 0;
}

void DynStr::clip() {
    // A string never allocated has nothing to clip.
    if (!text_) return;
    length_ = static_cast<uint32_t>(clipped_length(text_, length_));
    text_[length_] = 0;
}

DynStr pop_dynstr(ValueStack& stack) {
    StackEntry& entry = pop_slot(stack);
    make_plain_string(entry);
    DynStr text(entry.text() ? entry.text() : "", entry.length);
    // data() is null only when the constructor's allocation failed; assign tries once more, and
    // c_str() gives "" in either case.
    if (!text.data()) text.assign("", 0);
    release_entry(entry);
    return text;
}

}  // namespace t60
