// error_state_test.cpp - error codes, texts, saved states, runtime errors and assertions.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "support/dialog_answerer.h"
#include "support/stack_text.h"
#include "t60runx.h"

using t60test::DialogAnswerer;

using t60test::pop_text;

namespace {

std::string error_text() {
    char buffer[300];
    Tsl$ERROR(buffer, sizeof buffer);
    std::string text(buffer);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace

TEST(ErrorState, CodesAndTheirTexts) {
    struct Case {
        int code;
        DWORD system_error;
        int expected_code;
        const char* text;
    };
    const Case cases[] = {
        {0, 5, 305, "Access Denied"},
        {0, 2, 302, "File Not Found"},
        {0, 0, 300, "Unknown Error Posted : 300"},
        {42, 0, 42, "Unknown Error Posted : 42"},
        {35, 0, 35, "Record Not Found"},
        {350, 0, 350, "Not Supported"},
        {403, 0, 403, "Termination caused by signal.  (User break or Floating point)"},
        {1013, 0, 1013, "No evaluator exists"},
        {545, 0, 545, "Attempt to execute a modal event for not current thread"},
        // Codes whose low 16 bits are those of a code with a text have no text themselves.
        {65538, 0, 65538, "Unknown Error Posted : 65538"},
        {0, 65238, 65538, "Unknown Error Posted : 65538"},
        {-65534, 0, -65534, "Unknown Error Posted : -65534"},
        {-1, 0, -1, "Unknown Error Posted : -1"},
        {65536 + 81, 0, 65536 + 81, "Unknown Error Posted : 65617"},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        SetLastError(c.system_error);
        Tsl$seterror(c.code);
        EXPECT_EQ(c.expected_code, Tsl$ERRORCODE()) << "case " << i << ": code " << c.code;
        EXPECT_EQ(c.text, error_text()) << "case " << i << ": code " << c.code;
        EXPECT_EQ(c.system_error, GetLastError()) << "case " << i << ": the system error stays";
    }
    EXPECT_STREQ("Unknown Error Posted", Tsl$err_message(0));
    Tsl$clearerror();
    EXPECT_EQ(0, Tsl$ERRORCODE());
    EXPECT_EQ("", error_text());
}

TEST(ErrorState, MessageBufferAndDescriptors) {
    Tsl$seterror(2);
    char small[5];
    EXPECT_EQ(small, Tsl$ERROR(small, sizeof small));
    EXPECT_STREQ("File", small);
    EXPECT_EQ(nullptr, Tsl$ERROR(nullptr, 10));
    EXPECT_EQ(nullptr, Tsl$ERROR(small, 0));
    char full[300];
    Tsl$ERROR(full, sizeof full);
    EXPECT_EQ(256u, strlen(full));   // trailing blanks included

    TextDescriptor descriptor = {};
    Tsl$ErrorString(&descriptor);
    EXPECT_EQ(256u, descriptor.length);
    EXPECT_EQ(0, strncmp(descriptor.text, "File Not Found ", 15));
    Tsl$StackErrstr();
    EXPECT_EQ("File Not Found", pop_text());
}

TEST(ErrorState, FileErrors) {
    Tsl$clearerror();
    Tsl$setfileerror("  S1000", nullptr);
    Tsl$FILEERRORCODE();
    EXPECT_EQ("S1000", pop_text());
    Tsl$FILEERRORMSG();
    EXPECT_EQ("File System Error : S1000", pop_text());
    EXPECT_EQ(0, Tsl$ERRORCODE());   // the error code is not touched
    Tsl$setfileerror(nullptr, "  driver says no");
    Tsl$FILEERRORCODE();
    EXPECT_EQ("", pop_text());
    Tsl$FILEERRORMSG();
    EXPECT_EQ("driver says no", pop_text());
    Tsl$ERRORFILE();
    EXPECT_EQ("", pop_text());
}

TEST(ErrorState, PushedStatesComeBack) {
    SetLastError(5);
    Tsl$seterror(0);
    Tsl$pusherrcodes();
    SetLastError(0);
    Tsl$seterror(2);
    EXPECT_EQ(2, Tsl$ERRORCODE());
    SetLastError(77);
    Tsl$poperrcodes();
    EXPECT_EQ(305, Tsl$ERRORCODE());
    EXPECT_EQ("Access Denied", error_text());
    EXPECT_EQ(5u, GetLastError());
    Tsl$poperrcodes();   // none left: unchanged
    EXPECT_EQ(305, Tsl$ERRORCODE());

    using Copy = void(__cdecl*)(void*);
    auto save = reinterpret_cast<Copy>(GetProcAddress(GetModuleHandleA("t60runx.dll"), "ErrorBlock::save"));
    auto restore = reinterpret_cast<Copy>(GetProcAddress(GetModuleHandleA("t60runx.dll"), "ErrorBlock::restore"));
    ASSERT_NE(nullptr, save);
    ASSERT_NE(nullptr, restore);
    char image[608];
    save(image);
    Tsl$seterror(4);
    restore(image);
    EXPECT_EQ(305, Tsl$ERRORCODE());
}

TEST(ErrorState, MessagesShownKeepTheErrorState) {
    Tsl$seterror(37);
    {
        DialogAnswerer answer(IDNO);
        Tsl$AssertFailed(12, "main.tsl");
        ASSERT_TRUE(answer.wait());
        EXPECT_EQ("Assertion Failed", answer.seen().caption);
        EXPECT_EQ("Assertion failed  on line: 12 in file main.tsl. Shall I GPF?", answer.seen().text);
    }
    {
        DialogAnswerer answer(IDNO);
        Tsl$PushCString("count is low   ");
        Tsl$AssertFailedM(7, "b.tsl");
        ASSERT_TRUE(answer.wait());
        EXPECT_EQ("Assertion failed  on line: 7 in file b.tsl. Message: count is low. Shall I GPF?",
                  answer.seen().text);
    }
    EXPECT_EQ(37, Tsl$ERRORCODE());
}

namespace {
int g_hook_line;
std::string g_hook_file;
std::string g_hook_message;
void T60_CALL assert_hook2(int line) {
    g_hook_line = line;
    g_hook_file = pop_text();
    g_hook_message = pop_text();
}
int g_fatal_code;
std::string g_fatal_text;
void T60_CALL fatal_hook(int code) {
    g_fatal_code = code;
    g_fatal_text = pop_text();
    std::fprintf(stderr, "hook %d [%s]\n", g_fatal_code, g_fatal_text.c_str());
    std::fflush(stderr);
}
void set_hook(int property, void* routine) {
    Tsl$PushLong(property);
    Tsl$PushLong(static_cast<int>(reinterpret_cast<intptr_t>(routine)));
    Tsl$SetPropS(0, 0, -1);
}
}  // namespace

TEST(ErrorState, HooksTakeOverAssertions) {
    set_hook(31292, reinterpret_cast<void*>(assert_hook2));
    Tsl$PushCString("why");
    Tsl$AssertFailedM(99, "x.tsl");
    EXPECT_EQ(99, g_hook_line);
    EXPECT_EQ("x.tsl", g_hook_file);
    EXPECT_EQ("why", g_hook_message);
    set_hook(31292, nullptr);
}

// With a FatalErrorHook the hook sees the report; the process still ends with code 2.
TEST(ErrorState, RuntimeErrorWithHookStillEnds) {
    EXPECT_EXIT(
        {
            set_hook(31288, reinterpret_cast<void*>(fatal_hook));
            Tsl$rterr(36, "reading the file");
            std::exit(1);
        },
        ::testing::ExitedWithCode(2), "hook 36 \\[Invalid Data File : reading the file\\]");
}

// A TSLMSG entry in the program's environment file replaces the text of its code. The
// file is read at start-up, so the check runs in a fresh process of this program.
TEST(ErrorState, EnvironmentFileOverridesAMessage) {
    std::string path = t60test::executable_folder() + "kernel_tests.ENV";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(nullptr, file);
    std::fputs("; messages of this program\nTSLMSG4711 = Stock record is gone  \n", file);
    std::fclose(file);
    EXPECT_EXIT(
        {
            Tsl$seterror(4711);
            std::fprintf(stderr, "[%s]\n", error_text().c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "\\[Stock record is gone\\]");
    std::remove(path.c_str());
}

// Faults whose report itself had nowhere to go: with a FatalErrorHook and a full value
// stack the report must still reach the hook (and the hook must have room to work), and
// a thread that the runtime never attached has no error state, no stack and no
// evaluator, yet its fault must still be reported. A hook that faults in turn has had the report. Each
// ends the child program with code 2. Without a context the report cannot be handed to
// a hook on the stack, so the box shows it.
TEST(ErrorState, FaultsEndInTheReportWithoutRoomOrContext) {
    struct Case {
        const char* scenario;
        const char* hook_saw;   // null: the "Runtime error" box shows the text instead
        const char* text;
    };
    const Case cases[] = {
        {"hook_overflow", "hook 501", "Internal error 01 : value stack overflow (fault 0x00100000)"},
        {"hook_dstack", "hook 501", "Internal error 01 : value stack overflow (fault 0x00100000)"},
        {"hook_rterr", "hook 36", "Invalid Data File : reading the file"},
        {"hook_faulting", "hook 502", "Internal error 02 : value stack underflow (fault 0x00200000)"},
        {"unattached", nullptr, "Internal error 05 : thread has no instance record (fault 0x04000000)"},
        {"hook_unattached", nullptr, "Internal error 05 : thread has no instance record (fault 0x04000000)"},
        {"unattached_bind", nullptr, "Internal error 13 : thread has no runtime context (fault 0x00000080)"},
    };
    const std::string program = t60test::executable_folder() + "stack_misuse_program.exe";
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
        const Case& c = cases[i];
        const std::string out = std::string(temp) + "t60_fatal_" + c.scenario + ".txt";
        DeleteFileA(out.c_str());
        DWORD pid = 0;
        HANDLE process = nullptr;
        ASSERT_EQ(0, t60test::run_program("\"" + program + "\" " + c.scenario + " \"" + out + "\"", 0,
                                          &pid, &process))
            << "case " << i << " " << c.scenario;
        DialogAnswerer answer(IDNO, pid);
        if (!c.hook_saw) {
            EXPECT_TRUE(answer.wait()) << "case " << i << " " << c.scenario;
        }
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 30000)) << "case " << i << " " << c.scenario;
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        CloseHandle(process);
        EXPECT_EQ(2u, code) << "case " << i << " " << c.scenario;
        if (c.hook_saw) {
            EXPECT_EQ(std::string(c.hook_saw) + " [" + c.text + "]", t60test::file_text(out))
                << "case " << i << " " << c.scenario;
            EXPECT_FALSE(answer.seen().seen) << "case " << i << " " << c.scenario << ": no box with a hook";
        } else {
            EXPECT_EQ("Runtime error", answer.seen().caption) << "case " << i << " " << c.scenario;
            EXPECT_EQ(std::string(c.text) + "\nDo you want to GPF?", answer.seen().text)
                << "case " << i << " " << c.scenario;
        }
        DeleteFileA(out.c_str());
    }
}
