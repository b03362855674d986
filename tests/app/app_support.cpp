// app_support.cpp - scratch folders, files, started programs and the stored drag setting
// for the end-to-end tests.
#include "app_support.h"
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace apptest {

// The running program's folder with its trailing backslash; with no backslash in the path,
// find_last_of gives npos, npos + 1 wraps to 0, and the result is empty.
std::string bin_folder() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// A missing path counts as removed. Attributes are reset to normal first so read-only entries can
// go, and folders are emptied depth-first. Only the final delete or RemoveDirectory decides the
// result, so a child that stayed makes the folder removal fail.
bool remove_tree(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileA(path.c_str()) != 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name != "." && name != "..") remove_tree(path + "\\" + name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return RemoveDirectoryA(path.c_str()) != 0;
}

// Always rebuilds the named folder empty under C:\t60app and returns it with a trailing backslash;
// directory creation results are not checked.
std::string fresh_folder(const std::string& name) {
    CreateDirectoryA("C:\\t60app", nullptr);
    std::string folder = "C:\\t60app\\" + name;
    remove_tree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\";
}

// The result is the stream's state after the write, so an open failure also gives false.
bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A file that cannot be opened yields the marker text "<missing>", which transcriber_starts
// compares against.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Waits at most 120 s (120000 ms). An abandoned mutex still passes ownership to this thread, so it
// counts as held. On timeout or failure held_ stays false, and the destructor then releases
// nothing.
NamedLock::NamedLock(const char* name) : mutex_(CreateMutexA(nullptr, FALSE, name)) {
    if (!mutex_) return;
    DWORD waited = WaitForSingleObject(mutex_, 120000);
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

NamedLock::~NamedLock() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
}

// The command line is copied into a writable, terminated buffer because CreateProcessA may modify
// it. An empty folder starts the program in the current directory. The thread handle is closed at
// once, and on failure process_ is not set.
Program::Program(const std::string& command_line, const std::string& folder) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    std::vector<char> line(command_line.begin(), command_line.end());
    line.push_back('\0');
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        id_ = info.dwProcessId;
    }
}

// A program still running when its object dies is terminated with exit code 99 and given up to 5 s
// to end.
Program::~Program() {
    if (!process_) return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
}

// Pumps messages until the process ends or the time runs out. A timeout terminates it and returns
// -1, as does a program that never started; otherwise the exit code is returned.
int Program::wait(DWORD milliseconds) {
    if (!process_) return -1;
    HANDLE process = process_;
    if (!pump_until([process] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }, milliseconds)) {
        TerminateProcess(process_, 99);
        WaitForSingleObject(process_, 5000);
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return static_cast<int>(code);
}

// One hidden STATIC popup is created on the first call and serves as the clipboard owner for every
// later call.
HWND clipboard_keeper() {
    static HWND keeper = CreateWindowExA(0, "STATIC", "clipboard keeper", WS_POPUP, 0, 0, 10, 10, nullptr,
                                         nullptr, GetModuleHandleA(nullptr), nullptr);
    return keeper;
}

// Empty text leaves the clipboard emptied with no data. The size includes the terminator, so "abc"
// takes 4 bytes.
bool put_on_clipboard(const std::string& text) {
    if (!OpenClipboard(clipboard_keeper())) return false;
    EmptyClipboard();
    bool ok = true;
    if (!text.empty()) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        ok = block != nullptr;
        if (ok) {
            std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
            GlobalUnlock(block);
            ok = SetClipboardData(CF_TEXT, block) != nullptr;
        }
    }
    CloseClipboard();
    return ok;
}

namespace {

struct WindowSearch {
    DWORD process_id;
    const char* text;
    HWND found;
};

// Matches the first visible top-level window of the process whose title is exactly the text;
// returning FALSE stops the enumeration there.
BOOL CALLBACK find_top_window(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char title[256] = "";
    if (pid == search->process_id && IsWindowVisible(window) && GetWindowTextA(window, title, sizeof title) &&
        std::strcmp(title, search->text) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// EnumChildWindows also reaches nested descendants, and visibility is not checked; process_id is
// unused here.
BOOL CALLBACK find_child(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    if (std::strcmp(text, search->text) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND find_window(DWORD process_id, const char* title) {
    WindowSearch search = {process_id, title, nullptr};
    EnumWindows(find_top_window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND find_control(HWND window, const char* text) {
    WindowSearch search = {0, text, nullptr};
    EnumChildWindows(window, find_child, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// BM_CLICK is posted, so this returns before the click is handled; false when no control has the
// text or the post fails.
bool click(HWND window, const char* text) {
    HWND button = find_control(window, text);
    return button && PostMessageA(button, BM_CLICK, 0, 0);
}

// Each CRLF-terminated line must have exactly four tab-separated fields, otherwise it is skipped,
// and a final line without CRLF is ignored. For example, "12\tA\tB\t1" gives created 12, "A", "B"
// and true. The stable sort keeps log order among equal creation numbers.
std::vector<TranscriberStart> transcriber_starts(const std::string& log) {
    std::vector<TranscriberStart> starts;
    std::string text = read_file(log);
    if (text == "<missing>") return starts;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        std::string line = text.substr(at, end - at);
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            fields.push_back(line.substr(from, tab - from));
        fields.push_back(line.substr(from));
        if (fields.size() != 4) continue;
        starts.push_back({std::strtoull(fields[0].c_str(), nullptr, 10), fields[1], fields[2], fields[3] == "1"});
    }
    std::stable_sort(starts.begin(), starts.end(),
                     [](const TranscriberStart& a, const TranscriberStart& b) { return a.created < b.created; });
    return starts;
}

// Missing or unreadable values count as off. A REG_DWORD is on when nonzero; a string is on when
// it starts with '1'.
int stored_drag_setting() {
    char value[16] = "";
    DWORD size = sizeof value;
    DWORD type = 0;
    if (RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "DragFullWindows",
                     RRF_RT_REG_SZ | RRF_RT_REG_DWORD, &type, value, &size) != ERROR_SUCCESS)
        return 0;
    if (type == REG_DWORD) return *reinterpret_cast<DWORD*>(value) != 0;
    return value[0] == '1';
}

// SPIF_UPDATEINIFILE stores the setting in the user profile, and SPIF_SENDCHANGE broadcasts the
// change.
void set_drag_setting(int on) {
    SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, on, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
}

}  // namespace apptest
