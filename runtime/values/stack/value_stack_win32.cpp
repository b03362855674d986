// value_stack_win32.cpp - the thread's stack, BSTRING and VARIANT entries, real texts.
#include <windows.h>
#include <oleauto.h>
#include <cstdlib>
#include <cstring>
#include "kernel/allocator.h"
#include "kernel/faults.h"
#include "kernel/process_state.h"
#include "values/stack/stack_fault.h"
#include "values/stack/value_stack_access.h"

namespace t60 {

namespace {

VARIANT* variant_of(StackEntry& entry) { return static_cast<VARIANT*>(entry.data); }

// ANSI text of a UTF-16 run as a malloc block; null when empty or out of memory.
char* narrow(const wchar_t* text, uint32_t count, uint32_t* length) {
    *length = 0;
    // The first call measures how many bytes are needed and the second writes them. The result
    // carries no NUL, and *length is in bytes, which can differ from count on multibyte code
    // pages.
    if (!text || count == 0) return nullptr;
    int size = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(count), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return nullptr;
    char* block = static_cast<char*>(allocate(static_cast<size_t>(size)));
    if (!block) return nullptr;
    WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(count), block, size, nullptr, nullptr);
    *length = static_cast<uint32_t>(size);
    return block;
}

// The text form of a variant as a BSTR (null when it has none).
BSTR variant_text(VARIANT* value) {
    // A DECIMAL that variant_is_readable rejects gives null instead of being converted.
    if (!value || !variant_is_readable(value)) return nullptr;
    // A BSTR is copied by its stored length, so embedded NULs survive. Other types go through
    // VariantChangeType, and the new BSTR it makes is returned to the caller to free.
    if (V_VT(value) == VT_BSTR) return SysAllocStringLen(V_BSTR(value), SysStringLen(V_BSTR(value)));
    VARIANT text;
    VariantInit(&text);
    if (FAILED(VariantChangeType(&text, value, 0, VT_BSTR))) return nullptr;
    return V_BSTR(&text);
}

void set_plain(StackEntry& entry, char* block, uint32_t length) {
    // A null block, meaning the empty text or no memory, leaves an empty entry with tag 0.
    entry.tag = block ? make_tag(kKindString, kOwned) : 0;
    entry.data = block;
    entry.length = block ? length : 0;
}

// Turns a BSTR or variant entry, in place, into an owned ANSI string. An owned BSTR is freed and a
// borrowed one is left to its owner. Likewise only an inline variant is cleared.
void ole_to_plain(StackEntry& entry) {
    uint32_t length;
    if (entry.kind() == kKindBString) {
        BSTR text = static_cast<BSTR>(entry.data);
        char* block = narrow(text, text ? SysStringLen(text) : 0, &length);
        if (entry.mode() == kOwned) SysFreeString(text);
        set_plain(entry, block, length);
        return;
    }
    BSTR text = variant_text(variant_of(entry));
    char* block = narrow(text, text ? SysStringLen(text) : 0, &length);
    SysFreeString(text);
    if (entry.mode() == kInline) VariantClear(variant_of(entry));
    set_plain(entry, block, length);
}

void ole_release(StackEntry& entry) {
    // Only owned BSTRs and inline variants hold resources; borrowed entries release nothing.
    if (entry.tag == make_tag(kKindBString, kOwned)) SysFreeString(static_cast<BSTR>(entry.data));
    else if (entry.tag == make_tag(kKindVariant, kInline)) VariantClear(variant_of(entry));
}

// Replaces borrowed data with the entry's own copy. A null BSTR counts as already independent. On
// a failed allocation or copy the result is false.
bool ole_make_independent(StackEntry& entry) {
    if (entry.kind() == kKindBString) {
        BSTR text = static_cast<BSTR>(entry.data);
        if (!text) return true;
        BSTR copy = SysAllocStringLen(text, SysStringLen(text));
        if (!copy) return false;
        entry.data = copy;
        entry.tag = make_tag(kKindBString, kOwned);
        return true;
    }
    VARIANT* source = variant_of(entry);
    auto* copy = reinterpret_cast<VARIANT*>(entry.inline_text);
    VariantInit(copy);
    if (source && FAILED(VariantCopy(copy, source))) return false;
    entry.data = copy;
    entry.tag = make_tag(kKindVariant, kInline);
    return true;
}

// A BSTR is measured in UTF-16 units. A variant is measured in the ANSI bytes of its text form.
uint32_t ole_length(StackEntry& entry) {
    if (entry.kind() == kKindBString)
        return entry.data ? SysStringLen(static_cast<BSTR>(entry.data)) : 0;
    BSTR text = variant_text(variant_of(entry));
    uint32_t length = 0;
    if (text) {
        int size = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(SysStringLen(text)),
                                       nullptr, 0, nullptr, nullptr);
        length = size > 0 ? static_cast<uint32_t>(size) : 0;
        SysFreeString(text);
    }
    return length;
}

// Any entry as a new BSTR (null for the empty text).
BSTR entry_bstr(StackEntry& entry) {
    if (entry.kind() == kKindBString) {
        BSTR text = static_cast<BSTR>(entry.data);
        return text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
    }
    if (entry.kind() == kKindVariant) return variant_text(variant_of(entry));
    // A plain entry is made a plain string first. It is then widened, with the character count
    // taken from a measuring call.
    make_plain_string(entry);
    if (entry.length == 0) return nullptr;
    int count = MultiByteToWideChar(CP_ACP, 0, entry.text(), static_cast<int>(entry.length), nullptr, 0);
    BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(count));
    if (text) MultiByteToWideChar(CP_ACP, 0, entry.text(), static_cast<int>(entry.length), text, count);
    return text;
}

// Puts the joined text into left as an owned BSTR and leaves right as it was. If the allocation
// fails, left keeps its old value. Both temporaries are always freed.
void ole_concat(StackEntry& left, StackEntry& right) {
    BSTR a = entry_bstr(left);
    BSTR b = entry_bstr(right);
    UINT la = a ? SysStringLen(a) : 0;
    UINT lb = b ? SysStringLen(b) : 0;
    BSTR joined = SysAllocStringLen(nullptr, la + lb);
    if (joined) {
        if (la) std::memcpy(joined, a, la * sizeof(wchar_t));
        if (lb) std::memcpy(joined + la, b, lb * sizeof(wchar_t));
        release_entry(left);
        left.tag = make_tag(kKindBString, kOwned);
        left.data = joined;
    }
    SysFreeString(a);
    SysFreeString(b);
}

// A VARIANT entry's value converted to type by the platform's rules; false when it
// does not convert (or the system may not read it).
bool variant_number(StackEntry& entry, VARTYPE type, VARIANT* out) {
    // Initialising out first means a failed conversion leaves it VT_EMPTY.
    VariantInit(out);
    auto* source = variant_of(entry);   // null: a variant pushed by a null pointer
    return source && variant_is_readable(source) && SUCCEEDED(VariantChangeType(out, source, 0, type));
}

int32_t ole_to_long(StackEntry& entry) {
    VARIANT number;
    // A variant that will not convert, such as the text "abc" asked for as VT_I4, gives 0.
    return variant_number(entry, VT_I4, &number) ? V_I4(&number) : 0;
}

double ole_to_real(StackEntry& entry) {
    VARIANT number;
    return variant_number(entry, VT_R8, &number) ? V_R8(&number) : 0.0;
}

[[noreturn]] void raise_fault(uint32_t code) { raise_stack_fault(static_cast<StackFault>(code)); }

void release_stack(ValueStack* stack) {
    clear_value_stack(*stack);
    release(stack);
}

// Returns null when the allocation fails. Otherwise the stack is initialised with the process's
// program record.
ValueStack* new_stack() {
    auto* stack = static_cast<ValueStack*>(allocate(sizeof(ValueStack)));
    if (stack) init_value_stack(*stack, g_process.program_record);
    return stack;
}

// A static object whose constructor installs the OLE entry handlers in g_ole, the fault raiser and
// the stack releaser before the program runs.
struct Installer {
    Installer() {
        g_ole = {ole_to_plain, ole_release, ole_make_independent, ole_length, ole_concat, ole_to_long, ole_to_real};
        g_stack_fault_raiser = raise_fault;
        set_value_stack_releaser(release_stack);
    }
} g_installer;

}  // namespace

wchar_t* stack_entry_to_bstr(StackEntry& entry) { return entry_bstr(entry); }

// The system's conversions take a DECIMAL's scale on trust, and one above 28 makes them
// write past their buffers.
bool variant_is_readable(const void* variant) {
    auto* value = static_cast<const VARIANT*>(variant);
    // A null variant counts as readable; callers handle null themselves.
    if (!value) return true;
    VARTYPE type = V_VT(value);
    // A by-reference VARIANT is judged by the variant it refers to.
    if (type == (VT_BYREF | VT_VARIANT)) return variant_is_readable(V_VARIANTREF(value));
    const DECIMAL* number = type == VT_DECIMAL ? &V_DECIMAL(value)
                            : type == (VT_BYREF | VT_DECIMAL) ? V_DECIMALREF(value) : nullptr;
    return !number || number->scale <= 28;
}

ValueStack& create_thread_stack() {
    // The last-error value is saved and restored, so creating the stack on demand leaves
    // GetLastError unchanged for the caller.
    DWORD saved_error = GetLastError();
    ThreadContext* context = current_context();
    if (!context) stack_fault(kStackNoInstance);
    ValueStack* stack = new_stack();
    if (!stack) stack_fault(kStackNoMemory);
    context->value_stack = stack;
    SetLastError(saved_error);
    return *stack;
}

// Moves the top count entries of the calling thread's stack to child's stack, creating that stack
// if needed. With a null child the entries are dropped instead. The result is false only when a
// needed child stack cannot be allocated, and then the parent's stack is left untouched.
bool hand_over_values(ThreadContext* parent, ThreadContext* child, int count) {
    if (count <= 0) {
        if (child && !child->value_stack) child->value_stack = new_stack();
        // With no values to move, this only makes sure the child has a stack; false means that
        // allocation failed.
        return !child || child->value_stack;
    }
    ValueStack& from = thread_stack();
    need_entries(from, static_cast<uint32_t>(count));
    ValueStack* to = child ? child->value_stack : nullptr;
    if (child && !to) {
        to = new_stack();
        if (!to) return false;
        child->value_stack = to;
    }
    uint32_t first = from.depth - static_cast<uint32_t>(count);
    for (uint32_t i = first; i < from.depth; ++i) {
        StackEntry& entry = from.slots[i];
        if (to) {
            // The entry is made independent first, so the child holds no BSTR or variant still
            // borrowed from the parent.
            make_independent(entry);
            move_entry(push_slot(*to), entry);
            // Leaves the source slot empty, so nothing releases what the child now owns.
            entry.tag = 0;
            entry.data = nullptr;
            entry.length = 0;
        } else {
            release_entry(entry);
        }
    }
    // Drops the moved or released entries from the parent, for example depth 5 and count 2 gives
    // depth 3.
    from.depth = first;
    return true;
}

}  // namespace t60
