// app_support.h - what the end-to-end tests of VoxFetch share: scratch folders, files,
// programs started in a folder of their own, and the desktop's full-window-drag setting
// as the user profile stores it.
#pragma once
#include <windows.h>
#include <string>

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

// The full-window-drag setting as the user profile holds it (every process reads it
// from there when it starts): 1 on, 0 off.
int stored_drag_setting();
// Sets it as a program does, updating the profile and telling the other windows.
void set_drag_setting(int on);

}  // namespace apptest
