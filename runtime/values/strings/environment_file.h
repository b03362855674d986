// environment_file.h - the program's environment file: keys beginning TSL.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "values/strings/table_lock.h"

namespace t60 {

// The value of a key of the program's environment file (the executable's path with
// the extension ".ENV"), or null when the file or the key is missing. Keys are matched
// without regard to case. The text stays valid until the process ends.
const char* environment_value(const char* key);

// True when the environment sets "TSLLFN" to "on" (any case): long file names on.
bool long_file_names_on();

// The entries of an environment file's text. The file is read line by line: a line
// KEY=VALUE gives an entry when KEY begins with "TSL" (any case); the key is kept
// upper-cased, and blanks, tabs and the carriage return around key and value are
// dropped. Lines without "=", lines beginning with ";" or "#", and other keys are
// ignored. A key given twice keeps its last value.
std::vector<std::pair<std::string, std::string>> parse_environment_text(std::string_view text);

// The environment file of an executable: its path with the extension replaced by
// ".ENV" (added when the file name has none).
std::string environment_path_for(std::string_view executable_path);

// A set of environment values. Values are never freed or changed in place, so a value
// handed out stays valid: setting a key again adds a new value that hides the old.
// Every value lives in a node of the list (which owns it); the index maps each key,
// upper-cased, to its newest value, so a look-up costs the same for 10 keys or 20,000.
class EnvironmentSettings {
public:
    explicit EnvironmentSettings(TableLock& lock) : lock_(lock) {}
    ~EnvironmentSettings();
    EnvironmentSettings(const EnvironmentSettings&) = delete;
    EnvironmentSettings& operator=(const EnvironmentSettings&) = delete;

    void set(std::string_view key, std::string_view value);
    // The value of key (any case), or null.
    const char* find(std::string_view key) const;

private:
    struct Node;
    struct KeyHash {
        std::size_t operator()(std::string_view key) const;
    };
    struct KeyEqual {
        bool operator()(std::string_view a, std::string_view b) const;
    };
    TableLock& lock_;
    Node* head_ = nullptr;
    std::unordered_map<std::string_view, const char*, KeyHash, KeyEqual> index_;   // keys in the nodes
};

// The process-wide settings that environment_value() reads.
EnvironmentSettings& process_environment();

// --- Windows build (environment_file_win32.cpp)

// Start-up: reads the Windows "intl" settings, then the program's environment file,
// into the process-wide locale tables and environment settings. Called once.
void start_locale();

// Loads an environment file: every TSL key is stored, and the locale keys applied to
// the process-wide tables, under the locale lock. False when the file cannot be read.
bool load_environment_file(const char* path);

// Applies one setting (name and value) as a line of an environment file would.
void apply_environment_setting(std::string_view key, std::string_view value);

}  // namespace t60
