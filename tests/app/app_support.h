// app_support.h - what the end-to-end tests of VoxFetch share: scratch folders, files,
// programs started in a folder of their own, and the desktop's full-window-drag setting
// as the user profile stores it.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace apptest {

// The folder of the test executable, where VoxFetch.exe and its helpers are built.
std::string bin_folder();

// Removes a file or a folder with everything in it; true when nothing is left.
bool remove_tree(const std::string& path);

// A fresh, empty folder C:\t60app\NAME\ (with its trailing backslash).
std::string fresh_folder(const std::string& name);

bool write_file(const std::string& path, const std::string& bytes);
// The file's bytes; "<missing>" when it cannot be read.
std::string read_file(const std::string& path);
bool exists(const std::string& path);

// Holds a named mutex from construction to destruction: test processes that share a
// resource of the desktop (the clipboard, the mouse pointer) take turns with it.
class NamedLock {
public:
    explicit NamedLock(const char* name);
    ~NamedLock();
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;
    bool held() const { return held_; }

private:
    HANDLE mutex_ = nullptr;
    bool held_ = false;
};

// A started program; the destructor ends it when it still runs.
class Program {
public:
    // Starts command_line with folder as its current folder. started() tells.
    Program(const std::string& command_line, const std::string& folder);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    bool started() const { return process_ != nullptr; }
    DWORD id() const { return id_; }
    // Waits for its end, pumping this thread's messages (a clipboard owner must answer);
    // the exit code, or -1 when it did not end in time (it is then ended).
    int wait(DWORD milliseconds);

private:
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

// Pumps this thread's messages until ready() or the time is out; returns ready().
template <class Ready>
bool pump_until(Ready ready, DWORD milliseconds) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (ready()) return true;
        if (GetTickCount() - start > milliseconds) return ready();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// A hidden window of this process, made on first use, that owns what the process puts
// on the clipboard. It also keeps wine's desktop process, where the clipboard lives, up:
// that process ends soon after the last program with a window has gone.
HWND clipboard_keeper();
// Puts text on the clipboard as CF_TEXT; the empty text leaves the clipboard empty.
bool put_on_clipboard(const std::string& text);

// A visible top-level window of the process with the title; null when there is none.
HWND find_window(DWORD process_id, const char* title);
// A child window of the window with the text ("&Download"); null when there is none.
HWND find_control(HWND window, const char* text);
// Clicks a button as the mouse does: the button handles the click and notifies its
// parent. False when there is no such button.
bool click(HWND window, const char* text);

// One start of the stand-in transcription program, as it logged it.
struct TranscriberStart {
    unsigned long long created = 0;   // FILETIME of the process's creation
    std::string program;
    std::string argument;
    bool file_existed = false;
};
// The stand-in's log, oldest start first (empty when there is no log).
std::vector<TranscriberStart> transcriber_starts(const std::string& log);

// The full-window-drag setting as the user profile holds it (every process reads it
// from there when it starts): 1 on, 0 off.
int stored_drag_setting();
// Sets it as a program does, updating the profile and telling the other windows.
void set_drag_setting(int on);

}  // namespace apptest
