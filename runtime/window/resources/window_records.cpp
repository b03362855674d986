// window_records.cpp - the table of record kinds: where each kind keeps its parts.
#include "window/resources/window_records.h"

namespace t60 {
namespace {

using C = ChainKind;

// code, type name, class, size, use words, position, common, A, B, text block, tail,
// text, picture, children, chain, action.
constexpr RecordLayout kLayouts[] = {
    {0x01, "STRSTRING", "TslString", 0x51, 1, 0x19, 0, 0x31, 0x3e, 0x42, 0x50, 0, 0x2d, 0, C::none, 0},
    {0x02, "STRING", "TslString", 0x40, 0, 0x15, 0, 0x2d, 0x31, 0x35, 0x3f, 0x29, 0, 0, C::none, 0},
    {0x03, "IMAGE", "TslGraphic", 0x33, 0, 0x15, 0, 0, 0x29, 0, 0x32, 0x25, 0, 0, C::none, 0},
    {0x04, "REGION", "TslRegion", 0x3c, 0, 0x15, 0, 0, 0x2d, 0, 0x3b, 0, 0, 0, C::none, 0},
    {0x05, "LINE", "TslGraphic", 0x32, 0, 0x15, 0, 0, 0, 0x25, 0x31, 0, 0, 0, C::none, 0},
    {0x06, "BOX", "TslGraphic", 0x32, 0, 0x15, 0, 0, 0, 0x25, 0x31, 0, 0, 0, C::none, 0},
    {0x07, "ELLIPSE", "TslGraphic", 0x32, 0, 0x15, 0, 0, 0, 0x25, 0x31, 0, 0, 0, C::none, 0},
    {0x08, "ENTRY", "TslEdit", 0x54, 1, 0x19, 0x29, 0x3d, 0x41, 0x45, 0x53, 0, 0x49, 0, C::none, 0},
    {0x09, "BUTTON", "TslButton", 0x60, 0, 0x15, 0x25, 0x39, 0x3d, 0x41, 0x55, 0x45, 0, 0, C::none, 0},
    {0x0a, "PROMPT", "TslPrompt", 0x40, 0, 0x15, 0, 0x2d, 0x31, 0x35, 0x3f, 0x29, 0, 0, C::none, 0},
    {0x0b, "OPTION", "TslOption", 0x60, 1, 0x19, 0x29, 0x3d, 0x41, 0x45, 0x5b, 0x49, 0, 0x5c, C::controls, 0},
    {0x0c, "CHECK", "TslCheck", 0x62, 1, 0x19, 0x29, 0x3d, 0x41, 0x45, 0x61, 0x49, 0, 0, C::none, 0},
    {0x0d, "GROUP", "TslGroup", 0x5c, 0, 0x15, 0x25, 0x39, 0x3d, 0x41, 0x57, 0x45, 0, 0x58, C::controls, 0},
    {0x0e, "LIST", "TslList", 0x6e, 2, 0x1d, 0x2d, 0x41, 0x45, 0x49, 0x6d, 0, 0x4d, 0, C::none, 0},
    {0x0f, "COMBO", "TslDrop", 0x6e, 2, 0x1d, 0x2d, 0x41, 0x45, 0x49, 0x6d, 0, 0x4d, 0, C::none, 0},
    {0x10, "SPIN", "TslEdit", 0x54, 1, 0x19, 0x29, 0x3d, 0x41, 0x45, 0x53, 0, 0x49, 0, C::none, 0},
    {0x11, "TEXT", "TslText", 0x54, 1, 0x19, 0x29, 0x3d, 0x41, 0x45, 0x53, 0, 0, 0, C::none, 0},
    {0x12, "VBX", nullptr, 0x5e, 1, 0x19, 0, 0x3d, 0x41, 0x45, 0x5d, 0, 0, 0, C::none, 0},
    {0x13, "MENU", nullptr, 93, 1, 0x1d, 0x2d, 0, 0, 0, 0, 0x19, 0, 0x59, C::menu_entries, 0},
    {0x14, "ITEM", nullptr, 89, 1, 0x1d, 0x2d, 0, 0, 0, 0, 0x19, 0, 0, C::none, 0x4d},
    {0x15, "RADIO", "TslRadio", 0x60, 0, 0x15, 0x25, 0x39, 0x3d, 0x41, 0x55, 0x45, 0, 0, C::none, 0},
    {0x16, "MENUBAR", nullptr, 0x19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x15, C::menu_entries, 0},
    {0x17, "TOOLBAR", nullptr, 0x19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x15, C::controls, 0},
    {0x20, "OLE", nullptr, 0x25, 0, 0x15, 0, 0, 0, 0, 0, 0, 0, 0, C::none, 0},
    {0x21, "DROPLIST", "TslDrop", 0x6e, 2, 0x1d, 0x2d, 0x41, 0x45, 0x49, 0x6d, 0, 0x4d, 0, C::none, 0},
    {0x22, "DROPCOMBO", "TslDrop", 0x6e, 2, 0x1d, 0x2d, 0x41, 0x45, 0x49, 0x6d, 0, 0x4d, 0, C::none, 0},
    {0x23, "PROGRESS", "TslProgress", 0x42, 1, 0x19, 0, 0, 0x29, 0x3d, 0x41, 0, 0, 0, C::none, 0},
    {0x25, "SHEET", "TslSheet", 0x60, 1, 0x19, 0x29, 0x3d, 0x41, 0x45, 0x5b, 0, 0, 0x5c, C::controls, 0},
    {0x26, "TAB", "TslTab", 0x44, 0, 0, 0x15, 0x2b, 0, 0x2f, 0x3f, 0x33, 0, 0x40, C::controls, 0},
    {0x27, "PANEL", "TslGraphic", 0x32, 0, 0x15, 0, 0, 0, 0x25, 0x31, 0, 0, 0, C::none, 0},
    {0x28, "RTF", "TslRTF", 0x25, 0, 0x15, 0, 0, 0, 0, 0, 0, 0, 0, C::none, 0},
};

// Linear search by code, usable at compile time. It returns null for codes not in the table, such
// as the window type 0x19. In the static_asserts below, a null result would stop compilation
// instead of being read.
constexpr const RecordLayout* find(uint8_t code) {
    for (const RecordLayout& layout : kLayouts)
        if (layout.code == code) return &layout;
    return nullptr;
}

// The table agrees with the records written out field by field.
static_assert(find(0x0a)->size == sizeof(PromptRecord) && find(0x0a)->text == offsetof(PromptRecord, text));
// Each assert ties one table column to the offset of the same field in the packed structs, so
// changing one without the other breaks the build.
static_assert(find(0x0a)->word_a == offsetof(PromptRecord, word_a) && find(0x0a)->tail == offsetof(PromptRecord, tail));
static_assert(find(0x08)->size == sizeof(EntryRecord) && find(0x08)->picture == offsetof(EntryRecord, picture));
static_assert(find(0x08)->position == offsetof(EntryRecord, position) && find(0x08)->common == offsetof(EntryRecord, common));
static_assert(find(0x08)->tail == offsetof(EntryRecord, tail));
static_assert(find(0x09)->size == sizeof(ButtonRecord) && find(0x09)->text == offsetof(ButtonRecord, text));
static_assert(find(0x09)->common == offsetof(ButtonRecord, common) && find(0x09)->text_block == offsetof(ButtonRecord, text_block));
// MENU's children column is the offset of its own first word (0x59), and the menu bar's 0x15 is
// BarRecord::first.
static_assert(find(0x13)->size == sizeof(MenuRecord) && find(0x13)->children == offsetof(MenuRecord, first));
static_assert(find(0x13)->common == offsetof(MenuRecord, common) && find(0x13)->position == offsetof(MenuRecord, position));
static_assert(find(0x14)->size == sizeof(ItemRecord) && find(0x14)->action == offsetof(ItemRecord, action));
static_assert(find(0x14)->text == offsetof(ItemRecord, text));
static_assert(find(0x16)->size == sizeof(BarRecord) && find(0x16)->children == offsetof(BarRecord, first));

// Every part of every kind lies inside its fixed part, after the header, and the words
// the runtime follows do not overlap one another.
constexpr bool parts_fit(const RecordLayout& l) {
    // Word parts span 4 bytes, the position block 16, the common block 20, and USE words 4 each
    // from 0x15. Spans are half-open, so spans that only touch do not overlap. At most seven spans
    // arise, within the eight slots. For ENTRY: USE 0x15-0x19, position 0x19-0x29, common
    // 0x29-0x3d, picture 0x49-0x4d, all disjoint and inside 0x54.
    const uint8_t words[] = {l.text, l.picture, l.children, l.action};
    uint32_t ends[8] = {};
    uint32_t starts[8] = {};
    int n = 0;
    for (uint8_t w : words)
        if (w) { starts[n] = w; ends[n++] = w + 4u; }
    if (l.position) { starts[n] = l.position; ends[n++] = l.position + 16u; }
    if (l.common) { starts[n] = l.common; ends[n++] = l.common + 20u; }
    // With two USE words, as in LIST, the span is 0x15-0x1d and ends exactly where the position
    // block starts.
    if (l.use_words) { starts[n] = 0x15; ends[n++] = 0x15 + 4u * l.use_words; }
    for (int i = 0; i < n; ++i) {
        // Starting at or after sizeof(RecordHeader) keeps every part out of the 21-byte header.
        if (starts[i] < sizeof(RecordHeader) || ends[i] > l.size) return false;
        for (int j = 0; j < i; ++j)
            if (starts[i] < ends[j] && starts[j] < ends[i]) return false;
    }
    // Only the start of each of these four sub-blocks is checked, since their lengths are not
    // recorded in the table.
    const uint8_t blocks[] = {l.word_a, l.word_b, l.text_block, l.tail};
    for (uint8_t b : blocks)
        if (b && (b < sizeof(RecordHeader) || b >= l.size)) return false;
    // A kind has a children word exactly when its chain kind is not none, so the walker always
    // knows what a child chain holds.
    return (l.chain == ChainKind::none) == (l.children == 0);
}

// Evaluated by the static_assert below, so a table entry that breaks parts_fit fails the build.
constexpr bool all_parts_fit() {
    for (const RecordLayout& layout : kLayouts)
        if (!parts_fit(layout)) return false;
    return true;
}
static_assert(all_parts_fit());

}  // namespace

// Menu entries and bars are in the table but return null here, so in a control chain they are
// treated like unknown codes. Any code absent from the table is also null through find.
const RecordLayout* control_layout(uint8_t type) {
    switch (type) {
    case kTypeMenu: case kTypeItem: case kTypeMenuBar: case kTypeToolBar: return nullptr;
    default: return find(type);
    }
}

// Any type other than the tool bar gets the menu-bar layout. Both codes are in the table, so the
// dereference always has an entry.
const RecordLayout& bar_layout(uint8_t type) { return *find(type == kTypeToolBar ? kTypeToolBar : kTypeMenuBar); }

// Likewise 0x14 gives ITEM and every other code gives MENU, both present in the table.
const RecordLayout& menu_entry_layout(uint8_t type) { return *find(type == kTypeItem ? kTypeItem : kTypeMenu); }

// The count is computed from the array, so it follows the table. The entries are static and stay
// valid for the program's lifetime.
const RecordLayout* record_layouts(size_t* count) {
    *count = sizeof kLayouts / sizeof kLayouts[0];
    return kLayouts;
}

}  // namespace t60
