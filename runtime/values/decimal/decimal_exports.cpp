// decimal_exports.cpp - the exported decimal operations: thin wrappers of the decimal
// engine on the thread's decimal stack. Each one takes its operands through the checked
// primitives (misuse raises the runtime exception), calls the engine, and leaves the
// result in place of the left operand or returns it.
#include <windows.h>
#include <cstddef>
#include "t60runx.h"
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_convert.h"
#include "values/decimal/decimal_memory.h"
#include "values/decimal/decimal_packed_ops.h"
#include "values/decimal/decimal_stack_access.h"
#include "values/decimal/decimal_text.h"
#include "values/decimal/decimal_words.h"
#include "values/pictures/picture.h"
#include "values/stack/value_stack_access.h"

using namespace t60;

// C-linkage wrappers over the decimal engine on the calling thread's decimal stack. Pushes fill a
// new slot from a field, integer, real, text or constant; pops convert the top slot out.
// Two-operand operations pop the right operand and overwrite the left one in place, which stays on
// the stack. Addition, subtraction, multiplication and field pops go through the held-slot
// accessors and the slot operations, the others through the plain accessors and the entry engine.
// The asserts keep the public entry type layout-compatible, so the reinterpret_casts below read
// the same bytes.
static_assert(sizeof(T60DecimalEntry) == sizeof(DecimalEntry));
static_assert(offsetof(T60DecimalEntry, sign) == offsetof(DecimalEntry, sign));
static_assert(offsetof(T60DecimalEntry, kind) == offsetof(DecimalEntry, kind));

namespace {

// The operands of a two-operand operation: the top (right) is popped, the second (left)
// stays and receives the result. Checked before anything moves.
struct Operands {
    // Both are references into stack slots; right names a popped slot, which still holds its value
    // until the next push.
    DecimalEntry& left;
    DecimalEntry& right;
};

Operands pop_operands(DecimalStack& stack) {
    // The count is checked before the pop, so a short stack raises before anything has moved.
    need_entries(stack, 2);
    DecimalEntry& right = dec_pop_slot(stack);
    return {dec_peek_slot(stack, 0), right};
}

// The same as the slots hold them, perhaps packed, for the operations on slots.
__attribute__((always_inline)) inline Operands pop_held_operands(DecimalStack& stack) {
    need_entries(stack, 2);
    DecimalEntry& right = dec_pop_held_slot(stack);
    return {dec_peek_held_slot(stack, 0), right};
}

// Text of at most 99 bytes without its trailing blanks, as the stack's number parse
// takes a popped value.
void parse_stack_text(DecimalEntry& e, const char* text, uint32_t length) {
    while (length > 0 && text[length - 1] == ' ') --length;
    // Longer text is cut at 99 bytes: "12.5   " is parsed as "12.5".
    dec_parse_text(e, text, length > 99 ? 99 : length);
}

}  // namespace

extern "C" {

void T60_CALL Tsl$DPushDec(const void* address, int size, int places) {
    dec_push_decimal(dec_push_slot(thread_decimal_stack()), address, size, places);
}

void T60_CALL Tsl$DPushPdec(const void* address, int size, int places) {
    dec_push_pdecimal(dec_push_slot(thread_decimal_stack()), address, size, places);
}

void T60_CALL Tsl$DPushLong(int value) { dec_from_long(dec_push_slot(thread_decimal_stack()), value); }

void T60_CALL Tsl$DPushULong(unsigned int value) {
    dec_from_ulong(dec_push_slot(thread_decimal_stack()), value);
}

void T60_CALL Tsl$DPushReal(double value) { dec_from_real(dec_push_slot(thread_decimal_stack()), value); }

void T60_CALL Tsl$DPushCString(const char* text) {
    dec_parse_cstring(dec_push_slot(thread_decimal_stack()), text);
}

void T60_CALL Tsl$DPushConstant(const unsigned char* digits, int count, int places, int negative) {
    dec_from_constant(dec_push_slot(thread_decimal_stack()), digits, count, places, negative);
}

// A null or empty picture reads the text as it is.
void T60_CALL Tsl$DPushStringP(const char* text, int length, const char* picture) {
    DecimalStack& stack = thread_decimal_stack();
    PicDesc pic;
    // A null or empty picture passes nullptr to Init.
    pic.Init(picture && *picture ? picture : nullptr);
    char plain[PicDesc::kDeformatSize];
    // A null text or a length of 0 or less parses zero bytes.
    size_t n = text ? pic.DeformatPict(plain, sizeof plain, text, length > 0 ? size_t(length) : 0) : 0;
    dec_parse_text(dec_push_slot(stack), plain, n);
}

void T60_CALL Tsl$DPushStringStackP(const char* picture) {
    DecimalStack& decimals = thread_decimal_stack();
    // Room is checked before Tsl$StackDEFORMAT changes the value stack, so a full decimal stack
    // raises with that stack untouched.
    need_room(decimals, 1);
    Tsl$StackDEFORMAT(picture);
    StackEntry& top = peek(thread_stack(), 0);
    // The deformatted text is read in place from the value stack's top entry through peek.
    dec_parse_text(dec_push_slot(decimals), top.text(), top.length);
}

void T60_CALL Tsl$Stack2DStack(void) {
    DecimalStack& decimals = thread_decimal_stack();
    need_room(decimals, 1);
    StackEntry& entry = pop_slot(thread_stack());
    make_plain_string(entry);
    parse_stack_text(dec_push_slot(decimals), entry.text(), entry.length);
    // The popped entry is released only after the parse, because the text pointer refers into it.
    release_entry(entry);
}

void T60_CALL Tsl$DPopDec(void* address, int size, int places) {
    // The held slot may still be packed, so the dec_pop_decimal family receives it as the slot
    // holds it.
    dec_pop_decimal(dec_pop_held_slot(thread_decimal_stack()), address, size, places);
}

void T60_CALL Tsl$DPopPdec(void* address, int size, int places) {
    dec_pop_pdecimal(dec_pop_held_slot(thread_decimal_stack()), address, size, places);
}

// The integer part modulo 2^32, negated for negative values: -7.9 returns -7.
int T60_CALL Tsl$DPopLong(void) { return dec_to_long(dec_pop_slot(thread_decimal_stack())); }

unsigned int T60_CALL Tsl$DPopUlong(void) { return dec_to_ulong(dec_pop_slot(thread_decimal_stack())); }

double T60_CALL Tsl$DPopReal(void) { return dec_to_real(dec_pop_slot(thread_decimal_stack())); }

T60_DEC_KEEP_LOOPS void T60_CALL Tsl$DPopPict(char* destination, int length, const char* picture) {
    const DecimalEntry& value = dec_pop_slot(thread_decimal_stack());
    // The value is popped even when there is no destination to write to.
    if (!destination || length <= 0) return;
    if (picture && *picture) {
        PicDesc pic;
        pic.Init(picture);
        pic.StoreDec(destination, size_t(length), value);
        return;
    }
    int n = dec_to_text(value, destination, length);   // 0 when it does not fit
    // When the text does not fit, n is 0 and the whole field is set to blanks.
    for (int i = n; i < length; ++i) destination[i] = ' ';
}

void T60_CALL Tsl$DStack2Stack(void) {
    ValueStack& values = thread_stack();
    need_room(values, 1);
    char text[79];
    int n = dec_to_text(dec_pop_slot(thread_decimal_stack()), text, sizeof text);
    push_copy(values, text, uint32_t(n));
}

void T60_CALL Tsl$DecAdd(void) {
    Operands op = pop_held_operands(thread_decimal_stack());
    // The flag selects subtraction: false adds.
    dec_add_slots(op.left, op.right, false);
}

void T60_CALL Tsl$DecSub(void) {
    Operands op = pop_held_operands(thread_decimal_stack());
    dec_add_slots(op.left, op.right, true);
}

// The R forms compute in the popped slot, which stays intact until the next push.
void T60_CALL Tsl$DecSubR(void) {
    Operands op = pop_held_operands(thread_decimal_stack());
    // With 5 under 3 on the stack, DecSub leaves 2 and DecSubR leaves 3 - 5 = -2, computed in the
    // popped slot.
    dec_add_slots(op.right, op.left, true);
    // Assignment through the reference copies the whole entry into the left slot.
    op.left = op.right;
}

void T60_CALL Tsl$DecMul(void) {
    Operands op = pop_held_operands(thread_decimal_stack());
    dec_mul_slots(op.left, op.right);
}

void T60_CALL Tsl$DecDivide(void) {
    // Division uses the plain accessors, since dec_div takes normalised entries.
    Operands op = pop_operands(thread_decimal_stack());
    dec_div(op.left, op.right);
}

void T60_CALL Tsl$DecDivideR(void) {
    Operands op = pop_operands(thread_decimal_stack());
    // The quotient is right / left: 2 over 10 on the stack leaves 5.
    dec_div(op.right, op.left);
    op.left = op.right;
}

int T60_CALL Tsl$DecDistinct(void) {
    DecimalStack& stack = thread_decimal_stack();
    need_entries(stack, 2);
    const DecimalEntry& right = dec_pop_slot(stack);
    // Both operands are popped; the result is negative, 0 or positive as left is below, equal to
    // or above right.
    const DecimalEntry& left = dec_pop_slot(stack);
    return dec_compare(left, right);
}

int T60_CALL Tsl$DecDistinctR(void) {
    DecimalStack& stack = thread_decimal_stack();
    need_entries(stack, 2);
    const DecimalEntry& right = dec_pop_slot(stack);
    const DecimalEntry& left = dec_pop_slot(stack);
    return dec_compare(right, left);
}

// Pops the top and returns 1 when it is non-zero, 0 when it is zero.
int T60_CALL Tsl$DecCompareN(void) { return dec_pop_slot(thread_decimal_stack()).sign != 0; }

void T60_CALL Tsl$DNegate(void) { dec_negate(dec_peek_slot(thread_decimal_stack(), 0)); }

void T60_CALL Tsl$DAbs(void) { dec_abs(dec_peek_slot(thread_decimal_stack(), 0)); }

void T60_CALL Tsl$DInt(void) { dec_int(dec_peek_slot(thread_decimal_stack(), 0)); }

void T60_CALL Tsl$Dlongpower(int power) { dec_power(dec_peek_slot(thread_decimal_stack(), 0), power); }

void T60_CALL Tsl$Dulongpower(unsigned int power) {
    dec_power_unsigned(dec_peek_slot(thread_decimal_stack(), 0), power);
}

void T60_CALL Tsl$DSwap(void) {
    DecimalStack& stack = thread_decimal_stack();
    DecimalEntry& second = dec_peek_slot(stack, 1);
    DecimalEntry& top = dec_peek_slot(stack, 0);
    // A full copy through a local, since the two slots are distinct references.
    DecimalEntry held = top;
    top = second;
    second = held;
}

void T60_CALL Tsl$DRound(void) {
    // Rounds left to the position of right's leading digit: 1.2345 with unit 0.05 gives 1.23.
    Operands op = pop_operands(thread_decimal_stack());
    dec_round_unit(op.left, op.right);
}

void T60_CALL Tsl$ClearDec(void* address, int size, int type, int value) {
    dec_clear_field(address, size, type, value);
}

// An entry of the caller's may hold anything outside its digits in use: it is cleaned
// first. A null entry stores zero.
void T60_CALL Tsl$storedec(void* address, int size, int places, const T60DecimalEntry* entry) {
    DecimalEntry value;
    // Cleaning first ensures the store sees only digits 0-9 within low..high.
    if (entry) dec_import(value, *reinterpret_cast<const DecimalEntry*>(entry));
    else dec_set_zero(value);
    dec_store_decimal(value, address, size, places);
}

void T60_CALL Tsl$pstoredec(void* address, int size, int places, const T60DecimalEntry* entry) {
    DecimalEntry value;
    if (entry) dec_import(value, *reinterpret_cast<const DecimalEntry*>(entry));
    else dec_set_zero(value);
    dec_store_pdecimal(value, address, size, places);
}

void T60_CALL Tsl$loaddec(T60DecimalEntry* entry, const void* address, int size, int places) {
    // A null entry leaves nothing loaded.
    if (entry) dec_load_decimal(*reinterpret_cast<DecimalEntry*>(entry), address, size, places);
}

void T60_CALL Tsl$ploaddec(T60DecimalEntry* entry, const void* address, int size, int places) {
    if (entry) dec_load_pdecimal(*reinterpret_cast<DecimalEntry*>(entry), address, size, places);
}

}  // extern "C"
