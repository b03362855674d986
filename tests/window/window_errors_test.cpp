// window_errors_test.cpp - opens that end the program: runtime errors of windows and
// frames, and the "System Error" box of a control that cannot be made, each shown by
// window_program.exe and answered here.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "support/dialog_answerer.h"

using t60test::DialogAnswerer;
using t60test::executable_folder;
using t60test::run_program;

// Runs window_program.exe once per scenario and answers the box it raises. Each run must show a
// box with the given caption and a text that starts with the given start. Once the box is
// answered, the process must end with exit code 2 within 30 seconds.
TEST(WindowErrors, RuntimeErrorsEndTheProgram) {
    struct Case {
        const char* scenario;
        const char* caption;
        // The text is matched as a prefix, so the empty start given for "refuse-control" accepts
        // any box text.
        const char* text;       // the start of the box's text
        // The button the DialogAnswerer presses: IDNO for every "Runtime error" box, IDOK for the
        // "System Error" box.
        int button;
    };
    const Case cases[] = {
        {"reopen", "Runtime error", "Window is already open\n", IDNO},
        {"owner-closed", "Runtime error", "Internal error 10\n", IDNO},
        {"owner-report", "Runtime error", "Internal error 10\n", IDNO},
        {"refuse-window", "Runtime error", "Unable to open WINDOW\n", IDNO},
        {"second-application", "Runtime error", "Unable to open APPLICATION (APPLICATION already active)\n", IDNO},
        {"refuse-application", "Runtime error", "Unable to open APPLICATION\n", IDNO},
        {"mdi-alone", "Runtime error", "Unable to open MDI window (No APPLICATION active)\n", IDNO},
        {"mdi-frame-thread", "Runtime error", "Unable to open MDI window on APPLICATION's thread\n", IDNO},
        {"refuse-mdi", "Runtime error", "Unable to open MDI WINDOW\n", IDNO},
        {"refuse-control", "System Error", "", IDOK},
        {"loop-no-window", "Runtime error", "ACCEPT loop requires a window\n", IDNO},
        {"post-report-control", "Runtime error", "Event posted to a report control\n", IDNO},
    };
    std::string program = executable_folder() + "window_program.exe";
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        DWORD pid = 0;
        HANDLE process = nullptr;
        // The program path is put in quotes so that a folder holding spaces stays one argument,
        // and the scenario follows as the program's only argument.
        ASSERT_EQ(0, run_program("\"" + program + "\" " + c.scenario, 0, &pid, &process)) << c.scenario;
        // The answerer is made as soon as the process starts and watches only for boxes of that
        // process id.
        DialogAnswerer answer(c.button, pid);
        EXPECT_TRUE(answer.wait()) << "case " << i << " " << c.scenario << ": no box";
        // A process still running after 30 seconds fails the case; because this is an ASSERT, it
        // also ends the test, so no later scenario runs.
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 30000)) << c.scenario;
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        CloseHandle(process);
        EXPECT_EQ(2u, code) << "case " << i << " " << c.scenario;
        EXPECT_EQ(c.caption, answer.seen().caption) << "case " << i << " " << c.scenario;
        // rfind with start position 0 can only match at index 0, so it returns 0 exactly when the
        // text begins with c.text, and npos otherwise; for example "Internal error 10\nmore"
        // begins with "Internal error 10\n" and gives 0.
        EXPECT_EQ(0u, answer.seen().text.rfind(c.text, 0))
            << "case " << i << " " << c.scenario << ": expected the text to start with \"" << c.text << "\", got \""
            << answer.seen().text << "\"";
    }
}
