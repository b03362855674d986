// property_exports.cpp - the exported property functions: each pops what the program
// pushed, decodes number and index, chooses the target and reads, writes or acts.
#include <windows.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include "t60runx.h"
#include "values/stack/value_stack_access.h"
#include "values/typed_variables/typed_variables.h"
#include "window/control.h"
#include "window/property.h"
#include "window/screen.h"

using namespace t60;

namespace {

// -1: the property number, clipped and taken as a whole number.
int pop_property_number() {
    // The number is popped as text whatever type the program pushed, so it is parsed below rather
    // than read as an integer.
    DynStr number = pop_dynstr(thread_stack());
    number.clip();
    // Base 10 with no end check: leading digits count and the rest is ignored, so "31744abc" gives
    // 31744, and text with no leading digits gives 0.
    return static_cast<int>(std::strtol(number.c_str(), nullptr, 10));
}

// -1: the value to write, clipped.
PropertyValue pop_property_value() {
    DynStr text = pop_dynstr(thread_stack());
    text.clip();
    PropertyValue value;
    // Assigning with the length keeps any bytes after an embedded zero, which a copy through
    // c_str() alone would cut off.
    value.text.assign(text.c_str(), text.length());
    return value;
}

// Null text gives an empty value, and trailing spaces are trimmed.
PropertyValue value_of_text(const char* text) {
    PropertyValue value;
    if (text) value.text = text;
    size_t end = value.text.find_last_not_of(' ');
    // For "Abc  " the last non-space is at 2, so 3 bytes remain. For text that is all spaces the
    // search gives npos and everything is erased.
    value.text.erase(end == std::string::npos ? 0 : end + 1);
    return value;
}

// A reference written as a property is kept by its address.
void set_reference(int feq, void* reference, int index, int window) {
    // Only the number is popped here, because the reference comes in as an argument rather than on
    // the stack.
    int number = pop_property_number();
    PropertyAddress address = decode_property(number, index);
    property* target = property_target(feq, window);
    PropertyValue value;
    // The address is written as decimal text, so the write path receives it like any other text
    // value.
    value.text = std::to_string(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(reference)));
    write_property(target, address, value);
}

}  // namespace

extern "C" {

// The value read stays on the thread stack for the caller to pop, as Wsl$GetFieldProperty does
// below.
void T60_CALL Tsl$GetPropS(int feq, int index, int window) {
    PropertyAddress address = decode_property(pop_property_number(), index);
    read_property(property_target(feq, window), address);
}

void T60_CALL Tsl$SetPropS(int feq, int index, int window) {
    // The value is popped before the number, so the program must push the number first and the
    // value last.
    PropertyValue value = pop_property_value();
    PropertyAddress address = decode_property(pop_property_number(), index);
    write_property(property_target(feq, window), address, value);
}

// The variable goes to the write as an object pointer with no text, and the unnamed int is
// ignored.
void T60_CALL Tsl$SetPropV(int feq, TslUfo* variable, int, int index, int window) {
    PropertyAddress address = decode_property(pop_property_number(), index);
    property* target = property_target(feq, window);
    PropertyValue value;
    value.object = reinterpret_cast<Ufo*>(variable);
    write_property(target, address, value);
}

// Queue and structure references both become the decimal text of their address through
// set_reference, and the unnamed int is ignored.
void T60_CALL Tsl$SetPropQ(int feq, void* queue, int, int index, int window) {
    set_reference(feq, queue, index, window);
}

void T60_CALL Tsl$SetPropF(int feq, void* structure, int, int index, int window) {
    set_reference(feq, structure, index, window);
}

void T60_CALL Tsl$DoProp(int feq, int index, int window) {
    PropertyAddress address = decode_property(pop_property_number(), index);
    // A null target makes the call do nothing. The number and element come from decode_property
    // with the caller's index.
    if (property* target = property_target(feq, window)) target->DoProperty(address.number, address.element);
}

int T60_CALL Wsl$GetPropType(const char* name) {
    const PropertyEntry* entry = find_property(name, name ? std::strlen(name) : 0);
    // The whole type word is returned, kind and class together, and -1 means a null or unknown
    // name.
    return entry ? entry->type : -1;
}

const char* T60_CALL Wsl$GetFieldProperty(int feq, int number) {
    // One text per thread, kept until the thread's next call.
    static thread_local std::string text;
    // The number is pushed so that Tsl$GetPropS pops it as its property number, with index 0 and
    // window 0.
    Tsl$PushLong(number);
    Tsl$GetPropS(feq, 0, 0);
    DynStr value = pop_dynstr(thread_stack());
    text.assign(value.c_str(), value.length());
    // The pointer stays valid only until this thread calls again, because the same buffer is
    // reused.
    return text.c_str();
}

void T60_CALL Wsl$GetControlProperty(TslControl* object, int number) {
    read_property(reinterpret_cast<control*>(object), decode_property(number, 0));
}

void T60_CALL Wsl$SetControlProperty(TslControl* object, int number, const char* text) {
    write_property(reinterpret_cast<control*>(object), decode_property(number, 0), value_of_text(text));
}

void T60_CALL Wsl$SetFieldProperty(int feq, int number, const char* text) {
    write_property(property_target(feq, 0), decode_property(number, 0), value_of_text(text));
}

void T60_CALL Wsl$SetWindowProperty(TslWindow* window, int number, const char* text) {
    // The window pointer is passed as the window number, and a null window gives a null target.
    property* target = window ? property_target(0, static_cast<int>(reinterpret_cast<uintptr_t>(window))) : nullptr;
    write_property(target, decode_property(number, 0), value_of_text(text));
}

void T60_CALL Wsl$SetClassProperty(void* object, int number, const char* text) {
    write_property(static_cast<property*>(object), decode_property(number, 0), value_of_text(text));
}

int T60_CALL t60_internal_property_entry(const char* name, int* number) {
    const PropertyEntry* entry = find_property(name, name ? std::strlen(name) : 0);
    // The result is the entry's position in declared order. For example, "Text" gives 0 and writes
    // 0x7C00 to number when number is not null.
    if (!entry) return -1;
    if (number) *number = entry->number;
    // The count is only needed because property_entries' signature requires it, and its value is
    // unused.
    size_t count = 0;
    return static_cast<int>(entry - property_entries(&count));
}

}  // extern "C"
