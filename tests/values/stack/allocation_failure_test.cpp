// allocation_failure_test.cpp - the value-stack exports when the runtime's heap refuses
// (through the failure injection of the real DLL): texts are left as they were, heap
// strings handed over are null and 0, and a stack that cannot be made ends the program.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "support/allocation_failure.h"
#include "support/dialog_answerer.h"
#include "support/stack_text.h"
#include "t60runx.h"

using t60test::pop_text;

namespace {

struct StackExportsWithoutMemory : ::testing::Test {
    const std::string long_text = std::string(30, 'x');
    void TearDown() override { t60_internal_fail_allocation(0); }
    // Arms the injection for the next allocation; true afterwards when it was used.
    static void refuse_next() { t60_internal_fail_allocation(1); }
    static bool refused() { return t60_internal_fail_allocation(0) == 0; }
};

}  // namespace

TEST_F(StackExportsWithoutMemory, HeapStringsAreNullAndZero) {
    TempString loaded = {reinterpret_cast<char*>(1), 7};
    refuse_next();
    Tsl$loadstr(&loaded, long_text.c_str(), 30);
    EXPECT_TRUE(refused());
    EXPECT_EQ(nullptr, loaded.text);
    EXPECT_EQ(0u, loaded.length);

    Tsl$PushString(long_text.c_str(), 30);
    TempString popped = {reinterpret_cast<char*>(1), 7};
    refuse_next();
    Tsl$PopTemp(&popped);
    EXPECT_TRUE(refused());
    EXPECT_EQ(nullptr, popped.text);
    EXPECT_EQ(0u, popped.length);
}

// StackHeap that cannot copy leaves the entry borrowed: a change of the variable shows.
TEST_F(StackExportsWithoutMemory, TextsAreLeftAsTheyWere) {
    std::string variable = long_text;
    Tsl$PushString(variable.c_str(), 30);
    refuse_next();
    Tsl$StackHeap();
    EXPECT_TRUE(refused());
    variable[0] = 'y';
    EXPECT_EQ(variable, pop_text());

    Tsl$PushString("abc", 3);
    Tsl$PushString(long_text.c_str(), 30);
    refuse_next();
    Tsl$StackConcat();
    EXPECT_TRUE(refused());
    EXPECT_EQ("abc", pop_text());

    refuse_next();
    Tsl$PushCString(long_text.c_str());
    EXPECT_TRUE(refused());
    EXPECT_EQ("", pop_text());
}

// The first push of a thread whose value stack cannot be allocated raises the stack's
// fault 0x02000000, which the runtime reports before it ends the program with code 2.
TEST(StackWithoutMemory, MissingStackEndsTheProgram) {
    using namespace t60test;
    const std::string program = executable_folder() + "allocation_failure_program.exe";
    DWORD pid = 0;
    HANDLE process = nullptr;
    ASSERT_EQ(0, run_program("\"" + program + "\" value-stack", 0, &pid, &process));
    DialogAnswerer answer(IDNO, pid);
    EXPECT_TRUE(answer.wait());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 30000));
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    EXPECT_EQ(2u, code);
    EXPECT_EQ("Runtime error", answer.seen().caption);
    EXPECT_EQ("Internal error 04 : value stack could not be allocated (fault 0x02000000)\nDo you want to GPF?",
              answer.seen().text);
}
