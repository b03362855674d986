// value_stack_exports.cpp - the exported pushes, pops and housekeeping of the value stack.
#include <windows.h>
#include <oleauto.h>
#include <cstdlib>
#include <cstring>
#include "kernel/allocator.h"
#include "kernel/error_state.h"
#include "values/stack/value_stack_access.h"
#include "t60runx.h"

namespace t60 {
namespace {

// The thread's temporary BSTR values (PopBStringTmp), freed by FreeBStringTmp.
struct TempBStrings {
    // Array of BSTRs owned by the list, grown by reallocate; count entries are in use out of
    // capacity.
    BSTR* items;
    uint32_t count;
    uint32_t capacity;
};

// Runs as the thread object's releaser (registered in temp_bstrings). It frees every remembered
// string, then the array, then the list itself.
void release_temp_bstrings(void* object) {
    auto* list = static_cast<TempBStrings*>(object);
    for (uint32_t i = 0; i < list->count; ++i) SysFreeString(list->items[i]);
    release(list->items);
    release(list);
}

// Creates the per-thread list on first use. Without a thread context the result is null. If the
// allocation fails, the slot stays null and the next call tries again.
TempBStrings* temp_bstrings() {
    ThreadContext* context = current_context();
    if (!context) return nullptr;
    void*& slot = thread_object(context, ThreadObject::TempBStrings);
    if (!slot) {
        // The releaser is registered before the slot is filled, so a list that exists always has
        // its releaser.
        set_thread_object_releaser(ThreadObject::TempBStrings, release_temp_bstrings);
        slot = allocate_zeroed(1, sizeof(TempBStrings));
    }
    return static_cast<TempBStrings*>(slot);
}

// Records a string handed out by PopBStringTmp so that FreeBStringTmp can free it later.
void remember_temp(BSTR text) {
    TempBStrings* list = temp_bstrings();
    if (!list || !text) return;
    if (list->count == list->capacity) {
        // Capacity goes 8, 16, 32 and so on. If reallocate fails, the old array is kept and this
        // string is simply not recorded, so FreeBStringTmp will not free it.
        uint32_t capacity = list->capacity ? list->capacity * 2 : 8;
        auto* items = static_cast<BSTR*>(reallocate(list->items, capacity * sizeof(BSTR)));
        if (!items) return;
        list->items = items;
        list->capacity = capacity;
    }
    list->items[list->count++] = text;
}

// Drops a string from the list by moving the last entry into its place. The order of the list is
// not kept. Only the first match is removed.
void forget_temp(BSTR text) {
    TempBStrings* list = temp_bstrings();
    if (!list) return;
    for (uint32_t i = 0; i < list->count; ++i) {
        if (list->items[i] == text) {
            list->items[i] = list->items[--list->count];
            return;
        }
    }
}

// The entry's value as a BSTR the caller owns: an owned BSTR is taken over, anything
// else converted.
BSTR take_bstr(StackEntry& entry) {
    // Every tag other than an owned BSTR (a borrowed BSTR, a variant or a plain string) is
    // converted to a fresh BSTR. That BSTR is null for the empty text.
    if (entry.tag != make_tag(kKindBString, kOwned)) return stack_entry_to_bstr(entry);
    BSTR text = static_cast<BSTR>(entry.data);
    // Clearing the tag passes ownership to the caller, so the later release_entry does not free
    // the string.
    entry.tag = 0;
    entry.data = nullptr;
    return text;
}

// The popped value as a BSTR the caller owns.
BSTR pop_bstr(ValueStack& stack) {
    // The popped slot stays readable until release_entry empties it.
    StackEntry& entry = pop_slot(stack);
    BSTR text = take_bstr(entry);
    release_entry(entry);
    return text;
}

}  // namespace

// A null variable discards the value. Otherwise the old string is freed and replaced; the empty
// text is stored as null.
void pop_to_bstring(ValueStack& stack, wchar_t** variable) {
    BSTR text = pop_bstr(stack);
    if (!variable) {
        SysFreeString(text);
        return;
    }
    SysFreeString(*variable);
    *variable = text;
}

// The new value is made before the old one is cleared: the popped entry may refer to
// the target itself (a variant, or the BSTR inside it, pushed and stored back).
void pop_to_variant(ValueStack& stack, void* target) {
    auto* variable = static_cast<VARIANT*>(target);
    StackEntry& entry = pop_slot(stack);
    VARIANT value;
    VariantInit(&value);
    // An inline variant is moved bit for bit and its slot emptied. A borrowed one is deep-copied
    // with VariantCopy. A failed copy, or a null source, leaves value as VT_EMPTY.
    if (entry.kind() == kKindVariant) {
        auto* source = static_cast<VARIANT*>(entry.data);
        if (entry.mode() == kInline) {
            value = *source;   // ownership moves
            entry.tag = 0;
            entry.data = nullptr;
        } else if (source && FAILED(VariantCopy(&value, source))) {
            VariantInit(&value);
        }
    } else {
        BSTR text = take_bstr(entry);
        // The empty text becomes a zero-length BSTR rather than null, so the variant carries a
        // real string.
        if (!text) text = SysAllocStringLen(L"", 0);
        V_VT(&value) = VT_BSTR;
        V_BSTR(&value) = text;
    }
    release_entry(entry);
    // A null target still pops the entry and frees the converted value.
    if (!variable) {
        VariantClear(&value);
        return;
    }
    VariantClear(variable);
    *variable = value;
}

}  // namespace t60

using namespace t60;

extern "C" {

// A negative length pushes the empty string: taken as unsigned it would make every
// later read run far past the text.
void T60_CALL Tsl$PushString(const char* text, int length) {
    push_borrowed(thread_stack(), text, length > 0 ? static_cast<uint32_t>(length) : 0);
}

// Pushes an empty slot, the same entry that PushBool uses for false.
void T60_CALL Tsl$PushNull() { push_slot(thread_stack()); }

void T60_CALL Tsl$PushCString(const char* text) {
    // A null text pushes the empty string.
    push_copy(thread_stack(), text, text ? static_cast<uint32_t>(std::strlen(text)) : 0);
}

void T60_CALL Tsl$PushTemp(char* block, int length) {
    // A null block, or a length of zero or below, is pushed with length 0.
    push_owned(thread_stack(), block, block && length > 0 ? static_cast<uint32_t>(length) : 0);
}

void T60_CALL Tsl$PushLong(int value) { push_long(thread_stack(), value); }
void T60_CALL Tsl$PushReal(double value) { push_real(thread_stack(), value); }

// Any nonzero flag, for example 5, is pushed as the long 1.
void T60_CALL Tsl$PushBool(int flag) {
    ValueStack& stack = thread_stack();
    if (flag) push_long(stack, 1);
    else push_slot(stack);
}

void T60_CALL Tsl$PushAString(const char* atom) { push_atom(thread_stack(), atom); }

// The entry is tagged as borrowed: ole_release frees only owned BSTRs, so the caller keeps
// ownership.
void T60_CALL Tsl$PushBString(BSTR text) {
    StackEntry& entry = push_slot(thread_stack());
    entry.tag = make_tag(kKindBString, kBorrowed);
    entry.data = text;
}

// The string may come from PopBStringTmp. Removing it from the temporary list first means that
// only the stack entry frees it, and FreeBStringTmp does not free it a second time.
void T60_CALL Tsl$PushBStringTmp(BSTR text) {
    forget_temp(text);
    StackEntry& entry = push_slot(thread_stack());
    entry.tag = make_tag(kKindBString, kOwned);
    entry.data = text;
}

void T60_CALL Tsl$PushVariant(void* value) {
    StackEntry& entry = push_slot(thread_stack());
    entry.tag = make_tag(kKindVariant, kBorrowed);
    entry.data = value;
}

// The VARIANT lives in the slot's own inline_text storage, and data points back into the entry.
// The inline tag makes ole_release call VariantClear on it.
static VARIANT* push_inline_variant() {
    StackEntry& entry = push_slot(thread_stack());
    auto* value = reinterpret_cast<VARIANT*>(entry.inline_text);
    VariantInit(value);
    entry.tag = make_tag(kKindVariant, kInline);
    entry.data = value;
    return value;
}

void T60_CALL Tsl$PushVariantLong(int value) {
    VARIANT* v = push_inline_variant();
    V_VT(v) = VT_I4;
    V_I4(v) = value;
}

void T60_CALL Tsl$PushVariantReal(double value) {
    VARIANT* v = push_inline_variant();
    V_VT(v) = VT_R8;
    V_R8(v) = value;
}

void T60_CALL Tsl$PopString(char* destination, int length) {
    // A size of zero or below is passed on as 0, as in the two pops after it.
    pop_to_string(thread_stack(), destination, length > 0 ? static_cast<uint32_t>(length) : 0);
}

void T60_CALL Tsl$PopCString(char* destination, int size) {
    pop_to_cstring(thread_stack(), destination, size > 0 ? static_cast<uint32_t>(size) : 0);
}

void T60_CALL Tsl$PopPString(unsigned char* destination, int size) {
    pop_to_pstring(thread_stack(), destination, size > 0 ? static_cast<uint32_t>(size) : 0);
}

const char* T60_CALL Tsl$PopAString() { return pop_atom(thread_stack()); }

int T60_CALL Tsl$PopLong() { return pop_long(thread_stack()); }

double T60_CALL Tsl$PopReal() { return pop_real(thread_stack()); }

// With a null out, the popped block is released at once.
void T60_CALL Tsl$PopTemp(TempString* out) {
    uint32_t length = 0;
    char* block = pop_block(thread_stack(), &length);
    if (out) {
        out->text = block;
        out->length = length;
    } else {
        release(block);
    }
}

BSTR T60_CALL Tsl$PopBStringTmp() {
    // The caller receives the string but does not own it: it stays on the thread's list until
    // FreeBStringTmp.
    BSTR text = pop_bstr(thread_stack());
    remember_temp(text);
    return text;
}

void T60_CALL Tsl$FreeBStringTmp() {
    TempBStrings* list = temp_bstrings();
    if (!list) return;
    // Frees every remembered string and resets the count. The array and its capacity are kept for
    // reuse.
    for (uint32_t i = 0; i < list->count; ++i) SysFreeString(list->items[i]);
    list->count = 0;
}

void T60_CALL Tsl$ClearBString(BSTR* variable) {
    if (!variable) return;
    SysFreeString(*variable);
    *variable = nullptr;
}

void T60_CALL Tsl$Stack2BString(BSTR* variable) { pop_to_bstring(thread_stack(), variable); }

void T60_CALL Tsl$Stack2BStringTmp(BSTR* variable) {
    // The stored string belongs to the temporary list, and the earlier *variable is not freed
    // here.
    BSTR text = Tsl$PopBStringTmp();
    if (variable) *variable = text;
}

void T60_CALL Tsl$Stack2Variant(void* target) { pop_to_variant(thread_stack(), target); }

void* T60_CALL Tsl$Stack2VariantTmp() {
    auto* value = static_cast<VARIANT*>(allocate_zeroed(1, sizeof(VARIANT)));
    // When the allocation fails, the entry is still popped and released, so the stack depth
    // changes exactly as it does on success.
    if (!value) {
        release_entry(pop_slot(thread_stack()));
        return nullptr;
    }
    pop_to_variant(thread_stack(), value);
    return value;
}

void T60_CALL Tsl$STACKpop() { release_entry(pop_slot(thread_stack())); }

// Only the low 8 bits of n are used: 257 rotates by 1, and -1 rotates by 255.
void T60_CALL Tsl$StackRotate(int n) { rotate(thread_stack(), static_cast<uint32_t>(n) & 0xFF); }

void T60_CALL Tsl$StackHeap() { make_independent(peek(thread_stack(), 0)); }

void T60_CALL Tsl$loadstr(TempString* out, const char* text, int length) {
    if (!out) return;
    out->text = nullptr;
    out->length = 0;
    if (length <= 0 || !text) return;
    char* block = static_cast<char*>(allocate_copy(text, static_cast<size_t>(length)));
    if (!block) return;
    out->text = block;
    out->length = static_cast<uint32_t>(length);
}

void T60_CALL Tsl$freestr(TempString* string) {
    if (!string || !string->text) return;
    release(string->text);
    // Resetting the fields makes a repeated freestr on the same TempString do nothing.
    string->text = nullptr;
    string->length = 0;
}

}  // extern "C"
