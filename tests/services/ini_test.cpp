// ini_test.cpp - GETINI and PUTINI on real INI files and on WIN.INI.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "services/scratch.h"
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
