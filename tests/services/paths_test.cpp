// paths_test.cpp - SETPATH, SHORTPATH, LONGPATH and fnsplit on real folders.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "services/scratch.h"
#include "support/service_seams.h"
#include "t60runx.h"

using namespace svctest;

namespace {

// SHORTPATH or LONGPATH of a path, with a stale error set before and the stack checked.
std::string path_form(void (*function)(), const std::string& path) {
    // A stale error of 99 goes in first, so the check after the call proves that SHORTPATH and
    // LONGPATH clear the error state themselves, even for paths that do not exist.
    Tsl$seterror(99);
    push_sentinel();
    push_text(path);
    function();
    // pop_all takes the result; the sentinel pushed before the argument must then be on top again,
    // which fails any function that pops too few or too many stack entries.
    std::string form = pop_all();
    EXPECT_TRUE(sentinel_on_top()) << path;
    EXPECT_EQ(0, Tsl$ERRORCODE()) << path;
    return form;
}

std::string current_folder() {
    char folder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, folder);
    return folder;
}

std::string system_short(const std::string& path) {
    char form[MAX_PATH];
    DWORD length = GetShortPathNameA(path.c_str(), form, MAX_PATH);
    // A length of 0 means the system call failed, and "<failed>" then matches no path form, so the
    // comparison fails instead of matching an empty result.
    return length ? std::string(form, length) : "<failed>";
}

// A folder and a file with long names in the scratch folder.
struct LongNames {
    // folder is declared before file and so is built first, which lets file start from it; the
    // folder is created before the file is written inside it.
    explicit LongNames(const ScratchFolder& scratch)
        : folder(scratch / "Some Long Folder Name"), file(folder + "\\Another Long File.text") {
        CreateDirectoryA(folder.c_str(), nullptr);
        write_file(file, "x");
    }
    std::string folder;
    std::string file;
};

}  // namespace

TEST(Paths, SetPathChangesTheCurrentFolder) {
    ScratchFolder scratch;
    CreateDirectoryA((scratch / "sub").c_str(), nullptr);
    struct Case {
        std::string folder;
        int error;
        std::string now;   // the current folder afterwards
    };
    // The rows run in order on one shared current folder: "sub   " (blanks clipped) moves in and
    // ".." moves out again. Each refused row gives error 3 and must leave the folder where the row
    // before left it.
    const Case cases[] = {
        {"sub   ", 0, scratch / "sub"},
        {"..", 0, scratch.path()},
        {scratch / "missing", 3, scratch.path()},
        {"", 3, scratch.path()},
        {"src*", 3, scratch.path()},
        {std::string(300, 'a'), 3, scratch.path()},
        {scratch / "sub\\", 0, scratch / "sub"},
        {scratch.path(), 0, scratch.path()},
    };
    int index = 0;
    for (const Case& c : cases) {
        Tsl$seterror(99);
        push_sentinel();
        push_text(c.folder);
        Tsl$SETPATH();
        EXPECT_TRUE(sentinel_on_top());
        EXPECT_EQ(c.error, Tsl$ERRORCODE()) << "row " << index << ": " << c.folder;
        EXPECT_EQ(c.now, current_folder()) << "row " << index;
        ++index;
    }
}

TEST(Paths, ShortPathOfFilesFoldersAndTheCurrentFolder) {
    ScratchFolder scratch;
    LongNames names(scratch);
    // Without a distinct short name for the file, the comparisons below would test nothing, so the
    // test stops.
    ASSERT_NE(names.file, system_short(names.file));   // the system gives the file a short name
    // An empty path stands for the current folder.
    EXPECT_EQ(system_short(scratch.path()), path_form(Tsl$SHORTPATH, ""));
    EXPECT_EQ(system_short(names.file), path_form(Tsl$SHORTPATH, names.file + "   "));
    EXPECT_EQ(system_short(names.folder), path_form(Tsl$SHORTPATH, names.folder));
    // A path that does not exist, or that is longer than MAX_PATH, comes back as it was given.
    EXPECT_EQ("nosuch\\file name.txt", path_form(Tsl$SHORTPATH, "nosuch\\file name.txt"));
    std::string too_long = scratch / std::string(280, 'x');
    EXPECT_EQ(too_long, path_form(Tsl$SHORTPATH, too_long));
    EXPECT_EQ("C:\\", path_form(Tsl$SHORTPATH, "C:\\"));

    // The application's use: the INI file beside the short form of the current folder.
    SetCurrentDirectoryA(names.folder.c_str());
    std::string folder = path_form(Tsl$SHORTPATH, "");
    EXPECT_EQ(system_short(names.folder), folder);
    // The form ends without a backslash, so a file name is joined to it with one.
    EXPECT_NE('\\', folder.back());
}

TEST(Paths, ShortPathBuildsTheEightDotThreeFormWhenTheSystemRefuses) {
    struct Case {
        std::string path;
        std::string expected;
    };
    std::string deep;
    for (int i = 0; i < 20; ++i) deep += "abcdefghij\\";
    std::string deep_form;
    for (int i = 0; i < 20; ++i) deep_form += "abcdefgh\\";
    // The fallback cuts each component to 8 name and 3 extension characters and turns "/" into
    // "\\". It replaces characters such as blank, "+", ";", "=", "[", "]", "," and a second ":"
    // with "_". For example, "Some Long Folder.name" becomes "Some_Lon.nam". The deep path gives
    // 20 times 9 = 180 characters, cut to 143.
    const Case cases[] = {
        {"C:\\Program Files\\Some Long Folder.name\\file+name;x.text", "C:\\Program_\\Some_Lon.nam\\file_nam.tex"},
        {"c:/a/b=c[1].txt", "c:\\a\\b_c_1_.txt"},
        {"x:y:z,w", "x:y_z_w"},
        {"C:", "C:\\"},
        {"..\\.\\abcdefghij.k", "..\\.\\abcdefgh.k"},
        {".profile", ".pro"},
        {"\\\\server\\share\\long name.html", "\\\\server\\share\\long_nam.htm"},
        {deep, deep_form.substr(0, 143)},
    };
    // Makes SHORTPATH take its own fallback; the reset after the loop is reached even when rows
    // fail, since EXPECT does not return.
    t60_internal_refuse_short_path(1);
    int index = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, path_form(Tsl$SHORTPATH, c.path)) << "row " << index << ": " << c.path;
        ++index;
    }
    t60_internal_refuse_short_path(0);
}

TEST(Paths, LongPathExpandsEachComponent) {
    ScratchFolder scratch;
    LongNames names(scratch);
    struct Case {
        std::string path;
        std::string expected;
    };
    const Case cases[] = {
        {system_short(names.file), names.file},
        {system_short(names.folder) + "\\", names.folder + "\\"},
        {"some long folder name", names.folder},                     // relative, case as on disk
        {"Some Long Folder Name\\..\\Some Long Folder Name\\ANOTHER LONG FILE.TEXT   ", names.file},
        {"", scratch.path()},
        {"C:", "C:\\"},
        {"missing\\file.txt", "missing\\file.txt"},
        {"Some*", "Some*"},
        {std::string(300, 'y'), std::string(300, 'y')},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string expected = c.expected;
        // The current folder of drive C varies, so the expected form is computed here. A
        // two-character result such as "C:" gets the backslash that LONGPATH gives a bare drive.
        if (c.path == "C:") {
            // The current folder of drive C, in long form.
            char full[MAX_PATH];
            GetFullPathNameA("C:", MAX_PATH, full, nullptr);
            char long_form[MAX_PATH];
            GetLongPathNameA(full, long_form, MAX_PATH);
            expected = long_form;
            if (expected.size() == 2) expected += "\\";
        }
        EXPECT_EQ(expected, path_form(Tsl$LONGPATH, c.path)) << "row " << index << ": " << c.path;
        ++index;
    }
}

TEST(Paths, FnsplitSplitsDriveFolderNameAndExtension) {
    struct Case {
        std::string path, drive, folder, name, extension;
        int flags;
    };
    // The flags are 16 for a drive, 8 for a folder, 4 for a name, 2 for an extension and 1 for a
    // wildcard. For example, "C:\\dir\\sub\\file.txt" gives 16|8|4|2 = 30. A trailing "." or ".."
    // counts as folder, not name. The name is cut to 255 characters.
    const Case cases[] = {
        {"C:\\dir\\sub\\file.txt", "C:", "\\dir\\sub\\", "file", ".txt", 16 | 8 | 4 | 2},
        {"file", "", "", "file", "", 4},
        {"dir/file.tar.gz", "", "dir/", "file.tar", ".gz", 8 | 4 | 2},
        {"C:..", "C:", "..", "", "", 16 | 8},
        {"\\a\\.", "", "\\a\\.", "", "", 8},
        {"*.t?t", "", "", "*", ".t?t", 1 | 4 | 2},
        {".profile", "", "", "", ".profile", 2},
        {"", "", "", "", "", 0},
        {"C:file.", "C:", "", "file", ".", 16 | 4 | 2},
        {"d.x\\noext", "", "d.x\\", "noext", "", 8 | 4},
        {std::string(300, 'n') + ".e", "", "", std::string(255, 'n'), ".e", 4 | 2},
    };
    int index = 0;
    for (const Case& c : cases) {
        char drive[3], folder[256], name[256], extension[256];
        int flags = Tsl$fnsplit(c.path.c_str(), drive, folder, name, extension);
        EXPECT_EQ(c.flags, flags) << "row " << index << ": " << c.path;
        EXPECT_EQ(c.drive, drive) << "row " << index;
        EXPECT_EQ(c.folder, folder) << "row " << index;
        EXPECT_EQ(c.name, name) << "row " << index;
        EXPECT_EQ(c.extension, extension) << "row " << index;
        ++index;
    }
    // Null buffers are allowed and the flags still come back; a null path gives 0.
    EXPECT_EQ(16 | 4, Tsl$fnsplit("C:name", nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, Tsl$fnsplit(nullptr, nullptr, nullptr, nullptr, nullptr));
}
