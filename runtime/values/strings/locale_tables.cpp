// locale_tables.cpp - default locale tables and the settings that change them.
#include "values/strings/locale_tables.h"

#include <atomic>
#include <cstring>

#include "values/strings/table_lock.h"

namespace t60 {

namespace {

constexpr const char* kShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kLongMonths[12] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};

// The text is cut to size-1 bytes and the rest is filled with zeros; because this is constexpr,
// make_defaults can run at compile time. "Jan" in 4 bytes gives "Jan\0".
constexpr void copy_field(char* field, std::size_t size, const char* text) {
    std::size_t i = 0;
    for (; text[i] != 0 && i + 1 < size; ++i) field[i] = text[i];
    for (; i < size; ++i) field[i] = 0;
}

// The upper case of a byte classed lower is its partner, and every other byte maps to itself; this
// relies on partners and classes having been kept consistent by basic_case and pair_letters.
constexpr void derive_case(LocaleTables& t) {
    for (int b = 0; b < 256; ++b) {
        t.to_upper[b] = (t.classes[b] & kClassLower) ? t.partners[b] : static_cast<unsigned char>(b);
        t.to_lower[b] = (t.classes[b] & kClassUpper) ? t.partners[b] : static_cast<unsigned char>(b);
    }
}

constexpr void basic_case(LocaleTables& t) {
    // Everything is cleared first, so a rebuild starts from the ASCII letters and digits only;
    // bytes above 127 have no case until they are paired again.
    for (int b = 0; b < 256; ++b) {
        t.partners[b] = 0;
        t.classes[b] = 0;
    }
    for (int i = 0; i < 26; ++i) {
        t.partners['A' + i] = static_cast<unsigned char>('a' + i);
        t.partners['a' + i] = static_cast<unsigned char>('A' + i);
        t.classes['A' + i] = kClassUpper;
        t.classes['a' + i] = kClassLower;
    }
    for (int i = 0; i < 10; ++i) t.classes['0' + i] = kClassDigit;
}

constexpr void set_weights_from_order(unsigned char* weights, const unsigned char* order) {
    // order lists bytes from the lowest weight up, and this inverts it: order[0]=='b' gives
    // weights['b']==0. Every weight is set only when order is a permutation of all 256 bytes.
    for (int i = 0; i < 256; ++i) weights[order[i]] = static_cast<unsigned char>(i);
}

constexpr LocaleTables make_defaults() {
    LocaleTables t{};
    for (int b = 0; b < 256; ++b) {
        // Every table starts as the identity, so weight_chars is already the inverse of weights.
        t.weights[b] = t.weights_ansi[b] = t.weights_oem[b] = t.weight_chars[b] =
            static_cast<unsigned char>(b);
    }
    t.identity_weights = true;
    basic_case(t);
    derive_case(t);
    for (int m = 0; m < 12; ++m) {
        copy_field(t.short_months[m], 4, kShortMonths[m]);
        copy_field(t.long_months[m], 13, kLongMonths[m]);
    }
    copy_field(t.am_pm[0], 3, "AM");
    copy_field(t.am_pm[1], 3, "PM");
    t.intl.clock_24h = 0;
    t.intl.hour_leading_zero = 0;
    copy_field(t.intl.time_separator, sizeof t.intl.time_separator, ":");
    copy_field(t.intl.am_text, sizeof t.intl.am_text, "AM");
    copy_field(t.intl.pm_text, sizeof t.intl.pm_text, "PM");
    copy_field(t.intl.short_date, sizeof t.intl.short_date, "MM/dd/yy");
    copy_field(t.intl.long_date, sizeof t.intl.long_date, "ddd', 'MMMM' 'dd', 'yyyy");
    t.collation_source = CollationSource::bytes;
    t.case_source = CaseSource::basic;
    return t;
}

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    }
    return true;
}

// True only when the value is a single item equal to the word: "Windows" matches "WINDOWS", but
// "WINDOWS,x" does not.
bool is_word(const std::vector<std::string>& items, std::string_view word) {
    return items.size() == 1 && equal_nocase(items[0], word);
}

// Items are concatenated without their commas, so a comma can be listed only inside a quoted item:
// "\"a,b\"" yields a, comma, b.
std::string joined(const std::vector<std::string>& items) {
    std::string all;
    for (const std::string& item : items) all += item;
    return all;
}

// Sorts `bytes` by `less`; binary insertion keeps any comparator, even one that is
// not a strict weak order, inside the array.
template <class Less>
void insertion_sort(unsigned char* bytes, int count, Less less) {
    for (int i = 1; i < count; ++i) {
        unsigned char b = bytes[i];
        // The binary search finds the first position whose element is greater than b, so elements
        // that compare equal keep their order; lo stays within [0, i] whatever less returns.
        int lo = 0, hi = i;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (less(b, bytes[mid])) hi = mid;
            else lo = mid + 1;
        }
        std::memmove(bytes + lo + 1, bytes + lo, static_cast<std::size_t>(i - lo));
        bytes[lo] = b;
    }
}

// The weights of one character set. `oem` selects the set; `to_ansi` maps a byte of
// that set to ANSI for the system comparison; `list` holds the listed characters in
// that set.
void order_weights(unsigned char* weights, const LocaleTables& t, const SystemLocale& system,
                   bool oem, const unsigned char* list, int list_count) {
    unsigned char order[256];
    switch (t.collation_source) {
    case CollationSource::bytes:
        for (int b = 0; b < 256; ++b) order[b] = static_cast<unsigned char>(b);
        break;
    case CollationSource::windows: {
        // Bytes 0, 1 and 255 keep their places; 2-254 take the system's order, ties
        // broken by byte value so that every byte keeps a weight of its own.
        for (int b = 0; b < 256; ++b) order[b] = static_cast<unsigned char>(b);
        // Only the 253 bytes from 2 to 254 are sorted, which is what keeps 0, 1 and 255 in place.
        insertion_sort(order + 2, 253, [&](unsigned char a, unsigned char b) {
            unsigned char ca = oem ? system.oem_to_ansi(a) : a;
            unsigned char cb = oem ? system.oem_to_ansi(b) : b;
            int c = system.compare(ca, cb);
            return c != 0 ? c < 0 : a < b;
        });
        break;
    }
    case CollationSource::list: {
        // Unlisted bytes below the smallest listed one, then the list in its order,
        // then the other unlisted bytes, each group in byte order.
        bool listed[256] = {};
        // With an empty list, smallest stays 256, so the first loop takes every byte and the
        // others add none, giving the identity. For the list "ba", all bytes below 'a' come first,
        // then 'b', then 'a', then the rest without 'a' and 'b'.
        int smallest = 256;
        for (int i = 0; i < list_count; ++i) {
            listed[list[i]] = true;
            if (list[i] < smallest) smallest = list[i];
        }
        int n = 0;
        for (int b = 0; b < smallest && b < 256; ++b) order[n++] = static_cast<unsigned char>(b);
        // The order is filled to exactly 256 entries only if the list has no duplicates; both
        // callers remove them before passing the list.
        for (int i = 0; i < list_count; ++i) order[n++] = list[i];
        for (int b = smallest; b < 256; ++b) {
            if (!listed[b]) order[n++] = static_cast<unsigned char>(b);
        }
        break;
    }
    }
    set_weights_from_order(weights, order);
}

void pair_letters(LocaleTables& t, unsigned char upper, unsigned char lower) {
    // The old partners of both letters are unlinked first and lose their case class, so that no
    // byte is left pointing at a letter that is now paired elsewhere.
    for (unsigned char c : {upper, lower}) {
        unsigned char old = t.partners[c];
        if (old != 0) {
            t.partners[old] = 0;
            t.classes[old] &= static_cast<unsigned char>(~(kClassUpper | kClassLower));
        }
    }
    t.partners[upper] = lower;
    t.partners[lower] = upper;
    t.classes[upper] = kClassUpper;
    t.classes[lower] = kClassLower;
}

}  // namespace

// constinit forces make_defaults to run at compile time, so the tables are valid before any
// dynamic initialisation runs.
constinit LocaleTables g_process_locale = make_defaults();

LocaleTables default_locale_tables() { return make_defaults(); }

TableLock& locale_lock() {
    // The lock is a reference obtained once and never released, so it outlives every static that
    // may still take it.
    static TableLock& lock = new_table_lock();
    return lock;
}

namespace {
void (*g_intl_reader)(IntlSettings&);
std::atomic<bool> g_intl_read{false};
}  // namespace

void set_intl_reader(void (*read)(IntlSettings& out)) {
    TableLockGuard guard(locale_lock());
    g_intl_reader = read;
    // The flag is cleared so that the next ensure_intl_settings call reads through the new reader.
    g_intl_read.store(false, std::memory_order_release);
}

void ensure_intl_settings() {
    // This is double-checked: the acquire load is the quick path, and the flag is checked again
    // under the lock. The release store comes after the reader has written intl, so a thread that
    // sees true also sees those fields.
    if (g_intl_read.load(std::memory_order_acquire)) return;
    TableLockGuard guard(locale_lock());
    if (g_intl_read.load(std::memory_order_relaxed)) return;
    // With no reader set, the flag still becomes true, and intl keeps its defaults until
    // set_intl_reader clears the flag.
    if (g_intl_reader) g_intl_reader(process_locale().intl);
    g_intl_read.store(true, std::memory_order_release);
}

void set_locale_text(char* field, std::size_t size, std::string_view text) {
    if (size == 0) return;
    // The text is cut to leave room for the terminator: "Sept" into 4 bytes gives "Sep".
    std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, size - n);
}

// For the value ` a , "b""c" x,` the items are "a", `b"c` and "": blanks around unquoted items are
// dropped, a doubled quote inside quotes gives one quote, and an unclosed quote runs to the end.
std::vector<std::string> split_setting_items(std::string_view value) {
    std::vector<std::string> items;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t i = 0;
    const std::size_t n = value.size();
    while (i < n && blank(value[i])) ++i;
    // An empty or all-blank value gives no items at all, whereas "," gives two empty items.
    if (i == n) return items;
    while (true) {
        while (i < n && blank(value[i])) ++i;
        std::string item;
        if (i < n && value[i] == '"') {
            ++i;
            while (i < n) {
                if (value[i] == '"') {
                    if (i + 1 < n && value[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += value[i++];
            }
            // Anything between the closing quote and the comma is not part of the item.
            while (i < n && value[i] != ',') ++i;
        } else {
            std::size_t start = i;
            while (i < n && value[i] != ',') ++i;
            std::size_t end = i;
            while (end > start && blank(value[end - 1])) --end;
            item.assign(value.substr(start, end - start));
        }
        items.push_back(std::move(item));
        if (i >= n) break;
        ++i;  // the comma; a value that ends with one has an empty last item
    }
    return items;
}

void rebuild_collation(LocaleTables& t, const SystemLocale& system) {
    // The list is held in the program's character set; the other set gets the same
    // characters translated.
    unsigned char other[256];
    int other_count = 0;
    bool seen[256] = {};
    for (int i = 0; i < t.collation_count; ++i) {
        unsigned char c = t.collation_list[i];
        // Two listed characters can translate to the same byte of the other set, so seen keeps
        // only the first of them, which order_weights needs in order to fill exactly 256 places.
        unsigned char o = t.oem_charset ? system.oem_to_ansi(c) : system.ansi_to_oem(c);
        if (!seen[o]) {
            seen[o] = true;
            other[other_count++] = o;
        }
    }
    if (t.oem_charset) {
        order_weights(t.weights_oem, t, system, true, t.collation_list, t.collation_count);
        order_weights(t.weights_ansi, t, system, false, other, other_count);
        // The comparison reads weights, so it takes the table of the set the program uses.
        std::memcpy(t.weights, t.weights_oem, 256);
    } else {
        order_weights(t.weights_ansi, t, system, false, t.collation_list, t.collation_count);
        order_weights(t.weights_oem, t, system, true, other, other_count);
        std::memcpy(t.weights, t.weights_ansi, 256);
    }
    t.identity_weights = true;
    // weight_chars is rebuilt as the inverse of weights for collation_text, and the identity flag
    // is cleared as soon as any byte moves.
    for (int b = 0; b < 256; ++b) {
        t.weight_chars[t.weights[b]] = static_cast<unsigned char>(b);
        if (t.weights[b] != b) t.identity_weights = false;
    }
}

void rebuild_case(LocaleTables& t, const SystemLocale& system) {
    basic_case(t);
    if (t.case_source == CaseSource::windows) {
        auto to_ansi = [&](unsigned char c) { return t.oem_charset ? system.oem_to_ansi(c) : c; };
        auto from_ansi = [&](unsigned char c) { return t.oem_charset ? system.ansi_to_oem(c) : c; };
        // Only bytes 128-255 are looked at, so the ASCII letters set by basic_case are never
        // changed.
        for (int b = 128; b < 256; ++b) {
            unsigned char a = to_ansi(static_cast<unsigned char>(b));
            if (!system.is_upper(a)) continue;
            unsigned char la = system.lower_of(a);
            // A letter is paired only when it has a distinct lower form, that form is classed
            // lower, and the form maps back up to the same letter.
            if (la == a || !system.is_lower(la) || system.upper_of(la) != a) continue;
            unsigned char p = from_ansi(la);
            // Only a pair that maps back and forth within 128-255 is taken.
            if (p < 128 || p == b || to_ansi(p) != la) continue;
            pair_letters(t, static_cast<unsigned char>(b), p);
        }
    } else if (t.case_source == CaseSource::lists) {
        for (int i = 0; i < t.case_count; ++i) {
            unsigned char u = t.case_upper[i], l = t.case_lower[i];
            // Pairs involving an ASCII byte, and bytes paired with themselves, are skipped.
            if (u >= 128 && l >= 128 && u != l) pair_letters(t, u, l);
        }
    }
    derive_case(t);
}

void rebuild_digraphs(LocaleTables& t) {
    std::memset(t.digraph_first, 0, 256);
    std::memset(t.digraph_second, 0, 256);
    t.has_digraphs = false;
    for (const Digraph& d : t.digraphs) {
        // An entry whose ch is zero ends the table, and a later definition for the same ch
        // overwrites an earlier one.
        if (d.ch == 0) break;
        t.digraph_first[d.ch] = d.first;
        t.digraph_second[d.ch] = d.second;
        t.has_digraphs = true;
    }
}

void rebuild_locale(LocaleTables& t, const SystemLocale& system) {
    rebuild_collation(t, system);
    rebuild_case(t, system);
    rebuild_digraphs(t);
}

bool apply_locale_setting(LocaleTables& t, std::string_view key, std::string_view value,
                          const SystemLocale& system) {
    // Items are split before the key is matched; an unknown key returns false and changes nothing.
    const std::vector<std::string> items = split_setting_items(value);
    if (equal_nocase(key, "TSLCHARSET")) {
        // Anything but a first item of "OEM" selects ANSI. Both collation and case depend on the
        // set, but digraphs do not.
        t.oem_charset = !items.empty() && equal_nocase(items[0], "OEM");
        rebuild_collation(t, system);
        rebuild_case(t, system);
    } else if (equal_nocase(key, "TSLCOLSEQ")) {
        t.collation_count = 0;
        if (is_word(items, "WINDOWS")) {
            t.collation_source = CollationSource::windows;
        } else {
            bool seen[256] = {};
            // Duplicates keep their first occurrence: "cba,ab" joins to "cbaab" and gives the list
            // c, b, a. An empty result falls back to byte order.
            for (char ch : joined(items)) {
                unsigned char c = static_cast<unsigned char>(ch);
                if (seen[c]) continue;
                seen[c] = true;
                t.collation_list[t.collation_count++] = c;
            }
            t.collation_source = t.collation_count ? CollationSource::list : CollationSource::bytes;
        }
        rebuild_collation(t, system);
    } else if (equal_nocase(key, "TSLCASE")) {
        t.case_count = 0;
        if (is_word(items, "WINDOWS")) {
            t.case_source = CaseSource::windows;
        } else if (items.size() >= 2) {
            // Pairs are taken position by position from the first two items, limited by the
            // shorter one and capped at 128 so the count fits the uint8_t.
            std::size_t n = items[0].size() < items[1].size() ? items[0].size() : items[1].size();
            if (n > 128) n = 128;
            for (std::size_t i = 0; i < n; ++i) {
                t.case_upper[i] = static_cast<unsigned char>(items[0][i]);
                t.case_lower[i] = static_cast<unsigned char>(items[1][i]);
            }
            t.case_count = static_cast<uint8_t>(n);
            t.case_source = CaseSource::lists;
        } else {
            t.case_source = CaseSource::basic;
        }
        rebuild_case(t, system);
    } else if (equal_nocase(key, "TSLMONTH")) {
        for (std::size_t m = 0; m < items.size() && m < 12; ++m) {
            // An empty item leaves its month unchanged, so "TSLMONTH=,Februar" changes only the
            // second month; names are cut to 12 characters.
            if (!items[m].empty()) set_locale_text(t.long_months[m], 13, items[m]);
        }
    } else if (equal_nocase(key, "TSLMON")) {
        for (std::size_t m = 0; m < items.size() && m < 12; ++m) {
            if (!items[m].empty()) set_locale_text(t.short_months[m], 4, items[m]);
        }
    } else if (equal_nocase(key, "TSLAMPM")) {
        if (is_word(items, "WINDOWS")) {
            // This copies whatever intl holds at that moment, cut to 2 characters.
            set_locale_text(t.am_pm[0], 3, t.intl.am_text);
            set_locale_text(t.am_pm[1], 3, t.intl.pm_text);
        } else if (items.empty()) {
            set_locale_text(t.am_pm[0], 3, "AM");
            set_locale_text(t.am_pm[1], 3, "PM");
        } else {
            for (std::size_t i = 0; i < 2 && i < items.size(); ++i) {
                // With one item, only the AM text is set.
                if (!items[i].empty()) set_locale_text(t.am_pm[i], 3, items[i]);
            }
        }
    } else if (equal_nocase(key, "TSLDIGRAPH")) {
        std::memset(t.digraphs, 0, sizeof t.digraphs);
        int n = 0;
        // Definitions never span items, so one short item cannot shift the ones after
        // it onto the wrong characters; its incomplete rest is dropped.
        for (const std::string& item : items) {
            // Each item is read in groups of three bytes (the character, then the two it reads
            // as), with at most 16 definitions in all: "Xab,Ycd" defines two, and the "Xa" left
            // over from "XabXa" is dropped.
            for (std::size_t i = 0; i + 3 <= item.size() && n < 16; i += 3) {
                unsigned char c = static_cast<unsigned char>(item[i]);
                unsigned char f = static_cast<unsigned char>(item[i + 1]);
                unsigned char s = static_cast<unsigned char>(item[i + 2]);
                // A blank cannot sort as two characters: texts are compared as if
                // padded with blanks, and a field's length must not change its order.
                if (c == 0 || c == ' ' || f == 0 || s == 0) continue;
                t.digraphs[n++] = Digraph{c, f, s, 0};
            }
        }
        rebuild_digraphs(t);
    } else {
        return false;
    }
    return true;
}

}  // namespace t60
