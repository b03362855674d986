// typed_variables_win32.cpp - the Windows side of the typed variables: the thread's
// stacks, run-time errors, the OEM and ANSI character sets, and the BSTRING and VARIANT
// kinds over the platform's OLE types.
#include <windows.h>
#include <oleauto.h>
#include "kernel/allocator.h"
#include "t60runx.h"
#include "values/decimal/decimal_stack_access.h"
#include "values/stack/value_stack_access.h"
#include "values/typed_variables/typed_variables.h"

namespace t60 {
namespace {

// The variable holds only the string pointer, which is why the declared size is sizeof(BSTR).
class BStringUfo final : public VarUfo {
public:
    BStringUfo(void* address, int flags) : VarUfo(address, sizeof(BSTR), flags) {}
    int Type() override { return kTypeBstring; }
    void Push() override {
        StackEntry& entry = push_slot(thread_stack());
        entry.tag = make_tag(kKindBString, kBorrowed);
        // The entry carries the pointer itself, tagged as borrowed, rather than a copy of the
        // text.
        entry.data = text();
    }
    void Pop() override { pop_to_bstring(thread_stack(), &text()); }
    void Clear(char) override {
        SysFreeString(text());
        // The variable is set to null after the free, so a later Clear frees nothing again,
        // because SysFreeString ignores null.
        text() = nullptr;
    }

private:
    BSTR& text() { return *reinterpret_cast<BSTR*>(address_); }
};

class VariantUfo final : public VarUfo {
public:
    // The declared size is fixed at 16 bytes, whatever flags are given.
    VariantUfo(void* address, int flags) : VarUfo(address, 16, flags) {}
    int Type() override { return kTypeVariant; }
    void Push() override {
        StackEntry& entry = push_slot(thread_stack());
        entry.tag = make_tag(kKindVariant, kBorrowed);
        entry.data = address_;
    }
    void Pop() override { pop_to_variant(thread_stack(), address_); }
    // The how value is ignored: a VARIANT is only ever emptied.
    void Clear(char) override { VariantClear(reinterpret_cast<VARIANT*>(address_)); }
};

Ufo* make_ole_ufo(int type, void* address, int flags) {
    // Any type other than kTypeBstring makes a VariantUfo.
    if (type == kTypeBstring) return create<BStringUfo>(address, flags);
    return create<VariantUfo>(address, flags);
}

ValueStack& values() { return thread_stack(); }
DecimalStack& decimals() { return thread_decimal_stack(); }
void runtime_error(int code, const char* text) { Tsl$rterr(code, text); }
// The source and target are the same buffer, so the text is converted in place.
void oem_to_ansi(char* text, unsigned length) { OemToCharBuffA(text, text, length); }
void ansi_to_oem(char* text, unsigned length) { CharToOemBuffA(text, text, length); }

struct Installer {
    // Fills g_ufo_platform during this file's static initialization. Static objects of other files
    // that use the seam while they are initialized are not ordered against it.
    Installer() { g_ufo_platform = {values, decimals, runtime_error, make_ole_ufo, oem_to_ansi, ansi_to_oem}; }
} g_installer;

}  // namespace
}  // namespace t60
