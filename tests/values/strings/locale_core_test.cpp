// locale_core_test.cpp - the locale tables: defaults, every environment setting and
// the invariants the comparisons rely on; the environment file's parsing and settings.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "values/strings/environment_file.h"
#include "values/strings/locale_fake_system.h"
#include "values/strings/locale_tables.h"

namespace t60 {
namespace {

using testing::FakeSystemLocale;

const FakeSystemLocale kSystem;

unsigned char u(char c) { return static_cast<unsigned char>(c); }

// What every rebuild must leave: weights a permutation that weight_chars inverts,
// mutual case partners with a class bit exactly where there is a partner, and case
// maps that agree with them.
void expect_invariants(const LocaleTables& t, const char* where) {
    bool seen[256] = {};
    for (int b = 0; b < 256; ++b) {
        ASSERT_FALSE(seen[t.weights[b]]) << where << ": weight " << int(t.weights[b]) << " shared";
        seen[t.weights[b]] = true;
        ASSERT_EQ(t.weight_chars[t.weights[b]], b) << where;
        unsigned char p = t.partners[b];
        bool cased = (t.classes[b] & (kClassUpper | kClassLower)) != 0;
        ASSERT_EQ(cased, p != 0) << where << ": byte " << b;
        if (p) {
            ASSERT_EQ(t.partners[p], b) << where << ": byte " << b;
            ASSERT_NE(t.classes[b] & kClassUpper, t.classes[p] & kClassUpper) << where << ": byte " << b;
        }
        ASSERT_EQ(t.to_upper[b], (t.classes[b] & kClassLower) ? p : b) << where << ": byte " << b;
        ASSERT_EQ(t.to_lower[b], (t.classes[b] & kClassUpper) ? p : b) << where << ": byte " << b;
    }
}

TEST(LocaleTables, Defaults) {
    LocaleTables t = default_locale_tables();
    expect_invariants(t, "defaults");
    EXPECT_TRUE(t.identity_weights);
    EXPECT_FALSE(t.has_digraphs);
    EXPECT_EQ(t.partners[u('A')], u('a'));
    EXPECT_EQ(t.classes[u('z')], kClassLower);
    EXPECT_EQ(t.classes[u('5')], kClassDigit);
    EXPECT_EQ(t.classes[0xE0], 0);
    EXPECT_STREQ(t.short_months[0], "Jan");
    EXPECT_STREQ(t.long_months[8], "September");
    EXPECT_STREQ(t.am_pm[1], "PM");
    EXPECT_STREQ(t.intl.short_date, "MM/dd/yy");
    EXPECT_STREQ(t.intl.long_date, "ddd', 'MMMM' 'dd', 'yyyy");
    // The process-wide tables start out as the defaults, before any start-up code.
    EXPECT_EQ(std::memcmp(process_locale().weights, t.weights, 256), 0);
    EXPECT_EQ(std::memcmp(process_locale().to_upper, t.to_upper, 256), 0);
}

TEST(LocaleTables, SettingItems) {
    struct Row { int index; const char* value; std::vector<std::string> expected; };
    const Row rows[] = {
        {1, "", {}},
        {2, "   ", {}},
        {3, "a,b", {"a", "b"}},
        {4, " a , b ", {"a", "b"}},
        {5, "\"a,b\",c", {"a,b", "c"}},
        {6, "\" x \"", {" x "}},
        {7, "\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {8, "a,,b", {"a", "", "b"}},
        {9, "a,", {"a", ""}},
        {10, "\"open", {"open"}},
        {11, "\"q\"junk,z", {"q", "z"}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(split_setting_items(r.value), r.expected) << "row " << r.index << ": " << r.value;
    }
}

TEST(LocaleTables, CollationList) {
    LocaleTables t = default_locale_tables();
    ASSERT_TRUE(apply_locale_setting(t, "TSLCOLSEQ", "\"aAbB\"", kSystem));
    expect_invariants(t, "list");
    EXPECT_FALSE(t.identity_weights);
    // Bytes below the smallest listed one keep their places, then the list, then the rest.
    EXPECT_EQ(t.weights[u(' ')], u(' '));
    EXPECT_EQ(t.weights[u('@')], u('@'));
    EXPECT_EQ(t.weights[u('a')], 65);
    EXPECT_EQ(t.weights[u('A')], 66);
    EXPECT_EQ(t.weights[u('b')], 67);
    EXPECT_EQ(t.weights[u('B')], 68);
    EXPECT_EQ(t.weights[u('C')], 69);
    EXPECT_EQ(t.weights[0xFF], 255);
    // Repeated characters count once; several items are one list.
    LocaleTables r = default_locale_tables();
    apply_locale_setting(r, "tslcolseq", "aA,ab,bB", kSystem);
    EXPECT_EQ(std::memcmp(r.weights, t.weights, 256), 0);
    // An empty value restores byte order.
    apply_locale_setting(t, "TSLCOLSEQ", "", kSystem);
    EXPECT_TRUE(t.identity_weights);
}

TEST(LocaleTables, CollationOfTheSystem) {
    LocaleTables t = default_locale_tables();
    apply_locale_setting(t, "TSLCOLSEQ", "WINDOWS", kSystem);
    expect_invariants(t, "windows");
    EXPECT_LT(t.weights[u('a')], t.weights[u('A')]);
    EXPECT_LT(t.weights[u('A')], t.weights[u('b')]);
    EXPECT_LT(t.weights[0x80], t.weights[u('a')]);  // the fake system puts letters last
    // Bytes 0, 1 and 255 keep their own weights.
    EXPECT_EQ(t.weights[0], 0);
    EXPECT_EQ(t.weights[1], 1);
    EXPECT_EQ(t.weights[255], 255);
}

TEST(LocaleTables, OemCharacterSetKeepsBothOrders) {
    // The list is in the program's (OEM) characters; the ANSI order gets them translated.
    const char list[] = {'\xC1', '\x81', 0};
    LocaleTables a = default_locale_tables();
    apply_locale_setting(a, "TSLCHARSET", "OEM", kSystem);
    apply_locale_setting(a, "TSLCOLSEQ", list, kSystem);
    LocaleTables b = default_locale_tables();
    apply_locale_setting(b, "TSLCOLSEQ", list, kSystem);
    apply_locale_setting(b, "TSLCHARSET", "oem", kSystem);
    expect_invariants(a, "oem");
    EXPECT_EQ(std::memcmp(a.weights, b.weights, 256), 0) << "the order of the two keys matters";
    EXPECT_TRUE(a.oem_charset);
    EXPECT_EQ(std::memcmp(a.weights, a.weights_oem, 256), 0);
    EXPECT_LT(a.weights_oem[0xC1], a.weights_oem[0x81]);
    EXPECT_LT(a.weights_ansi[0x81], a.weights_ansi[0xC1]);  // translated: 0xC1 -> 0x81, 0x81 -> 0xC1
    EXPECT_LT(a.weights_ansi[0xC1 ^ 0x40], a.weights_ansi[0x81 ^ 0x40]);
    apply_locale_setting(a, "TSLCHARSET", "ANSI", kSystem);
    EXPECT_EQ(std::memcmp(a.weights, a.weights_ansi, 256), 0);
}

TEST(LocaleTables, CaseOfTheSystem) {
    LocaleTables t = default_locale_tables();
    apply_locale_setting(t, "TSLCASE", "WINDOWS", kSystem);
    expect_invariants(t, "case windows");
    EXPECT_EQ(t.partners[0xC0], 0xE0);
    EXPECT_EQ(t.to_upper[0xFE], 0xDE);
    EXPECT_EQ(t.classes[0xD7], 0);  // not a letter
    EXPECT_EQ(t.partners[u('q')], u('Q'));
    // Under the OEM set the same letters sit at the translated places.
    apply_locale_setting(t, "TSLCHARSET", "OEM", kSystem);
    expect_invariants(t, "case windows oem");
    EXPECT_EQ(t.partners[0x80], 0xA0);
    EXPECT_EQ(t.partners[0xC0], 0);
    // Absent again: only A-Z and a-z.
    apply_locale_setting(t, "TSLCASE", "", kSystem);
    expect_invariants(t, "case basic");
    EXPECT_EQ(t.partners[0x80], 0);
}

TEST(LocaleTables, CaseLists) {
    LocaleTables t = default_locale_tables();
    // Pairs below 128 are left alone; the longer list's extra characters are ignored.
    apply_locale_setting(t, "TSLCASE", "\"\xC4\xD6Q\",\"\xE4\xF6z\xFC\"", kSystem);
    expect_invariants(t, "lists");
    EXPECT_EQ(t.partners[0xC4], 0xE4);
    EXPECT_EQ(t.partners[0xD6], 0xF6);
    EXPECT_EQ(t.partners[u('Q')], u('q'));
    EXPECT_EQ(t.partners[0xFC], 0);
    // A character paired twice keeps its last partner; its old partner is freed.
    apply_locale_setting(t, "TSLCASE", "\"\xC4\xC4\",\"\xE4\xE5\"", kSystem);
    expect_invariants(t, "re-paired");
    EXPECT_EQ(t.partners[0xC4], 0xE5);
    EXPECT_EQ(t.partners[0xE4], 0);
    EXPECT_EQ(t.to_upper[0xE4], 0xE4);
    // One list alone is not a setting of pairs.
    apply_locale_setting(t, "TSLCASE", "\"\xC4\"", kSystem);
    EXPECT_EQ(t.partners[0xC4], 0);
}

TEST(LocaleTables, NamesAndDigraphs) {
    LocaleTables t = default_locale_tables();
    apply_locale_setting(t, "TSLMONTH", "Januar,,Maerz-und-noch-mehr", kSystem);
    EXPECT_STREQ(t.long_months[0], "Januar");
    EXPECT_STREQ(t.long_months[1], "February");      // an empty item keeps the name
    EXPECT_STREQ(t.long_months[2], "Maerz-und-no");  // 12 characters at most
    apply_locale_setting(t, "TSLMON", "J\xE4n,Feber,a,b,c,d,e,f,g,h,i,j,k,l", kSystem);
    EXPECT_STREQ(t.short_months[0], "J\xE4n");
    EXPECT_STREQ(t.short_months[1], "Feb");
    EXPECT_STREQ(t.short_months[11], "j");
    apply_locale_setting(t, "TSLAMPM", "vm,nm", kSystem);
    EXPECT_STREQ(t.am_pm[0], "vm");
    EXPECT_STREQ(t.am_pm[1], "nm");
    set_locale_text(t.intl.am_text, sizeof t.intl.am_text, "a.m.");
    set_locale_text(t.intl.pm_text, sizeof t.intl.pm_text, "p.m.");
    apply_locale_setting(t, "TSLAMPM", "windows", kSystem);
    EXPECT_STREQ(t.am_pm[0], "a.");
    EXPECT_STREQ(t.am_pm[1], "p.");
    apply_locale_setting(t, "TSLAMPM", "", kSystem);
    EXPECT_STREQ(t.am_pm[0], "AM");

    apply_locale_setting(t, "TSLDIGRAPH", "\xDFss\xC6" "AE,\xE6" "ae,xy", kSystem);
    EXPECT_TRUE(t.has_digraphs);
    EXPECT_EQ(t.digraphs[0].ch, 0xDF);
    EXPECT_EQ(t.digraphs[1].first, u('A'));
    EXPECT_EQ(t.digraphs[2].second, u('e'));
    EXPECT_EQ(t.digraphs[3].ch, 0);  // the two-character rest is no digraph
    EXPECT_EQ(t.digraph_first[0xE6], u('a'));
    EXPECT_EQ(t.digraph_first[u('x')], 0);
    std::string many;
    for (int i = 0; i < 20; ++i) many += std::string(1, static_cast<char>(0xA0 + i)) + "ab";
    apply_locale_setting(t, "TSLDIGRAPH", many, kSystem);
    EXPECT_EQ(t.digraph_first[0xA0 + 15], u('a'));
    EXPECT_EQ(t.digraph_first[0xA0 + 16], 0);  // 16 at most
    apply_locale_setting(t, "TSLDIGRAPH", "", kSystem);
    EXPECT_FALSE(t.has_digraphs);
    EXPECT_EQ(t.digraph_first[0xA0], 0);

    EXPECT_FALSE(apply_locale_setting(t, "TSLMSG35", "text", kSystem));
    EXPECT_FALSE(apply_locale_setting(t, "COLSEQ", "x", kSystem));
}

// Each comma-separated item holds whole definitions of three characters; a short
// item (or the short rest of one) is dropped without shifting the items after it.
TEST(LocaleTables, DigraphDefinitionsStayWithinTheirItems) {
    struct Row { int index; const char* value; const char* expected; };  // expected: the table's triples
    const Row rows[] = {
        {1, "\xDFss,\xC6" "AE", "\xDFss\xC6" "AE"},
        {2, "\xDFss\xC6" "AE", "\xDFss\xC6" "AE"},
        {3, "\xC6" "A,\xDFss", "\xDFss"},
        {4, "\xC6" "AE\xD8,\xDFss", "\xC6" "AE\xDFss"},
        {5, "\xC6" "A ,\xDFss", "\xDFss"},  // the blank after an unquoted item is dropped
        {6, "\"\xC6" "A \",\xDFss", "\xC6" "A \xDFss"},  // a quoted blank stays
        {7, ",,\xDFss,", "\xDFss"},
    };
    for (const Row& r : rows) {
        LocaleTables t = default_locale_tables();
        apply_locale_setting(t, "TSLDIGRAPH", r.value, kSystem);
        std::string table;
        for (const Digraph& d : t.digraphs) {
            if (d.ch == 0) break;
            table += std::string{static_cast<char>(d.ch), static_cast<char>(d.first), static_cast<char>(d.second)};
        }
        EXPECT_EQ(table, r.expected) << "row " << r.index << ": value " << r.value;
    }
}

TEST(EnvironmentFile, ParsesTslKeys) {
    const char* text =
        "; comment line\r\n"
        "TSLCOLSEQ = \"aAbB\" \r\n"
        "  tslmsg35=Kein Zugriff\r\n"
        "PATH=C:\\x\r\n"
        "# another comment\n"
        "TSLLFN=on\n"
        "no equals sign here\n"
        "TSLAMPM=am,pm\n"
        "tslampm=vm,nm\n"
        "TSLEMPTY=\n"
        "TSLLAST=x=y";
    auto entries = parse_environment_text(text);
    std::vector<std::pair<std::string, std::string>> expected = {
        {"TSLCOLSEQ", "\"aAbB\""}, {"TSLMSG35", "Kein Zugriff"}, {"TSLLFN", "on"},
        {"TSLAMPM", "vm,nm"},      {"TSLEMPTY", ""},             {"TSLLAST", "x=y"},
    };
    EXPECT_EQ(entries, expected);
    EXPECT_TRUE(parse_environment_text("").empty());
}

TEST(EnvironmentFile, LongFileNamesSetting) {
    // The process-wide settings: only "on" in any case counts.
    EXPECT_FALSE(long_file_names_on());
    process_environment().set("TSLLFN", "off");
    EXPECT_FALSE(long_file_names_on());
    process_environment().set("tsllfn", "On");
    EXPECT_TRUE(long_file_names_on());
    process_environment().set("TSLLFN", "one");
    EXPECT_FALSE(long_file_names_on());
}

TEST(EnvironmentFile, PathBesideTheExecutable) {
    struct Row { int index; const char* exe; const char* expected; };
    const Row rows[] = {
        {1, "C:\\apps\\VoxFetch.exe", "C:\\apps\\VoxFetch.ENV"},
        {2, "C:\\my.apps\\VoxFetch", "C:\\my.apps\\VoxFetch.ENV"},
        {3, "prog.tar.exe", "prog.tar.ENV"},
        {4, "/tmp/x.exe", "/tmp/x.ENV"},
        {5, "C:prog.exe", "C:prog.ENV"},
    };
    for (const Row& r : rows) EXPECT_EQ(environment_path_for(r.exe), r.expected) << "row " << r.index;
}

TEST(EnvironmentFile, SettingsKeepEveryValueHandedOut) {
    struct TestLock final : TableLock {
        void lock() override { mutex.lock(); }
        void unlock() override { mutex.unlock(); }
        std::mutex mutex;
    } lock;
    EnvironmentSettings settings(lock);
    EXPECT_EQ(settings.find("TSLMSG35"), nullptr);
    settings.set("tslMsg35", "first");
    const char* first = settings.find("TSLMSG35");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "first");
    settings.set("TSLMSG35", "second");
    EXPECT_STREQ(settings.find("tslmsg35"), "second");
    EXPECT_STREQ(first, "first");  // still readable
    EXPECT_EQ(settings.find("TSLMSG3"), nullptr);
    EXPECT_EQ(settings.find("TSLMSG350"), nullptr);
}

}  // namespace
}  // namespace t60
