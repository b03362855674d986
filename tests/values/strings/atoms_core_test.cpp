// atoms_core_test.cpp - ASTRING atoms: interning, the hash, growth of the table,
// upper-case atoms, tie lists, and interning from several threads at once.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "values/strings/atoms.h"

namespace t60 {
namespace {

// Each test has its own table, with a lock that goes with it.
struct TestLock final : TableLock {
    // Adapts a std::mutex to TableLock, so the table under test locks through the fixture's own
    // mutex.
    void lock() override { mutex.lock(); }
    void unlock() override { mutex.unlock(); }
    std::mutex mutex;
};

class Atoms : public ::testing::Test {
protected:
    AString in(const std::string& s) { return table.intern(s.data(), s.size()); }
    TestLock lock;
    // table is declared after lock because it takes a reference to lock, and members are built in
    // declaration order.
    AtomTable table{lock};
};

// Trailing blanks are ignored. Leading blanks, case and embedded NULs all count. Blank, empty and
// null texts give the null atom. That leaves 5 atoms: "abc", " abc", "ABC", "a\0b" and "a".
TEST_F(Atoms, TrailingBlanksDoNotCountAndBlankIsNull) {
    AString abc = in("abc");
    ASSERT_NE(abc, nullptr);
    EXPECT_EQ(in("abc  "), abc);
    EXPECT_STREQ(abc, "abc");
    EXPECT_EQ(atom_length(abc), 3u);
    EXPECT_EQ(atom_header(abc)->length, 3);
    EXPECT_EQ(in("   "), nullptr);
    EXPECT_EQ(in(""), nullptr);
    EXPECT_EQ(table.intern(nullptr, 4), nullptr);
    EXPECT_EQ(atom_length(nullptr), 0u);
    EXPECT_NE(in(" abc"), abc);  // leading blanks count
    EXPECT_NE(in("ABC"), abc);
    EXPECT_EQ(in(std::string("a\0b", 3)), in(std::string("a\0b ", 4)));
    EXPECT_NE(in(std::string("a\0b", 3)), in("a"));
    EXPECT_EQ(table.size(), 5u);
}

TEST_F(Atoms, Hash) {
    // Below 32 bytes: h = L, then h*5 + byte.
    EXPECT_EQ(atom_hash("", 0), 0u);
    // For example, "a" hashes to 1*5 + 97 = 102.
    EXPECT_EQ(atom_hash("a", 1), 1u * 5 + 'a');
    EXPECT_EQ(atom_hash("ab", 2), (2u * 5 + 'a') * 5 + 'b');
    // From 32 bytes: L ^ first word ^ last word, little-endian.
    std::string s(40, 'x');
    std::memcpy(&s[0], "\x01\x02\x03\x04", 4);
    std::memcpy(&s[36], "\x10\x20\x30\x40", 4);
    // At 40 bytes, only the length and the first and last 4-byte words count. Changing byte 10
    // therefore keeps the hash, and the table must still compare the texts.
    EXPECT_EQ(atom_hash(s.data(), s.size()), 40u ^ 0x04030201u ^ 0x40302010u);
    // Texts with the same hash stay different atoms.
    std::string t = s;
    t[10] = 'y';
    ASSERT_EQ(atom_hash(t.data(), t.size()), atom_hash(s.data(), s.size()));
    EXPECT_NE(in(s), in(t));
}

// 5000 atoms force the table to grow, and every pointer found afterwards must be unchanged. The
// 300 long texts are each 42 bytes with "HEAD" first and "TAIL" last, so all share one hash.
TEST_F(Atoms, StableThroughGrowth) {
    std::vector<AString> atoms;
    for (int i = 0; i < 5000; ++i) atoms.push_back(in("name" + std::to_string(i)));
    EXPECT_EQ(table.size(), 5000u);
    for (int i = 0; i < 5000; ++i) {
        std::string s = "name" + std::to_string(i);
        ASSERT_EQ(in(s), atoms[i]) << s;
        ASSERT_STREQ(atoms[i], s.c_str());
    }
    // Long texts share their hash whenever length, head and tail agree.
    std::vector<AString> longs;
    for (int i = 0; i < 300; ++i) {
        longs.push_back(in("HEAD" + std::string(30, 'm') + std::to_string(1000 + i) + "TAIL"));
    }
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(in("HEAD" + std::string(30, 'm') + std::to_string(1000 + i) + "TAIL"), longs[i]);
    }
}

TEST_F(Atoms, LongTextKeepsItsFullLength) {
    std::string big(70000, 'z');
    AString a = in(big);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(atom_length(a), 70000u);
    // The header field stops at 0xFFFF, yet atom_length still gives 70000. A text one byte longer
    // is a different atom.
    EXPECT_EQ(atom_header(a)->length, 0xFFFF);
    EXPECT_EQ(in(big + "   "), a);
    EXPECT_NE(in(std::string(70001, 'z')), a);
}

// upper interns the upper-cased text and records it in the upper field of both atoms. An atom that
// is already upper-case points to itself.
TEST_F(Atoms, UpperCaseAtom) {
    const LocaleTables tables = default_locale_tables();
    AString mixed = in("Hello World");
    AString upper = table.upper(mixed, tables);
    ASSERT_NE(upper, nullptr);
    EXPECT_STREQ(upper, "HELLO WORLD");
    EXPECT_EQ(upper, in("HELLO WORLD"));
    EXPECT_EQ(table.upper(upper, tables), upper);  // points to itself
    EXPECT_EQ(atom_header(upper)->upper.load(), upper);
    EXPECT_EQ(atom_header(mixed)->upper.load(), upper);  // remembered
    EXPECT_EQ(table.upper(nullptr, tables), nullptr);
    AString already = in("ABC");
    EXPECT_EQ(table.upper(already, tables), already);
    std::string long_text(600, 'q');
    EXPECT_EQ(table.upper(in(long_text), tables), in(std::string(600, 'Q')));
}

// tie returns the key it stored under, or 0 when refused. tied gives 0 for a missing key. Key 0
// takes new keys from one descending counter shared by every atom: b gets -101, then a gets -102.
TEST_F(Atoms, Ties) {
    AString a = in("a");
    AString b = in("b");
    EXPECT_EQ(table.tied(a, 5), 0);
    EXPECT_EQ(table.tie(a, 5, 50), 5);
    EXPECT_EQ(table.tie(a, 6, 60), 6);
    EXPECT_EQ(table.tie(a, 5, 55), 5);  // replaced
    EXPECT_EQ(table.tied(a, 5), 55);
    EXPECT_EQ(table.tied(a, 6), 60);
    EXPECT_EQ(table.tied(b, 5), 0);
    // Key 0 allocates -101, -102, ...
    EXPECT_EQ(table.tie(b, 0, 1), -101);
    EXPECT_EQ(table.tie(a, 0, 2), -102);
    EXPECT_EQ(table.tied(b, -101), 1);
    // -1 ends a list: it can be neither tied nor read.
    EXPECT_EQ(table.tie(a, kAllTies, 9), 0);
    EXPECT_EQ(table.tied(a, kAllTies), 0);
    // The null atom has a list of its own.
    EXPECT_EQ(table.tie(nullptr, 7, 70), 7);
    EXPECT_EQ(table.tied(nullptr, 7), 70);
    EXPECT_EQ(table.tied(a, 7), 0);

    // untie with false acts on one atom, for one key or for kAllTies. With true, it removes the
    // key from every atom, the null atom included.
    table.untie(a, false, 6);
    EXPECT_EQ(table.tied(a, 6), 0);
    EXPECT_EQ(table.tied(a, 5), 55);
    EXPECT_EQ(table.tied(a, -102), 2);
    table.untie(a, false, kAllTies);
    EXPECT_EQ(table.tied(a, 5), 0);
    EXPECT_EQ(table.tied(a, -102), 0);
    EXPECT_EQ(atom_header(a)->ties, nullptr);
    table.untie(a, false, 5);  // nothing left: no effect

    table.tie(a, 8, 1);
    table.tie(b, 8, 2);
    table.tie(nullptr, 8, 3);
    table.tie(b, 9, 4);
    table.untie(a, true, 8);  // from every atom
    EXPECT_EQ(table.tied(a, 8), 0);
    EXPECT_EQ(table.tied(b, 8), 0);
    EXPECT_EQ(table.tied(nullptr, 8), 0);
    EXPECT_EQ(table.tied(b, 9), 4);
    EXPECT_EQ(table.tied(nullptr, 7), 70);
    table.untie(nullptr, true, kAllTies);
    EXPECT_EQ(table.tied(b, 9), 0);
    EXPECT_EQ(table.tied(nullptr, 7), 0);
}

// Each thread visits all 3000 texts in its own order: k steps by 7, which shares no factor with
// 3000, from an offset of t*13. The table must end with exactly 3000 atoms, and every thread must
// have seen the same pointers.
TEST_F(Atoms, ConcurrentInterningGivesOneAtomPerText) {
    constexpr int kThreads = 4, kTexts = 3000;
    std::vector<std::vector<AString>> seen(kThreads, std::vector<AString>(kTexts));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kTexts; ++i) {
                int k = (i * 7 + t * 13) % kTexts;
                std::string s = "shared" + std::to_string(k);
                seen[t][k] = table.intern(s.data(), s.size());
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(table.size(), static_cast<std::size_t>(kTexts));
    for (int k = 0; k < kTexts; ++k) {
        for (int t = 1; t < kThreads; ++t) ASSERT_EQ(seen[t][k], seen[0][k]) << "text " << k;
    }
}

TEST(ProcessAtoms, InternTextUsesOneTable) {
    // intern_text interns into the process_atoms() table and drops trailing blanks, as intern
    // does.
    AString a = intern_text("process atom  ", 14);
    EXPECT_EQ(a, process_atoms().intern("process atom", 12));
    EXPECT_EQ(intern_text("  ", 2), nullptr);
}

}  // namespace
}  // namespace t60
