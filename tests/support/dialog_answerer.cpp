// dialog_answerer.cpp - finding another thread's or process's dialog and answering it.
#include "support/dialog_answerer.h"
#include <fstream>
#include <iterator>

namespace t60test {

namespace {

struct Search {
    DWORD process_id;
    HWND found;
};

// It skips windows of other processes and hidden windows. The first visible window of class
// "#32770" is stored, and returning FALSE stops EnumWindows.
BOOL CALLBACK find_dialog(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->process_id || !IsWindowVisible(window)) return TRUE;
    char name[32];
    if (GetClassNameA(window, name, sizeof name) && lstrcmpA(name, "#32770") == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// SMTO_ABORTIFHUNG and a two-second limit keep a hung window from blocking the watcher. The zeroed
// buffer makes a failed read return an empty text.
std::string text_of(HWND window) {
    char buffer[4096] = {};
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                        SMTO_ABORTIFHUNG, 2000, &result);
    return buffer;
}

}  // namespace

DialogAnswerer::DialogAnswerer(int button, DWORD process_id)
    : button_(button), process_id_(process_id) {
    // The event is manual-reset and starts unsignalled. It is created before the thread starts, so
    // watch always has it.
    done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, watch, this, 0, nullptr);
}

DialogAnswerer::~DialogAnswerer() {
    // The watcher checks stop_ on each 20 ms pass. The destructor waits up to 30 s for it before
    // closing the handles that watch uses.
    InterlockedExchange(&stop_, 1);
    WaitForSingleObject(thread_, 30000);
    CloseHandle(thread_);
    CloseHandle(done_);
}

bool DialogAnswerer::wait(DWORD milliseconds) {
    // Because done_ stays signalled, a second wait after the answer still returns true.
    return WaitForSingleObject(done_, milliseconds) == WAIT_OBJECT_0;
}

DWORD WINAPI DialogAnswerer::watch(void* argument) {
    auto* self = static_cast<DialogAnswerer*>(argument);
    while (!self->stop_) {
        Search search = {self->process_id_, nullptr};
        EnumWindows(find_dialog, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            // Give the box a moment to finish laying itself out.
            Sleep(50);
            // seen_ is filled on the watcher thread before SetEvent. A caller should read seen()
            // only after wait returned true.
            self->seen_.caption = text_of(search.found);
            // Control 0xFFFF is read as the message text, and a dialog without it leaves the text
            // empty.
            HWND message = GetDlgItem(search.found, 0xFFFF);
            if (message) self->seen_.text = text_of(message);
            self->seen_.seen = true;
            HWND button = GetDlgItem(search.found, self->button_);
            if (button) PostMessageA(button, BM_CLICK, 0, 0);
            else PostMessageA(search.found, WM_COMMAND, static_cast<WPARAM>(self->button_), 0);
            SetEvent(self->done_);
            // Only the first dialog found is answered, after which the thread ends.
            return 0;
        }
        Sleep(20);
    }
    return 0;
}

int run_program(const std::string& command_line, DWORD milliseconds, DWORD* process_id,
                HANDLE* process) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    std::string line = command_line;
    // A copy of the line is passed because CreateProcessA takes a writable buffer.
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return -1;
    CloseHandle(info.hThread);
    if (process_id) *process_id = info.dwProcessId;
    if (process) {
        *process = info.hProcess;
        // When a process handle is asked for, the function returns 0 at once without waiting, and
        // the caller must close the handle.
        return 0;
    }
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(info.hProcess, milliseconds) == WAIT_OBJECT_0)
        GetExitCodeProcess(info.hProcess, &code);
    else
        TerminateProcess(info.hProcess, 99);
    CloseHandle(info.hProcess);
    return static_cast<int>(code);
}

std::string executable_folder() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, length);
    // The +1 keeps the trailing backslash. A path without a backslash yields an empty folder.
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string temp_file(const std::string& name) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    return std::string(temp) + "t60_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file leaves the stream failed, so the result is empty.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace t60test
