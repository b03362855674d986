// scratch.h - what the services tests share: scratch folders, file contents, and the
// value stack seen from a test (pushes that outlive their text, pops, a sentinel that
// shows whether a call left the stack balanced).
#pragma once
#include <windows.h>
#include <cstring>
#include <initializer_list>
#include <string>
#include "support/stack_text.h"
#include "t60runx.h"

namespace svctest {

inline const char kSentinel[] = "#below-the-arguments#";

// Pushes a copy of the text (it may hold NULs), independent of the caller's memory.
inline void push_text(const std::string& text) {
    Tsl$PushString(text.data(), static_cast<int>(text.size()));
    Tsl$StackHeap();
}

inline std::string pop_all() { return t60test::pop_text(); }

// Pushes the arguments of a built-in so that the first one ends on top.
inline void push_arguments(std::initializer_list<std::string> arguments) {
    for (auto it = arguments.end(); it != arguments.begin();) push_text(*--it);
}

inline void push_sentinel() { push_text(kSentinel); }
// True when the top is the sentinel (which it pops): the call between took exactly its
// arguments and left exactly what was popped after it.
inline bool sentinel_on_top() { return pop_all() == kSentinel; }

inline std::string read_file(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read) text.append(buffer, read);
    CloseHandle(file);
    return text;
}

inline bool write_file(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
              written == text.size();
    CloseHandle(file);
    return ok;
}

inline bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Removes a folder with everything in it (read-only files included).
inline void remove_tree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = folder + "\\" + name;
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) remove_tree(path);
            else DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// A fresh folder under the temporary folder, removed with its contents at the end.
// The current folder is moved there for the test and put back afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        char long_temp[MAX_PATH];
        if (GetLongPathNameA(temp, long_temp, MAX_PATH)) std::strcpy(temp, long_temp);
        static int counter = 0;
        path_ = std::string(temp) + "t60svc_" + std::to_string(GetCurrentProcessId()) + "_" +
                std::to_string(++counter);
        remove_tree(path_);
        CreateDirectoryA(path_.c_str(), nullptr);
        GetCurrentDirectoryA(MAX_PATH, previous_);
        SetCurrentDirectoryA(path_.c_str());
    }
    ~ScratchFolder() {
        SetCurrentDirectoryA(previous_);
        remove_tree(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
    char previous_[MAX_PATH] = {};
};

}  // namespace svctest
