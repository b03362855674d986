// typed_variables_exports.cpp - the exported Tsl$ functions on typed-variable objects,
// and the GROUP functions over a group's class descriptor.
#include <windows.h>
#include <cstring>
#include "t60runx.h"
#include "values/typed_variables/typed_variables.h"
#include "values/stack/value_stack_access.h"

using namespace t60;

namespace {

Ufo* as_ufo(TslUfo* object) { return reinterpret_cast<Ufo*>(object); }
TslUfo* as_handle(Ufo* object) { return reinterpret_cast<TslUfo*>(object); }

// Field i (0-based) of a group, or null.
const GroupField* field_of(const GroupDescriptor* descriptor, int index) {
    if (!descriptor || index < 0 || static_cast<uint32_t>(index) >= descriptor->field_count) return nullptr;
    return &descriptor->fields[index];
}

// The object for one element of a field (or the whole field when it is no array).
Ufo* field_element(char* base, const GroupField& field) {
    if (field.type == kTypeGroup) return make_group_ufo(base, field.group, 0);
    return make_ufo(field.type, base, field.size, field.places, 0);
}

// The object for a whole field: an array object over its elements when it has several.
Ufo* field_object(char* base, const GroupField& field) {
    Ufo* element = field_element(base, field);
    if (!element || field.elements <= 1) return element;
    Ufo* array = make_array_ufo(element, field.elements, 0);
    if (!array) release_ufo(element);
    return array;
}

// Deep assignment: each field of a destination group takes the value of the source field
// of the same name (without regard to case), arrays pair their elements, a single value
// goes into every element of an array, and an array gives its first element to a single
// destination; anything else is assigned as a whole.
void deep_assign(Ufo& to, Ufo& from) {
    const unsigned to_count = to.Max(), from_count = from.Max();
    if (to_count || from_count) {
        const unsigned n = to_count && from_count ? (to_count < from_count ? to_count : from_count)
                                                   : (to_count ? to_count : 1);
        for (unsigned i = 1; i <= n; ++i) {
            Ufo* a = to_count ? to.Designate(i) : &to;
            Ufo* b = from_count ? from.Designate(i) : &from;
            if (a && b) deep_assign(*a, *b);
            if (a != &to) release_ufo(a);
            if (b != &from) release_ufo(b);
        }
        return;
    }
    const GroupDescriptor* to_group = group_descriptor_of(&to);
    const GroupDescriptor* from_group = group_descriptor_of(&from);
    if (!to_group || !from_group) {
        to.Assign(from);
        return;
    }
    char* to_base = static_cast<char*>(to.Address());
    char* from_base = static_cast<char*>(from.Address());
    for (uint32_t i = 0; i < to_group->field_count; ++i) {
        const GroupField& t = to_group->fields[i];
        if (!t.name || !*t.name || (t.flags & kGroupFieldOver)) continue;
        for (uint32_t j = 0; j < from_group->field_count; ++j) {
            const GroupField& f = from_group->fields[j];
            if (!f.name || lstrcmpiA(t.name, f.name) != 0) continue;
            Ufo* a = field_object(to_base + t.offset, t);
            Ufo* b = field_object(from_base + f.offset, f);
            if (a && b) deep_assign(*a, *b);
            release_ufo(a);
            release_ufo(b);
            break;
        }
    }
}

}  // namespace

extern "C" {

// A negative size is taken as 0: as an unsigned size it would let the object read and
// write far past the variable.
TslUfo* T60_CALL Tsl$Mem2Ufo(int type, void* address, int size, int places, int flags) {
    Ufo* object = make_ufo(type, address, size > 0 ? static_cast<unsigned>(size) : 0, places, flags);
    if (!object) Tsl$rterr(501, "Make UFO Error");
    return as_handle(object);
}

TslUfo* T60_CALL Tsl$Group2Ufo(void* address, const GroupDescriptor* descriptor, int flags) {
    return as_handle(make_group_ufo(address, descriptor, flags));
}

TslUfo* T60_CALL Tsl$ArrayOfUfo(TslUfo* element, int count, int flags) {
    return as_handle(make_array_ufo(as_ufo(element), count > 0 ? static_cast<unsigned>(count) : 0, flags));
}

TslUfo* T60_CALL Tsl$PictureUfo(const char* picture, void* address) {
    return as_handle(make_picture_ufo(picture, address));
}

TslUfo* T60_CALL Tsl$Picture2Ufo(const char* picture, void* address) {
    return as_handle(make_picture_ufo(picture, address));
}

TslUfo* T60_CALL Tsl$Long2Ufo(int value) { return as_handle(make_value_ufo_long(value)); }
TslUfo* T60_CALL Tsl$Real2Ufo(double value) { return as_handle(make_value_ufo_real(value)); }

TslUfo* T60_CALL Tsl$Stack2Ufo() { return as_handle(pop_value_ufo(kTypeString)); }

// The decimal is held as its text, but as a decimal: it compares and adds as a number.
TslUfo* T60_CALL Tsl$DStack2Ufo() {
    Tsl$DStack2Stack();
    return as_handle(pop_value_ufo(kTypeDecimal));
}

void T60_CALL Tsl$Stack2UfoC(TslUfo* object) {
    if (object) as_ufo(object)->Pop();
    else Tsl$STACKpop();
}

void T60_CALL Tsl$PushUfo(TslUfo* object) {
    if (object) as_ufo(object)->Push();
    else Tsl$PushNull();
}

int T60_CALL Tsl$Ufo2Long(TslUfo* object) { return object ? static_cast<int>(as_ufo(object)->Long()) : 0; }
double T60_CALL Tsl$Ufo2Real(TslUfo* object) { return object ? as_ufo(object)->Real() : 0.0; }

void T60_CALL Tsl$AssignUfo(TslUfo* destination, TslUfo* source) {
    if (destination && source) as_ufo(destination)->Assign(*as_ufo(source));
}
void T60_CALL Tsl$AssignLong2Ufo(TslUfo* object, int value) {
    if (object) as_ufo(object)->Assign(static_cast<long>(value));
}
void T60_CALL Tsl$AssignLong2RefUfo(TslUfo* object, int value) { Tsl$AssignLong2Ufo(object, value); }
void T60_CALL Tsl$AssignReal2RefUfo(TslUfo* object, double value) {
    if (object) as_ufo(object)->Assign(value);
}

// Reference assignment: the destination object is pointed at the source's variable.
void T60_CALL Tsl$AssignRefUfo(TslUfo* destination, TslUfo* source) {
    assign_reference(as_ufo(destination), as_ufo(source));
}
void T60_CALL Tsl$RefAssignAny(TslUfo* destination, TslUfo* source) { Tsl$AssignRefUfo(destination, source); }

void T60_CALL Tsl$DeepAssign(TslUfo* destination, TslUfo* source) {
    if (destination && source) deep_assign(*as_ufo(destination), *as_ufo(source));
}

// A missing object takes part as the empty string, as Tsl$PushUfo pushes it.
int T60_CALL Tsl$Ufodistinct(TslUfo* a, TslUfo* b) {
    if (a && b) return as_ufo(a)->Distincts(*as_ufo(b));
    Tsl$PushUfo(a);
    Tsl$PushUfo(b);
    return Tsl$StackCompare();
}

int T60_CALL Tsl$Ufodistincti(TslUfo* a, TslUfo* b) {
    if (a && b) return as_ufo(a)->DistinctU(*as_ufo(b));
    return Tsl$Ufodistinct(a, b);
}

int T60_CALL Tsl$UfoCompareN(TslUfo* object) { return object && !as_ufo(object)->Null() ? 1 : 0; }

int T60_CALL Tsl$UfoRealDiff(TslUfo* object, double value) {
    return real_distinct(object ? as_ufo(object)->Real() : 0.0, value);
}

int T60_CALL Tsl$realdistinct(double a, double b) { return real_distinct(a, b); }

void T60_CALL Tsl$ClearUfo(TslUfo* object, int how) {
    if (object) as_ufo(object)->Clear(static_cast<char>(how < 0 ? -1 : (how > 0 ? 1 : 0)));
}

TslUfo* T60_CALL Tsl$CloneUfo(TslUfo* object, int flag) {
    if (!object) return nullptr;
    Ufo* copy = as_ufo(object)->AClone(static_cast<char>(flag));
    if (!copy) Tsl$rterr(0, "A typed variable could not be copied");
    return as_handle(copy);
}

void T60_CALL Tsl$FreeUfo(TslUfo* object) { release_ufo(as_ufo(object)); }
void T60_CALL Tsl$FreeUpUfo(TslUfo* object) {
    if (object) as_ufo(object)->Free();
}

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

int T60_CALL Tsl$IsUfoString(TslUfo* object) {
    if (!object) return 0;
    return is_text_type(as_ufo(object)->Type()) ? 1 : 0;
}

int T60_CALL Tsl$TypeSize(int type) {
    switch (type) {
    case kTypeByte: return 1;
    case kTypeShort: case kTypeUshort: return 2;
    case kTypeDate: case kTypeTime: case kTypeLong: case kTypeUlong: case kTypeSreal:
    case kTypeBfloat4: case kTypeBstring: case kTypeAstring: return 4;
    case kTypeReal: case kTypeBfloat8: return 8;
    case kTypeVariant: return 16;
    case kTypeRef: case kTypeRef2: return static_cast<int>(sizeof(TextDescriptor));
    default: return 0;   // strings and decimals: their declared size
    }
}

void T60_CALL Tsl$ClearType(void* address, int type, int how) {
    Ufo* object = make_ufo(type, address, static_cast<unsigned>(Tsl$TypeSize(type)), 0, 0);
    if (!object) {
        Tsl$rterr(501, "Make UFO Error");
        return;
    }
    object->Clear(static_cast<char>(how < 0 ? -1 : (how > 0 ? 1 : 0)));
    release_ufo(object);
}

void T60_CALL Tsl$CONVERTOEMTOANSI(TslUfo* object) {
    if (object) as_ufo(object)->OEMANSITRANS();
}
void T60_CALL Tsl$CONVERTANSITOOEM(TslUfo* object) {
    if (object) as_ufo(object)->ANSIOEMTRANS();
}

// --- GROUPs

// Clears a group field by field; a field declared over another is left to the field it
// overlays, so that no byte is cleared twice with different rules.
void T60_CALL Tsl$CLEAR(void* group, const GroupDescriptor* descriptor, int how) {
    if (!group || !descriptor) return;
    char* base = static_cast<char*>(group);
    for (uint32_t i = 0; i < descriptor->field_count; ++i) {
        const GroupField& field = descriptor->fields[i];
        if (field.flags & kGroupFieldOver) continue;
        uint32_t count = field.elements > 1 ? field.elements : 1;
        for (uint32_t e = 0; e < count; ++e) {
            char* address = base + field.offset + e * field.size;
            if (field.type == kTypeGroup) {
                Tsl$CLEAR(address, field.group, how);
                continue;
            }
            Ufo* object = make_ufo(field.type, address, field.size, field.places, 0);
            if (!object) continue;
            object->Clear(static_cast<char>(how < 0 ? -1 : (how > 0 ? 1 : 0)));
            release_ufo(object);
        }
    }
}

TslUfo* T60_CALL Tsl$WHAT(void* group, const GroupDescriptor* descriptor, int index) {
    const GroupField* field = field_of(descriptor, index);
    if (!field || !group) return nullptr;
    return as_handle(field_object(static_cast<char*>(group) + field->offset, *field));
}

void T60_CALL Tsl$WHO(void* group, const GroupDescriptor* descriptor, int index) {
    const GroupField* field = field_of(descriptor, index);
    const char* name = field && field->name ? field->name : "";
    push_copy(thread_stack(), name, static_cast<uint32_t>(std::strlen(name)));
}

int T60_CALL Tsl$WHERE(void* group, const GroupDescriptor* descriptor, const void* field_address) {
    if (!group || !descriptor) return -1;
    const char* base = static_cast<const char*>(group);
    const char* p = static_cast<const char*>(field_address);
    for (uint32_t i = 0; i < descriptor->field_count; ++i) {
        const GroupField& field = descriptor->fields[i];
        uint32_t count = field.elements > 1 ? field.elements : 1;
        if (p >= base + field.offset && p < base + field.offset + field.size * count) return static_cast<int>(i);
    }
    return -1;
}

int T60_CALL Tsl$ISGROUP(void* group, const GroupDescriptor* descriptor, int index) {
    const GroupField* field = field_of(descriptor, index);
    return field && field->type == kTypeGroup ? 1 : 0;
}

int T60_CALL Tsl$HOWMANY(void* group, const GroupDescriptor* descriptor, int index) {
    const GroupField* field = field_of(descriptor, index);
    if (!field) return 0;
    return field->elements > 1 ? static_cast<int>(field->elements) : 1;
}

TslUfo* T60_CALL Tsl$GETGROUP(void* group, const GroupDescriptor* descriptor, int index) {
    const GroupField* field = field_of(descriptor, index);
    if (!field || !group || field->type != kTypeGroup) return nullptr;
    return as_handle(make_group_ufo(static_cast<char*>(group) + field->offset, field->group, 0));
}

}  // extern "C"
