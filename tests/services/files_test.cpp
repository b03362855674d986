// files_test.cpp - CopyFile, RenameFile, RemoveFile and FileExists on real files.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "services/scratch.h"
#include "t60runx.h"

using namespace svctest;

namespace {

// Runs a file built-in with a stale error code set before it and a sentinel below its
// arguments; returns the error code it left.
int run_with(void (*function)(), std::initializer_list<std::string> arguments) {
    // A stale error code goes in first, so a zero returned later shows the built-in cleared it
    // itself rather than leaving what was there.
    Tsl$seterror(99);
    // The sentinel sits below the arguments; after the call it must be on top again, which holds
    // only if the built-in took exactly its own arguments off the stack.
    push_sentinel();
    push_arguments(arguments);
    function();
    EXPECT_TRUE(sentinel_on_top());
    return Tsl$ERRORCODE();
}

int copy_file(const std::string& source, const std::string& destination) {
    return run_with(Tsl$CopyFile, {source, destination});
}
int rename_file(const std::string& source, const std::string& destination) {
    return run_with(Tsl$RenameFile, {source, destination});
}
int remove_file(const std::string& name) { return run_with(Tsl$RemoveFile, {name}); }

// Unlike run_with, no error code is set beforehand and FileExists's own result is returned;
// ExistsForFilesAndFoldersLeavesTheErrorState checks the error state separately.
int file_exists(const std::string& name) {
    push_sentinel();
    push_text(name);
    int result = Tsl$FileExists();
    EXPECT_TRUE(sentinel_on_top());
    return result;
}

// Names in a case are relative to the scratch folder, except those built from scratch.path() or
// name_of_length, which are already full paths.
struct TransferCase {
    std::string source;
    std::string destination;
    int error;
    std::string produced;   // the file that must hold the source's content ("" none)
    std::string absent;     // a file that must not exist afterwards ("" none)
};

// Files every transfer test starts from.
void make_files(const ScratchFolder& scratch) {
    // "dir.x" has a dot in a folder name, so a source inside it has no extension of its own even
    // though its path contains one.
    CreateDirectoryA((scratch / "dest").c_str(), nullptr);
    CreateDirectoryA((scratch / "dir.x").c_str(), nullptr);
    ASSERT_TRUE(write_file(scratch / "src.txt", "source"));
    ASSERT_TRUE(write_file(scratch / "exists.dat", "old"));
    ASSERT_TRUE(write_file(scratch / "dir.x\\noext", "plain"));
}

// A name in the scratch folder of exactly `length` characters, ending in `ending`.
std::string name_of_length(const ScratchFolder& scratch, size_t length, const std::string& ending = "") {
    // The result counts the folder and its separator. For a 6-character folder path with length 20
    // and ending ".dat", 20 - 7 - 4 = 9 'n' characters fill the middle. Length must be at least
    // the prefix and ending together.
    std::string name = scratch.path() + "\\";
    return name + std::string(length - name.size() - ending.size(), 'n') + ending;
}

}  // namespace

TEST(Files, CopyTakesTheDestinationAsFolderThenAsFileName) {
    ScratchFolder scratch;
    make_files(scratch);
    // Relative names resolve against the scratch folder. A bare "C:" destination is expected to
    // land there only when the scratch folder is on drive C; on any other drive that row expects
    // error 5 and no file.
    const bool on_drive_c = scratch.path()[0] == 'C' || scratch.path()[0] == 'c';
    const TransferCase cases[] = {
        {"src.txt", "dest", 0, "dest\\src.txt", ""},
        {"src.txt  ", scratch / "dest\\  ", 0, "dest\\src.txt", ""},
        {scratch / "src.txt", "out", 0, "out.txt", "out"},
        {"src.txt", "out.", 0, "out", ""},
        {"src.txt", "out.dat", 0, "out.dat", "out.dat.txt"},
        {"src.txt", "exists.dat", 0, "exists.dat", ""},                  // replaced
        {"src.txt", "SRC.TXT", 0, "src.txt", ""},                        // onto itself
        {"src.txt", ".\\dest\\..\\Src.Txt", 0, "src.txt", ""},           // the same, spelt otherwise
        {"dir.x\\noext", "plain", 0, "plain", "plain.x\\noext"},          // no extension from a folder
        {"dir.x\\noext", on_drive_c ? "C:" : "", on_drive_c ? 0 : 5, on_drive_c ? "noext" : "", ""},
        {"missing.txt", "dest", 2, "", "dest\\missing.txt"},
        {"src.txt", "nofolder\\out.txt", 3, "", "nofolder"},
        {"src.txt", name_of_length(scratch, 259, ".dat"), 0,
         name_of_length(scratch, 259, ".dat").substr(scratch.path().size() + 1), ""},
        {"src.txt", name_of_length(scratch, 258), 5, "", ""},   // 262 with the source's extension
        {"src.txt", name_of_length(scratch, 260), 5, "", ""},
        {"src.txt", name_of_length(scratch, 400), 5, "", ""},
        {"src.txt", "", 5, "", ""},
        {"", "dest", 5, "", ""},
        {"src.txt", "o*t.txt", 5, "", ""},
        {"src.txt", "o?t", 5, "", ""},
        {"src.txt", "a|b.txt", 5, "", ""},
        {"src.txt", "abcd:", 5, "", ""},
        {"src.txt", std::string("zz\0byte.txt", 11), 5, "", "zz"},
    };
    int index = 0;
    for (const TransferCase& c : cases) {
        // Rows run in order on the same folder, so a later row sees files earlier rows produced,
        // such as "out.txt" and "dest\src.txt".
        EXPECT_EQ(c.error, copy_file(c.source, c.destination))
            << "row " << index << ": " << c.source << " -> " << c.destination;
        if (!c.produced.empty()) {
            // Only rows copying "dir.x\noext" carry that file's content; every other source is
            // "src.txt".
            EXPECT_EQ(c.source.find("noext") != std::string::npos ? "plain" : "source",
                      read_file(scratch / c.produced)) << "row " << index;
        }
        if (!c.absent.empty()) {
            EXPECT_FALSE(exists(scratch / c.absent)) << "row " << index;
        }
        // No row, including the failing ones and the copies onto itself, may change the source.
        EXPECT_EQ("source", read_file(scratch / "src.txt")) << "row " << index << ": the source";
        ++index;
    }
}

// A source name longer than the path limit is refused, never cut to a name that could
// be another file.
TEST(Files, LongSourceNamesAreRefusedNotCut) {
    ScratchFolder scratch;
    make_files(scratch);
    // The 259-character file is exactly what cutting the longer name at the path limit would give.
    // Each built-in must refuse the longer name with 5 and must not touch this file.
    std::string cut = name_of_length(scratch, 259);
    ASSERT_TRUE(write_file(cut, "the short one"));
    std::string longer = cut + "_longer.txt";
    EXPECT_EQ(5, copy_file(longer, "dest"));
    EXPECT_EQ(5, rename_file(longer, "dest"));
    EXPECT_EQ(5, remove_file(longer));
    EXPECT_EQ(0, file_exists(longer));
    EXPECT_EQ("the short one", read_file(cut));
    // The name is the cut file's own name without the folder, so a copy that had cut the source
    // would have created it inside "dest".
    EXPECT_FALSE(exists(scratch / "dest\\" + std::string(259 - scratch.path().size() - 1, 'n')));
}

TEST(Files, ReadOnlyDestinationIsRefusedAndKept) {
    ScratchFolder scratch;
    make_files(scratch);
    std::string locked = scratch / "locked.txt";
    ASSERT_TRUE(write_file(locked, "keep me"));
    ASSERT_TRUE(SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    // Both copy and rename meet the read-only file; its content must survive each, and the failed
    // rename must leave the source in place.
    EXPECT_EQ(5, copy_file("src.txt", "locked.txt"));
    EXPECT_EQ("keep me", read_file(locked));
    EXPECT_EQ(5, rename_file("src.txt", "locked.txt"));
    EXPECT_EQ("keep me", read_file(locked));
    EXPECT_EQ("source", read_file(scratch / "src.txt"));
}

// When the destination is an existing folder, a failure to place the file in it is
// final: the folder's name is never taken as a file name beside it.
TEST(Files, IntoAnExistingFolderTheFirstTryIsFinal) {
    ScratchFolder scratch;
    make_files(scratch);
    ASSERT_TRUE(write_file(scratch / "dest\\src.txt", "locked"));
    ASSERT_TRUE(SetFileAttributesA((scratch / "dest\\src.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(write_file(scratch / "dest.txt", "unrelated"));
    // The folder's own copy of "src.txt" is read-only, so placing the file there fails. The copy
    // must not then fall back to "dest.txt" beside the folder.
    EXPECT_EQ(5, copy_file("src.txt", "dest"));
    EXPECT_EQ("locked", read_file(scratch / "dest\\src.txt"));
    EXPECT_EQ("unrelated", read_file(scratch / "dest.txt"));

    ASSERT_TRUE(write_file(scratch / "dest\\r.txt", "inside"));
    ASSERT_TRUE(write_file(scratch / "r.txt", "outside"));
    // Rename into a folder that already holds "r.txt" is refused, since rename never replaces.
    // Neither file moves.
    EXPECT_EQ(5, rename_file("r.txt", "dest"));
    EXPECT_EQ("outside", read_file(scratch / "r.txt"));
    EXPECT_EQ("inside", read_file(scratch / "dest\\r.txt"));
    EXPECT_EQ("unrelated", read_file(scratch / "dest.txt"));
    EXPECT_EQ("source", read_file(scratch / "src.txt"));
}

// A file held open without sharing cannot be replaced: the copy fails and both stay.
TEST(Files, DestinationInUseIsRefused) {
    ScratchFolder scratch;
    make_files(scratch);
    // A share mode of 0 keeps any other open of the file from succeeding until the handle closes.
    HANDLE held = CreateFileA((scratch / "exists.dat").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(5, copy_file("src.txt", "exists.dat"));
    CloseHandle(held);
    EXPECT_EQ("old", read_file(scratch / "exists.dat"));
    EXPECT_EQ("source", read_file(scratch / "src.txt"));
}

TEST(Files, RenameMovesButNeverReplaces) {
    ScratchFolder scratch;
    make_files(scratch);
    // Each of r1.txt to r8.txt is the source of exactly one row, so a failed row can still check
    // that its own source stayed.
    for (int i = 1; i <= 8; ++i)
        ASSERT_TRUE(write_file(scratch / ("r" + std::to_string(i) + ".txt"), "source"));
    const TransferCase cases[] = {
        {"r1.txt", "dest", 0, "dest\\r1.txt", "r1.txt"},
        {"r2.txt  ", "renamed  ", 0, "renamed.txt", "r2.txt"},
        {"r3.txt", "exists.dat", 5, "r3.txt", ""},
        {"missing.txt", "x.txt", 2, "", "x.txt"},
        {"r4.txt", "nofolder\\x.txt", 3, "r4.txt", ""},
        {"r5.txt", name_of_length(scratch, 260), 5, "r5.txt", ""},
        {"r6.txt", "", 5, "r6.txt", ""},
        {"r7.txt", "a*b.txt", 5, "r7.txt", ""},
        {"r8.txt", "R8.TXT", 0, "R8.TXT", ""},
    };
    // Row 1 trims trailing blanks from both names and gives "renamed" the source's extension. The
    // last row changes only the letter case, which counts as success.
    int index = 0;
    for (const TransferCase& c : cases) {
        EXPECT_EQ(c.error, rename_file(c.source, c.destination))
            << "row " << index << ": " << c.source << " -> " << c.destination;
        if (!c.produced.empty()) {
            EXPECT_EQ("source", read_file(scratch / c.produced)) << "row " << index;
        }
        if (!c.absent.empty()) {
            EXPECT_FALSE(exists(scratch / c.absent)) << "row " << index;
        }
        ++index;
    }
    // Row 2 tried to rename onto "exists.dat" and must have left its content untouched.
    EXPECT_EQ("old", read_file(scratch / "exists.dat"));
}

TEST(Files, RemoveDeletesOnlyTheNamedFile) {
    ScratchFolder scratch;
    make_files(scratch);
    ASSERT_TRUE(write_file(scratch / "a.txt", "a"));
    ASSERT_TRUE(write_file(scratch / "b.txt", "b"));
    ASSERT_TRUE(write_file(scratch / "ro.txt", "ro"));
    ASSERT_TRUE(SetFileAttributesA((scratch / "ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    struct Case {
        std::string name;
        int error;
    };
    // Order matters: the first row removes "a.txt" after trimming its blanks, so the second finds
    // nothing and gets 2.
    const Case cases[] = {
        {"a.txt   ", 0},
        {"a.txt", 2},
        {"nofolder\\a.txt", 3},
        {"dest", 5},          // a folder
        {"ro.txt", 5},        // read-only
        {"*.txt", 5},         // never by pattern
        {"?.txt", 5},
        {"", 5},
        {name_of_length(scratch, 260), 5},
    };
    int index = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(c.error, remove_file(c.name)) << "row " << index << ": " << c.name;
        ++index;
    }
    // Only the first row deleted anything. The folder, the read-only file and the files a pattern
    // would have matched all remain.
    EXPECT_FALSE(exists(scratch / "a.txt"));
    EXPECT_EQ("b", read_file(scratch / "b.txt"));
    EXPECT_EQ("ro", read_file(scratch / "ro.txt"));
    EXPECT_EQ("source", read_file(scratch / "src.txt"));
    EXPECT_TRUE(exists(scratch / "dest"));
}

TEST(Files, ExistsForFilesAndFoldersLeavesTheErrorState) {
    ScratchFolder scratch;
    make_files(scratch);
    struct Case {
        std::string name;
        int expected;
    };
    const Case cases[] = {
        {"src.txt", 1},
        {scratch / "src.txt   ", 1},
        {"dest", 1},
        {scratch.path(), 1},
        {"missing.txt", 0},
        {"", 0},
        {"   ", 0},
        {"*.txt", 0},
        {"nofolder\\src.txt", 0},
        {std::string("src.txt\0x", 9), 0},
    };
    // No case may change this code, whether it finds a file or not.
    Tsl$seterror(42);
    int index = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, file_exists(c.name)) << "row " << index << ": " << c.name;
        ++index;
    }
    EXPECT_EQ(42, Tsl$ERRORCODE());
}

// While the file interface is OEM, names are converted from the program's ANSI texts.
TEST(Files, NamesAreConvertedWhenTheFileInterfaceIsOem) {
    ScratchFolder scratch;
    make_files(scratch);
    // Each byte of the folder path becomes one wide character, which spells the same path only
    // when the path is plain ASCII.
    std::wstring wide_folder(scratch.path().begin(), scratch.path().end());
    // The wide API fixes the name as e acute whatever code page the file interface uses.
    HANDLE file = CreateFileW((wide_folder + L"\\caf\u00e9.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    const std::string ansi_name = "caf\xE9.txt";   // e acute in the ANSI set
    // The calls needing OEM run in this window. The interface is switched back before any
    // expectation is checked, so later tests run with ANSI names.
    SetFileApisToOEM();
    int found = file_exists(ansi_name);
    int copied = copy_file(ansi_name, "dest");
    SetFileApisToANSI();
    EXPECT_EQ(1, found);
    EXPECT_EQ(0, copied);
    // The wide API checks the copy arrived under the correct name, not under a misconverted one.
    EXPECT_TRUE(GetFileAttributesW((wide_folder + L"\\dest\\caf\u00e9.txt").c_str()) !=
                INVALID_FILE_ATTRIBUTES);
    // With the interface back in ANSI, the same program text still finds the file.
    EXPECT_EQ(1, file_exists(ansi_name));
}
