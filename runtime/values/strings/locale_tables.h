// locale_tables.h - the process-wide collation, case, month-name and AM/PM tables, and
// the settings ("TSLCOLSEQ", "TSLCASE" ...) that change them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace t60 {

// Character class bits of LocaleTables::classes.
enum : uint8_t {
    kClassUpper = 1,  // upper-case letter; its partner is the lower-case form
    kClassLower = 2,  // lower-case letter; its partner is the upper-case form
    kClassDigit = 4,
};

// One digraph entry: `ch` sorts as the two characters `first`, `second`; `zero` is 0.
// A table of them ends at the first entry whose `ch` is 0.
struct Digraph {
    unsigned char ch;
    unsigned char first;
    unsigned char second;
    unsigned char zero;
};

// The Windows "intl" profile settings that dates, times and pictures are built from.
// Each text is NUL-terminated, cut to its array.
struct IntlSettings {
    int32_t clock_24h;          // "iTime": 0 = 12-hour clock, 1 = 24-hour clock
    int32_t hour_leading_zero;  // "iTLzero": 1 = the hour has a leading zero
    char time_separator[8];     // "sTime"
    char am_text[16];           // "s1159"
    char pm_text[16];           // "s2359"
    char short_date[80];        // "sShortDate"
    char long_date[80];         // "sLongDate"
};

// How the collation order is chosen ("TSLCOLSEQ").
enum class CollationSource : uint8_t { bytes, windows, list };
// How the case pairs of the characters 128-255 are chosen ("TSLCASE").
enum class CaseSource : uint8_t { basic, windows, lists };

// The tables every comparison and case conversion reads. One process-wide set exists
// (process_locale()); it is written at start-up and by `Tsl$Locale` under the locale
// lock, and read without a lock.
//
// Invariants kept by rebuild_locale():
//   - `weights` is a permutation of 0..255, so two different bytes never share a weight
//     and `weight_chars` inverts it;
//   - a byte has kClassUpper or kClassLower only when it has a partner, and partners
//     are mutual: partners[partners[b]] == b;
//   - to_upper[b] is partners[b] for a lower-case b, else b (to_lower likewise);
//   - digraph_first[b] != 0 exactly for the bytes of the digraph table.
struct LocaleTables {
    unsigned char weights[256];         // for the program's character set
    unsigned char partners[256];
    unsigned char classes[256];
    char short_months[12][4];
    char long_months[12][13];
    char am_pm[2][3];
    Digraph digraphs[16];
    IntlSettings intl;

    // Derived tables.
    unsigned char weights_ansi[256];    // the order kept for each character set
    unsigned char weights_oem[256];
    unsigned char weight_chars[256];    // the byte that has each weight
    unsigned char to_upper[256];
    unsigned char to_lower[256];
    unsigned char digraph_first[256];
    unsigned char digraph_second[256];
    bool has_digraphs;
    bool identity_weights;              // weights[b] == b for every b

    // The settings the derived tables are rebuilt from.
    bool oem_charset;                   // "TSLCHARSET" = "OEM"
    CollationSource collation_source;
    uint16_t collation_count;
    unsigned char collation_list[256];  // in the program's character set, no repeats
    CaseSource case_source;
    uint8_t case_count;
    unsigned char case_upper[128];
    unsigned char case_lower[128];
};

// The operating system's view of the ANSI character set, used by the "WINDOWS" values
// of "TSLCOLSEQ", "TSLCASE" and "TSLCHARSET" (the Win32 side implements it with
// lstrcmpA, IsCharUpperA, CharUpperBuffA and the OEM conversions).
class SystemLocale {
public:
    // Orders two ANSI characters as the system's string comparison orders the
    // one-character texts: negative, zero or positive.
    virtual int compare(unsigned char a, unsigned char b) const = 0;
    virtual bool is_upper(unsigned char c) const = 0;
    virtual bool is_lower(unsigned char c) const = 0;
    virtual unsigned char upper_of(unsigned char c) const = 0;
    virtual unsigned char lower_of(unsigned char c) const = 0;
    virtual unsigned char oem_to_ansi(unsigned char c) const = 0;
    virtual unsigned char ansi_to_oem(unsigned char c) const = 0;

protected:
    ~SystemLocale() = default;
};

// The tables with nothing configured: byte-order collation, A-Z/a-z paired, 0-9
// digits, English month names and AM/PM, no digraphs, intl defaults.
LocaleTables default_locale_tables();

// The process-wide tables. Constant-initialised to the defaults, so they are usable
// before start-up has loaded any setting.
extern LocaleTables g_process_locale;
inline LocaleTables& process_locale() { return g_process_locale; }

// Guards every change of the process-wide tables (readers take none).
class TableLock;
TableLock& locale_lock();

// The Windows "intl" settings are read when first needed, not at start-up: reading
// them costs a program that never formats an intl date or time more than the rest of
// its start. The Windows build installs the reader at start-up; until it has run,
// process_locale().intl holds the defaults. Whoever reads `intl` (the intl picture
// layouts, "TSLAMPM=WINDOWS") calls ensure_intl_settings() first, outside the lock.
void set_intl_reader(void (*read)(IntlSettings& out));
// Runs the installed reader once, into process_locale().intl, under locale_lock().
void ensure_intl_settings();

// Splits a setting's value into its items: separated by commas, each optionally in
// double quotes (inside quotes a comma is text and "" is one quote); blanks around an
// unquoted item are dropped.
std::vector<std::string> split_setting_items(std::string_view value);

// Applies one setting to the tables and rebuilds what depends on it. `key` is matched
// without regard to case. Returns false (tables unchanged) when the key is not one of
// "TSLCHARSET", "TSLCOLSEQ", "TSLCASE", "TSLMONTH", "TSLMON", "TSLAMPM", "TSLDIGRAPH".
// Malformed parts of a value are skipped: a digraph group of fewer than three
// characters or for the blank, case pairs outside 128-255, month names past the twelfth.
bool apply_locale_setting(LocaleTables& tables, std::string_view key, std::string_view value,
                          const SystemLocale& system);

// Recomputes the derived tables (weights for both character sets, case tables,
// digraph lookup) from the settings.
void rebuild_locale(LocaleTables& tables, const SystemLocale& system);
void rebuild_collation(LocaleTables& tables, const SystemLocale& system);
void rebuild_case(LocaleTables& tables, const SystemLocale& system);
void rebuild_digraphs(LocaleTables& tables);

// Copies `text` into a NUL-terminated field of `size` bytes, cut to size-1.
void set_locale_text(char* field, std::size_t size, std::string_view text);

}  // namespace t60
