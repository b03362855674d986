// window_records.h - the byte layouts of compiled window records ("DABDUMP" resources).
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

namespace t60 {

static_assert(std::endian::native == std::endian::little,
              "records are read by copying their little-endian bytes");

// A module's window resource (type "DABDUMP", named after the module with "_RSC") is the
// module key, NUL-terminated ("VoxFetch$VoxFe001"), followed by the image. The runtime
// copies the image into a block of (resource size - key length - 1 + 2) bytes, starting
// at byte 2; that block is the dump base, and every offset below is a byte offset from
// its start (offset 0 means "none"). So base offset o is resource byte o - 2 + key
// length + 1, and no record or string lies below base offset 2.
//
// The image starts at base offset 2 with a u32: the first top-level record. Records and
// strings follow, unaligned, every number little-endian. Strings are NUL-terminated
// 8-bit text; one that starts with 0xFF is a four-byte stock-resource code (icons,
// cursors). A reader follows offsets only: the order in which records and strings lie
// is the compiler's business (it places a record's strings and descriptors in front of
// it, a font record's typeface right after it, children after their parent).
//
// Well-formed images never overlap two records or list nodes; the reader relies on that
// only to bound its walks (a walk that meets more records than the image could hold has
// met a loop).
constexpr uint32_t kImageStart = 2;     // base offset of the first-record word
constexpr uint32_t kNone = 0;

// Position and size words (i32) equal to this are "not given".
constexpr int32_t kNotGiven = static_cast<int32_t>(0x80000000u);

#pragma pack(push, 1)

// Every record opens with type and next. Controls, menu entries and bars carry the rest
// of this 21-byte header:
//   0x00 u8  type        record type code (RecordType, the control kinds below)
//   0x01 u32 next        next record of the same chain, 0 = last
//   0x05 u32 attributes  attribute bits (OK button 0x400, Close button 0x4)
//   0x09 u32 reserved    0
//   0x0d u32 feq         field equate number, 1, 2, 3 ... in declaration order; 0 = none
//   0x11 u32 use_label   the control's label string ("?LOC:TARGETPATH")
struct RecordHeader {
    uint8_t type;
    uint32_t next;
    uint32_t attributes;
    uint32_t reserved;
    uint32_t feq;
    uint32_t use_label;
};

// Four i32 in the window's units, relative to the parent's client area; kNotGiven lets
// the control take its default.
struct PositionBlock {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// Common block of windows, controls and menu entries (20 bytes): the MSG text, two
// further strings, a word, and the head of the ALRT key list. A window's first and
// third strings and a control's second are registered as atoms when the object is made.
struct CommonBlock {
    uint32_t message;
    uint32_t string2;
    uint32_t string3;
    uint32_t word;
    uint32_t keys;
};

// USE descriptor (9 bytes): the variable's type code (those of the typed variable
// objects: 18 STRING ...), its size in bytes, and an extra word: for STRING, CSTRING
// and PSTRING (18-20) a non-zero extra is the offset of a picture string; for DECIMAL
// and PDECIMAL (10, 11) it is the number of places, or kExtraFromAddressList when the
// next entry of the program's address list gives them.
struct UseDescriptor {
    uint8_t type;
    uint32_t size;
    uint32_t extra;
};
constexpr uint32_t kExtraFromAddressList = 0xFFFFFFFFu;
// Code 21 is a STRING reached through one more indirection: its address-list entry
// holds the address of a pointer to the text. Code 22 is a GROUP.
constexpr uint8_t kUseIndirectString = 21;
constexpr uint8_t kUseGroup = 22;

// Font record (16 bytes; the compiler puts the typeface string right after it). Colour
// and style 0xFFFFFFFF are "not given"; style is the weight (400 normal).
struct FontRecord {
    uint32_t typeface;
    uint32_t points;
    uint32_t colour;
    uint32_t style;
};
constexpr uint32_t kFontNotGiven = 0xFFFFFFFFu;

// ALRT key list node: a key code (the virtual-key based codes of the keyboard
// functions) and the next node, 0 = end.
struct KeyNode {
    uint32_t key;
    uint32_t next;
};

// STATUS zone node: the zone's width (-1 = the rest of the bar) and the next node.
struct StatusNode {
    int32_t width;
    uint32_t next;
};

// Window record (type 0x19), 117 bytes. A report (0x1a) is opened by the same path
// with the same layout up to 0x3a: of its attributes only the unit bits count, and
// nothing from 0x3a on is read (kReportFixedSize).
//   0x00 u8  type, 0x01 u32 next (top-level chain), 0x05 u32 attributes (bits 0x300
//   choose the unit: 0 dialog units, 0x100 mm, 0x200 1/1000 inch, 0x300 points or
//   pixels), 0x09 u32 reserved, 0x0d 4 x i32 position, 0x1d u32 first control,
//   0x21 u32 label ("P1$WINDOW"), 0x25 u32 font record, 0x29 u32 title,
//   0x2d 3 x u32 + u8 reserved, 0x3a u32 icon string, 0x3e common block,
//   0x52 u32 attributes 2 (frame kind and system-menu boxes), 0x56 u32 reserved,
//   0x5a u32 TIMER in 1/100 s, 0x5e u32 menu-bar record, 0x62 u32 tool-bar record,
//   0x66 u32 a further string (an atom), 0x6a u32 first STATUS zone node,
//   0x6e 5 bytes reserved, 0x73 and 0x74 u8 flags read at open.
struct WindowRecord {
    uint8_t type;
    uint32_t next;
    uint32_t attributes;
    uint32_t reserved1;
    PositionBlock position;
    uint32_t first_control;
    uint32_t label;
    uint32_t font;
    uint32_t title;
    uint32_t reserved2[3];
    uint8_t reserved3;
    uint32_t icon;
    CommonBlock common;
    uint32_t attributes2;
    uint32_t reserved4;
    uint32_t timer;
    uint32_t menu_bar;
    uint32_t tool_bar;
    uint32_t text;
    uint32_t status;
    uint8_t reserved5[5];
    uint8_t flag1;
    uint8_t flag2;
};

// The PROMPT, ENTRY and BUTTON records of the application's window, field by field;
// every kind's offsets are in the kind table (RecordLayout) and checked against these.
struct PromptRecord {           // 64 bytes
    RecordHeader header;
    PositionBlock position;     // 0x15
    uint32_t reserved1;         // 0x25
    uint32_t text;              // 0x29 "Destination:"
    uint32_t word_a;            // 0x2d
    uint32_t word_b;            // 0x31
    uint8_t text_block[10];     // 0x35
    uint8_t tail;               // 0x3f
};
struct EntryRecord {            // 84 bytes
    RecordHeader header;
    uint32_t use;               // 0x15 USE descriptor
    PositionBlock position;     // 0x19
    CommonBlock common;         // 0x29
    uint32_t word_a;            // 0x3d
    uint32_t word_b;            // 0x41
    uint32_t text_block;        // 0x45
    uint32_t picture;           // 0x49 "s200"
    uint8_t reserved[6];        // 0x4d
    uint8_t tail;               // 0x53
};
struct ButtonRecord {           // 96 bytes
    RecordHeader header;
    PositionBlock position;     // 0x15
    CommonBlock common;         // 0x25
    uint32_t word_a;            // 0x39
    uint32_t word_b;            // 0x3d
    uint32_t text_block;        // 0x41
    uint32_t text;              // 0x45 "&OK"
    uint8_t reserved[19];       // 0x49 (the tail begins at 0x55)
    uint8_t flag;               // 0x5c 1 on the default button
    uint8_t reserved2[3];       // 0x5d
};

// Menu-bar record (0x16) and tool-bar record (0x17): the header, then at 0x15 the first
// entry (menu entries; for a tool bar, controls).
struct BarRecord {
    RecordHeader header;
    uint32_t first;
};

// MENU (0x13, 93 bytes) and ITEM (0x14, 89 bytes) share their fields up to 0x44.
struct MenuRecord {
    RecordHeader header;
    uint32_t use;               // 0x15 USE descriptor, 0 = none
    uint32_t text;              // 0x19 "&File"
    PositionBlock position;     // 0x1d
    CommonBlock common;         // 0x2d (MSG: the status-bar text)
    uint32_t words[6];          // 0x41
    uint32_t first;             // 0x59 first entry of the menu's own chain
};
struct ItemRecord {
    RecordHeader header;
    uint32_t use;               // 0x15 check and radio items
    uint32_t text;              // 0x19
    PositionBlock position;     // 0x1d
    CommonBlock common;         // 0x2d
    uint32_t word;              // 0x41
    uint8_t reserved1[8];       // 0x45
    uint32_t action;            // 0x4d standard action, 0 = none
    uint8_t reserved2[8];       // 0x51
};

#pragma pack(pop)

static_assert(sizeof(RecordHeader) == 0x15);
static_assert(offsetof(RecordHeader, feq) == 0x0d && offsetof(RecordHeader, use_label) == 0x11);
static_assert(sizeof(PositionBlock) == 16 && sizeof(CommonBlock) == 20);
static_assert(sizeof(UseDescriptor) == 9 && sizeof(FontRecord) == 16);
static_assert(sizeof(KeyNode) == 8 && sizeof(StatusNode) == 8);
static_assert(sizeof(WindowRecord) == 117);
static_assert(offsetof(WindowRecord, position) == 0x0d);
static_assert(offsetof(WindowRecord, first_control) == 0x1d);
static_assert(offsetof(WindowRecord, label) == 0x21);
static_assert(offsetof(WindowRecord, title) == 0x29);
static_assert(offsetof(WindowRecord, reserved3) == 0x39);
static_assert(offsetof(WindowRecord, icon) == 0x3a);
static_assert(offsetof(WindowRecord, common) == 0x3e);
static_assert(offsetof(WindowRecord, attributes2) == 0x52);
static_assert(offsetof(WindowRecord, timer) == 0x5a);
static_assert(offsetof(WindowRecord, menu_bar) == 0x5e);
static_assert(offsetof(WindowRecord, tool_bar) == 0x62);
static_assert(offsetof(WindowRecord, text) == 0x66);
static_assert(offsetof(WindowRecord, status) == 0x6a);
static_assert(offsetof(WindowRecord, flag1) == 0x73 && offsetof(WindowRecord, flag2) == 0x74);
static_assert(sizeof(PromptRecord) == 64 && offsetof(PromptRecord, text) == 0x29);
static_assert(offsetof(PromptRecord, tail) == 0x3f);
static_assert(sizeof(EntryRecord) == 84 && offsetof(EntryRecord, picture) == 0x49);
static_assert(offsetof(EntryRecord, tail) == 0x53);
static_assert(sizeof(ButtonRecord) == 96 && offsetof(ButtonRecord, text) == 0x45);
static_assert(offsetof(ButtonRecord, flag) == 0x5c);
static_assert(sizeof(BarRecord) == 0x19);
static_assert(sizeof(MenuRecord) == 93 && offsetof(MenuRecord, first) == 0x59);
static_assert(sizeof(ItemRecord) == 89 && offsetof(ItemRecord, action) == 0x4d);
static_assert(offsetof(MenuRecord, common) == offsetof(ItemRecord, common));

// Record type codes that are not control kinds of the table below.
enum RecordType : uint8_t {
    kTypeMenu = 0x13,
    kTypeItem = 0x14,
    kTypeMenuBar = 0x16,
    kTypeToolBar = 0x17,
    kTypeWindow = 0x19,
    kTypeReport = 0x1a,
};
constexpr uint32_t kWindowFixedSize = sizeof(WindowRecord);
constexpr uint32_t kReportFixedSize = 0x3a;
constexpr uint32_t kUnitBits = 0x300;

// What a chain of a record holds.
enum class ChainKind : uint8_t { none, controls, menu_entries };

// One record kind: where its parts lie. Offsets are from the record's start; 0 means
// the kind has no such part (no part lies at offset 0). The five sub-blocks (common
// block, word A, word B, text block, tail) are what the control maker hands to the
// control's constructor; text, picture and children are the words the runtime itself
// follows. Where the records that the language's compiler ships leave a kind's layout
// open, the runtime fixes it here, and its own compiler (tools/wrc) writes the same:
//   - the string words of IMAGE (its file name at 0x25), STRSTRING (its picture at 0x2d,
//     after a reserved word as in PROMPT) and TAB (its text at 0x33, four bytes into the
//     text block as in BUTTON);
//   - the children word of GROUP, OPTION, SHEET and TAB, right after their tail byte;
//   - the fixed size of the kinds the application does not use: the tail is one byte,
//     as in PROMPT and ENTRY, and RADIO is laid out as BUTTON, SPIN and TEXT as ENTRY;
//   - OLE and rich-text records: the header and a position block;
//   - a tool bar holds a chain of controls, as a menu bar holds menu entries.
struct RecordLayout {
    uint8_t code;
    const char* type_name;      // the control's type name ("BUTTON")
    const char* window_class;   // its registered Win32 class, null when none
    uint8_t size;               // fixed part in bytes
    uint8_t use_words;          // USE descriptor words at 0x15 (and 0x19)
    uint8_t position;
    uint8_t common;
    uint8_t word_a;
    uint8_t word_b;
    uint8_t text_block;
    uint8_t tail;
    uint8_t text;               // text string word
    uint8_t picture;            // picture string word
    uint8_t children;           // first record of the kind's own chain
    ChainKind chain;
    uint8_t action;             // ITEM: standard action word
};

// The layout of a record met in a control chain, or null for a code that makes no
// control there (menu entries and bars included): the creator skips such a record and
// only its header is read.
const RecordLayout* control_layout(uint8_t type);
// In a menu chain: ITEM for 0x14, MENU for any other type.
const RecordLayout& menu_entry_layout(uint8_t type);
// The menu bar (0x16) and the tool bar (0x17).
const RecordLayout& bar_layout(uint8_t type);
// Every layout of the table, for tools and tests.
const RecordLayout* record_layouts(size_t* count);

}  // namespace t60
