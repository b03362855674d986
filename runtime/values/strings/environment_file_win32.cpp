// environment_file_win32.cpp - reading the program's environment file and the Windows
// "intl" settings into the process-wide locale tables.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "kernel/process_state.h"
#include "values/strings/environment_file.h"
#include "values/strings/locale_tables.h"
#include "values/strings/table_lock.h"

namespace t60 {

namespace {

// The system's ANSI character set through user32 and kernel32.
class WindowsSystemLocale final : public SystemLocale {
public:
    int compare(unsigned char a, unsigned char b) const override {
        char x[2] = {static_cast<char>(a), 0};
        char y[2] = {static_cast<char>(b), 0};
        return lstrcmpA(x, y);
    }
    bool is_upper(unsigned char c) const override { return IsCharUpperA(static_cast<CHAR>(c)) != 0; }
    bool is_lower(unsigned char c) const override { return IsCharLowerA(static_cast<CHAR>(c)) != 0; }
    unsigned char upper_of(unsigned char c) const override {
        CHAR s[1] = {static_cast<CHAR>(c)};
        CharUpperBuffA(s, 1);
        return static_cast<unsigned char>(s[0]);
    }
    unsigned char lower_of(unsigned char c) const override {
        CHAR s[1] = {static_cast<CHAR>(c)};
        CharLowerBuffA(s, 1);
        return static_cast<unsigned char>(s[0]);
    }
    unsigned char oem_to_ansi(unsigned char c) const override {
        CHAR in[1] = {static_cast<CHAR>(c)}, out[1] = {0};
        OemToCharBuffA(in, out, 1);
        return static_cast<unsigned char>(out[0]);
    }
    unsigned char ansi_to_oem(unsigned char c) const override {
        CHAR in[1] = {static_cast<CHAR>(c)}, out[1] = {0};
        CharToOemBuffA(in, out, 1);
        return static_cast<unsigned char>(out[0]);
    }
};

const WindowsSystemLocale g_system;

// Changes are made on a copy and then published whole, so a reader sees each table
// change at once rather than half built.
struct LocaleChange {
    LocaleChange() : guard(locale_lock()), tables(process_locale()) {}
    ~LocaleChange() { process_locale() = tables; }
    TableLockGuard guard;
    LocaleTables tables;
};

bool is_tsl_key(std::string_view key) {
    return key.size() >= 3 && (key[0] | 0x20) == 't' && (key[1] | 0x20) == 's' && (key[2] | 0x20) == 'l';
}

// Runs when the settings are first needed, possibly in the middle of a program's
// statement: the thread's last-error value is kept.
void read_intl(IntlSettings& intl) {
    DWORD error = GetLastError();
    char text[80];
    intl.clock_24h = static_cast<int32_t>(GetProfileIntA("intl", "iTime", 0));
    intl.hour_leading_zero = static_cast<int32_t>(GetProfileIntA("intl", "iTLzero", 0));
    GetProfileStringA("intl", "sTime", ":", text, sizeof text);
    set_locale_text(intl.time_separator, sizeof intl.time_separator, text);
    GetProfileStringA("intl", "s1159", "AM", text, sizeof text);
    set_locale_text(intl.am_text, sizeof intl.am_text, text);
    GetProfileStringA("intl", "s2359", "PM", text, sizeof text);
    set_locale_text(intl.pm_text, sizeof intl.pm_text, text);
    GetProfileStringA("intl", "sShortDate", "MM/dd/yy", text, sizeof text);
    set_locale_text(intl.short_date, sizeof intl.short_date, text);
    GetProfileStringA("intl", "sLongDate", "ddd', 'MMMM' 'dd', 'yyyy", text, sizeof text);
    set_locale_text(intl.long_date, sizeof intl.long_date, text);
    SetLastError(error);
}

// The whole file as text; false when it cannot be opened or read.
bool read_file(const char* path, std::string& text) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    char buffer[4096];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        text.append(buffer, got);
    }
    DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return ok;
}

// "TSLAMPM=WINDOWS" copies the intl AM/PM texts, so those are read before the change
// copies the tables.
void prepare_setting(std::string_view key) {
    constexpr std::string_view kAmPm = "tslampm";
    if (key.size() != kAmPm.size()) return;
    for (std::size_t i = 0; i < key.size(); ++i)
        if ((key[i] | 0x20) != kAmPm[i]) return;
    ensure_intl_settings();
}

void apply_entries(const std::vector<std::pair<std::string, std::string>>& entries) {
    for (const auto& entry : entries) prepare_setting(entry.first);
    LocaleChange change;
    for (const auto& [key, value] : entries) {
        process_environment().set(key, value);
        apply_locale_setting(change.tables, key, value, g_system);
    }
}

}  // namespace

void start_locale() {
    static std::atomic<bool> started{false};
    if (started.exchange(true)) return;
    set_intl_reader(read_intl);
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    path[n] = 0;
    std::string text;
    DWORD error = GetLastError();
    if (read_file(environment_path_for(path).c_str(), text)) apply_entries(parse_environment_text(text));
    SetLastError(error);  // a missing environment file is no error of the program's
}

bool load_environment_file(const char* path) {
    if (path == nullptr || *path == 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::string text;
    if (!read_file(path, text)) return false;
    apply_entries(parse_environment_text(text));
    return true;
}

void apply_environment_setting(std::string_view key, std::string_view value) {
    if (!is_tsl_key(key)) return;
    prepare_setting(key);
    LocaleChange change;
    process_environment().set(key, value);
    apply_locale_setting(change.tables, key, value, g_system);
}

// The kernel starts the locale from the library's initialisation table and reads the
// message overrides (TSLMSGn) through these; it may not include this layer itself.
namespace {
struct EnvironmentHooksInstaller {
    EnvironmentHooksInstaller() { g_environment_hooks = {start_locale, environment_value}; }
} g_environment_hooks_installer;
}  // namespace

}  // namespace t60
