// string_entries.cpp - the string operations on value-stack entries.
#include "values/strings/string_entries.h"

#include <cstring>

#include "kernel/allocator.h"
#include "values/strings/atoms.h"
#include "values/strings/char_class.h"
#include "values/strings/collation.h"
#include "values/strings/text_bytes.h"

namespace t60 {

// Stays null unless a platform installs it; while null, compare_entries falls back to plain
// collation even for BSTRING and VARIANT entries.
int (*g_variant_compare)(StackEntry& left, StackEntry& right);

namespace {

// A zero or negative count gives 0, so ALL with count -5 produces an empty result.
std::size_t count_of(int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

bool is_ole(const StackEntry& e) { return e.kind() == kKindBString || e.kind() == kKindVariant; }

// Keeps count bytes of a plain string from offset on (offset + count within the text).
void keep_part(StackEntry& e, std::size_t offset, std::size_t count) {
    // An empty part is released at once, so the storage cases below never see a count of 0.
    if (count == 0) {
        release_entry(e);
        return;
    }
    switch (e.mode()) {
    case kBorrowed:
        // Borrowed text is never written, so the entry is only re-aimed at its part.
        e.data = e.text() + offset;
        break;
    case kInline:
        if (offset) bytes::move(e.inline_text, e.inline_text + offset, count);
        break;
    default:
        // An owned part that starts at the block's front keeps the block; only the length changes.
        if (offset == 0) break;
        // Example: bytes 10..17 of a 40-byte owned text go inline. The bytes are moved before the
        // block is released, because they are read from it.
        if (count <= kInlineSize) {
            char* block = e.text();
            bytes::move(e.inline_text, block + offset, count);
            release(block);
            e.data = e.inline_text;
            e.tag = make_tag(kKindString, kInline);
        } else {
            char* block = static_cast<char*>(allocate_copy(e.text() + offset, count));
            // When the copy fails, the entry is emptied, which gives SUB its documented empty
            // result.
            if (!block) {
                release_entry(e);
                return;
            }
            // The old block is released only after the copy exists.
            release(e.data);
            e.data = block;
        }
        break;
    }
    e.length = static_cast<uint32_t>(count);
}

// Replaces the text of a plain string by n bytes that fill() writes (it may read the
// old text, which is released afterwards): inline up to 24 bytes, else a new block.
// When no block can be had the entry is left as it was, or emptied when asked.
template <class Fill>
void replace_text(StackEntry& e, std::size_t n, bool empty_on_failure, Fill fill) {
    if (n == 0) {
        release_entry(e);
        return;
    }
    if (n <= kInlineSize) {
        // A stack buffer is used because fill may read the old text, so the entry cannot be
        // released before fill runs; the zeroed buffer leaves the bytes past n as zero.
        char buffer[kInlineSize] = {};
        fill(buffer);
        release_entry(e);
        std::memcpy(e.inline_text, buffer, kInlineSize);
        e.data = e.inline_text;
        e.tag = make_tag(kKindString, kInline);
    } else {
        char* block = static_cast<char*>(allocate(n));
        if (!block) {
            // With empty_on_failure false, the entry keeps its old text and length.
            if (empty_on_failure) release_entry(e);
            return;
        }
        // Fill runs before the release for the same reason: the lambdas read e.text().
        fill(block);
        release_entry(e);
        e.data = block;
        e.tag = make_tag(kKindString, kOwned);
    }
    e.length = static_cast<uint32_t>(n);
}

}  // namespace

void sub_entry(StackEntry& e, int32_t start, int32_t length) {
    make_plain_string(e);
    // Example: for a length of 10, start -3 and length 2, sub_range gives offset 7 and count 2, so
    // the 8th and 9th bytes are kept.
    const TextRange range = sub_range(e.length, start, length);
    keep_part(e, range.offset, range.count);
}

void clip_entry(StackEntry& e) {
    if (e.kind() == kKindAString) return;
    make_plain_string(e);
    // Example: "ab  " goes from length 4 to 2 without touching storage; an all-blank text drops to
    // 0 and is released.
    e.length = static_cast<uint32_t>(clipped_length(e.text(), e.length));
    if (e.length == 0) release_entry(e);
}

void align_entry(StackEntry& e, Alignment how, int32_t width) {
    make_plain_string(e);
    const std::size_t w = width < 0 ? e.length : static_cast<std::size_t>(width);
    const AlignPlan plan = align_plan(how, e.text(), e.length, w);
    // Content that fills the whole field needs no blanks, so a part is kept in place. Example: "
    // abcd" under LEFT with width 4 keeps offset 2, count 4. A width of 0 lands here with count 0
    // and empties the entry.
    if (plan.count == w) {
        keep_part(e, plan.from, w);
        return;
    }
    // Otherwise w blanks are built with the content copied to plan.at; if the allocation fails,
    // the entry is left as it was.
    replace_text(e, w, false, [&](char* out) {
        bytes::fill(out, ' ', w);
        if (plan.count) bytes::move(out + plan.at, e.text() + plan.from, plan.count);
    });
}

void repeat_entry(StackEntry& e, int32_t count) {
    make_plain_string(e);
    const std::size_t n = count_of(count);
    replace_text(e, n, true, [&](char* out) { fill_pattern(out, n, e.text(), e.length); });
}

void upper_entry(StackEntry& e) {
    if (e.kind() == kKindAString) {
        AString atom = static_cast<AString>(e.data);
        AString upper = process_atoms().upper(atom, process_locale());
        // A null result replaces only a null atom; otherwise the old atom stays.
        if (upper || !atom) e.data = const_cast<char*>(upper);
        return;
    }
    if (!make_writable(e)) return;
    upper_text(process_locale(), e.text(), e.length);
}

void lower_entry(StackEntry& e) {
    if (!make_writable(e)) return;
    lower_text(process_locale(), e.text(), e.length);
}

int compare_entries(StackEntry& left, StackEntry& right) {
    // Identical atoms are equal without converting either entry.
    if (left.kind() == kKindAString && right.kind() == kKindAString && left.data == right.data) return 0;
    if ((is_ole(left) || is_ole(right)) && g_variant_compare) return g_variant_compare(left, right);
    // Both entries are converted in place, so callers see their kinds change.
    make_plain_string(left);
    make_plain_string(right);
    return compare_text(process_locale(), left.text(), left.length, right.text(), right.length);
}

bool entry_truth(StackEntry& e) {
    if (e.kind() == kKindAString) return e.data != nullptr;
    if (e.kind() == kKindBString && e.data == nullptr) return false;
    make_plain_string(e);
    // An empty text gives 0 < 0 and is false.
    return bytes::first_non_blank(reinterpret_cast<const unsigned char*>(e.text()), e.length) < e.length;
}

int pop_compare(ValueStack& stack) {
    need_entries(stack, 2);
    // The top is popped first, so it is the right operand.
    StackEntry& right = pop_slot(stack);
    StackEntry& left = pop_slot(stack);
    int order = compare_entries(left, right);
    release_entry(right);
    release_entry(left);
    return order;
}

int compare_with_top(ValueStack& stack) {
    need_entries(stack, 2);
    StackEntry& right = pop_slot(stack);
    // The remaining top is the left operand and stays on the stack.
    int order = compare_entries(peek(stack, 0), right);
    release_entry(right);
    return order;
}

bool pop_truth(ValueStack& stack) {
    StackEntry& e = pop_slot(stack);
    bool truth = entry_truth(e);
    release_entry(e);
    return truth;
}

int pop_instring(ValueStack& stack, int32_t step, int32_t start) {
    need_entries(stack, 2);
    // The top is the substring and the second entry the text.
    StackEntry& sub = pop_slot(stack);
    StackEntry& text = pop_slot(stack);
    make_plain_string(sub);
    make_plain_string(text);
    int result = instring(text.text(), text.length, sub.text(), sub.length, step, start);
    release_entry(sub);
    release_entry(text);
    return result;
}

int pop_inlist(ValueStack& stack, int32_t count) {
    const uint32_t items = count > 0 ? static_cast<uint32_t>(count) : 0;
    need_entries(stack, items + 1);
    StackEntry& value = peek(stack, 0);
    int found = 0;
    for (uint32_t k = 1; k <= items && !found; ++k) {
        // Example: with count 3 on a stack of c b a v, a value v equal to b gives 2; the loop
        // stops at the first equal item.
        if (compare_entries(value, peek(stack, k)) == 0) found = static_cast<int>(k);
    }
    // All count+1 entries are popped whether or not a match was found.
    for (uint32_t k = 0; k <= items; ++k) release_entry(pop_slot(stack));
    return found;
}

uint32_t pop_length(ValueStack& stack) {
    StackEntry& e = pop_slot(stack);
    uint32_t length = entry_length(e);
    release_entry(e);
    return length;
}

bool pop_numeric(ValueStack& stack) {
    StackEntry& e = pop_slot(stack);
    make_plain_string(e);
    bool result = is_numeric_text(e.text(), e.length);
    release_entry(e);
    return result;
}

int pop_first_byte(ValueStack& stack) {
    StackEntry& e = pop_slot(stack);
    make_plain_string(e);
    // An empty text gives the blank's code, 32.
    int result = e.length ? static_cast<unsigned char>(e.text()[0]) : 32;
    release_entry(e);
    return result;
}

}  // namespace t60
