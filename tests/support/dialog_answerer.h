// dialog_answerer.h - answers message boxes and dialogs in tests, without a person.
#pragma once
#include <windows.h>
#include <string>

namespace t60test {

// What a dialog showed.
struct SeenDialog {
    std::string caption;
    std::string text;      // the message text (the box's static control)
    bool seen = false;
};

// Watches, on a thread of its own, for the first dialog (#32770) of a process (this
// one by default), records what it shows and presses the button with the given
// control id (IDOK, IDYES, IDNO, IDABORT, IDIGNORE ...). Works for boxes shown on any
// thread of this process or by a child process.
class DialogAnswerer {
public:
    explicit DialogAnswerer(int button, DWORD process_id = GetCurrentProcessId());
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    // Waits until a dialog was answered (true) or the time ran out (false).
    bool wait(DWORD milliseconds = 20000);
    SeenDialog seen() const { return seen_; }

private:
    static DWORD WINAPI watch(void* self);
    int button_;
    DWORD process_id_;
    HANDLE thread_ = nullptr;
    HANDLE done_ = nullptr;
    volatile LONG stop_ = 0;
    SeenDialog seen_;
};

// Starts a program (command line) and waits for it; returns its exit code, or -1 when
// it could not be started or did not end in time.
int run_program(const std::string& command_line, DWORD milliseconds = 60000,
                DWORD* process_id = nullptr, HANDLE* process = nullptr);

// The folder of the running test executable (with a trailing backslash).
std::string executable_folder();

// The whole content of a file a child program wrote; empty when there is none.
std::string file_text(const std::string& path);

// A path in the temporary folder for a file a child program writes, named after this
// process as well: test runs that share the wine prefix (and so its temporary folder)
// never meet in one file.
std::string temp_file(const std::string& name);

}  // namespace t60test
