// typed_variables_exports.cpp - the exported Tsl$ functions on typed-variable objects,
// and the GROUP functions over a group's class descriptor.
#include <windows.h>
#include <cstddef>
#include <cstring>
#include "t60runx.h"
#include "values/stack/value_stack_access.h"
#include "values/typed_variables/typed_variables.h"

using namespace t60;

// The records of compiled code are seen by the core through its own declarations of
// them: the layouts must be the same.
static_assert(sizeof(FieldLayout) == sizeof(GroupField));
// Matching sizes alone would not catch two members swapped, so each member the core reads is also
// checked at its offset.
static_assert(offsetof(FieldLayout, type) == offsetof(GroupField, type));
static_assert(offsetof(FieldLayout, offset) == offsetof(GroupField, offset));
static_assert(offsetof(FieldLayout, size) == offsetof(GroupField, size));
static_assert(offsetof(FieldLayout, places) == offsetof(GroupField, places));
static_assert(offsetof(FieldLayout, elements) == offsetof(GroupField, elements));
static_assert(offsetof(FieldLayout, group) == offsetof(GroupField, group));
static_assert(offsetof(FieldLayout, flags) == offsetof(GroupField, flags));
static_assert(sizeof(GroupLayout) == sizeof(GroupDescriptor));
static_assert(offsetof(GroupLayout, field_count) == offsetof(GroupDescriptor, field_count));
static_assert(offsetof(GroupLayout, fields) == offsetof(GroupDescriptor, fields));
// A string reference variable is read through this record, so its length must lie where compiled
// code writes it.
static_assert(sizeof(TextReference) == sizeof(TextDescriptor));
static_assert(offsetof(TextReference, length) == offsetof(TextDescriptor, length));
// clear_group skips fields carrying this bit, so the value must match the one compiled code sets
// in its records.
static_assert(kFieldOver == kGroupFieldOver);

namespace {

// A handle is the object itself, reinterpreted with no table in between: a null handle is a null
// object, so each export below checks it before calling a method.
Ufo* as_ufo(TslUfo* object) { return reinterpret_cast<Ufo*>(object); }
TslUfo* as_handle(Ufo* object) { return reinterpret_cast<TslUfo*>(object); }
// This cast holds only because of the static_asserts above.
const GroupLayout* as_layout(const GroupDescriptor* descriptor) {
    return reinterpret_cast<const GroupLayout*>(descriptor);
}

// Folds any value to -1, 0 or 1. For example, -7 gives -1 (lowest) and 200 gives 1 (highest),
// where a plain cast to char could turn 200 negative.
char clear_how(int how) { return static_cast<char>(how < 0 ? -1 : (how > 0 ? 1 : 0)); }

}  // namespace

extern "C" {

// A negative size is taken as 0: as an unsigned size it would let the object read and
// write far past the variable.
TslUfo* T60_CALL Tsl$Mem2Ufo(int type, void* address, int size, int places, int flags) {
    // make_ufo refuses an unknown type code without reporting it, so the report is made here.
    // Should Tsl$rterr return, the null handle is still handed back.
    Ufo* object = make_ufo(type, address, size > 0 ? static_cast<unsigned>(size) : 0, places, flags);
    if (!object) Tsl$rterr(501, "Make UFO Error");
    return as_handle(object);
}

TslUfo* T60_CALL Tsl$Group2Ufo(void* address, const GroupDescriptor* descriptor, int flags) {
    return as_handle(make_group_ufo(address, as_layout(descriptor), flags));
}

TslUfo* T60_CALL Tsl$ArrayOfUfo(TslUfo* element, int count, int flags) {
    // A negative count becomes 0 rather than a huge unsigned count. When the array is refused, the
    // element stays the caller's.
    return as_handle(make_array_ufo(as_ufo(element), count > 0 ? static_cast<unsigned>(count) : 0, flags));
}

// This and Tsl$Picture2Ufo make the same object from the same arguments.
TslUfo* T60_CALL Tsl$PictureUfo(const char* picture, void* address) {
    return as_handle(make_picture_ufo(picture, address));
}

TslUfo* T60_CALL Tsl$Picture2Ufo(const char* picture, void* address) {
    return as_handle(make_picture_ufo(picture, address));
}

// The int is widened to long, so the value is unchanged.
TslUfo* T60_CALL Tsl$Long2Ufo(int value) { return as_handle(make_value_ufo_long(value)); }
TslUfo* T60_CALL Tsl$Real2Ufo(double value) { return as_handle(make_value_ufo_real(value)); }

// The top is popped even when no object can be made, so the stack falls by one either way.
TslUfo* T60_CALL Tsl$Stack2Ufo() { return as_handle(pop_value_ufo(kTypeString)); }

// The decimal is held as its text, but as a decimal: it compares and adds as a number.
TslUfo* T60_CALL Tsl$DStack2Ufo() { return as_handle(pop_decimal_value_ufo()); }

// With no object, the top is still popped and its entry released, so the depth falls by one
// whether or not there is a destination.
void T60_CALL Tsl$Stack2UfoC(TslUfo* object) {
    if (object) as_ufo(object)->Pop();
    else release_entry(pop_slot(thread_stack()));
}

// A null object still pushes a slot, so the stack rises by one either way; the comparisons below
// treat a missing object the same way.
void T60_CALL Tsl$PushUfo(TslUfo* object) {
    if (object) as_ufo(object)->Push();
    else push_slot(thread_stack());
}

// The object's long is narrowed to int; a missing object reads as 0.
int T60_CALL Tsl$Ufo2Long(TslUfo* object) { return object ? static_cast<int>(as_ufo(object)->Long()) : 0; }
double T60_CALL Tsl$Ufo2Real(TslUfo* object) { return object ? as_ufo(object)->Real() : 0.0; }

void T60_CALL Tsl$AssignUfo(TslUfo* destination, TslUfo* source) {
    // If either side is missing the call does nothing, and no error is raised.
    if (destination && source) as_ufo(destination)->Assign(*as_ufo(source));
}
void T60_CALL Tsl$AssignLong2Ufo(TslUfo* object, int value) {
    if (object) as_ufo(object)->Assign(static_cast<long>(value));
}
// Assigns by value through the object, exactly as Tsl$AssignLong2Ufo does.
void T60_CALL Tsl$AssignLong2RefUfo(TslUfo* object, int value) {
    if (object) as_ufo(object)->Assign(static_cast<long>(value));
}
void T60_CALL Tsl$AssignReal2RefUfo(TslUfo* object, double value) {
    if (object) as_ufo(object)->Assign(value);
}

// Reference assignment: the destination object is pointed at the source's variable.
void T60_CALL Tsl$AssignRefUfo(TslUfo* destination, TslUfo* source) {
    // The false result, for a destination that cannot refer to the source, is dropped without a
    // report.
    assign_reference(as_ufo(destination), as_ufo(source));
}
void T60_CALL Tsl$RefAssignAny(TslUfo* destination, TslUfo* source) {
    assign_reference(as_ufo(destination), as_ufo(source));
}

void T60_CALL Tsl$DeepAssign(TslUfo* destination, TslUfo* source) {
    if (destination && source) deep_assign(*as_ufo(destination), *as_ufo(source));
}

// A missing object takes part as the empty string, as Tsl$PushUfo pushes it.
int T60_CALL Tsl$Ufodistinct(TslUfo* a, TslUfo* b) { return compare_ufos(as_ufo(a), as_ufo(b), false); }
// Case is ignored only when both objects are text kinds; otherwise the comparison is the same as
// Tsl$Ufodistinct.
int T60_CALL Tsl$Ufodistincti(TslUfo* a, TslUfo* b) { return compare_ufos(as_ufo(a), as_ufo(b), true); }

// Returns 1 only for an object that is present and not Null; a missing object counts as null and
// gives 0.
int T60_CALL Tsl$UfoCompareN(TslUfo* object) { return object && !as_ufo(object)->Null() ? 1 : 0; }

int T60_CALL Tsl$UfoRealDiff(TslUfo* object, double value) {
    // A missing object compares as 0.0. Values that differ only in the last mantissa bits give 0.
    return real_distinct(object ? as_ufo(object)->Real() : 0.0, value);
}

int T60_CALL Tsl$realdistinct(double a, double b) { return real_distinct(a, b); }

void T60_CALL Tsl$ClearUfo(TslUfo* object, int how) {
    // The how value is first folded to -1, 0 or 1 by clear_how.
    if (object) as_ufo(object)->Clear(clear_how(how));
}

TslUfo* T60_CALL Tsl$CloneUfo(TslUfo* object, int flag) {
    // A missing object gives null quietly; only a clone that fails is reported.
    if (!object) return nullptr;
    // A non-zero flag gives an object over the same variable, and 0 gives a free-standing copy.
    Ufo* copy = as_ufo(object)->AClone(static_cast<char>(flag));
    if (!copy) Tsl$rterr(0, "A typed variable could not be copied");
    return as_handle(copy);
}

// Tsl$FreeUfo gives the block back through release_ufo. Tsl$FreeUpUfo only calls Free and leaves
// the block with the caller.
void T60_CALL Tsl$FreeUfo(TslUfo* object) { release_ufo(as_ufo(object)); }
void T60_CALL Tsl$FreeUpUfo(TslUfo* object) {
    if (object) as_ufo(object)->Free();
}

// The unsigned size is narrowed to int; a missing object gives 0.
int T60_CALL Tsl$SizeUfo(TslUfo* object) { return object ? static_cast<int>(as_ufo(object)->Size()) : 0; }
void* T60_CALL Tsl$AddressUfo(TslUfo* object) { return object ? as_ufo(object)->Address() : nullptr; }

TslUfo* T60_CALL Tsl$SelectUfo(TslUfo* object, int index) {
    return object ? as_handle(as_ufo(object)->Select(static_cast<unsigned>(index))) : nullptr;
}
TslUfo* T60_CALL Tsl$SelectUfo2(TslUfo* object, int first, int last) {
    if (!object) return nullptr;
    return as_handle(as_ufo(object)->Select(static_cast<unsigned>(first), static_cast<unsigned>(last)));
}
TslUfo* T60_CALL Tsl$DesignateUfo(TslUfo* object, int index) {
    return object ? as_handle(as_ufo(object)->Designate(static_cast<unsigned>(index))) : nullptr;
}

// Tests the object's own Type, so a missing object gives 0.
int T60_CALL Tsl$IsUfoString(TslUfo* object) {
    if (!object) return 0;
    return is_text_type(as_ufo(object)->Type()) ? 1 : 0;
}

int T60_CALL Tsl$TypeSize(int type) { return type_size(type); }

void T60_CALL Tsl$ClearType(void* address, int type, int how) {
    // clear_typed fails only on an unknown type code, which is reported with the same code and
    // text as Tsl$Mem2Ufo.
    if (!clear_typed(address, type, how)) Tsl$rterr(501, "Make UFO Error");
}

void T60_CALL Tsl$CONVERTOEMTOANSI(TslUfo* object) {
    if (object) as_ufo(object)->OEMANSITRANS();
}
void T60_CALL Tsl$CONVERTANSITOOEM(TslUfo* object) {
    if (object) as_ufo(object)->ANSIOEMTRANS();
}

// --- GROUPs

void T60_CALL Tsl$CLEAR(void* group, const GroupDescriptor* descriptor, int how) {
    // The how value is passed on as it stands, unlike Tsl$ClearUfo, which folds it first.
    clear_group(group, as_layout(descriptor), how);
}

TslUfo* T60_CALL Tsl$WHAT(void* group, const GroupDescriptor* descriptor, int index) {
    // A field with several elements gives an array object over them; a missing field gives null.
    return as_handle(group_field_ufo(group, as_layout(descriptor), index));
}

// +1: the field's name, or the empty string.
void T60_CALL Tsl$WHO(void* group, const GroupDescriptor* descriptor, int index) {
    // Always pushes exactly one value: an unnamed field or an index out of range pushes the empty
    // string, so the caller can always pop.
    const FieldLayout* field = group_field(as_layout(descriptor), index);
    const char* name = field && field->name ? field->name : "";
    push_copy(thread_stack(), name, static_cast<uint32_t>(std::strlen(name)));
}

// Returns -1 for a missing group or descriptor, or for an address outside every field.
int T60_CALL Tsl$WHERE(void* group, const GroupDescriptor* descriptor, const void* field_address) {
    if (!group || !descriptor) return -1;
    const char* base = static_cast<const char*>(group);
    const char* p = static_cast<const char*>(field_address);
    for (uint32_t i = 0; i < descriptor->field_count; ++i) {
        const GroupField& field = descriptor->fields[i];
        uint32_t count = field.elements > 1 ? field.elements : 1;
        // A field covers offset up to offset plus size times its count, which is at least 1. For
        // example, offset 8, size 4 and 3 elements cover bytes 8 to 19, so group+20 misses. The
        // first match in declaration order wins, so an address in a field laid OVER an earlier one
        // gives the earlier index. The search does not go into nested groups.
        if (p >= base + field.offset && p < base + field.offset + field.size * count) return static_cast<int>(i);
    }
    return -1;
}

int T60_CALL Tsl$ISGROUP(void* group, const GroupDescriptor* descriptor, int index) {
    const FieldLayout* field = group_field(as_layout(descriptor), index);
    return field && field->type == kTypeGroup ? 1 : 0;
}

int T60_CALL Tsl$HOWMANY(void* group, const GroupDescriptor* descriptor, int index) {
    const FieldLayout* field = group_field(as_layout(descriptor), index);
    if (!field) return 0;
    // A count of 0 or 1 both mean a single value, so either gives 1. A missing field gives 0.
    return field->elements > 1 ? static_cast<int>(field->elements) : 1;
}

TslUfo* T60_CALL Tsl$GETGROUP(void* group, const GroupDescriptor* descriptor, int index) {
    const FieldLayout* field = group_field(as_layout(descriptor), index);
    if (!field || !group || field->type != kTypeGroup) return nullptr;
    // Builds an object over the nested group's own memory and descriptor, with flags 0.
    return as_handle(make_group_ufo(static_cast<char*>(group) + field->offset, field->group, 0));
}

}  // extern "C"
