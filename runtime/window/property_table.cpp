// property_table.cpp - the property names with their numbers and type words, and the
// hash table that finds a name.
#include "window/property_table.h"
#include <cstring>
#include <mutex>
#include <vector>

namespace t60 {
namespace {

// Type words: kind in the low byte (1 text, 2 number, 3 on/off, 4 variable, 0 group
// or action), class in the high byte (0x01 parts by index, 0x02 runtime-wide, 0x03
// LibHook, 0x04 a reference to another structure, its low byte naming the structure).
const PropertyEntry kEntries[] = {
    // window and control attributes, 0x7C00 to 0x7CFF
    {"Text", 0x7C00, 0x0001},
    {"Type", 0x7C01, 0x0002},
    {"At", 0x7C02, 0x0102},
    {"Xpos", 0x7C02, 0x0002},
    {"Ypos", 0x7C03, 0x0002},
    {"Width", 0x7C04, 0x0002},
    {"Height", 0x7C05, 0x0002},
    {"Center", 0x7C06, 0x0003},
    {"CenterOffSet", 0x7C07, 0x0002},
    {"Left", 0x7C08, 0x0003},
    {"LeftOffSet", 0x7C09, 0x0002},
    {"Decimal", 0x7C0A, 0x0003},
    {"DecimalOffSet", 0x7C0B, 0x0002},
    {"Right", 0x7C0C, 0x0003},
    {"RightOffSet", 0x7C0D, 0x0002},
    {"Above", 0x7C0A, 0x0003},
    {"AboveSize", 0x7C0B, 0x0002},
    {"Below", 0x7C06, 0x0003},
    {"BelowSize", 0x7C07, 0x0002},
    {"Class", 0x7C0E, 0x0101},
    {"VBXFile", 0x7C0E, 0x0001},
    {"VBXName", 0x7C0F, 0x0001},
    {"Font", 0x7C10, 0x0000},
    {"FontName", 0x7C10, 0x0001},
    {"FontSize", 0x7C11, 0x0002},
    {"FontColor", 0x7C12, 0x0002},
    {"FontStyle", 0x7C13, 0x0002},
    {"Range", 0x7C14, 0x0102},
    {"RangeLow", 0x7C14, 0x0002},
    {"RangeHigh", 0x7C15, 0x0002},
    {"VCR", 0x7C16, 0x0002},
    {"VCRFeq", 0x7C17, 0x0002},
    {"Double", 0x7C19, 0x0003},
    {"Resize", 0x7C1A, 0x0003},
    {"NoFrame", 0x7C1B, 0x0003},
    {"MM", 0x7C1C, 0x0003},
    {"Thous", 0x7C1D, 0x0003},
    {"Points", 0x7C1E, 0x0003},
    {"Pixels", 0x7C1E, 0x0003},
    {"Sum", 0x7C40, 0x0002},
    {"Ave", 0x7C41, 0x0002},
    {"Max", 0x7C42, 0x0002},
    {"Min", 0x7C43, 0x0002},
    {"Cnt", 0x7C44, 0x0002},
    {"PageNo", 0x7C45, 0x0002},
    {"Page", 0x7C50, 0x0002},
    {"Absolute", 0x7C51, 0x0003},
    {"Alone", 0x7C52, 0x0003},
    {"Preview", 0x7C53, 0x0405},
    {"FlushPreview", 0x7C54, 0x0000},
    {"First", 0x7C55, 0x0003},
    {"Last", 0x7C56, 0x0003},
    {"Ins", 0x7C57, 0x0003},
    {"Ovr", 0x7C58, 0x0003},
    {"Boxed", 0x7C59, 0x0003},
    {"Cap", 0x7C5A, 0x0003},
    {"Column", 0x7C5C, 0x0003},
    {"Cursor", 0x7C5D, 0x0001},
    {"Default", 0x7C5E, 0x0003},
    {"Disable", 0x7C5F, 0x0003},
    {"Drop", 0x7C60, 0x0003},
    {"Fill", 0x7C61, 0x0002},
    {"From", 0x7C62, 0x0401},
    {"Full", 0x7C63, 0x0003},
    {"Gray", 0x7C64, 0x0003},
    {"Hide", 0x7C65, 0x0003},
    {"Hlp", 0x7C66, 0x0001},
    {"HScroll", 0x7C67, 0x0003},
    {"Icon", 0x7C68, 0x0001},
    {"Iconize", 0x7C69, 0x0003},
    {"Imm", 0x7C6A, 0x0003},
    {"Key", 0x7C6B, 0x0001},
    {"Landscape", 0x7C6C, 0x0003},
    {"Mark", 0x7C6D, 0x0405},
    {"Mask", 0x7C6E, 0x0001},
    {"Maximize", 0x7C6F, 0x0003},
    {"Mdi", 0x7C70, 0x0003},
    {"Meta", 0x7C71, 0x0003},
    {"Modal", 0x7C72, 0x0003},
    {"Msg", 0x7C73, 0x0001},
    {"NoBar", 0x7C74, 0x0003},
    {"NoMerge", 0x7C75, 0x0003},
    {"PageAfter", 0x7C77, 0x0003},
    {"PageAfterNum", 0x7C77, 0x0002},
    {"PageBefore", 0x7C78, 0x0003},
    {"PageBeforeNum", 0x7C79, 0x0002},
    {"Password", 0x7C7A, 0x0003},
    {"ReadOnly", 0x7C7B, 0x0003},
    {"Req", 0x7C7C, 0x0003},
    {"Reset", 0x7C7D, 0x0000},
    {"Round", 0x7C7E, 0x0003},
    {"Scroll", 0x7C7F, 0x0003},
    {"Separate", 0x7C80, 0x0003},
    {"Skip", 0x7C81, 0x0003},
    {"Std", 0x7C82, 0x0002},
    {"Step", 0x7C83, 0x0002},
    {"System", 0x7C84, 0x0003},
    {"Format", 0x7C85, 0x0001},
    {"Timer", 0x7C86, 0x0002},
    {"Check", 0x7C87, 0x0003},
    {"Trn", 0x7C88, 0x0003},
    {"Upr", 0x7C89, 0x0003},
    {"VScroll", 0x7C8B, 0x0003},
    {"WithNext", 0x7C8C, 0x0003},
    {"WithPrior", 0x7C8D, 0x0003},
    {"Items", 0x7C8E, 0x0002},
    {"Selected", 0x7C8F, 0x0002},
    {"SelStart", 0x7C8F, 0x0002},
    {"SelEnd", 0x7C90, 0x0002},
    {"Auto", 0x7C91, 0x0003},
    {"ToolBox", 0x7C92, 0x0003},
    {"Palette", 0x7C93, 0x0002},
    {"ImageBits", 0x7C94, 0x0001},
    {"Thread", 0x7C95, 0x0002},
    {"Handle", 0x7C96, 0x0002},
    {"Active", 0x7C97, 0x0003},
    {"VBXEvent", 0x7C98, 0x0001},
    {"Follows", 0x7C99, 0x0402},
    {"AcceptAll", 0x7C9A, 0x0003},
    {"Touched", 0x7C9B, 0x0003},
    {"VScrollPos", 0x7C9E, 0x0002},
    {"ClipBits", 0x7C9F, 0x0403},
    {"Tip", 0x7CA0, 0x0001},
    {"Vertical", 0x7CA3, 0x0003},
    {"Smooth", 0x7CA4, 0x0003},
    {"LFNSupport", 0x7CA5, 0x0003},
    {"Progress", 0x7CA6, 0x0002},
    {"Visible", 0x7CA7, 0x0003},
    {"Enabled", 0x7CA8, 0x0003},
    {"Wizard", 0x7CA9, 0x0003},
    {"ChoiceFEQ", 0x7CAA, 0x0002},
    {"ClientHandle", 0x7CAB, 0x0002},
    {"LineCount", 0x7CAC, 0x0002},
    {"MinWidth", 0x7CAD, 0x0002},
    {"MinHeight", 0x7CAE, 0x0002},
    {"MaxWidth", 0x7CAF, 0x0002},
    {"MaxHeight", 0x7CB0, 0x0002},
    {"NoTips", 0x7CB1, 0x0003},
    {"TipDelay", 0x7CB2, 0x0002},
    {"TipDisplay", 0x7CB3, 0x0002},
    {"WNDProc", 0x7CB4, 0x0002},
    {"ClientWNDProc", 0x7CB5, 0x0002},
    {"ImageBlob", 0x7CB6, 0x0002},
    {"Spread", 0x7CB7, 0x0003},
    {"Size", 0x7CB9, 0x0002},
    {"ScreenText", 0x7CBA, 0x0001},
    {"HScrollPos", 0x7CBB, 0x0002},
    {"LazyDisplay", 0x7CBC, 0x0003},
    {"DeferMove", 0x7CBD, 0x0003},
    {"AppInstance", 0x7CBE, 0x0202},
    {"Value", 0x7CBF, 0x0001},
    {"TrueValue", 0x7CBF, 0x0001},
    {"FalseValue", 0x7CC0, 0x0001},
    {"DDETimeOut", 0x7CC1, 0x0202},
    {"TabRows", 0x7CC2, 0x0002},
    {"NumTabs", 0x7CC3, 0x0002},
    {"LibVersion", 0x7CC4, 0x0001},
    {"ExeVersion", 0x7CC5, 0x0001},
    {"Create", 0x7CC6, 0x0001},
    {"SaveAs", 0x7CC7, 0x0001},
    {"Open", 0x7CC8, 0x0001},
    {"Blob", 0x7CC9, 0x0001},
    {"DoVerb", 0x7CCA, 0x0000},
    {"SizeMode", 0x7CCB, 0x0002},
    {"SelectInterface", 0x7CCC, 0x0000},
    {"AddRef", 0x7CCD, 0x0000},
    {"Release", 0x7CCE, 0x0000},
    {"Deactivate", 0x7CCF, 0x0000},
    {"Update", 0x7CD0, 0x0000},
    {"Paste", 0x7CD1, 0x0000},
    {"ReportException", 0x7CD2, 0x0000},
    {"PasteLink", 0x7CD3, 0x0000},
    {"Copy", 0x7CD4, 0x0000},
    {"CanPaste", 0x7CD5, 0x0003},
    {"CanPasteLink", 0x7CD6, 0x0003},
    {"WindowUI", 0x7CD7, 0x0003},
    {"DesignMode", 0x7CD8, 0x0003},
    {"Ctrl", 0x7CD9, 0x0003},
    {"GrabHandles", 0x7CDA, 0x0003},
    {"OLE", 0x7CDB, 0x0003},
    {"IsRadio", 0x7CDC, 0x0003},
    {"LastEventName", 0x7CDD, 0x0001},
    {"CLSID", 0x7CDE, 0x0001},
    {"ProgID", 0x7CDF, 0x0001},
    {"Join", 0x7CE2, 0x0003},
    {"NoSheet", 0x7CE3, 0x0003},
    {"Bevel", 0x7CE4, 0x0102},
    {"BevelOuter", 0x7CE4, 0x0002},
    {"BevelInner", 0x7CE5, 0x0002},
    {"BevelStyle", 0x7CE6, 0x0002},
    {"LineWidth", 0x7CE7, 0x0002},
    {"Angle", 0x7CE9, 0x0002},
    {"AutoSize", 0x7CEA, 0x0000},
    {"Clip", 0x7CEB, 0x0003},
    {"Stretch", 0x7CEC, 0x0003},
    {"Zoom", 0x7CED, 0x0003},
    {"Compatibility", 0x7CEE, 0x0003},
    {"Design", 0x7CEF, 0x0003},
    {"Document", 0x7CF0, 0x0001},
    {"Link", 0x7CF1, 0x0001},
    {"Align", 0x7CF2, 0x0002},
    {"Cancel", 0x7CF3, 0x0003},
    {"TextAlign", 0x7CF4, 0x0002},
    {"Object", 0x7CF5, 0x0001},
    {"License", 0x7CF6, 0x0001},
    {"Language", 0x7CF8, 0x0001},
    {"Interface", 0x7CF9, 0x0001},
    {"Color", 0x7CFA, 0x0102},
    {"Background", 0x7CFA, 0x0002},
    {"FillColor", 0x7CFA, 0x0002},
    {"SelectedColor", 0x7CFB, 0x0002},
    {"SelectedFillColor", 0x7CFC, 0x0002},
    {"LineHeight", 0x7CFD, 0x0002},
    {"DropWidth", 0x7CFE, 0x0002},
    {"AlwaysDrop", 0x7CFF, 0x0003},
    // runtime-wide and special properties, 0x7A00 to 0x7AFF
    {"Up", 0x7A00, 0x0003},
    {"Down", 0x7A01, 0x0003},
    {"UpsideDown", 0x7A02, 0x0003},
    {"HeaderHeight", 0x7A03, 0x0002},
    {"Checked", 0x7A04, 0x0003},
    {"AutoPaper", 0x7A05, 0x0003},
    {"Single", 0x7A06, 0x0003},
    {"Parent", 0x7A07, 0x0002},
    {"Repeat", 0x7A08, 0x0002},
    {"EventsWaiting", 0x7A09, 0x0002},
    {"DDEmode", 0x7A0A, 0x0002},
    {"Threading", 0x7A0B, 0x0003},
    {"TempNameFunc", 0x7A0C, 0x0002},
    {"Delay", 0x7A0F, 0x0002},
    {"BreakVar", 0x7A10, 0x0004},
    {"Use", 0x7A10, 0x0004},
    {"FEQ", 0x7A11, 0x0002},
    {"ListFEQ", 0x7A12, 0x0002},
    {"ButtonFEQ", 0x7A13, 0x0002},
    {"Flat", 0x7A14, 0x0003},
    {"WallPaper", 0x7A15, 0x0001},
    {"Tiled", 0x7A16, 0x0003},
    {"Centered", 0x7A17, 0x0003},
    {"ChildIndex", 0x7A18, 0x0002},
    {"InToolBar", 0x7A19, 0x0003},
    {"PrintMode", 0x7A1A, 0x0002},
    {"RejectCode", 0x7A1B, 0x0002},
    {"VLBProc", 0x7A1C, 0x0002},
    {"VLBVal", 0x7A1D, 0x0002},
    {"TempImage", 0x7A1E, 0x0001},
    {"TempPath", 0x7A20, 0x0001},
    {"TempPagePath", 0x7A20, 0x0001},
    {"TempImagePath", 0x7A21, 0x0001},
    {"LibHook", 0x7A30, 0x0302},
    {"ColorDialogHook", 0x7A30, 0x0202},
    {"FileDialogHook", 0x7A31, 0x0202},
    {"FontDialogHook", 0x7A32, 0x0202},
    {"PrinterDialogHook", 0x7A33, 0x0202},
    {"HaltHook", 0x7A34, 0x0202},
    {"MessageHook", 0x7A35, 0x0202},
    {"StopHook", 0x7A36, 0x0202},
    {"AssertHook", 0x7A37, 0x0202},
    {"FatalErrorHook", 0x7A38, 0x0202},
    {"CharSet", 0x7A39, 0x0202},
    {"FontCharSet", 0x7A3A, 0x0202},
    {"SystemPropHook", 0x7A3B, 0x0202},
    {"AssertHook2", 0x7A3C, 0x0202},
    {"InitAStringHook", 0x7A3D, 0x0202},
    {"UnlockThreadHook", 0x7A3E, 0x0202},
    {"LockThreadHook", 0x7A3F, 0x0202},
    {"NoWidth", 0x7A40, 0x0003},
    {"NoHeight", 0x7A41, 0x0003},
    {"NextPageNo", 0x7A42, 0x0002},
    {"XOrigin", 0x7A43, 0x0002},
    {"YOrigin", 0x7A44, 0x0002},
    {"Target", 0x7A45, 0x0002},
    {"Together", 0x7A46, 0x0003},
    {"Dock", 0x7A47, 0x0002},
    {"Docked", 0x7A48, 0x0003},
    {"BrokenTabs", 0x7A49, 0x0003},
    {"ImageInstance", 0x7A4A, 0x0002},
    {"GlobalHelp", 0x7A4B, 0x0002},
    {"Buffer", 0x7A4C, 0x0002},
    {"clientx", 0x7A4D, 0x0002},
    {"clienty", 0x7A4E, 0x0002},
    {"clientwidth", 0x7A4F, 0x0002},
    {"clientheight", 0x7A50, 0x0002},
    {"UseAddress", 0x7A52, 0x0002},
    {"FlushPageNumFunc", 0x7A54, 0x0002},
    {"WheelScroll", 0x7A55, 0x0003},
    {"NextTabStop", 0x7A56, 0x0002},
    {"PrevTabStop", 0x7A57, 0x0002},
    {"PropVScroll", 0x7A58, 0x0002},
    {"DataPath", 0x7A59, 0x0001},
    {"Layout", 0x7A5A, 0x0002},
    {"WindowsVersion", 0x7A5B, 0x0001},
    {"Extend", 0x7A5C, 0x0003},
    {"ThemeActive", 0x7A5E, 0x0003},
    {"ThreadLockedHook", 0x7A60, 0x0202},
    {"FileDialogAHook", 0x7A61, 0x0202},
    {"ColorHighByte", 0x7A70, 0x0002},
    // arrays, from 0x7D00: the index selects an element
    {"Status", 0x7D00, 0x0102},
    {"StatusText", 0x7D01, 0x0101},
    {"DragID", 0x7D02, 0x0101},
    {"DropID", 0x7D03, 0x0101},
    {"VBXEventArg", 0x7D04, 0x0101},
    {"Edit", 0x7D05, 0x0102},
    {"Alrt", 0x7D06, 0x0101},
    {"IconList", 0x7D07, 0x0101},
    {"Line", 0x7D08, 0x0101},
    {"Tally", 0x7D09, 0x0102},
    {"Child", 0x7D0A, 0x0102},
    {"NextField", 0x7D0B, 0x0102},
    {"SnapWidth", 0x7D0C, 0x0102},
    {"SnapHeight", 0x7D0D, 0x0102},
    {"CustomColor", 0x7D0E, 0x0102},
    // font groups, below 0x7000
    {"TipsFont", 0x0010, 0x0000},
    {"StatusFont", 0x0014, 0x0000},
    {"RTFCurrentFont", 0x0010, 0x0000},
};

// The count is derived from the array itself, so every loop and the assertion below follow the
// table as written.
constexpr size_t kEntryCount = sizeof kEntries / sizeof kEntries[0];
// Adding or removing a name breaks the build until this count is changed. That keeps in view that
// NameIndex's 1024 slots must stay at least twice the entry count, and 2 × 314 = 628 fits.
static_assert(kEntryCount == 314, "the table holds 314 names");

// Only ASCII a–z are changed, with no locale involved, so bytes such as accented letters compare
// as they are.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// This is 32-bit FNV-1a, an XOR then a multiply for each byte, over uppercased bytes. "text" and
// "TEXT" therefore hash alike, which matches same_name's case-blind compare. Unsigned overflow
// wraps, which is defined behaviour.
uint32_t hash_name(const char* name, size_t length) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(upper(name[i]))) * 16777619u;
    return hash;
}

// The name need not be zero-terminated, but the entry must be exactly length characters long.
bool same_name(const char* entry, const char* name, size_t length) {
    // The loop stops early if the entry ends first. For entry "Text" and name "tex" with length 3
    // it passes, and then the check below fails because entry[3] is 't'.
    for (size_t i = 0; i < length; ++i)
        if (!entry[i] || upper(entry[i]) != upper(name[i])) return false;
    return entry[length] == 0;
}

// Open addressing over a power of two at least twice the entries: every probe sequence
// ends at an empty slot. Slots hold index + 1 into kEntries (0 = empty); a name that
// occurs twice keeps its first entry.
class NameIndex {
public:
    // Every slot starts at 0, meaning empty. 1024 is a power of two, which the masking below
    // relies on.
    NameIndex() : slots_(1024, 0) {
        for (size_t i = 0; i < kEntryCount; ++i) {
            const PropertyEntry& e = kEntries[i];
            size_t length = std::strlen(e.name);
            // The lookup runs before each insert and entries go in in table order, so any repeated
            // name keeps its earliest entry.
            if (find(e.name, length)) continue;
            // The mask works only because the size is a power of two, so hash & 1023 keeps the low
            // 10 bits.
            size_t slot = hash_name(e.name, length) & (slots_.size() - 1);
            while (slots_[slot]) slot = (slot + 1) & (slots_.size() - 1);
            // i + 1 is stored so that 0 can mean empty. The largest value is 314, which fits in
            // uint16_t.
            slots_[slot] = static_cast<uint16_t>(i + 1);
        }
    }
    // Probing starts at the name's hash slot and checks each occupied slot by name. Nothing is
    // ever removed, so reaching an empty slot proves the name is absent.
    const PropertyEntry* find(const char* name, size_t length) const {
        size_t slot = hash_name(name, length) & (slots_.size() - 1);
        // The assignment in the condition both reads the slot and ends the loop when it is 0.
        while (uint16_t at = slots_[slot]) {
            const PropertyEntry& e = kEntries[at - 1];
            if (same_name(e.name, name, length)) return &e;
            slot = (slot + 1) & (slots_.size() - 1);
        }
        return nullptr;
    }

private:
    // Each slot holds an index + 1 into kEntries, never a pointer, so the table costs 2 bytes per
    // slot.
    std::vector<uint16_t> slots_;
};

// call_once builds the index exactly once, and concurrent first callers wait until it is done.
const NameIndex& name_index() {
    static std::once_flag built;
    static NameIndex* index;
    // The index is created with new and never deleted, so it stays valid even during static
    // destruction.
    std::call_once(built, [] { index = new NameIndex(); });
    return *index;
}

}  // namespace

// count is written without a null check, so callers must pass a valid pointer.
const PropertyEntry* property_entries(size_t* count) {
    *count = kEntryCount;
    return kEntries;
}

const PropertyEntry* find_property(const char* name, size_t length) {
    // A null name returns null before the prefix check reads it.
    if (!name) return nullptr;
    static const char kPrefix[] = "PROP:";
    size_t matched = 0;
    while (matched < 5 && matched < length && upper(name[matched]) == kPrefix[matched]) ++matched;
    // Only a full five-character match is stripped. For example, "prop:Text" with length 9 becomes
    // "Text" with length 4, while "PROPERTY" matches 4 and is looked up unchanged.
    if (matched == 5) {
        name += 5;
        length -= 5;
    }
    // The first call to this function, through name_index, builds the hash table.
    return name_index().find(name, length);
}

// This is a linear scan in declared order, so for a shared number the first name listed wins.
// 0x7C02 gives "At" rather than "Xpos", and 0x7C0A gives "Decimal" rather than "Above".
const PropertyEntry* property_by_number(int number) {
    for (const PropertyEntry& e : kEntries)
        if (e.number == number) return &e;
    return nullptr;
}

}  // namespace t60
