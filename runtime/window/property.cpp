// property.cpp - decoding of property numbers and indexes, the choice of the target
// object, and what every target answers by default.
#include "window/property.h"
#include <windows.h>
#include <cstdlib>
#include <cstring>
#include "t60runx.h"
#include "values/stack/value_stack_access.h"
#include "window/control.h"
#include "window/screen.h"

namespace t60 {

namespace {
// Window number that property_target maps to the SYSTEM object rather than to a window.
constexpr int kSystemWindow = -1;
// Runtime error raised by property_target when the window given is not a live window object, or is
// one that is not open.
constexpr int kErrorWindowNotOpen = 536;
}  // namespace

// strtol skips leading white space and stops at the first non-digit, so "12abc" gives 12 and "abc"
// gives 0; the long result is then cut to 32 bits.
int32_t PropertyValue::number() const { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }

// Decides on/off from the text after its leading blanks.
bool PropertyValue::on() const {
    const char* start = text.c_str();
    while (*start == ' ') ++start;
    // An empty or all-blank text is off.
    if (!*start) return false;
    char* end = nullptr;
    double value = std::strtod(start, &end);
    // On is decided by the number only when strtod consumes the whole rest of the text: "0" and
    // "0.0" are off, "2" is on. A text such as "0x" or "yes" falls through and is on.
    if (end != start && *end == 0) return value != 0;
    return true;
}

void push_property_text(const std::string& text) {
    push_copy(thread_stack(), text.data(), static_cast<uint32_t>(text.size()));
}
// A null text is pushed as the empty text.
void push_property_text(const char* text) {
    push_copy(thread_stack(), text ? text : "", text ? static_cast<uint32_t>(std::strlen(text)) : 0);
}
void push_property_number(long value) { push_long(thread_stack(), static_cast<int32_t>(value)); }
// Off pushes the same empty slot that read_property pushes as the null value.
void push_property_flag(bool on) {
    if (on) push_long(thread_stack(), 1);
    else push_slot(thread_stack());
}

// Pushes nothing when no text is stored under the key, so read_property then supplies the null
// value.
bool property::recall(uint32_t key) const {
    const std::string* text = kept(key);
    if (!text) return false;
    push_property_text(*text);
    return true;
}

// By default an object answers what the program stored in it through the table's
// text, number and on/off properties, and nothing else.
void property::GetProperty(int number) { recall(kept_key(number, -1)); }
// The element is part of the key, so each element of an array property is stored and recalled on
// its own.
void property::GetIndexProperty(int number, int element) { recall(kept_key(number, element)); }

namespace {
// Decides which numbers SetProperty may store in the kept map. An unknown number, or a kind
// outside class reference, text, number and on/off, is refused.
bool keepable(int number) {
    // The font groups: TipsFont (and RTFCurrentFont) and StatusFont, each with the font's
    // name, size, colour and style at offsets 0 to 3.
    if (number < kPropertyIndexedFrom) return number >= kPropTipsFont && number < kPropStatusFont + 4;
    const PropertyEntry* entry = property_by_number(number);
    if (!entry) return false;
    PropertyKind kind = property_kind(entry->type);
    return (entry->type & 0xFF00) == kClassReference || kind == kValueText || kind == kValueNumber ||
           kind == kValueOnOff;
}
}  // namespace

// The text replaces any earlier one under the same key. Because kept_key adds element + 1 in the
// high half, element -1 leaves the key as the bare number.
bool property::SetProperty(int number, const PropertyValue& value) {
    if (!keepable(number)) return false;
    keep(kept_key(number, -1), value.text);
    return true;
}

// Element 0 gets key number | 1 << 16, so it never collides with the key of the non-indexed
// property.
bool property::SetIndexProperty(int number, int element, const PropertyValue& value) {
    if (!keepable(number)) return false;
    keep(kept_key(number, element), value.text);
    return true;
}

// By default an object has no action properties.
bool property::DoProperty(int, int) { return false; }

// An unknown or null name passes a null target, so read_property pushes the null value.
void property::GetNamedProperty(const char* name) {
    const PropertyEntry* entry = find_property(name, name ? std::strlen(name) : 0);
    read_property(entry ? this : nullptr, {entry ? entry->number : 0, -1});
}

// Goes through the virtual SetProperty, so a subclass's handling applies. A named write is never
// indexed.
bool property::SetNamedProperty(const char* name, const PropertyValue& value) {
    const PropertyEntry* entry = find_property(name, name ? std::strlen(name) : 0);
    return entry && SetProperty(entry->number, value);
}

bool property::DoNamedProperty(const char* name) {
    const PropertyEntry* entry = find_property(name, name ? std::strlen(name) : 0);
    return entry && DoProperty(entry->number, -1);
}

// For example, At with index 3 gives At + 2. An array property with index 3 keeps its number and
// gets element 2. Index 0 always gives element -1. The array test comes first, so the Font and
// LibHook special cases apply only below the array range.
PropertyAddress decode_property(int number, int index) {
    if (index == 0 || number < kPropertyIndexedFrom) return {number, -1};
    int element = index - 1;
    if (number >= kPropertyArrayFrom) return {number, element};
    if (number == kPropFont && index == 5) return {kPropFontCharSet, -1};
    if (number == kPropLibHook && index >= 18) return {0x7A4F + index, -1};
    return {number + element, -1};
}

// The window argument is the window object's address carried as a 32-bit integer. live_window
// checks whether that address is a live window object.
property* property_target(int feq, int window) {
    if (window == kSystemWindow) return &system_object();
    // A window that is not a live window object (freed, or never one) is not open.
    screen* object = live_window(window ? reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(window)))
                                        : static_cast<void*>(Wsl$GetTargetWindow()));
    if (!object || !object->open) {
        Tsl$rterr(kErrorWindowNotOpen, nullptr);
        return nullptr;
    }
    // With feq 0 the window itself is the target. Otherwise the target is its control with that
    // feq.
    if (feq == 0) return object;
    return object->find_control(feq);
}

// The depth recorded first shows whether the target pushed anything. If it pushed nothing, or
// there was no target, the null slot is pushed.
void read_property(property* target, PropertyAddress address) {
    ValueStack& stack = thread_stack();
    uint32_t depth = stack.depth;
    if (target) {
        if (address.element >= 0) target->GetIndexProperty(address.number, address.element);
        else target->GetProperty(address.number);
    }
    if (stack.depth == depth) push_slot(stack);
}

// Whether the target knew the property is not reported back.
void write_property(property* target, PropertyAddress address, const PropertyValue& value) {
    if (!target) return;
    if (address.element >= 0) target->SetIndexProperty(address.number, address.element, value);
    else target->SetProperty(address.number, value);
}

}  // namespace t60
