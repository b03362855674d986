// window_resources_test.cpp - window objects, the search for their structures across the
// process's modules, the dump base, resources of the current resource module, binding
// of USE variables, and the runtime errors of missing, damaged and short structures.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/dialog_answerer.h"
#include "support/window_seams.h"
#include "t60runx.h"

using t60test::DialogAnswerer;
using t60test::executable_folder;
using t60test::run_program;

namespace {

uint32_t word_at(uint32_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, dumpbase + offset, 4);
    return value;
}
std::string text_at(uint32_t offset) { return reinterpret_cast<const char*>(dumpbase + offset); }

// The record of a structure, through the dump base it was copied to.
int locate(const char* key, const char* label) {
    TslWindow* window = nullptr;
    Tsl$pwopen(&window, key, label, nullptr);
    return t60_internal_locate_window(window);
}
std::string title_of(int record) { return text_at(word_at(record + 0x29)); }

std::string resource_text(const char* name, const char* type) {
    uint32_t size = 0xDEAD;
    const char* data = static_cast<const char*>(WslUtil$LoadNamedResource(name, type, &size));
    return data ? std::string(data, size) : "(none, size " + std::to_string(size) + ")";
}

void set_threading(const char* value) {
    Tsl$PushLong(31243);
    Tsl$PushString(value, 1);
    Tsl$SetPropS(0, 0, -1);
}

}  // namespace

TEST(WindowObjects, EachOpenMakesItsKind) {
    TslWindow* w[4] = {};
    Tsl$pwopen(&w[0], "K$M", "L", nullptr);
    Tsl$pmopen(&w[1], "K$M", "L", nullptr);
    Tsl$paopen(&w[2], "K$M", "L", nullptr);
    Tsl$propen(&w[3], "K$M", "L", nullptr);
    for (int kind = 0; kind < 4; ++kind) EXPECT_EQ(kind, t60_internal_window_kind(w[kind])) << kind;
    // Without threading the process has no MDI frame: MDI children and APPLICATION
    // frames are made as plain windows.
    set_threading("0");
    Tsl$pmopen(&w[1], "K$M", "L", nullptr);
    Tsl$paopen(&w[2], "K$M", "L", nullptr);
    Tsl$propen(&w[3], "K$M", "L", nullptr);
    set_threading("1");
    EXPECT_EQ(0, t60_internal_window_kind(w[1]));
    EXPECT_EQ(0, t60_internal_window_kind(w[2]));
    EXPECT_EQ(3, t60_internal_window_kind(w[3]));
}

// Every kind of object finds its structure, and binds its variables, the same way.
TEST(WindowObjects, EveryOpenLocatesAndBinds) {
    void (*const opens[])(TslWindow**, const char*, const char*, ...) = {Tsl$pwopen, Tsl$pmopen, Tsl$paopen, Tsl$propen};
    for (size_t row = 0; row < std::size(opens); ++row) {
        char text[200];
        TslWindow* window = nullptr;
        opens[row](&window, "VoxFetch$VoxFe001", "P1$WINDOW", text, text + 100, nullptr);
        const int record = t60_internal_locate_window(window);
        ASSERT_GT(record, 0) << "row " << row;
        EXPECT_EQ("P1$WINDOW", text_at(word_at(record + 0x21))) << "row " << row;
        TslUfo* objects[2] = {};
        ASSERT_EQ(2, t60_internal_bind_window(window, objects, 2)) << "row " << row;
        EXPECT_EQ(text, Tsl$AddressUfo(objects[0])) << "row " << row;
        EXPECT_EQ(text + 100, Tsl$AddressUfo(objects[1])) << "row " << row;
        for (TslUfo* object : objects) Tsl$FreeUfo(object);
    }
}

TEST(WindowResources, FoundStructuresAreReadFromTheDumpBase) {
    const int record = locate("VoxFetch$VoxFe001", "P1$WINDOW");
    ASSERT_GT(record, 0);
    EXPECT_EQ(0, dumpbase[0]);
    EXPECT_EQ(0, dumpbase[1]);
    EXPECT_EQ(0x19, dumpbase[record]);
    EXPECT_EQ("P1$WINDOW", text_at(word_at(record + 0x21)));
    EXPECT_EQ("Download Dictations", title_of(record));
    EXPECT_EQ("KITE.ICO", text_at(word_at(record + 0x3a)));
    // The block of an earlier search stays where it was.
    const uint8_t* earlier = dumpbase;
    ASSERT_GT(locate("NoDollar", "P1$PLAIN"), 0);
    EXPECT_NE(earlier, dumpbase);
    uint32_t title = 0;
    std::memcpy(&title, earlier + record + 0x29, 4);
    EXPECT_STREQ("Download Dictations", reinterpret_cast<const char*>(earlier) + title);
}

// A key without "$" names the resource after all of it: "NoDollar" is NODOLLAR_RSC.
TEST(WindowResources, KeyWithoutDollar) {
    const int record = locate("NoDollar", "P1$PLAIN");
    ASSERT_GT(record, 0);
    EXPECT_EQ("Plain", title_of(record));
}

TEST(WindowResources, LabelInTheThirdTopLevelRecord) {
    const int third = locate("WindowTests$Search", "P3$THIRD");
    ASSERT_GT(third, 0);
    EXPECT_EQ("Third", title_of(third));
    const uint32_t first = word_at(2);
    EXPECT_EQ("First", title_of(first));
    EXPECT_EQ("Second", title_of(word_at(first + 1)));
    EXPECT_EQ(static_cast<uint32_t>(third), word_at(word_at(first + 1) + 1));
}

// The program's SHARED_RSC belongs to the key Other$Shared; the library's resource of the
// same name, to WindowTests$Shared, is found past it. The module a structure is found in
// becomes the one whose resources are looked up by name.
TEST(WindowResources, ResourceOfAnotherKeyIsPassedOver) {
    int record = locate("Other$Shared", "P1$SHARED");
    ASSERT_GT(record, 0);
    EXPECT_EQ("In the program", title_of(record));
    EXPECT_EQ("program kite", resource_text("~kite.ico", MAKEINTRESOURCEA(10)));

    HMODULE library = LoadLibraryA((executable_folder() + "window_module.dll").c_str());
    ASSERT_NE(nullptr, library) << GetLastError();
    record = locate("WindowTests$Shared", "P1$SHARED");
    ASSERT_GT(record, 0);
    EXPECT_EQ("In the library", title_of(record));
    EXPECT_EQ("library kite", resource_text("~kite.ico", MAKEINTRESOURCEA(10)));

    record = locate("Other$Shared", "P1$SHARED");
    EXPECT_EQ("program kite", resource_text("~kite.ico", MAKEINTRESOURCEA(10)));
    FreeLibrary(library);
}

TEST(WindowResources, LoadNamedResourceNames) {
    ASSERT_GT(locate("NoDollar", "P1$PLAIN"), 0);
    struct Case {
        const char* name;
        const char* type;
        const char* expected;
    };
    const Case cases[] = {
        {"~kite.ico", MAKEINTRESOURCEA(10), "program kite"},
        {"KITE.ICO", MAKEINTRESOURCEA(10), "program kite"},
        {"Kite_Ico", MAKEINTRESOURCEA(10), "program kite"},
        {"~~kite.ico", MAKEINTRESOURCEA(10), "(none, size 0)"},
        {"kite.ic", MAKEINTRESOURCEA(10), "(none, size 0)"},
        {"kite.ico", MAKEINTRESOURCEA(3), "(none, size 0)"},
        {MAKEINTRESOURCEA(7), MAKEINTRESOURCEA(10), "seven"},
    };
    for (size_t row = 0; row < std::size(cases); ++row)
        EXPECT_EQ(cases[row].expected, resource_text(cases[row].name, cases[row].type)) << "row " << row;
    // A resource type by name: the module's own window resource begins with its key.
    EXPECT_EQ(std::string("NoDollar\0", 9), resource_text("nodollar.rsc", "DABDUMP").substr(0, 9));
    uint32_t* no_size = nullptr;
    EXPECT_NE(nullptr, WslUtil$LoadNamedResource("kite.ico", MAKEINTRESOURCEA(10), no_size));
    WslUtil$FreeResourcePtr(nullptr);
}

// The sample holds one control of each kind; its USE variables take the addresses in
// record order: the menu's check item, the tool bar's entry, then the controls, a
// container's children after it, a list's second descriptor after its first.
TEST(WindowResources, UseVariablesBindInRecordOrder) {
    int32_t menu_check = 0, tool_time = 0, count = 0, date = 0;
    char entry[12], note_text[100], group[12];
    uint8_t option[10], flag = 0, amount[5], pamount[4], combo[4];
    char* note = note_text;
    int32_t pamount_places = 1;
    int16_t list_short = 0;
    double real = 0;
    uint16_t progress = 0;
    uint32_t sheet = 0;
    TslWindow* window = nullptr;
    Tsl$pwopen(&window, "WindowTests$Sample", "P1$SAMPLE", &menu_check, &tool_time, &count, entry, option, &flag,
               amount, &note, pamount, &pamount_places, &list_short, combo, &real, group, &date, &progress, &sheet,
               nullptr);
    TslUfo* objects[20] = {};
    ASSERT_EQ(16, t60_internal_bind_window(window, objects, 20));

    // Each object is assigned 7 and must have written these bytes over its variable.
    struct Row {
        const char* kind;
        const void* address;
        int size;
        std::string bytes;
    };
    const std::string seven("\x07\x00\x00\x00", 4);
    const Row rows[] = {
        {"ITEM LONG", &menu_check, 4, seven},
        {"tool bar ENTRY TIME", &tool_time, 4, seven},
        {"STRSTRING LONG", &count, 4, seven},
        {"ENTRY STRING through @n12.2", entry, 12, "        7.00"},
        {"OPTION PSTRING", option, 10, std::string("\x01" "7", 2)},
        {"CHECK BYTE", &flag, 1, "\x07"},
        {"SPIN DECIMAL(5 bytes, 2 places)", amount, 5, std::string("\x00\x00\x00\x07\x00", 5)},
        {"TEXT through a pointer", note_text, 100, "7" + std::string(99, ' ')},
        {"LIST PDECIMAL, places from the list", pamount, 4, std::string("\x00\x00\x07\x0F", 4)},
        {"LIST second SHORT", &list_short, 2, std::string("\x07\x00", 2)},
        {"COMBO CSTRING through @n3", combo, 3, "  7"},
        {"VBX REAL", &real, 8, std::string("\x00\x00\x00\x00\x00\x00\x1C\x40", 8)},
        {"DROPLIST GROUP", group, 12, "7" + std::string(11, ' ')},
        {"DROPCOMBO DATE", &date, 4, seven},
        {"PROGRESS USHORT", &progress, 2, std::string("\x07\x00", 2)},
        {"SHEET ULONG", &sheet, 4, seven},
    };
    for (size_t row = 0; row < std::size(rows); ++row) {
        const Row& r = rows[row];
        EXPECT_EQ(r.address, Tsl$AddressUfo(objects[row])) << "row " << row << " " << r.kind;
        EXPECT_EQ(r.size, Tsl$SizeUfo(objects[row])) << "row " << row << " " << r.kind;
        Tsl$AssignLong2Ufo(objects[row], 7);
        EXPECT_EQ(r.bytes, std::string(static_cast<const char*>(r.address), r.bytes.size())) << "row " << row << " " << r.kind;
        EXPECT_EQ(7, Tsl$Ufo2Long(objects[row])) << "row " << row << " " << r.kind;
        Tsl$FreeUfo(objects[row]);
    }
}

struct Failing {
    const char* scenario;
    const char* text;
};

TEST(WindowResources, MissingDamagedAndShortStructuresEndInRuntimeErrors) {
    const Failing cases[] = {
        {"missing", "Internal error 02"},
        {"cut", "Internal error 02"},
        {"loop", "Internal error 02"},
        {"chain", "Internal error 02"},
        {"short", "Internal error 01"},
    };
    const std::string program = executable_folder() + "window_resource_program.exe";
    for (const Failing& c : cases) {
        DWORD pid = 0;
        HANDLE process = nullptr;
        ASSERT_EQ(0, run_program("\"" + program + "\" " + c.scenario, 0, &pid, &process));
        DialogAnswerer answer(IDNO, pid);
        EXPECT_TRUE(answer.wait()) << c.scenario;
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 30000)) << c.scenario;
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        CloseHandle(process);
        EXPECT_EQ(2u, code) << c.scenario;
        EXPECT_EQ("Runtime error", answer.seen().caption) << c.scenario;
        EXPECT_EQ(std::string(c.text) + "\nDo you want to GPF?", answer.seen().text) << c.scenario;
    }
    // The same program opens the whole sample and ends normally.
    EXPECT_EQ(0, run_program("\"" + program + "\" sample"));
}
