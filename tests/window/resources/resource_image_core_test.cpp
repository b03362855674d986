// resource_image_core_test.cpp - the checked reader on small images built byte by byte:
// the top-level search, the structure walk and its order, and damaged images.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "window/resources/resource_image.h"

using namespace t60;

namespace {

// An image under construction: two lead bytes, the first-record word, then whatever is
// added; offsets are base offsets, as in a dump base.
struct Image {
    // Six zero bytes to start: the two lead bytes and the four-byte first-record word after them,
    // so the first added item lands at offset 6 and no record can start in the lead bytes.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(6, 0);

    // Appends the bytes and returns the offset they start at, which is the buffer size before the
    // insert, so offsets grow in the order things are added.
    uint32_t add(const void* data, size_t size) {
        uint32_t at = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return at;
    }
    // Stores the string with its NUL, so the reader finds the terminator inside the image.
    uint32_t text(const char* s) { return add(s, std::strlen(s) + 1); }
    // Copies the record's raw bytes, sizeof r of them, padding included.
    template <class T>
    uint32_t record(const T& r) { return add(&r, sizeof r); }
    // Overwrites four bytes at at in host byte order; at + 4 must not pass the end of bytes, as
    // operator[] does not check.
    void set(uint32_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }
    // The reader is built from the buffer's current pointer and size, so each test takes a view
    // only after its last add or set.
    ResourceImage view() const { return ResourceImage(bytes.data(), static_cast<uint32_t>(bytes.size())); }
};

// Zero-initialised, so every word but the type and the label offset is 0, the menu-bar, tool-bar
// and first-control words included.
WindowRecord window_record(uint32_t label) {
    WindowRecord w{};
    w.type = kTypeWindow;
    w.label = label;
    return w;
}

// Three windows chained in order; returns their offsets.
std::vector<uint32_t> three_windows(Image& image) {
    // Each label text is added just before its record, so the three record offsets rise in list
    // order.
    std::vector<uint32_t> at;
    for (const char* label : {"P1$FIRST", "P2$SECOND", "P3$THIRD"}) {
        WindowRecord w = window_record(image.text(label));
        at.push_back(image.record(w));
    }
    // The first-record word names the first window; each record's next word at byte 1 names the
    // following one, and the third's stays 0, ending the chain.
    image.set(kImageStart, at[0]);
    image.set(at[0] + 1, at[1]);
    image.set(at[1] + 1, at[2]);
    return at;
}

RecordHeader header(uint8_t type, uint32_t feq) {
    RecordHeader h{};
    h.type = type;
    h.feq = feq;
    return h;
}

}  // namespace

TEST(ResourceImage, ResourceKeyAndDumpBase) {
    const uint8_t resource[] = {'P', '$', 'M', 0, 0xAA, 0xBB, 0xCC};
    std::string_view key;
    uint32_t base_size = 0;
    ASSERT_TRUE(resource_key(resource, sizeof resource, &key, &base_size));
    EXPECT_EQ("P$M", key);
    // Two lead bytes plus the three bytes after the key's NUL: seven resource bytes minus the four
    // of "P$M" and its NUL.
    EXPECT_EQ(2u + 3u, base_size);
    // Prefilled with 0x55 so the expected bytes show that fill_dump_base writes every byte, the
    // zeroed lead bytes as well.
    std::vector<uint8_t> base(base_size, 0x55);
    fill_dump_base(base.data(), base_size, resource, sizeof resource);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0xAA, 0xBB, 0xCC}), base);
    const uint8_t no_key[] = {'P', '$', 'M'};
    // Without a NUL there is no key, and the call fails.
    EXPECT_FALSE(resource_key(no_key, sizeof no_key, &key, &base_size));
}

TEST(ResourceImage, TextsEndInsideTheImage) {
    // Lead bytes at 0 and 1, "AB" with its NUL at 2 to 4, four stock-code bytes at 5 to 8, then
    // "CD" with no NUL at 9 and 10.
    const uint8_t bytes[] = {0, 0, 'A', 'B', 0, 0xFF, 0x01, 0x00, 0x7F, 'C', 'D'};
    ResourceImage image(bytes, sizeof bytes);
    std::string_view s;
    EXPECT_TRUE(image.text(2, &s));
    EXPECT_EQ("AB", s);
    EXPECT_FALSE(image.text(0, &s));            // offset 0 is "none", 1 lies before the image
    EXPECT_FALSE(image.text(1, &s));
    EXPECT_FALSE(image.text(9, &s));            // "CD" has no NUL before the end
    // Offset 11 equals the image size, so nothing lies there.
    EXPECT_FALSE(image.text(11, &s));
    // Offset 0 means no text, which the optional read accepts.
    EXPECT_TRUE(image.optional_text(0));
    EXPECT_TRUE(image.resource_name(5, &s));    // a stock code may hold a 0 byte
    // The expected value is the four bytes from offset 5, so the 0 byte among them does not end
    // the name.
    EXPECT_EQ(std::string_view("\xFF\x01\x00\x7F", 4), s);
    EXPECT_FALSE(image.resource_name(9, &s));
    const uint8_t cut[] = {0, 0, 0xFF, 0x02, 0x03};
    // Only three bytes follow offset 2 here, one fewer than the name at offset 5 took, and the
    // read fails.
    EXPECT_FALSE(ResourceImage(cut, sizeof cut).resource_name(2, &s));
}

TEST(ResourceImage, FindsALabelInTheThirdTopLevelRecord) {
    Image image;
    std::vector<uint32_t> at = three_windows(image);
    uint32_t found = 0;
    // The search follows the next words from the first-record word, so finding the third label
    // means passing the first two records.
    EXPECT_EQ(ImageStatus::ok, find_top_level(image.view(), "P3$THIRD", &found));
    EXPECT_EQ(at[2], found);
    EXPECT_EQ(ImageStatus::ok, find_top_level(image.view(), "P1$FIRST", &found));
    EXPECT_EQ(at[0], found);
    // A trailing space and a change of case both miss, so labels are compared exactly, byte for
    // byte.
    EXPECT_EQ(ImageStatus::not_found, find_top_level(image.view(), "P3$THIRD ", &found));
    EXPECT_EQ(ImageStatus::not_found, find_top_level(image.view(), "p3$third", &found));
}

TEST(ResourceImage, DamagedTopLevelChainsAreCorrupt) {
    struct Damage {
        const char* name;
        void (*apply)(Image&, const std::vector<uint32_t>&);
    };
    // Each case damages one word of a fresh three-window image; the first two make cycles, so the
    // search has to notice a revisited record rather than go round forever. Word 0x21 of a window
    // record is its label offset, as the last case below also uses.
    const Damage cases[] = {
        {"third links back to the first", [](Image& i, const std::vector<uint32_t>& at) { i.set(at[2] + 1, at[0]); }},
        {"a record links to itself", [](Image& i, const std::vector<uint32_t>& at) { i.set(at[1] + 1, at[1]); }},
        {"next beyond the image", [](Image& i, const std::vector<uint32_t>&) { i.set(i.bytes.size() - 116, 0x7FFFFFF0); }},
        {"next in the lead bytes", [](Image& i, const std::vector<uint32_t>& at) { i.set(at[0] + 1, 1); }},
        {"label beyond the image", [](Image& i, const std::vector<uint32_t>& at) { i.set(at[1] + 0x21, 0xFFFFFFFF); }},
        {"first record cut short", [](Image& i, const std::vector<uint32_t>&) { i.set(kImageStart, i.bytes.size() - 4); }},
    };
    // A fresh image per row, so no damage carries over to the next case.
    for (size_t row = 0; row < std::size(cases); ++row) {
        Image image;
        std::vector<uint32_t> at = three_windows(image);
        cases[row].apply(image, at);
        uint32_t found = 0;
        // The label is in no record, so an intact chain would give not_found; corrupt shows the
        // search met the damage while walking the whole chain.
        EXPECT_EQ(ImageStatus::corrupt, find_top_level(image.view(), "P9$MISSING", &found))
            << "row " << row << ": " << cases[row].name;
    }
    // A label whose text runs to the end of the image without its NUL.
    Image image;
    // Label 0 at first; the label word is pointed below at text with no NUL.
    WindowRecord w = window_record(0);
    uint32_t at = image.record(w);
    image.set(kImageStart, at);
    const char open[] = {'P', '1'};
    // "P1" is added as the last two bytes, so the label runs to the end of the image.
    image.set(at + 0x21, image.add(open, 2));
    uint32_t found = 0;
    // Even the label that would match gives corrupt, so an unterminated label is rejected rather
    // than compared.
    EXPECT_EQ(ImageStatus::corrupt, find_top_level(image.view(), "P1", &found));
}

// A window with a menu bar (a MENU holding a check ITEM), a tool bar with one ENTRY, and
// the controls PROMPT, GROUP { LIST with two USE words }, ENTRY.
struct Structure {
    Image image;
    // Offsets of each record, kept so the tests can compare walk order and parents and damage
    // chosen words.
    uint32_t window, menu_bar, menu, item, tool_bar, tool_entry, prompt, group, list, entry;

    // Children are added before the records that hold them, so each holding word is filled with an
    // offset already known; sibling next words at byte 1 and the first-record word are set
    // afterwards.
    Structure() {
        // The first field is the USE type (slots[3].type reads 10 from decimal_use); the third
        // holds a picture text offset in string_use and kExtraFromAddressList in decimal_use.
        UseDescriptor check_use{6, 4, 0};
        UseDescriptor string_use{18, 20, image.text("@s20")};
        UseDescriptor decimal_use{10, 5, kExtraFromAddressList};
        UseDescriptor long_use{6, 4, 0};

        ItemRecord i{};
        i.header = header(kTypeItem, 2);
        i.use = image.record(check_use);
        i.text = image.text("&Check");
        item = image.record(i);
        MenuRecord m{};
        m.header = header(kTypeMenu, 1);
        m.text = image.text("&File");
        m.first = item;
        menu = image.record(m);
        BarRecord mb{header(kTypeMenuBar, 0), menu};
        menu_bar = image.record(mb);

        EntryRecord te{};
        te.header = header(0x08, 3);
        te.use = image.record(long_use);
        tool_entry = image.record(te);
        BarRecord tb{header(kTypeToolBar, 0), tool_entry};
        tool_bar = image.record(tb);

        PromptRecord p{};
        p.header = header(0x0a, 4);
        p.text = image.text("Destination:");
        prompt = image.record(p);
        // GROUP and LIST have no record type here: zeroed blocks of 0x5c and 0x6e bytes with the
        // header copied to their start.
        uint8_t g[0x5c] = {};
        RecordHeader gh = header(0x0d, 5);
        std::memcpy(g, &gh, sizeof gh);
        group = image.add(g, sizeof g);
        uint8_t l[0x6e] = {};
        RecordHeader lh = header(0x0e, 6);
        std::memcpy(l, &lh, sizeof lh);
        list = image.add(l, sizeof l);
        // The list's two USE words, at 0x15 and 0x19; use_slots reports each as its own slot
        // carrying that word.
        image.set(list + 0x15, image.record(string_use));
        image.set(list + 0x19, image.record(decimal_use));
        // Word 0x58 of the group names its first contained control, which makes the list the
        // group's child rather than a sibling.
        image.set(group + 0x58, list);
        EntryRecord e{};
        e.header = header(0x08, 7);
        e.use = image.record(string_use);
        entry = image.record(e);
        // Control chain prompt, group, entry through the next words at byte 1; the entry's stays
        // 0.
        image.set(prompt + 1, group);
        image.set(group + 1, entry);

        WindowRecord w = window_record(image.text("P1$WINDOW"));
        w.menu_bar = menu_bar;
        w.tool_bar = tool_bar;
        w.first_control = prompt;
        window = image.record(w);
        // The window is added last, so every other record lies before it, which the truncation
        // test below depends on.
        image.set(kImageStart, window);
    }
};

TEST(ResourceImage, WalksInBuildOrderAndListsUseSlots) {
    Structure s;
    std::vector<uint32_t> order;
    std::vector<uint32_t> parents;
    // The window itself is not reported; every record below it is, depth first.
    ASSERT_EQ(ImageStatus::ok, walk_structure(s.image.view(), s.window, [&](const StructureRecord& r) {
        order.push_back(r.offset);
        parents.push_back(r.parent);
    }));
    // Menu bar and its contents first, then the tool bar and its entry, then the controls, with
    // the list right after the group that holds it.
    EXPECT_EQ((std::vector<uint32_t>{s.menu_bar, s.menu, s.item, s.tool_bar, s.tool_entry, s.prompt,
                                     s.group, s.list, s.entry}),
              order);
    // Each parent is the record whose word led to the child: the menu's is the menu bar, the
    // list's is the group, and each bar's and top-level control's is the window.
    EXPECT_EQ((std::vector<uint32_t>{s.window, s.menu_bar, s.menu, s.window, s.tool_bar, s.window,
                                     s.window, s.group, s.window}),
              parents);

    std::vector<UseSlot> slots;
    ASSERT_EQ(ImageStatus::ok, use_slots(s.image.view(), s.window, &slots));
    // Item, tool entry, the list's two words and the entry; the prompt and the group have no USE
    // word.
    ASSERT_EQ(5u, slots.size());
    EXPECT_EQ(s.item, slots[0].record);
    EXPECT_EQ(s.tool_entry, slots[1].record);
    EXPECT_EQ(s.list, slots[2].record);
    EXPECT_EQ(0x15u, slots[2].word);
    // string_use's third field names "@s20", so this slot carries a picture.
    EXPECT_TRUE(slots[2].has_picture);
    EXPECT_EQ("@s20", slots[2].picture);
    EXPECT_EQ(0x19u, slots[3].word);
    EXPECT_EQ(10, slots[3].type);
    EXPECT_EQ(kExtraFromAddressList, slots[3].extra);
    // decimal_use's third field is read as an extra value instead and gives no picture.
    EXPECT_FALSE(slots[3].has_picture);
    EXPECT_EQ(s.entry, slots[4].record);
}

// Every cut of the image leaves the structure corrupt (the window record comes last, so
// each cut takes some of it); the sanitizers see that no cut makes the search or the
// walk read outside what is left.
TEST(ResourceImage, EveryTruncationIsCorruptNotARead) {
    Structure s;
    const std::vector<uint8_t> whole = s.image.bytes;
    for (uint32_t size = 0; size < whole.size(); ++size) {
        // A copy of exactly size bytes, so a read past the cut leaves the vector's storage and the
        // sanitizers report it.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + size);
        ResourceImage image(cut.data(), size);
        uint32_t found = 0;
        // The search may still succeed on some cuts; it is only held to name the window when it
        // does.
        if (find_top_level(image, "P1$WINDOW", &found) == ImageStatus::ok) {
            EXPECT_EQ(s.window, found);
        }
        EXPECT_EQ(ImageStatus::corrupt, check_structure(image, s.window)) << "size " << size;
    }
    // The whole image passes, so every corrupt result above comes from the cut alone.
    EXPECT_EQ(ImageStatus::ok, check_structure(s.image.view(), s.window));
}

TEST(ResourceImage, LoopsAndStrayOffsetsInAStructureAreCorrupt) {
    struct Damage {
        const char* name;
        void (*apply)(Structure&);
    };
    // Each row changes one word of a fresh structure: cycles in the control chain, a container and
    // the key and status lists, words naming a record of the wrong kind, and offsets or texts that
    // leave the image.
    const Damage cases[] = {
        {"control chain loops", [](Structure& s) { s.image.set(s.entry + 1, s.prompt); }},
        {"container holds itself", [](Structure& s) { s.image.set(s.group + 0x58, s.group); }},
        {"menu holds its bar", [](Structure& s) { s.image.set(s.menu + 0x59, s.menu); }},
        {"key list loops", [](Structure& s) {
             // A key node whose next word at +4 points at itself, hooked into the entry at word
             // 0x29 + 16.
             KeyNode k{0x22, 0};
             uint32_t at = s.image.record(k);
             s.image.set(at + 4, at);
             s.image.set(s.entry + 0x29 + 16, at);
         }},
        {"status zones loop", [](Structure& s) {
             // The same self-loop for a status node, hooked into the window's word 0x6a.
             StatusNode z{-1, 0};
             uint32_t at = s.image.record(z);
             s.image.set(at + 4, at);
             s.image.set(s.window + 0x6a, at);
         }},
        {"menu-bar word names a control", [](Structure& s) { s.image.set(s.window + 0x5e, s.prompt); }},
        {"use descriptor beyond the image", [](Structure& s) { s.image.set(s.entry + 0x15, 0x00FFFFFF); }},
        {"picture beyond the image", [](Structure& s) {
             // A well-formed descriptor whose picture offset lies outside the image.
             UseDescriptor u{18, 20, 0x00FFFFFF};
             s.image.set(s.entry + 0x15, s.image.record(u));
         }},
        {"text without a NUL", [](Structure& s) {
             // The offset is taken before the push, so the prompt's text word at 0x29 names the
             // single 'x' that ends the image.
             s.image.set(s.prompt + 0x29, static_cast<uint32_t>(s.image.bytes.size()));
             s.image.bytes.push_back('x');
         }},
        {"font beyond the image", [](Structure& s) { s.image.set(s.window + 0x25, 0x10000); }},
        {"window word names a control", [](Structure& s) { s.image.bytes[s.window] = 0x09; }},
    };
    // Each row builds its own Structure, so a case's damage is the only one checked.
    for (size_t row = 0; row < std::size(cases); ++row) {
        Structure s;
        cases[row].apply(s);
        EXPECT_EQ(ImageStatus::corrupt, check_structure(s.image.view(), s.window))
            << "row " << row << ": " << cases[row].name;
    }
}

TEST(ResourceImage, UnknownControlCodesAreSkippedOnTheirHeader) {
    Image image;
    // A record of an unknown code holding only its header, chained as the window's first control.
    RecordHeader unknown = header(0x30, 9);
    uint32_t control = image.record(unknown);     // 21 bytes, nothing more
    WindowRecord w = window_record(image.text("W"));
    w.first_control = control;
    uint32_t at = image.record(w);
    std::vector<StructureRecord> seen;
    ASSERT_EQ(ImageStatus::ok, walk_structure(image.view(), at, [&](const StructureRecord& r) { seen.push_back(r); }));
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(0x30, seen[0].type);
    // No layout exists for code 0x30, so layout is null while type still carries the code and the
    // walk still returns ok.
    EXPECT_EQ(nullptr, seen[0].layout);
}

TEST(ResourceImage, LayoutTable) {
    size_t count = 0;
    // Returns the table and writes its entry count.
    const RecordLayout* all = record_layouts(&count);
    ASSERT_NE(nullptr, all);
    EXPECT_EQ(31u, count);
    EXPECT_STREQ("TslEdit", control_layout(0x10)->window_class);
    // Menu codes have no control layout, and 0x18 has none either.
    EXPECT_EQ(nullptr, control_layout(kTypeMenu));
    EXPECT_EQ(nullptr, control_layout(0x18));
    // menu_entry_layout gives the menu layout for code 0x09 and the item layout for kTypeItem.
    EXPECT_EQ(kTypeMenu, menu_entry_layout(0x09).code);
    EXPECT_EQ(kTypeItem, menu_entry_layout(kTypeItem).code);
}
