// wrc_test.cpp - the window-record tool: text -> image -> text round trips for every
// record kind, the application's window read back through the runtime's reader, the
// compiler's complaints, and the program itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "window/resources/resource_image.h"
#include "window_text.h"

using namespace t60;

namespace {

// Tests the window-record tool end to end. Texts are compiled with parse_text and build_resource,
// printed back with read_resource and print_text, and compared both as text and as bytes. Compiled
// resources are also laid out by Base the way the runtime lays them out, then inspected through
// the runtime's ResourceImage reader, layout table and record structs, so compiler and runtime are
// checked against one layout. Other tests feed in bad text and damaged resources and match the
// Failure messages, and the last runs the built program through std::system; source reads files
// under T60_SOURCE_ROOT and flags one it cannot open without stopping the test.
std::string source(const std::string& relative) {
    std::ifstream in(std::string(T60_SOURCE_ROOT) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << relative;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A compiled resource made into a dump base, as the runtime makes it.
struct Base {
    // The dump base, sized by the size that resource_key reports for this resource.
    std::vector<uint8_t> bytes;
    // resource_key supplies the size the base needs, and fill_dump_base then fills that many bytes
    // from the whole resource, key included. If the key check fails, the test is marked failed but
    // construction still goes on.
    explicit Base(const std::vector<uint8_t>& resource) {
        std::string_view key;
        uint32_t size = 0;
        EXPECT_TRUE(resource_key(resource.data(), static_cast<uint32_t>(resource.size()), &key, &size));
        bytes.resize(size);
        fill_dump_base(bytes.data(), size, resource.data(), static_cast<uint32_t>(resource.size()));
    }
    // A ResourceImage is built over bytes on every call, so each accessor reads the current base.
    ResourceImage image() const { return ResourceImage(bytes.data(), static_cast<uint32_t>(bytes.size())); }
    template <class T>
    T at(uint32_t offset) const {
        T value{};
        EXPECT_TRUE(image().read(offset, &value)) << offset;
        return value;
    }
    std::string text(uint32_t offset) const {
        std::string_view s;
        return image().text(offset, &s) ? std::string(s) : std::string("<none>");
    }
};

// Compiles in memory, with no files; parse and build failures come out as wrc::Failure exceptions.
std::vector<uint8_t> compile(const std::string& text) { return wrc::build_resource(wrc::parse_text(text)); }

std::string decompile(const std::vector<uint8_t>& resource) {
    return wrc::print_text(wrc::read_resource(resource.data(), resource.size()));
}

// A window holding the records that the sample has not: an empty title, a font without
// a typeface and with every value given, a MENU entry with another type code, a report
// without fields, and reserved bytes in each kind of place.
const char kVariants[] =
    "module \"NoDollar\"\n"
    "\n"
    "WINDOW \"W\"\n"
    "  units mm\n"
    "  title \"\"\n"
    "  font none 12 0x0 100\n"
    "  string2 \"\\x01\\\"\\\\\\xE9\"\n"
    "  word 0x7\n"
    "  bytes 0x9 01 00 02\n"
    "  bytes 0x2D 09\n"
    "  bytes 0x56 FF\n"
    "  MENUBAR 5 \"?BAR\"\n"
    "    attributes 0x8\n"
    "    bytes 0x1 01\n"
    "    MENU\n"
    "      type 0x9\n"
    "      use STRING 4 picture \"\"\n"
    "      ITEM 7\n"
    "        use 99 3 7\n"
    "        bytes 0x45 01\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "  BUTTON 0 \"?ZERO\"\n"
    "    at -5 0 0 0\n"
    "  end\n"
    "  CONTROL 0x13\n"
    "  end\n"
    "end\n"
    "\n"
    "REPORT\n"
    "end\n"
    "\n"
    "WINDOW \"third\"\n"
    "  IMAGE 1\n"
    "    text \"\\xFF\\x02\\x00\\x7F\"\n"
    "  end\n"
    "end\n";

}  // namespace

// Text in the printed form compiles to an image that prints as the same text, and that
// text compiles to the same bytes again.
TEST(WindowText, TextImageTextIsTheIdentity) {
    // Each text must already be in exactly the printed form, spacing and final newline included,
    // because the first check compares strings verbatim.
    const std::string texts[] = {source("tests/window/sample.wnd"), source("tests/window/download_dictations.wnd"),
                                 kVariants};
    for (size_t row = 0; row < std::size(texts); ++row) {
        // Two checks per row: text to image to text gives the same text, and recompiling that text
        // gives the same bytes.
        const std::vector<uint8_t> resource = compile(texts[row]);
        const std::string printed = decompile(resource);
        EXPECT_EQ(texts[row], printed) << "row " << row;
        EXPECT_EQ(resource, compile(printed)) << "row " << row;
    }
}

// Every kind of the layout table, with every field it has, survives the round trip.
TEST(WindowText, SampleHoldsEveryKind) {
    const std::string sample = source("tests/window/sample.wnd");
    size_t count = 0;
    const RecordLayout* layouts = record_layouts(&count);
    for (size_t i = 0; i < count; ++i) {
        // A kind counts as present when its type name opens a line indented by two spaces and is
        // followed by a space or a line end.
        const std::string opening = std::string(layouts[i].type_name);
        EXPECT_TRUE(sample.find("  " + opening + " ") != std::string::npos ||
                    sample.find("  " + opening + "\n") != std::string::npos)
            << opening;
    }
    // These three openings are checked by a plain search anywhere in the sample.
    for (const char* kind : {"WINDOW", "REPORT", "CONTROL 0x"}) EXPECT_NE(std::string::npos, sample.find(kind)) << kind;
}

// The compiler writes the layout the runtime reads: the application's window decodes,
// through the runtime's reader and record structs, to the values the program relies on.
TEST(WindowText, ApplicationWindowDecodesAsTheProgramExpects) {
    const std::vector<uint8_t> resource = compile(source("tests/window/download_dictations.wnd"));
    // The resource begins with its NUL-terminated key, so reading it as a C string stops at the
    // NUL before the image.
    ASSERT_EQ("VoxFetch$VoxFe001", std::string(reinterpret_cast<const char*>(resource.data())));
    EXPECT_EQ("VOXFE001_RSC", wrc::resource_name("VoxFetch$VoxFe001"));
    Base base(resource);
    uint32_t at = 0;
    // The window is found by its label in the top-level chain, and check_structure must accept it
    // before any field is read.
    ASSERT_EQ(ImageStatus::ok, find_top_level(base.image(), "P1$WINDOW", &at));
    ASSERT_EQ(ImageStatus::ok, check_structure(base.image(), at));
    const WindowRecord w = base.at<WindowRecord>(at);
    EXPECT_EQ(kTypeWindow, +w.type);
    EXPECT_EQ(0u, +w.next);
    EXPECT_EQ(0x800u, +w.attributes);
    EXPECT_EQ(0x2060u, +w.attributes2);
    // kNotGiven in x and y means the text gives no position for the window, while the size is
    // given.
    EXPECT_EQ(kNotGiven, +w.position.x);
    EXPECT_EQ(kNotGiven, +w.position.y);
    EXPECT_EQ(409, +w.position.width);
    EXPECT_EQ(64, +w.position.height);
    EXPECT_EQ("Download Dictations", base.text(w.title));
    EXPECT_EQ("KITE.ICO", base.text(w.icon));
    const FontRecord font = base.at<FontRecord>(w.font);
    EXPECT_EQ("MS Sans Serif", base.text(font.typeface));
    // The typeface text starts 16 bytes after the font record's own offset.
    EXPECT_EQ(w.font + 16, +font.typeface);
    EXPECT_EQ(8u, +font.points);
    EXPECT_EQ(kFontNotGiven, +font.colour);
    EXPECT_EQ(400u, +font.style);
    EXPECT_EQ(0u, +w.timer);
    EXPECT_EQ(0u, +w.menu_bar);
    EXPECT_EQ(0u, +w.status);

    // Expected values for one control, listed in chain order.
    struct Control {
        uint8_t type;
        const char* label;
        int32_t x, y, width, height;
        const char* text;
    };
    // The chain is not screen order: the source path rows at y 8 follow the destination rows at y
    // 24. Prompts leave width and height as kNotGiven, and each control's feq is its chain
    // position plus one.
    const Control expected[] = {
        {0x0a, "?LOC:TARGETPATH:PROMPT", 8, 24, kNotGiven, kNotGiven, "Destination:"},
        {0x08, "?LOC:TARGETPATH", 52, 24, 305, 10, "s200"},
        {0x09, "?BUTTON4", 360, 22, 40, 14, "&Download"},
        {0x0a, "?LOC:SOURCEPATH:PROMPT", 8, 8, kNotGiven, kNotGiven, "Source Path:"},
        {0x08, "?LOC:SOURCEPATH:2", 52, 8, 305, 10, "s200"},
        {0x09, "?OKBUTTON", 320, 44, 40, 14, "&OK"},
        {0x09, "?CANCELBUTTON", 364, 44, 40, 14, "&Close"},
    };
    uint32_t control = w.first_control;
    for (size_t row = 0; row < std::size(expected); ++row) {
        ASSERT_NE(0u, control) << "row " << row;
        const Control& e = expected[row];
        const RecordHeader h = base.at<RecordHeader>(control);
        // control_layout gives the type's offsets of its position block and of its text and
        // picture fields; a null layout would mean an unknown control type.
        const RecordLayout* l = control_layout(h.type);
        ASSERT_NE(nullptr, l);
        EXPECT_EQ(e.type, +h.type) << "row " << row;
        EXPECT_EQ(row + 1, +h.feq) << "row " << row;
        EXPECT_EQ(e.label, base.text(h.use_label)) << "row " << row;
        const PositionBlock p = base.at<PositionBlock>(control + l->position);
        EXPECT_EQ(e.x, +p.x) << "row " << row;
        EXPECT_EQ(e.y, +p.y) << "row " << row;
        EXPECT_EQ(e.width, +p.width) << "row " << row;
        EXPECT_EQ(e.height, +p.height) << "row " << row;
        // When the layout's text offset is 0 the picture field is read instead, so each row's
        // expected string is whichever of the two its type holds.
        const uint32_t text = base.at<uint32_t>(control + (l->text ? l->text : l->picture));
        EXPECT_EQ(e.text, base.text(text)) << "row " << row;
        control = h.next;
    }
    // After the seventh control the chain must end with a next of 0.
    EXPECT_EQ(0u, control);
    // The OK button: attribute 0x400 and the flag byte at 0x5c; Close: attribute 0x4.
    uint32_t button = w.first_control;
    // Five steps from the first control reach the sixth in the chain, the OK button.
    for (int i = 0; i < 5; ++i) button = base.at<RecordHeader>(button).next;
    EXPECT_EQ(0x400u, +base.at<ButtonRecord>(button).header.attributes);
    EXPECT_EQ(1, +base.at<ButtonRecord>(button).flag);
    button = base.at<RecordHeader>(button).next;
    EXPECT_EQ(0x4u, +base.at<ButtonRecord>(button).header.attributes);
    EXPECT_EQ(0, +base.at<ButtonRecord>(button).flag);

    std::vector<UseSlot> slots;
    // use_slots collects the window's use slots; there must be exactly two, and only the first is
    // checked in detail.
    ASSERT_EQ(ImageStatus::ok, use_slots(base.image(), at, &slots));
    ASSERT_EQ(2u, slots.size());
    EXPECT_EQ(18, slots[0].type);
    EXPECT_EQ(200u, slots[0].size);
    EXPECT_FALSE(slots[0].has_picture);
}

// The search walks the top-level chain: a label in the third record is found past the
// other two, and a key without "$" names the resource after all of it.
TEST(WindowText, TopLevelChainAndResourceName) {
    const std::vector<uint8_t> resource = compile(kVariants);
    EXPECT_EQ("NODOLLAR_RSC", wrc::resource_name("NoDollar"));
    // The name is what follows the first $, uppercased, plus _RSC, so a$sf$x gives SF$X_RSC; a key
    // without $ is used whole, as NoDollar gives NODOLLAR_RSC.
    EXPECT_EQ("SF$X_RSC", wrc::resource_name("a$sf$x"));
    Base base(resource);
    uint32_t first = 0, third = 0;
    ASSERT_EQ(ImageStatus::ok, find_top_level(base.image(), "W", &first));
    ASSERT_EQ(ImageStatus::ok, find_top_level(base.image(), "third", &third));
    // The report has no label to search by, so it is reached through the first window's next link.
    const uint32_t second = base.at<WindowRecord>(first).next;
    EXPECT_EQ(kTypeReport, base.at<uint8_t>(second));
    // The report holds its type byte at offset 0 and its next link at offset 1, which must point
    // at the third window.
    EXPECT_EQ(third, base.at<uint32_t>(second + 1));
    EXPECT_EQ(ImageStatus::ok, check_structure(base.image(), second));
    EXPECT_EQ(ImageStatus::ok, check_structure(base.image(), third));
}

// Each case pairs a bad text with the start of the message it must produce, showing the line a
// complaint names: an empty text has no line, a missing end is reported at the record's opening
// line, and a repeat is reported where it repeats.
TEST(WindowText, CompilerComplaintsNameTheLine) {
    struct Bad {
        const char* text;
        const char* message;
    };
    const Bad cases[] = {
        {"", "the text is empty"},
        {"WINDOW \"W\"\nend\n", "line 1: the text begins with module"},
        {"module \"M\"\nWINDOW \"W\"\n", "line 2: no end for this WINDOW"},
        {"module \"M\"\nWINDOW \"W\"\n  title \"a\n", "line 3: a string is not closed"},
        {"module \"M\"\nWINDOW \"W\"\n  title \"\\q\"\nend\n", "line 3: unknown escape"},
        {"module \"M\"\nWINDOW \"W\"\n  title \"a\"\n  title \"b\"\nend\n", "line 4: title is given twice"},
        {"module \"M\"\nWINDOW \"W\"\n  colour 3\nend\n", "line 3: WINDOW has no field colour"},
        {"module \"M\"\nWINDOW \"W\"\n  at 1 2 3\nend\n", "line 3: missing four numbers"},
        {"module \"M\"\nWINDOW \"W\"\n  at 1 2 3 x\nend\n", "line 3: expected a position, found x"},
        {"module \"M\"\nWINDOW \"W\"\n  attributes 0x100\nend\n", "line 3: attributes cannot hold the unit bits"},
        {"module \"M\"\nWINDOW \"W\"\n  units inches\nend\n", "line 3: units are mm, thousandths or points"},
        {"module \"M\"\nWINDOW \"W\"\n  bytes 0x5 01\nend\n", "line 3: byte 0x5 belongs to a named part"},
        {"module \"M\"\nWINDOW \"W\"\n  bytes 0x74 01 02\nend\n", "line 3: byte 0x75 lies past the record's end"},
        {"module \"M\"\nWINDOW \"W\"\n  bytes 0x73 1\nend\n", "line 3: bytes are two hexadecimal digits"},
        {"module \"M\"\nWINDOW \"W\"\n  icon \"\\xFF\\x02\"\nend\n", "line 3: a stock code is four bytes"},
        {"module \"M\"\nWINDOW \"W\"\n  title \"a\\x00b\"\nend\n", "line 3: a string cannot hold \\x00"},
        {"module \"M\"\nWINDOW \"W\"\n  ITEM 1\n  end\nend\n", "line 3: ITEM cannot stand inside WINDOW"},
        {"module \"M\"\nWINDOW \"W\"\n  MENUBAR\n  end\n  MENUBAR\n  end\nend\n", "line 5: a window has one MENUBAR"},
        {"module \"M\"\nWINDOW \"W\"\n  CONTROL 0x9\n  end\nend\n", "line 3: code 0x9 is written as BUTTON"},
        {"module \"M\"\nWINDOW \"W\"\n  ENTRY 1\n    use STRING 4 7\n  end\nend\n", "line 4: a string's extra is picture"},
        {"module \"M\"\nWINDOW \"W\"\n  ENTRY 1\n    use NUMBER 4\n  end\nend\n", "line 4: expected a type name or code"},
        {"module \"M\"\nWINDOW \"W\"\n  ENTRY 1 \"?E\" 3\n  end\nend\n", "line 3: unexpected 3"},
        {"module \"M\"\nWINDOW \"W\"\n  BUTTON 1\n    at 0 0 0 0\n    use LONG 4\n  end\nend\n", "line 5: BUTTON has no field use"},
        {"module \"M\"\nWINDOW \"W\"\n  MENUBAR\n    MENU\n      type 0x14\n    end\n  end\nend\n", "line 5: a MENU's type"},
        {"module \"M\"\nWINDOW \"W\"\n  timer 4294967296\nend\n", "line 3: expected a number, found 4294967296"},
        {"module \"M\"\nWINDOW \"W\"\nend\nPROMPT 1\nend\n", "line 4: expected WINDOW or REPORT"},
        {"module \"M\"\nREPORT \"R\"\n  timer 5\nend\n", "line 3: REPORT has no field timer"},
    };
    // The expected message must sit at position 0 of the thrown message, so it is a prefix; a text
    // that parses leaves (none) and fails the row.
    for (size_t row = 0; row < std::size(cases); ++row) {
        std::string message = "(none)";
        try {
            wrc::parse_text(cases[row].text);
        } catch (const wrc::Failure& e) {
            message = e.what();
        }
        EXPECT_EQ(0u, message.find(cases[row].message)) << "row " << row << ": expected \"" << cases[row].message
                                                       << "\", got \"" << message << "\"";
    }
}

TEST(WindowText, DecompilerRefusesDamagedResources) {
    std::vector<uint8_t> resource = compile(source("tests/window/download_dictations.wnd"));
    // The image starts right after the key and its NUL, so this is the offset of image byte 0
    // within the resource.
    const size_t image = std::string("VoxFetch$VoxFe001").size() + 1;
    struct Damage {
        const char* name;
        size_t keep;            // bytes kept
        const char* message;
    };
    // Each cut keeps the first keep bytes: 5 ends inside the key, so no NUL is found, and image +
    // 2 leaves two image bytes, too few for the first-record word.
    const Damage cases[] = {
        {"no key", 5, "the resource does not begin with a NUL-terminated key"},
        {"no first word", image + 2, "the image has no first-record word"},
        {"last control cut", resource.size() - 1, "the structure is damaged"},
        {"window cut", image + 6 + 100, "the structure is damaged"},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        // Each case works on a truncated copy, so the full resource stays intact for the
        // corruption test below.
        std::vector<uint8_t> cut(resource.begin(), resource.begin() + cases[row].keep);
        std::string message = "(none)";
        try {
            wrc::read_resource(cut.data(), cut.size());
        } catch (const wrc::Failure& e) {
            message = e.what();
        }
        // Unlike the compiler's complaints, here the message may appear anywhere in the thrown
        // text.
        EXPECT_NE(std::string::npos, message.find(cases[row].message)) << "row " << row << " " << cases[row].name << ": " << message;
    }
    // The last control's text moved past the image's end.
    Base base(resource);
    uint32_t window = 0;
    ASSERT_EQ(ImageStatus::ok, find_top_level(base.image(), "P1$WINDOW", &window));
    // Follows next links from the first control until a control whose next is 0.
    uint32_t last = base.at<WindowRecord>(window).first_control;
    while (base.at<RecordHeader>(last).next) last = base.at<RecordHeader>(last).next;
    const uint32_t bad = 0x7FFF0000;
    // The Base was already built, so only the resource copy changes; adding image turns an image
    // offset into a resource offset.
    std::memcpy(&resource[last + 0x45 - 2 + image], &bad, 4);
    try {
        wrc::read_resource(resource.data(), resource.size());
        // Reaching this line means read_resource accepted the corrupted offset.
        ADD_FAILURE() << "a damaged structure was read";
    } catch (const wrc::Failure& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find("the structure is damaged")) << e.what();
    }
}

// The program: compile writes the resource and its resource script; decompile --expect
// passes on the same text and names the first differing line otherwise.
TEST(WindowText, Program) {
    const std::string folder = ::testing::TempDir();
    const std::string bin = folder + "wrc_sample.bin";
    const std::string rc = folder + "wrc_sample.rc";
    const std::string sample = std::string(T60_SOURCE_ROOT) + "/tests/window/sample.wnd";
    const std::string program = T60_WRC_PROGRAM;
    // Compiles the sample into a resource and a script in the test's temporary folder and expects
    // exit 0.
    ASSERT_EQ(0, std::system((program + " compile " + sample + " " + bin + " " + rc).c_str()));
    std::ifstream script(rc);
    const std::string rc_text((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
    // The script must name the resource SAMPLE_RSC with type DABDUMP and the resource path quoted,
    // ending with a newline.
    EXPECT_NE(std::string::npos, rc_text.find("\"SAMPLE_RSC\" DABDUMP \"" + bin + "\"\n")) << rc_text;
    EXPECT_EQ(0, std::system((program + " decompile " + bin + " --expect " + sample).c_str()));
    const std::string other = folder + "wrc_other.wnd";
    // A text with only a module line differs from the sample right after its first line.
    std::ofstream(other) << "module \"WindowTests$Sample\"\n";
    // std::system returns the wait status, where on POSIX exit code 1 appears as 1 << 8; stderr is
    // silenced to keep test output clean.
    EXPECT_EQ(1 << 8, std::system((program + " decompile " + bin + " --expect " + other + " 2>/dev/null").c_str()));
    // Appending x names a file that does not exist, so reading it fails and the program exits 1.
    EXPECT_EQ(1 << 8, std::system((program + " compile " + other + "x " + bin + " 2>/dev/null").c_str()));
    // With no arguments neither verb matches, so the usage text is printed and the exit code is 2.
    EXPECT_EQ(2 << 8, std::system((program + " 2>/dev/null").c_str()));
}
