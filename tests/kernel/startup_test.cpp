// startup_test.cpp - module registration, initialisation order, version checks and the
// exit sequence, seen through the real exports.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "support/dialog_answerer.h"
#include "support/program_module.h"

using t60test::DialogAnswerer;
using t60test::executable_folder;
using t60test::file_text;
using t60test::temp_file;
using t60test::run_program;

namespace {

// Names of the recorder routines, appended in the order the runtime calls them, so a whole
// initialisation or termination order can be compared with one vector equality.
std::vector<std::string> g_calls;

// Each RECORDER(x) defines a routine x that pushes the string "x" onto g_calls; the # operator
// turns the routine's name into its recorded text.
#define RECORDER(name) void T60_CALL name() { g_calls.push_back(#name); }
RECORDER(early50) RECORDER(pre50) RECORDER(init50) RECORDER(thread50) RECORDER(term50) RECORDER(tterm50)
RECORDER(init200a) RECORDER(init200b) RECORDER(term200a) RECORDER(term200b) RECORDER(thread200)
RECORDER(init0) RECORDER(term0)
#undef RECORDER

struct Template {
    TemplateHeader header;
    int value;
};
// The header slot starts at -1; the test expects __sysinit to give it a value of 0 or more and
// __systerm to put -1 back.
T60_TEMPLATE Template g_library_template = {{-1, nullptr}, 5};

// The two priority-200 entries check table order within a priority: init200a runs before init200b
// on the way in, and term200b before term200a on the way out. The priority-0 entry checks that its
// init is skipped while its term still runs.
InitEntry g_table[] = {
    {50, init50, term50, thread50, tterm50, early50, pre50},
    {200, init200a, term200a, thread200, nullptr, nullptr, nullptr},
    {0, init0, term0, nullptr, nullptr, nullptr, nullptr},
    {200, init200b, term200b, nullptr, nullptr, nullptr, nullptr},
};

// A fake library handle: not page aligned, so no image is looked at.
void* const kFakeHandle = reinterpret_cast<void*>(0x10010);
void* const kLoadedStatically = reinterpret_cast<void*>(1);

}  // namespace

TEST(Startup, InitialisationRunsByPriorityAndTerminationInReverse) {
    ModuleRecord record;
    // The range g_table to g_table + 4 must cover every entry of the table above; an added entry
    // needs the end pointer moved with it.
    t60test::fill_record(record, g_library_template, g_table, g_table + 4, 6100, false);
    g_calls.clear();
    // __sysinit returns 1 when it registers the record; the second call below gets 0 for the same
    // record.
    ASSERT_EQ(1, __sysinit(kFakeHandle, &record, kLoadedStatically));
    // The early process routines in a walk of their own first; then 255 down to 1, table
    // order within a priority, pre-init, process and thread routines of each entry in
    // that order; priority 0 never runs on the way in.
    std::vector<std::string> expected_init = {"early50", "init200a", "thread200", "init200b",
                                              "pre50",   "init50",   "thread50"};
    EXPECT_EQ(expected_init, g_calls);
    // 9028 is the same build number that the version boxes below print after 6.100.
    EXPECT_EQ(9028, record.build);
    EXPECT_EQ(1, record.has_thread_data);
    EXPECT_GE(g_library_template.header.slot, 0);

    // A registered record is refused a second time.
    EXPECT_EQ(0, __sysinit(kFakeHandle, &record, kLoadedStatically));

    g_calls.clear();
    // With the same fake handle, __systerm returns 1 and runs each termination routine once, in
    // reverse order.
    EXPECT_EQ(1, __systerm(kFakeHandle, &record, reinterpret_cast<void*>(2)));
    // 0 up to 255, table order reversed; thread routine before process routine.
    std::vector<std::string> expected_term = {"term0", "tterm50", "term50", "term200b", "term200a"};
    EXPECT_EQ(expected_term, g_calls);
    EXPECT_EQ(-1, g_library_template.header.slot);
}

TEST(Startup, VersionAndHelpers) {
    // The version packs the major number in the high 16 bits and the minor in the low 16. For
    // example, 6 * 65536 + 100 = 393316, the 6.100 shown in the box texts.
    EXPECT_EQ(6 * 65536 + 100, __getversion());
    // kernel32 is already in every process, so a null handle here can only come from
    // Tsw$LoadLibrary itself.
    HMODULE kernel = static_cast<HMODULE>(Tsw$LoadLibrary("kernel32.dll"));
    EXPECT_NE(nullptr, kernel);
    EXPECT_TRUE(Tsw$FreeLibrary(kernel));
}

// A case whose text is null expects the child to run with no box. Only "6100" does, and its exit
// code 42 comes from the child's own code.
struct VersionCase {
    const char* arguments;
    int exit_code;
    const char* text;   // nullptr: no box
};

TEST(Startup, VersionCheckOfProgramRecords) {
    std::string program = executable_folder() + "version_program.exe";
    const VersionCase cases[] = {
        {"6100", 42, nullptr},
        {"6000", 0,
         " requires Tessel version 6.000.9028 or later\r\nCurrent version is 6.100.9028"},
        {"99", 0,
         " was built using Tessel 6.0 or below\r\n will not operate correctly with the current "
         "version of Tessel\r\nPlease, obtain a new version of this program"},
        {"6100 beta", 0,
         " was built using the beta version of Tessel 6.100.9028\r\n will not operate correctly "
         "with the current version of Tessel\r\nPlease, obtain a new version of this program"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
        const VersionCase& c = cases[i];
        DWORD pid = 0;
        HANDLE process = nullptr;
        // The child's pid is needed so that the DialogAnswerer watches only that process's box and
        // not one from this test process.
        ASSERT_EQ(0, run_program("\"" + program + "\" " + c.arguments, 0, &pid, &process)) << i;
        // The answerer is created before the wait for the process, so a box it shows is answered
        // and the child is not left blocked on it.
        DialogAnswerer answer(IDOK, pid);
        if (c.text) {
            EXPECT_TRUE(answer.wait()) << "case " << i << ": no box";
        }
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 30000)) << i;
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        CloseHandle(process);
        EXPECT_EQ(c.exit_code, static_cast<int>(code)) << "case " << i << " " << c.arguments;
        // With no box expected, nothing was seen and there is nothing to compare, so only the exit
        // code is checked.
        if (!c.text) continue;
        t60test::SeenDialog seen = answer.seen();
        EXPECT_EQ("Tessel 6.1 build Tessel 6.100.00", seen.caption) << i;
        // The box names the module by its file name.
        std::string expected = program + c.text;
        EXPECT_EQ(expected, seen.text) << "case " << i;
    }
}

struct ExitCase {
    const char* scenario;
    int exit_code;
    const char* written;
};

// The written text is what the child's exit routines append to the file, one letter or note per
// call, in the order they ran.
TEST(Startup, ExitRoutines) {
    const ExitCase cases[] = {
        {"order", 0, "CAB"},                // newest first; the first A was cancelled
        {"limit", 0, "33;refused;BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB"},
        {"twice", 9, "X"},                  // the nested _exit runs nothing again
        {"null", 0, "refused;A"},           // never a call to address 0
        {"halt", 255, ""},                  // no exit routines at all
    };
    std::string program = executable_folder() + "exit_program.exe";
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
        std::string out = temp_file(std::string("exit_") + cases[i].scenario + ".txt");
        // run_program without a pid waits for the child and returns its exit code, which each case
        // compares.
        int code = run_program("\"" + program + "\" " + cases[i].scenario + " \"" + out + "\"");
        EXPECT_EQ(cases[i].exit_code, code) << cases[i].scenario;
        EXPECT_EQ(cases[i].written, file_text(out)) << cases[i].scenario;
        DeleteFileA(out.c_str());
    }
}

TEST(Startup, HaltShowsItsMessageThenEndsWithTheCode) {
    std::string program = executable_folder() + "exit_program.exe";
    std::string out = temp_file("exit_haltbox.txt");
    DWORD pid = 0;
    HANDLE process = nullptr;
    ASSERT_EQ(0, run_program("\"" + program + "\" haltbox \"" + out + "\"", 0, &pid, &process));
    DialogAnswerer answer(IDOK, pid);
    EXPECT_TRUE(answer.wait());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 30000));
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    // The halt code 7 survives as the exit code even though the exit sequence, which wrote "A",
    // ran after the box.
    EXPECT_EQ(7u, code);
    EXPECT_EQ("Halt", answer.seen().caption);
    EXPECT_EQ("Stock file is missing", answer.seen().text);
    EXPECT_EQ("A", file_text(out));   // the exit sequence ran
    DeleteFileA(out.c_str());
}

// This runs in the test process itself. Because IDIGNORE makes Tsl$STOP return, the test goes on;
// the pushed null gives no message, so the box asks only "Exit?".
TEST(Startup, StopWithoutMessageAsksExitAndIgnoreReturns) {
    DialogAnswerer answer(IDIGNORE);
    Tsl$PushNull();
    Tsl$STOP(1);
    ASSERT_TRUE(answer.wait());
    EXPECT_EQ("Stop", answer.seen().caption);
    EXPECT_EQ("Exit?", answer.seen().text);
}

struct MisuseCase {
    const char* scenario;
    const char* text;
};

// Each misuse ends its process, so each runs in a child. The IDNO answer to "Do you want to GPF?"
// makes the child end with code 2 instead of a fault.
TEST(Startup, StackMisuseEndsWithRuntimeErrorAndCode2) {
    const MisuseCase cases[] = {
        {"overflow", "Internal error 01 : value stack overflow (fault 0x00100000)"},
        {"underflow", "Internal error 02 : value stack underflow (fault 0x00200000)"},
        {"rotate", "Internal error 03 : value stack index out of range (fault 0x00400000)"},
        {"decimal", "Internal error 02 : decimal stack underflow (fault 0x00300000)"},
    };
    std::string program = executable_folder() + "stack_misuse_program.exe";
    for (const MisuseCase& c : cases) {
        DWORD pid = 0;
        HANDLE process = nullptr;
        // Without an output file argument the child reports only through the box, which the
        // answerer captures.
        ASSERT_EQ(0, run_program("\"" + program + "\" " + c.scenario, 0, &pid, &process));
        DialogAnswerer answer(IDNO, pid);
        EXPECT_TRUE(answer.wait()) << c.scenario;
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 30000));
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        CloseHandle(process);
        EXPECT_EQ(2u, code) << c.scenario;
        EXPECT_EQ("Runtime error", answer.seen().caption) << c.scenario;
        EXPECT_EQ(std::string(c.text) + "\nDo you want to GPF?", answer.seen().text) << c.scenario;
    }
}
