// library_loading_test.cpp - which system libraries a program of the runtime loads:
// only kernel32 and msvcrt come with the runtime; the others are loaded by the first
// call that needs them, and work from there on.
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <sstream>
#include <string>
#include "support/dialog_answerer.h"

using t60test::executable_folder;
using t60test::run_program;

TEST(LibraryLoading, BatchProgramLoadsLibrariesOnlyWhenItUsesThem) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string out = std::string(temp) + "t60_batch_program.txt";
    DeleteFileA(out.c_str());
    ASSERT_EQ(0, run_program("\"" + executable_folder() + "batch_program.exe\" \"" + out + "\""));
    std::ifstream in(out);
    std::string start, batch, registry, variant;
    std::getline(in, start);
    std::getline(in, batch);
    std::getline(in, registry);
    std::getline(in, variant);
    in.close();
    DeleteFileA(out.c_str());
    EXPECT_EQ("start: -", start);
    EXPECT_EQ("batch: -", batch);
    // The registry needs ADVAPI32 and nothing else; it is loaded by that first use.
    EXPECT_EQ("registry 1: ADVAPI32", registry);
    // A VARIANT needs OLEAUT32 (which brings its own imports), loaded the same way.
    EXPECT_EQ(0u, variant.find("variant 5: ")) << variant;
    EXPECT_NE(std::string::npos, variant.find("OLEAUT32")) << variant;
}
