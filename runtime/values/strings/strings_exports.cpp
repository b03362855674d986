// strings_exports.cpp - the exported string built-ins: stores into fixed-length
// variables, the value-stack string operations, comparisons, character and case
// routines, and LOCALE.
//
// Each value-stack operation takes its operands from the top of the thread's stack as
// the compiled code left them ("top" is the last pushed); the stack effect is given
// above each one. Stack misuse raises the stack's own faults; the string operations
// never set ERRORCODE.
#include <windows.h>
#include <oleauto.h>

#include <cstdlib>
#include <cstring>

#include "kernel/allocator.h"
#include "kernel/error_state.h"
#include "kernel/faults.h"
#include "t60runx.h"
#include "values/strings/char_class.h"
#include "values/strings/collation.h"
#include "values/strings/environment_file.h"
#include "values/stack/stack_fault.h"
#include "values/strings/string_entries.h"
#include "values/strings/strings.h"
#include "values/strings/strings_window_seam.h"
#include "values/strings/text_bytes.h"
#include "values/stack/value_stack_access.h"

namespace t60 {


void (*g_press_text)(const char* text, uint32_t length);
void (*g_type_text)(const char* text, uint32_t length);
bool (*g_push_use_contents)(int32_t feq);

namespace {

std::size_t count_of(int length) { return length > 0 ? static_cast<std::size_t>(length) : 0; }

// The entry as a VARIANT for the OLE comparison: a VARIANT entry as it is (one the
// system cannot read as empty), anything else as a string variant (the BSTR is the
// caller's to free through VariantClear).
VARIANT* as_variant(StackEntry& e, VARIANT& holder) {
    VariantInit(&holder);
    if (e.kind() == kKindVariant && e.data) {
        return variant_is_readable(e.data) ? static_cast<VARIANT*>(e.data) : &holder;
    }
    V_VT(&holder) = VT_BSTR;
    V_BSTR(&holder) = stack_entry_to_bstr(e);
    return &holder;
}

// Comparison when a BSTRING or VARIANT takes part: the platform's variant comparison.
// A null (or empty) value sorts below any other.
int variant_compare(StackEntry& left, StackEntry& right) {
    VARIANT lh, rh;
    VARIANT* l = as_variant(left, lh);
    VARIANT* r = as_variant(right, rh);
    HRESULT result = VarCmp(l, r, LOCALE_USER_DEFAULT, 0);
    int order;
    if (result == static_cast<HRESULT>(VARCMP_LT)) {
        order = -1;
    } else if (result == static_cast<HRESULT>(VARCMP_GT)) {
        order = 1;
    } else if (result == static_cast<HRESULT>(VARCMP_EQ)) {
        order = 0;
    } else {
        bool l_null = V_VT(l) == VT_NULL || V_VT(l) == VT_EMPTY;
        bool r_null = V_VT(r) == VT_NULL || V_VT(r) == VT_EMPTY;
        order = l_null == r_null ? 0 : (l_null ? -1 : 1);
    }
    VariantClear(&lh);
    VariantClear(&rh);
    return order;
}

struct InstallVariantCompare {
    InstallVariantCompare() { g_variant_compare = variant_compare; }
} g_install_variant_compare;

int sign(int v) { return (v > 0) - (v < 0); }

// The first byte of the popped top (0 for an empty text), through the class test.
template <class Test>
int test_first_byte(Test test) {
    ValueStack& stack = thread_stack();
    StackEntry& e = pop_slot(stack);
    make_plain_string(e);
    int result = e.length ? test(static_cast<unsigned char>(e.text()[0])) : 0;
    release_entry(e);
    return result;
}

// A NUL-terminated copy of the popped top without trailing blanks, cut at limit bytes.
std::string popped_setting(ValueStack& stack, std::size_t limit) {
    StackEntry& e = pop_slot(stack);
    make_plain_string(e);
    std::size_t n = clipped_length(e.text(), e.length);
    if (n > limit) n = limit;
    std::string text(e.text() ? e.text() : "", n);
    release_entry(e);
    return text;
}

// A heap string of the n bytes of text into out (null and 0 for none or when no block
// can be allocated).
void set_temp(TempString* out, const char* text, std::size_t n) {
    if (!out) return;
    out->text = n ? static_cast<char*>(allocate_copy(text, n)) : nullptr;
    out->length = out->text ? static_cast<uint32_t>(n) : 0;
}

}  // namespace
}  // namespace t60

using namespace t60;

extern "C" {

// --- Stores into caller memory (no stack effect).

void T60_CALL Tsl$storestr(char* destination, int length, const char* source, int source_length) {
    store_string(destination, length, source, source_length);
}

void T60_CALL Tsl$storecstr(char* destination, int size, const char* source, int source_length) {
    store_cstring(destination, size, source, source_length);
}

void T60_CALL Tsl$storepstr(unsigned char* destination, int size, const char* source, int source_length) {
    store_pstring(reinterpret_cast<char*>(destination), size, source, source_length);
}

void T60_CALL Tsl$clearstr(char* destination, int length) {
    if (destination && length > 0) bytes::fill(destination, ' ', static_cast<std::size_t>(length));
}

void T60_CALL Tsl$duplicate(void* array, int unit_size, int count) { duplicate_unit(array, unit_size, count); }

int T60_CALL Tsl$FastClip(int length, const char* text) {
    return static_cast<int>(clipped_length(text, count_of(length)));
}

int T60_CALL Tsl$clipstr(char* text) { return static_cast<int>(clip_cstring(text)); }

int T60_CALL Tsl$comparestr(const char* a, int a_length, const char* b, int b_length) {
    return compare_text(process_locale(), a, a ? count_of(a_length) : 0, b, b ? count_of(b_length) : 0);
}

void T60_CALL Tsl$longtostr(TempString* out, int value) {
    char digits[12];
    char* text = long_text(value, digits);
    set_temp(out, text, static_cast<std::size_t>(digits + sizeof digits - text));
}

void T60_CALL Tsl$realtostr(TempString* out, double value) {
    char text[64];
    format_real(value, text, sizeof text);
    std::size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == '.') --n;
    set_temp(out, text, n);
}

// --- Value-stack string operations.

// -1: the top (right) is joined onto the one below it (left).
void T60_CALL Tsl$StackConcat() { concat_top(thread_stack()); }

// -1: the one below the top is joined onto the top, the result in its place.
void T60_CALL Tsl$StackConcatR() {
    ValueStack& stack = thread_stack();
    rotate(stack, 1);
    concat_top(stack);
}

// 0: the top loses its trailing blanks (an ASTRING has none).
void T60_CALL Tsl$StackCLIP() { clip_entry(peek(thread_stack(), 0)); }

// -1: the length of the popped top.
int T60_CALL Tsl$StackLen() {
    return static_cast<int>(pop_length(thread_stack()));
}

// 0: the length of the top.
int T60_CALL Tsl$StackLen2() { return static_cast<int>(entry_length(peek(thread_stack(), 0))); }

// 0: the top becomes SUB(top, start, length).
void T60_CALL Tsl$StackSUB(int start, int length) { sub_entry(peek(thread_stack(), 0), start, length); }

// 0: the top in upper case; an ASTRING becomes its upper-case atom.
void T60_CALL Tsl$StackUPPER() { upper_entry(peek(thread_stack(), 0)); }

// 0: the top in lower case.
void T60_CALL Tsl$StackLOWER() { lower_entry(peek(thread_stack(), 0)); }

// 0: the top aligned in a field of width bytes (-1: its own length).
void T60_CALL Tsl$StackLEFT(int width) { align_entry(peek(thread_stack(), 0), Alignment::left, width); }
void T60_CALL Tsl$StackRIGHT(int width) { align_entry(peek(thread_stack(), 0), Alignment::right, width); }
void T60_CALL Tsl$StackCENTER(int width) { align_entry(peek(thread_stack(), 0), Alignment::center, width); }

// 0: the top (a pattern) becomes the pattern repeated to exactly count bytes; an empty
// pattern is one blank; no memory gives the empty string.
void T60_CALL Tsl$StackALL(int count) { repeat_entry(peek(thread_stack(), 0), count); }

// -2: INSTRING(top, second, step, start).
int T60_CALL Tsl$StackINSTRING(int step, int start) {
    return pop_instring(thread_stack(), step, start);
}

// -(count+1): the number of the first of the count items below the value (item 1 just
// below it) that equals the value, 0 for none.
int T60_CALL Tsl$StackINLIST(int count) {
    return pop_inlist(thread_stack(), count);
}

// -2: the order of second against top (negative, 0, positive); R: negated.
int T60_CALL Tsl$StackCompare() { return pop_compare(thread_stack()); }
int T60_CALL Tsl$StackCompareR() { return -sign(pop_compare(thread_stack())); }
// -1: the order of the remaining top against the popped one; R: negated.
int T60_CALL Tsl$StackCompare1() { return compare_with_top(thread_stack()); }
int T60_CALL Tsl$StackCompareR1() { return -sign(compare_with_top(thread_stack())); }
// -2 / -1: 1 when the two differ.
int T60_CALL Tsl$StackCompareNEQ() { return pop_compare(thread_stack()) != 0; }
int T60_CALL Tsl$StackCompareNEQ1() { return compare_with_top(thread_stack()) != 0; }

// -1: the truth of the top: 1 when it holds a non-blank character (an ASTRING: when
// it is not the null atom).
int T60_CALL Tsl$StackCompareN() { return pop_truth(thread_stack()) ? 1 : 0; }

// -1: 1 when the top is a number as a whole (see is_numeric_text).
int T60_CALL Tsl$StackNUMERIC() {
    return pop_numeric(thread_stack());
}

// -1: the first byte of the top, 32 for the empty text.
int T60_CALL Tsl$StackVAL() {
    return pop_first_byte(thread_stack());
}

// -1: the top goes to the keyboard buffer.
void T60_CALL Tsl$StackPRESS() {
    StackEntry& e = peek(thread_stack(), 0);
    make_plain_string(e);
    if (g_press_text) g_press_text(e.text(), e.length);
    release_entry(pop_slot(thread_stack()));
}

// -1: the top goes to the window system's current target, when there is one.
void T60_CALL Tsl$StackTYPE() {
    StackEntry& e = peek(thread_stack(), 0);
    make_plain_string(e);
    if (g_type_text) g_type_text(e.text(), e.length);
    release_entry(pop_slot(thread_stack()));
}

// +1: the contents of control feq's USE variable, or the empty string.
void T60_CALL Tsl$StackCONTENTS(int feq) {
    if (g_push_use_contents && g_push_use_contents(feq)) return;
    push_slot(thread_stack());
}

// --- Character and case routines (no stack effect unless said).

char* T60_CALL Tsl$isfupper(char* text, int length) {
    if (text) upper_text(process_locale(), text, length == -1 ? std::strlen(text) : count_of(length));
    return text;
}

char* T60_CALL Tsl$isflower(char* text, int length) {
    if (text) lower_text(process_locale(), text, length == -1 ? std::strlen(text) : count_of(length));
    return text;
}

int T60_CALL Tsl$isftoupper(int c) { return upper_char(process_locale(), static_cast<unsigned char>(c)); }
int T60_CALL Tsl$isftolower(int c) { return lower_char(process_locale(), static_cast<unsigned char>(c)); }
int T60_CALL Tsl$isfisupper(int c) { return is_upper_char(process_locale(), static_cast<unsigned char>(c)); }
int T60_CALL Tsl$isfislower(int c) { return is_lower_char(process_locale(), static_cast<unsigned char>(c)); }
int T60_CALL Tsl$isfisalpha(int c) { return is_alpha_char(process_locale(), static_cast<unsigned char>(c)); }
int T60_CALL Tsl$isfisalnum(int c) { return is_alnum_char(process_locale(), static_cast<unsigned char>(c)); }

int T60_CALL Tsl$isfcompare(const char* a, const char* b, int n) {
    if (!a || !b) return 0;
    return compare_weights(process_locale(), reinterpret_cast<const unsigned char*>(a),
                           reinterpret_cast<const unsigned char*>(b), count_of(n));
}

int T60_CALL Tsl$isficompare(const char* a, const char* b, int n) {
    if (!a || !b) return 0;
    return compare_weights_upper(process_locale(), reinterpret_cast<const unsigned char*>(a),
                                 reinterpret_cast<const unsigned char*>(b), count_of(n));
}

// -1: the class of the first byte of the popped top (0 for an empty text).
int T60_CALL Tsl$IsAlpha() {
    return test_first_byte([](unsigned char c) { return is_alpha_char(process_locale(), c) ? 1 : 0; });
}
int T60_CALL Tsl$IsUpper() {
    return test_first_byte([](unsigned char c) { return is_upper_char(process_locale(), c) ? 1 : 0; });
}
int T60_CALL Tsl$IsLower() {
    return test_first_byte([](unsigned char c) { return is_lower_char(process_locale(), c) ? 1 : 0; });
}

// -1: the weights of the first four bytes of the popped top, packed.
int T60_CALL Tsl$CollationVal() {
    StackEntry& e = pop_slot(thread_stack());
    make_plain_string(e);
    uint32_t value = collation_value(process_locale(), e.text(), e.length);
    release_entry(e);
    return static_cast<int>(value);
}

// +1: the text whose packed weights are value.
void T60_CALL Tsl$CollationChar(int value) {
    char text[4];
    std::size_t n = collation_text(process_locale(), static_cast<uint32_t>(value), text);
    push_copy(thread_stack(), text, static_cast<uint32_t>(n));
}

// -2: with the flag, the top names an environment file to load (a file that cannot be
// read sets the error of the system); without it the top is a setting's name and the
// second its value. Trailing blanks are removed; the top is cut at 259 bytes, the
// second at 299.
void T60_CALL Tsl$Locale(int load_file) {
    ValueStack& stack = thread_stack();
    need_entries(stack, 2);
    std::string top = popped_setting(stack, 259);
    std::string second = popped_setting(stack, 299);
    if (load_file) {
        clear_error();
        if (!load_environment_file(top.c_str())) set_error(0);
    } else {
        apply_environment_setting(top, second);
    }
}

}  // extern "C"
