// picture_layouts.cpp - the cell templates of the date and time formats, fixed and
// system-dependent.
#include <atomic>
#include <cstring>
#include <mutex>

#include "values/strings/locale_tables.h"
#include "values/pictures/picture.h"

namespace t60 {

namespace {

struct Layout {
    uint8_t width;
    PicCell cells[24];
};

// A template is one character per cell. Dates: m M month digit (blank or 0 shown for a
// 0 digit), d D day digit, Y year digit, N month-name character, "/" separator, "_"
// blank separator, "," literal comma, "b" literal blank. Times: h H hour digit, I
// minute digit, S second digit, ":" separator, A the AM/PM letter, M a literal M.
constexpr PicCell date_cell(char t) {
    switch (t) {
    case 'm': return {' ', kCellMonth};
    case 'M': return {'0', kCellMonth};
    case 'd': return {' ', kCellDay};
    case 'D': return {'0', kCellDay};
    case 'Y': return {'0', kCellYear};
    case 'N': return {' ', kCellMonthName};
    case '/': return {'/', kCellSeparator};
    case '_': return {' ', kCellSeparator};
    case 'b': return {' ', kCellLiteral};
    default: return {t, kCellLiteral};
    }
}

constexpr PicCell time_cell(char t) {
    switch (t) {
    case 'h': return {' ', kCellHour};
    case 'H': return {'0', kCellHour};
    case 'I': return {'0', kCellMinute};
    case 'S': return {'0', kCellSecond};
    case ':': return {':', kCellSeparator};
    case 'A': return {'A', kCellAmPm};
    default: return {t, kCellLiteral};
    }
}

constexpr Layout make_layout(const char* t, bool date) {
    Layout l{};
    while (t[l.width]) {
        l.cells[l.width] = date ? date_cell(t[l.width]) : time_cell(t[l.width]);
        ++l.width;
    }
    return l;
}

constexpr Layout kDateLayouts[16] = {
    make_layout("mM/DD/YY", true),                 // 1  m/dd/yy
    make_layout("mM/DD/YYYY", true),               // 2  m/dd/yyyy
    make_layout("NNN_dD,YYYY", true),              // 3  MMM dd,yyyy
    make_layout("NNNNNNNNNNNN_dD,bYYYY", true),    // 4  Mmmmmmmmm d, yyyy
    make_layout("dD/MM/YY", true),                 // 5  d/mm/yy
    make_layout("dD/MM/YYYY", true),               // 6  d/mm/yyyy
    make_layout("dD_NNN_YY", true),                // 7  d MMM yy
    make_layout("dD_NNN_YYYY", true),              // 8  d MMM yyyy
    make_layout("YY/MM/DD", true),                 // 9  yy/mm/dd
    make_layout("YYYY/MM/DD", true),               // 10 yyyy/mm/dd
    make_layout("YYMMDD", true),                   // 11 yymmdd
    make_layout("YYYYMMDD", true),                 // 12 yyyymmdd
    make_layout("MM/YY", true),                    // 13 mm/yy
    make_layout("MM/YYYY", true),                  // 14 mm/yyyy
    make_layout("YY/MM", true),                    // 15 yy/mm
    make_layout("YYYY/MM", true),                  // 16 yyyy/mm
};

constexpr Layout kTimeLayouts[6] = {
    make_layout("hH:II", false),         // 1 h:mm
    make_layout("HHII", false),          // 2 hhmm
    make_layout("hH:IIAM", false),       // 3 h:mmXM
    make_layout("hH:II:SS", false),      // 4 h:mm:ss
    make_layout("HHIISS", false),        // 5 hhmmss
    make_layout("hH:II:SSAM", false),    // 6 h:mm:ssXM
};

int copy_layout(const PicCell* from, int width, PicCell* to) {
    std::memcpy(to, from, size_t(width) * sizeof(PicCell));
    return width;
}

// Appends cells, never beyond the descriptor's limit.
struct CellWriter {
    PicCell* cells;
    int at = 0;
    void put(char ch, PicCellCode code) {
        if (at < PicDesc::kMaxCells) cells[at++] = {ch, code};
    }
    void digits(PicCellCode code, int count, bool blank_lead) {
        for (int i = 0; i < count; ++i) put(i == 0 && blank_lead ? ' ' : '0', code);
    }
};

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Short date: the field order follows the setting's first letter (d: day month year,
// y: year month day, else month day year); its first separator text separates all
// three; the first field's leading digit shows 0 when its letter is doubled, blank
// otherwise; the year has four digits when the setting has "yyy".
uint8_t build_short_date(const char* setting, PicCell* cells) {
    if (!*setting) setting = "MM/dd/yy";
    const char* first = setting;
    while (*first && !(lower(*first) == 'd' || lower(*first) == 'm' || lower(*first) == 'y')) ++first;
    char lead = *first ? lower(*first) : 'm';
    bool doubled = *first && first[1] == *first;
    const char* order = lead == 'd' ? "dmy" : lead == 'y' ? "ymd" : "mdy";

    char separator[5] = "/";
    const char* s = first;
    while (*s && (is_letter(*s) || *s == '\'')) ++s;
    if (*s) {
        int n = 0;
        while (*s && !is_letter(*s) && *s != '\'' && n < 4) separator[n++] = *s++;
        separator[n] = 0;
    }
    int year_digits = std::strstr(setting, "yyy") ? 4 : 2;

    CellWriter w{cells};
    for (int f = 0; f < 3; ++f) {
        if (f) for (const char* c = separator; *c; ++c) w.put(*c, kCellSeparator);
        bool blank_lead = f == 0 && !doubled;
        switch (order[f]) {
        case 'd': w.digits(kCellDay, 2, blank_lead); break;
        case 'm': w.digits(kCellMonth, 2, blank_lead); break;
        default: w.digits(kCellYear, year_digits, false); break;
        }
    }
    return uint8_t(w.at);
}

// Long date: day, long month name and four-digit year in the order of the setting,
// with the setting's literal text between them. A weekday ("ddd", "dddd"), text before
// the first field and text after the last are left out; a field the setting lacks is
// added at the end after a blank.
uint8_t build_long_date(const char* setting, PicCell* cells) {
    if (!*setting) setting = "ddd', 'MMMM' 'dd', 'yyyy";
    constexpr int kMaxLiteral = 32;
    char pending[kMaxLiteral];
    int pending_length = 0;
    bool have_day = false, have_month = false, have_year = false, any = false;
    CellWriter w{cells};
    auto emit_field = [&](char field, int count) {
        if (any) for (int i = 0; i < pending_length; ++i) w.put(pending[i], kCellLiteral);
        pending_length = 0;
        any = true;
        if (field == 'd') {
            have_day = true;
            w.digits(kCellDay, 2, count < 2);
        } else if (field == 'M') {
            have_month = true;
            for (int i = 0; i < 12; ++i) w.put(' ', kCellMonthName);
        } else {
            have_year = true;
            w.digits(kCellYear, 4, false);
        }
    };
    for (const char* s = setting; *s;) {
        char c = *s;
        if (c == '\'') {
            ++s;
            while (*s) {
                if (*s == '\'') {
                    if (s[1] != '\'') break;
                    ++s;
                }
                if (pending_length < kMaxLiteral) pending[pending_length++] = *s;
                ++s;
            }
            if (*s) ++s;
        } else if (c == 'd' || c == 'M' || c == 'y') {
            int count = 0;
            while (*s == c) ++s, ++count;
            bool taken = c == 'd' ? count > 2 || have_day : c == 'M' ? have_month : have_year;
            if (taken) pending_length = 0;   // a weekday or a repeated field, with its text
            else emit_field(c, count);
        } else if (is_letter(c)) {
            ++s;   // era and other fields this layout has no cells for
        } else {
            if (pending_length < kMaxLiteral) pending[pending_length++] = c;
            ++s;
        }
    }
    pending_length = 1;
    pending[0] = ' ';
    if (!have_day) emit_field('d', 1);
    pending_length = 1;
    if (!have_month) emit_field('M', 4);
    pending_length = 1;
    if (!have_year) emit_field('y', 4);
    return uint8_t(w.at);
}

// Times: hours and minutes (and seconds for the long form), separated by the setting's
// separator; the 12-hour clock adds a blank, the AM/PM letter and "M".
uint8_t build_time(const IntlSettings& s, bool seconds, PicCell* cells) {
    const char* separator = s.time_separator[0] ? s.time_separator : ":";
    size_t separator_length = strnlen(separator, sizeof s.time_separator);
    CellWriter w{cells};
    w.digits(kCellHour, 2, s.hour_leading_zero != 1);
    for (size_t i = 0; i < separator_length; ++i) w.put(separator[i], kCellSeparator);
    w.digits(kCellMinute, 2, false);
    if (seconds) {
        for (size_t i = 0; i < separator_length; ++i) w.put(separator[i], kCellSeparator);
        w.digits(kCellSecond, 2, false);
    }
    if (s.clock_24h == 0) {
        w.put(' ', kCellLiteral);
        w.put('A', kCellAmPm);
        w.put('M', kCellLiteral);
    }
    return uint8_t(w.at);
}

// The layouts of one reading of the settings. A new set is made when the settings
// change (start-up reads them); an old set is kept, linked from the new one, since
// another thread may still be copying from it.
struct IntlEntry {
    IntlSettings settings;
    IntlLayouts layouts;
    const IntlEntry* previous;
};

std::atomic<const IntlEntry*> g_intl_entry{nullptr};
std::mutex g_intl_build;

bool same_settings(const IntlEntry* entry, const IntlSettings& settings) {
    return entry && std::memcmp(&entry->settings, &settings, sizeof settings) == 0;
}

}  // namespace

void build_intl_layouts(const IntlSettings& settings, IntlLayouts& out) {
    // The settings' texts are NUL-terminated inside their arrays; copies make sure.
    char short_date[sizeof settings.short_date + 1] = {};
    char long_date[sizeof settings.long_date + 1] = {};
    std::memcpy(short_date, settings.short_date, sizeof settings.short_date);
    std::memcpy(long_date, settings.long_date, sizeof settings.long_date);
    out.short_date_width = build_short_date(short_date, out.short_date);
    out.long_date_width = build_long_date(long_date, out.long_date);
    out.short_time_width = build_time(settings, false, out.short_time);
    out.long_time_width = build_time(settings, true, out.long_time);
}

const IntlLayouts& intl_layouts() {
    ensure_intl_settings();
    const IntlSettings& settings = process_locale().intl;
    const IntlEntry* entry = g_intl_entry.load(std::memory_order_acquire);
    if (same_settings(entry, settings)) return entry->layouts;
    std::lock_guard<std::mutex> lock(g_intl_build);
    entry = g_intl_entry.load(std::memory_order_acquire);
    if (same_settings(entry, settings)) return entry->layouts;
    auto* fresh = new IntlEntry;
    fresh->previous = entry;
    std::memcpy(&fresh->settings, &settings, sizeof settings);
    build_intl_layouts(fresh->settings, fresh->layouts);
    g_intl_entry.store(fresh, std::memory_order_release);
    return fresh->layouts;
}

int date_layout(int format, PicCell* cells) {
    if (format >= 1 && format <= 16) {
        const Layout& l = kDateLayouts[format - 1];
        return copy_layout(l.cells, l.width, cells);
    }
    const IntlLayouts& intl = intl_layouts();
    if (format == 17) return copy_layout(intl.short_date, intl.short_date_width, cells);
    if (format == 18) return copy_layout(intl.long_date, intl.long_date_width, cells);
    return 0;
}

int time_layout(int format, PicCell* cells) {
    if (format >= 1 && format <= 6) {
        const Layout& l = kTimeLayouts[format - 1];
        return copy_layout(l.cells, l.width, cells);
    }
    const IntlLayouts& intl = intl_layouts();
    if (format == 7) return copy_layout(intl.short_time, intl.short_time_width, cells);
    if (format == 8) return copy_layout(intl.long_time, intl.long_time_width, cells);
    return 0;
}

}  // namespace t60
