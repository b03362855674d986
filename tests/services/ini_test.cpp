// ini_test.cpp - GETINI and PUTINI on real INI files and on WIN.INI, and the GROUP transfer.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "services/scratch.h"
#include "support/import_redirect.h"
#include "t60runx.h"

using namespace svctest;

namespace {

// GETINI(section, entry, default, file), checking that the stack stays balanced.
std::string get_ini(const std::string& section, const std::string& entry,
                    const std::string& fallback, const std::string& file) {
    push_sentinel();
    push_arguments({section, entry, fallback, file});
    Tsl$GETINI();
    std::string value = pop_all();
    EXPECT_TRUE(sentinel_on_top()) << "GETINI " << section << "/" << entry;
    return value;
}

void put_ini(const std::string& section, const std::string& entry, const std::string& value,
             const std::string& file, int entry_omitted = 0, int value_omitted = 0) {
    push_sentinel();
    push_arguments({section, entry, value, file});
    Tsl$PUTINI(entry_omitted, value_omitted);
    EXPECT_TRUE(sentinel_on_top()) << "PUTINI " << section << "/" << entry;
}

std::string os_read(const std::string& section, const std::string& entry, const std::string& file) {
    char value[2048];
    GetPrivateProfileStringA(section.c_str(), entry.c_str(), "<none>", value, sizeof value, file.c_str());
    return value;
}

}  // namespace

TEST(Ini, GetIniReadsEntriesOrGivesTheClippedDefault) {
    ScratchFolder scratch;
    std::string file = scratch / "kiv.ini";
    std::string long_value(1500, 'v');
    ASSERT_TRUE(write_file(file, "[database]\r\nserver=db01\r\nempty=\r\nlong=" + long_value +
                                     "\r\n[VFPath]\r\nFrom=X:\r\nTo=\\\\srv\\d\\\r\n"));
    struct Case {
        std::string section, entry, fallback, file, expected;
    };
    const Case cases[] = {
        {"database", "server", "(local)", file, "db01"},
        {"database   ", "server  ", "(local)", file + "   ", "db01"},   // every argument clipped
        {"DATABASE", "Server", "", file, "db01"},                      // names in any case
        {"database", "missing", "(local)   ", file, "(local)"},
        {"nosuch", "server", "dflt", file, "dflt"},
        {"database", "server", "dflt", scratch / "missing.ini", "dflt"},
        {"database", "empty", "dflt", file, ""},
        {"database", "long", "", file, std::string(1023, 'v')},        // the value cut
        {"database", "missing", std::string(1500, 'd'), file, std::string(1023, 'd')},
        {"VFPath", "To", "", file, "\\\\srv\\d\\"},
        {"", "server", "dflt", file, "dflt"},                          // never a list of names
        {"database", "", "dflt", file, "dflt"},
    };
    int index = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, get_ini(c.section, c.entry, c.fallback, c.file))
            << "row " << index << ": [" << c.section << "] " << c.entry << " default " << c.fallback;
        ++index;
    }
}

TEST(Ini, PutIniWritesRemovesEntriesAndSections) {
    ScratchFolder scratch;
    std::string file = scratch / "settings.ini";
    put_ini("Main  ", "Name  ", "Value with blanks   ", file + "  ");
    EXPECT_EQ("Value with blanks", os_read("Main", "Name", file));
    put_ini("Main", "Other", "2", file);
    put_ini("Main", "Blank", "     ", file);   // an empty but present value
    EXPECT_EQ("", os_read("Main", "Blank", file));
    EXPECT_NE(std::string::npos, read_file(file).find("Blank="));
    put_ini("Main", "Long", std::string(1500, 'x'), file);
    EXPECT_EQ(std::string(1023, 'x'), os_read("Main", "Long", file));

    put_ini("Main", "Name", "ignored", file, 0, 1);   // value omitted: the entry goes
    EXPECT_EQ("<none>", os_read("Main", "Name", file));
    EXPECT_EQ("2", os_read("Main", "Other", file));
    put_ini("Main", "Other", "3", file, 0x100, 0x200);   // only the low byte of a flag counts
    EXPECT_EQ("3", os_read("Main", "Other", file));
    put_ini("Keep", "k", "1", file);
    put_ini("Main", "ignored", "ignored", file, 1, 0);   // entry omitted: the section goes
    EXPECT_EQ("<none>", os_read("Main", "Other", file));
    EXPECT_EQ(std::string::npos, read_file(file).find("[Main]"));
    EXPECT_EQ("1", os_read("Keep", "k", file));
}

TEST(Ini, EmptyFileNameMeansWinIni) {
    const std::string section = "T60SvcTest" + std::to_string(GetCurrentProcessId());
    put_ini(section, "Entry", "from the test", "   ");
    char value[64];
    GetProfileStringA(section.c_str(), "Entry", "<none>", value, sizeof value);
    EXPECT_STREQ("from the test", value);
    EXPECT_EQ("from the test", get_ini(section, "Entry", "dflt", ""));
    put_ini(section, "", "", "", 1, 0);
    GetProfileStringA(section.c_str(), "Entry", "<none>", value, sizeof value);
    EXPECT_STREQ("<none>", value);
}

// A file name of 259 characters is used; a longer one is refused rather than cut, so
// that neither call reaches the file whose name is the long name's first 259 characters.
TEST(Ini, FileNamesLongerThan259AreRefusedNotCut) {
    ScratchFolder scratch;
    std::string folder = scratch.path();
    while (folder.size() < 200) {
        folder += "\\" + std::string(40, 'f');
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    std::string file = folder + "\\" + std::string(259 - folder.size() - 1, 'n');
    ASSERT_EQ(259u, file.size());
    ASSERT_TRUE(write_file(file, "[s]\r\ne=inside\r\n"));
    EXPECT_EQ("inside", get_ini("s", "e", "dflt", file));
    put_ini("s", "w", "written", file);
    EXPECT_EQ("written", os_read("s", "w", file));

    std::string longer = file + "more.ini";
    EXPECT_EQ("dflt", get_ini("s", "e", "dflt", longer));
    put_ini("s", "x", "must not land", longer);
    EXPECT_EQ("<none>", os_read("s", "x", file));
    EXPECT_FALSE(exists(longer));
}

namespace {

// Writes hostile PUTINI calls must refuse: the row's texts go on the stack as they are
// (NUL bytes included), and the file must stay byte for byte as it was.
struct RefusedPut {
    std::string section, entry, value;
    int entry_omitted, value_omitted;
};

const std::string kOriginal = "[Main]\r\nName=Ann\r\nOther=2\r\n[Keep]\r\nk=1\r\n";

void expect_refused(const RefusedPut& row, const std::string& file, bool read_only, int code, size_t index) {
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(write_file(file, kOriginal));
    if (read_only) SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
    Tsl$seterror(2);   // cleared by every PUTINI
    put_ini(row.section, row.entry, row.value, file, row.entry_omitted, row.value_omitted);
    EXPECT_EQ(code, Tsl$ERRORCODE()) << "row " << index << ": [" << row.section << "] " << row.entry;
    EXPECT_EQ(kOriginal, read_file(file)) << "row " << index << ": [" << row.section << "] " << row.entry;
}

}  // namespace

// Under wine the file functions of the superuser write read-only files: PUTINI refuses
// them itself, as COPY does, for a write and for both removals.
TEST(Ini, PutIniLeavesReadOnlyFilesAsTheyAre) {
    ScratchFolder scratch;
    std::string file = scratch / "locked.ini";
    const RefusedPut rows[] = {
        {"Main", "Name", "Bob", 0, 0},
        {"Main", "Name", "", 0, 1},    // removal of the entry
        {"Main", "", "", 1, 0},        // removal of the section
        {"New", "k", "v", 0, 0},
    };
    for (size_t i = 0; i < sizeof rows / sizeof *rows; ++i) expect_refused(rows[i], file, true, 5, i);
    // A bare name is a file of the Windows folder, whatever the current folder holds.
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    std::string bare = "t60_locked_" + std::to_string(GetCurrentProcessId()) + ".ini";
    std::string in_windows = std::string(windows) + "\\" + bare;
    ASSERT_TRUE(write_file(in_windows, kOriginal));
    SetFileAttributesA(in_windows.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(write_file(scratch / bare, kOriginal));   // writable, and not the one used
    put_ini("Main", "Name", "Bob", bare);
    EXPECT_EQ(5, Tsl$ERRORCODE());
    EXPECT_EQ(kOriginal, read_file(in_windows));
    SetFileAttributesA(in_windows.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(in_windows.c_str());

    // Writable again: the write goes ahead and the error state is cleared.
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    Tsl$seterror(2);
    put_ini("Main", "Name", "Bob", file);
    EXPECT_EQ(0, Tsl$ERRORCODE());
    EXPECT_EQ("Bob", os_read("Main", "Name", file));
}

// A line break in a section, entry or value would end the line in the file and let the
// rest become sections and entries of its own; so would a NUL byte cut the text, "=" in
// an entry make it another entry, and a leading "[" a section header. Such writes are
// refused with 387 (invalid parameter) and nothing is written.
TEST(Ini, PutIniRefusesTextsThatWouldWriteOtherEntries) {
    ScratchFolder scratch;
    std::string file = scratch / "hostile.ini";
    using namespace std::string_literals;
    const RefusedPut rows[] = {
        {"Main", "Name", "x\r\n[evil]\r\nk=v", 0, 0},
        {"Main", "Name", "x\n[evil]", 0, 0},
        {"Main", "Name", "x\rOther=9", 0, 0},
        {"Main", "Name", "x\0[evil]"s, 0, 0},
        {"Main", "a\r\n[evil]\r\nk", "v", 0, 0},
        {"Main", "a\r\n[evil]", "", 0, 1},         // even to remove an entry
        {"Main", "Other=9", "v", 0, 0},           // would change Other
        {"Main", "[evil]", "v", 0, 0},
        {"Main", "  [evil]", "v", 0, 0},
        {"Main", "Na\0me"s, "v", 0, 0},
        {"Main]\r\n[evil", "k", "v", 0, 0},
        {"Ma\nin", "", "", 1, 0},                  // even to remove a section
        {"Ma\0in"s, "k", "v", 0, 0},
    };
    for (size_t i = 0; i < sizeof rows / sizeof *rows; ++i) expect_refused(rows[i], file, false, 387, i);

    // What the file can hold as given is written: an omitted value is not looked at, and
    // "=", "[", "]" and ";" inside a value, or "]" in a name, are plain characters.
    ASSERT_TRUE(write_file(file, kOriginal));
    put_ini("Main", "Name", "x\r\n[evil]", file, 0, 1);
    EXPECT_EQ(0, Tsl$ERRORCODE());
    EXPECT_EQ("<none>", os_read("Main", "Name", file));
    put_ini("Main", "Formula", "a=b [c] ;d", file);
    EXPECT_EQ("a=b [c] ;d", os_read("Main", "Formula", file));
    put_ini("Odd]Name", "x]", "1", file);
    EXPECT_EQ(0, Tsl$ERRORCODE());
    EXPECT_EQ("1", os_read("Odd]Name", "x]", file));
}

namespace {

#pragma pack(push, 1)
struct Settings {
    int32_t id;
    char name[8];
    int32_t hidden;   // a field without a name: never read or written
    int32_t totals[3];
};
#pragma pack(pop)

const GroupField kSettingsFields[] = {
    {"Id", 6, offsetof(Settings, id), 4, 0, 0, nullptr, 0},
    {"Name", 18, offsetof(Settings, name), 8, 0, 0, nullptr, 0},
    {"", 6, offsetof(Settings, hidden), 4, 0, 0, nullptr, 0},
    {"Totals", 6, offsetof(Settings, totals), 4, 0, 3, nullptr, 0},
};
const GroupDescriptor kSettings = {sizeof(Settings), 4, kSettingsFields};

int get_group(Settings& group, const std::string& section, const std::string& file) {
    push_sentinel();
    push_arguments({section, file});
    int found = TSL$GETINIGROUP(&group, &kSettings);
    EXPECT_TRUE(sentinel_on_top()) << "GETINIGROUP " << section;
    return found;
}

void put_group(Settings& group, const std::string& section, const std::string& file) {
    push_sentinel();
    push_arguments({section, file});
    TSL$PUTINIGROUP(&group, &kSettings);
    EXPECT_TRUE(sentinel_on_top()) << "PUTINIGROUP " << section;
}

}  // namespace

TEST(IniGroup, PutWritesOneEntryPerNamedFieldAndElement) {
    ScratchFolder scratch;
    std::string file = scratch / "group.ini";
    Settings group = {12, {'A', 'n', 'n', ' ', ' ', ' ', ' ', ' '}, 99, {1, -2, 300}};
    put_group(group, "Store   ", file + "  ");
    struct Case {
        const char* entry;
        const char* expected;
    };
    const Case cases[] = {{"Id", "12"},      {"Name", "Ann"},      {"Totals_1", "1"},
                          {"Totals_2", "-2"}, {"Totals_3", "300"}, {"Totals", "<none>"},
                          {"", "<none>"}};
    int index = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, os_read("Store", c.entry, file)) << "row " << index << ": " << c.entry;
        ++index;
    }
    // The section holds nothing else.
    char names[256];
    DWORD length = GetPrivateProfileStringA("Store", nullptr, "", names, sizeof names, file.c_str());
    EXPECT_EQ(std::string("Id\0Name\0Totals_1\0Totals_2\0Totals_3\0", 35), std::string(names, length));
}

TEST(IniGroup, GetRestoresWhatPutWroteAndClearsMissingEntries) {
    ScratchFolder scratch;
    std::string file = scratch / "group.ini";
    Settings written = {7, {'B', 'o', 'b', ' ', ' ', ' ', ' ', 'z'}, 5, {10, 20, 30}};
    put_group(written, "Store", file);

    Settings read = {0, {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'}, 77, {0, 0, 0}};
    EXPECT_EQ(1, get_group(read, "Store", file));
    EXPECT_EQ(7, read.id);
    EXPECT_EQ("Bob    z", std::string(read.name, 8));
    EXPECT_EQ(77, read.hidden);
    EXPECT_EQ(10, read.totals[0]);
    EXPECT_EQ(20, read.totals[1]);
    EXPECT_EQ(30, read.totals[2]);

    // A section that is missing (or a file that is) blanks and zeroes every named field.
    const std::string missing[] = {file, scratch / "nosuch.ini"};
    int index = 0;
    for (const std::string& source : missing) {
        Settings cleared = written;
        EXPECT_EQ(0, get_group(cleared, "Other", source)) << "row " << index;
        EXPECT_EQ(0, cleared.id) << "row " << index;
        EXPECT_EQ("        ", std::string(cleared.name, 8)) << "row " << index;
        EXPECT_EQ(5, cleared.hidden) << "row " << index;
        EXPECT_EQ(0, cleared.totals[0] | cleared.totals[1] | cleared.totals[2]) << "row " << index;
        ++index;
    }

    // One non-empty entry is enough for the result 1.
    ASSERT_TRUE(write_file(file, "[Part]\r\nTotals_2=4\r\nId=\r\n"));
    Settings part = written;
    EXPECT_EQ(1, get_group(part, "Part", file));
    EXPECT_EQ(0, part.id);
    EXPECT_EQ(4, part.totals[1]);
}

TEST(IniGroup, EmptyFileNameMeansWinIni) {
    const std::string section = "T60SvcGroup" + std::to_string(GetCurrentProcessId());
    Settings written = {31, {'w', 'i', 'n', ' ', ' ', ' ', ' ', ' '}, 0, {1, 2, 3}};
    put_group(written, section, "  ");
    char value[64];
    GetProfileStringA(section.c_str(), "Totals_3", "<none>", value, sizeof value);
    EXPECT_STREQ("3", value);
    Settings read = {};
    EXPECT_EQ(1, get_group(read, section, ""));
    EXPECT_EQ(31, read.id);
    EXPECT_EQ("win     ", std::string(read.name, 8));
    WriteProfileStringA(section.c_str(), nullptr, nullptr);
}

namespace {

// The file without its blank lines: a group written whole does not keep the blank
// lines inside its section, which hold nothing.
std::string without_blank_lines(const std::string& text) {
    std::string kept;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) end = text.size();
        if (end > at) kept += text.substr(at, end - at) + "\r\n";
        at = end + 2;
    }
    return kept;
}

// What PUTINIGROUP of the group below must leave: its entries written one by one with
// the system's own calls.
void write_one_by_one(const Settings& group, const std::string& section, const std::string& file) {
    const std::pair<std::string, std::string> entries[] = {
        {"Id", std::to_string(group.id)},
        {"Name", std::string(group.name, sizeof group.name)},
        {"Totals_1", std::to_string(group.totals[0])},
        {"Totals_2", std::to_string(group.totals[1])},
        {"Totals_3", std::to_string(group.totals[2])},
    };
    for (const auto& [entry, value] : entries)
        WritePrivateProfileStringA(section.c_str(), entry.c_str(), value.c_str(), file.c_str());
}

}  // namespace

namespace {

// Counts the calls of t60runx.dll that rewrite an INI file, while it lives: every one
// of them writes the whole file again.
volatile LONG g_file_writes;
BOOL(WINAPI* g_write_string)(LPCSTR, LPCSTR, LPCSTR, LPCSTR);
BOOL(WINAPI* g_write_section)(LPCSTR, LPCSTR, LPCSTR);
BOOL WINAPI counting_write_string(LPCSTR section, LPCSTR entry, LPCSTR value, LPCSTR file) {
    InterlockedIncrement(&g_file_writes);
    return g_write_string(section, entry, value, file);
}
BOOL WINAPI counting_write_section(LPCSTR section, LPCSTR text, LPCSTR file) {
    InterlockedIncrement(&g_file_writes);
    return g_write_section(section, text, file);
}
t60test::ImportStandIn g_file_writers[] = {
    {"WritePrivateProfileStringA", reinterpret_cast<void*>(counting_write_string),
     reinterpret_cast<void**>(&g_write_string)},
    {"WritePrivateProfileSectionA", reinterpret_cast<void*>(counting_write_section),
     reinterpret_cast<void**>(&g_write_section)},
};

class FileWriteCounter {
public:
    FileWriteCounter() : redirect_("t60runx.dll", g_file_writers, 2) { g_file_writes = 0; }
    bool counting() const { return redirect_.redirected() > 0; }
    long take() { return InterlockedExchange(&g_file_writes, 0); }   // writes since the last take

private:
    t60test::ImportRedirect redirect_;
};

}  // namespace

// Written whole or entry by entry, a group leaves the file as writing its entries one by
// one would: entries of the section that are no fields stay, in their order; a field's
// entry that exists (the first of its name, in any case) gets the value; the others are
// added at the section's end; a section that holds comments keeps them.
TEST(IniGroup, PutLeavesTheFileAsEntryByEntryWritesWould) {
    ScratchFolder scratch;
    const Settings group = {7, {'B', 'o', 'b', 'b', 'y', 'z', 'z', 'z'}, 0, {10, 20, 30}};
    struct Case {
        const char* before;
        long writes;   // 1: the section written whole, 5: entry by entry (blank lines kept)
    };
    const Case cases[] = {
        {"; top\r\n[Store]\r\nOther=1\r\nid=3\r\nTotals_2=old\r\nTotals_2=second\r\nq=\"quoted\"\r\n\r\n"
         "[Next]\r\nz=9\r\n", 1},
        {"[Next]\r\nz=9\r\n", 1},                                 // no such section yet
        {"", 1},                                                  // an empty file
        {"[Store]\r\nOther=1\r\n; kept\r\nid=3\r\n\r\n[Next]\r\nz=9\r\n", 5},   // a comment
        {"[Store]\r\nOther=1\r\nlonely\r\n[Next]\r\nz=9\r\n", 5},              // a line without "="
        {"[Store]\r\nid=3\r\n[Next]\r\nz=9\r\n[store]\r\nOther=1\r\n", 5},     // two headers
    };
    FileWriteCounter writes;
    ASSERT_TRUE(writes.counting());
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
        std::string file = scratch / ("group" + std::to_string(i) + ".ini");
        std::string reference = scratch / ("reference" + std::to_string(i) + ".ini");
        ASSERT_TRUE(write_file(file, cases[i].before));
        ASSERT_TRUE(write_file(reference, cases[i].before));
        Settings copy = group;
        writes.take();
        put_group(copy, "Store", file);
        EXPECT_EQ(0, Tsl$ERRORCODE()) << "row " << i;
        EXPECT_EQ(cases[i].writes, writes.take()) << "row " << i;
        write_one_by_one(group, "Store", reference);
        std::string expected = read_file(reference), actual = read_file(file);
        if (cases[i].writes == 1) expected = without_blank_lines(expected), actual = without_blank_lines(actual);
        EXPECT_EQ(expected, actual) << "row " << i << ", before:\n" << cases[i].before;
    }
}

TEST(IniGroup, PutWritesNothingWhenOneValueOrTheFileIsRefused) {
    ScratchFolder scratch;
    std::string file = scratch / "group.ini";
    const std::string before = "[Store]\r\nId=1\r\n";
    Settings hostile = {7, {'x', '\r', '\n', '[', 'e', 'v', ']', ' '}, 0, {1, 2, 3}};
    ASSERT_TRUE(write_file(file, before));
    Tsl$seterror(2);
    put_group(hostile, "Store", file);
    EXPECT_EQ(387, Tsl$ERRORCODE());
    EXPECT_EQ(before, read_file(file));   // not even the fields before the bad one

    Settings plain = {7, {'p', 'l', 'a', 'i', 'n', ' ', ' ', ' '}, 0, {1, 2, 3}};
    const std::string sections[] = {"Sto\r\nre", std::string("Sto\0re", 6)};
    for (size_t i = 0; i < 2; ++i) {
        put_group(plain, sections[i], file);
        EXPECT_EQ(387, Tsl$ERRORCODE()) << "row " << i;
        EXPECT_EQ(before, read_file(file)) << "row " << i;
    }

    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
    put_group(plain, "Store", file);
    EXPECT_EQ(5, Tsl$ERRORCODE());
    EXPECT_EQ(before, read_file(file));
    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    put_group(plain, "Store", file);
    EXPECT_EQ(0, Tsl$ERRORCODE());
    EXPECT_EQ("plain", os_read("Store", "Name", file));
}

// PUTINIGROUP rewrites the file once, however many entries the group has: entry by
// entry, each write rewrites the whole file, so the work grows with the square of the
// entries (2,000 elements took seconds).
TEST(IniGroup, PutRewritesTheFileOnceWhateverTheArraySize) {
    ScratchFolder scratch;
    FileWriteCounter writes;
    ASSERT_TRUE(writes.counting());
    for (uint32_t elements : {10u, 2000u}) {
        std::vector<int32_t> values(elements);
        for (uint32_t j = 0; j < elements; ++j) values[j] = static_cast<int32_t>(j * 7);
        const GroupField field = {"Values", 6, 0, 4, 0, elements, nullptr, 0};
        const GroupDescriptor array = {4 * elements, 1, &field};
        std::string file = scratch / ("array" + std::to_string(elements) + ".ini");
        ASSERT_TRUE(write_file(file, "[Array]\r\nValues_1=old\r\nKept=1\r\n"));
        writes.take();
        push_sentinel();
        push_arguments({"Array", file});
        TSL$PUTINIGROUP(values.data(), &array);
        EXPECT_TRUE(sentinel_on_top());
        EXPECT_EQ(1, writes.take()) << elements << " elements";
        EXPECT_EQ("0", os_read("Array", "Values_1", file)) << elements << " elements";
        EXPECT_EQ(std::to_string((elements - 1) * 7), os_read("Array", "Values_" + std::to_string(elements), file))
            << elements << " elements";
        EXPECT_EQ("1", os_read("Array", "Kept", file)) << elements << " elements";
    }
}
