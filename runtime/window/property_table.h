// property_table.h - the property names: each name's number and type word, looked up
// by name (with or without "PROP:", in any letter case) or by number.
#pragma once
#include <cstddef>
#include <cstdint>

namespace t60 {

// Property numbers by range: below 0x7000 the font groups, 0x7A00-0x7AFF runtime-wide
// and special properties, 0x7C00-0x7CFF window and control attributes, from 0x7D00
// arrays whose index selects an element.
constexpr int kPropertyIndexedFrom = 0x7000;   // an index below this changes nothing
constexpr int kPropertyArrayFrom = 0x7D00;

// The type word: the low byte is the value kind, the high byte the property's class.
enum PropertyKind : uint8_t {
    kValueGroup = 0,      // groups and actions (Font, AutoSize, the OLE verbs)
    kValueText = 1,
    kValueNumber = 2,
    kValueOnOff = 3,
    kValueVariable = 4,   // a variable reference (Use, BreakVar)
};
enum PropertyClass : uint16_t {
    kClassParts = 0x100,      // parts reached by index (At, Range, Bevel, Color, Class, arrays)
    kClassRuntime = 0x200,    // runtime-wide values (AppInstance, CharSet, the hooks)
    kClassLibHook = 0x300,
    kClassReference = 0x400,  // a reference to another structure (From, Follows ...)
};

// The numbers the runtime itself acts on.
enum PropertyNumber : int {
    kPropTipsFont = 0x10,
    kPropStatusFont = 0x14,
    kPropUse = 0x7A10,
    kPropFeq = 0x7A11,
    kPropLibHook = 0x7A30,
    kPropColorDialogHook = 0x7A30,
    kPropFileDialogHook = 0x7A31,
    kPropFontDialogHook = 0x7A32,
    kPropPrinterDialogHook = 0x7A33,
    kPropHaltHook = 0x7A34,
    kPropMessageHook = 0x7A35,
    kPropStopHook = 0x7A36,
    kPropAssertHook = 0x7A37,
    kPropFatalErrorHook = 0x7A38,
    kPropCharSet = 0x7A39,
    kPropFontCharSet = 0x7A3A,
    kPropSystemPropHook = 0x7A3B,
    kPropAssertHook2 = 0x7A3C,
    kPropInitAStringHook = 0x7A3D,
    kPropUnlockThreadHook = 0x7A3E,
    kPropLockThreadHook = 0x7A3F,
    kPropThreading = 0x7A0B,
    kPropChecked = 0x7A04,
    kPropParent = 0x7A07,
    kPropEventsWaiting = 0x7A09,
    kPropTempPath = 0x7A20,
    kPropTarget = 0x7A45,
    kPropClientX = 0x7A4D,
    kPropClientY = 0x7A4E,
    kPropClientWidth = 0x7A4F,
    kPropClientHeight = 0x7A50,
    kPropDataPath = 0x7A59,
    kPropWindowsVersion = 0x7A5B,
    kPropThreadLockedHook = 0x7A60,
    kPropFileDialogAHook = 0x7A61,
    kPropChildIndex = 0x7A18,

    kPropText = 0x7C00,
    kPropType = 0x7C01,
    kPropAt = 0x7C02,
    kPropXpos = 0x7C02,
    kPropYpos = 0x7C03,
    kPropWidth = 0x7C04,
    kPropHeight = 0x7C05,
    kPropFont = 0x7C10,
    kPropFontName = 0x7C10,
    kPropFontSize = 0x7C11,
    kPropFontColor = 0x7C12,
    kPropFontStyle = 0x7C13,
    kPropRangeLow = 0x7C14,
    kPropRangeHigh = 0x7C15,
    kPropCursor = 0x7C5D,
    kPropDefault = 0x7C5E,
    kPropDisable = 0x7C5F,
    kPropHide = 0x7C65,
    kPropHlp = 0x7C66,
    kPropIcon = 0x7C68,
    kPropIconize = 0x7C69,
    kPropKey = 0x7C6B,
    kPropMaximize = 0x7C6F,
    kPropMsg = 0x7C73,
    kPropPassword = 0x7C7A,
    kPropReadOnly = 0x7C7B,
    kPropReq = 0x7C7C,
    kPropSkip = 0x7C81,
    kPropTimer = 0x7C86,
    kPropUpr = 0x7C89,
    kPropItems = 0x7C8E,
    kPropSelected = 0x7C8F,
    kPropSelStart = 0x7C8F,
    kPropSelEnd = 0x7C90,
    kPropThread = 0x7C95,
    kPropHandle = 0x7C96,
    kPropActive = 0x7C97,
    kPropAcceptAll = 0x7C9A,
    kPropTouched = 0x7C9B,
    kPropVScrollPos = 0x7C9E,
    kPropTip = 0x7CA0,
    kPropProgress = 0x7CA6,
    kPropVisible = 0x7CA7,
    kPropEnabled = 0x7CA8,
    kPropClientHandle = 0x7CAB,
    kPropLineCount = 0x7CAC,
    kPropScreenText = 0x7CBA,
    kPropHScrollPos = 0x7CBB,
    kPropAppInstance = 0x7CBE,
    kPropValue = 0x7CBF,
    kPropTrueValue = 0x7CBF,
    kPropFalseValue = 0x7CC0,
    kPropDDETimeOut = 0x7CC1,
    kPropLibVersion = 0x7CC4,
    kPropExeVersion = 0x7CC5,
    kPropUpdate = 0x7CD0,
    kPropColor = 0x7CFA,
    kPropSelectedColor = 0x7CFB,
    kPropSelectedFillColor = 0x7CFC,

    kPropChild = 0x7D0A,
};

struct PropertyEntry {
    const char* name;    // without "PROP:"
    int number;
    uint16_t type;       // PropertyKind | PropertyClass
};

// The table in its declared order; aliases are entries of their own with a shared
// number.
const PropertyEntry* property_entries(size_t* count);

// The entry of a name: a leading "PROP:" in any case is ignored, and so is the case of
// the name. Null for an unknown name. The first lookup builds the hash table.
const PropertyEntry* find_property(const char* name, size_t length);

// The first entry with this number (the name it is known by); null when none.
const PropertyEntry* property_by_number(int number);

inline PropertyKind property_kind(uint16_t type) { return static_cast<PropertyKind>(type & 0xFF); }

}  // namespace t60
