// directory_test.cpp - DIRECTORY and LFNDIRECTORY on real folders: the selection by
// attribute mask, every byte of both record layouts, queues that keep their entries,
// short records and over-long file patterns.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "services/scratch.h"
#include "t60runx.h"

namespace {

using svctest::ScratchFolder;

// A queue of records of the given size, with guard bytes behind its buffer.
struct ListingQueue {
    std::vector<unsigned char> buffer;
    GroupField field;
    GroupDescriptor layout;
    TslQueue block;
    explicit ListingQueue(uint32_t size)
        : buffer(size + 16, 0xA5), field{"REC", 18, 0, size, 0, 0, nullptr, 0}, layout{size, 1, &field},
          block{buffer.data(), &layout, nullptr, size} {}
    ~ListingQueue() { Tsl$FREEqueue(&block); }
    std::vector<std::string> records() {
        std::vector<std::string> out;
        for (int i = 1; i <= Tsl$RECORDSqueue(&block); ++i) {
            Tsl$GETqueueptr(&block, i);
            out.emplace_back(reinterpret_cast<char*>(buffer.data()), block.size);
        }
        return out;
    }
};

void list(void (*listing)(TslQueue*, int), ListingQueue& q, const std::string& spec, int mask) {
    svctest::push_sentinel();
    svctest::push_text(spec);
    listing(&q.block, mask);
    EXPECT_TRUE(svctest::sentinel_on_top()) << spec;
}

std::string clipped(const std::string& field) { return field.substr(0, field.find_last_not_of(' ') + 1); }

// Day numbers counted from 28 December 1800 (day 4 is 1 January 1801).
int32_t civil_day(int y, int m, int d) {
    auto days_from_epoch = [](int y, int m, int d) {   // days since 1970-01-01
        y -= m <= 2;
        const int era = (y >= 0 ? y : y - 399) / 400;
        const int yoe = y - era * 400;
        const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;
    };
    return days_from_epoch(y, m, d) - days_from_epoch(1800, 12, 28);
}

int32_t standard_time(int h, int m, int s) { return h * 360000 + m * 6000 + s * 100 + 1; }

// Sets a file's last write to the given local time.
void set_write_time(const std::string& path, int y, int mo, int d, int h, int mi, int s) {
    SYSTEMTIME local = {};
    local.wYear = static_cast<WORD>(y);
    local.wMonth = static_cast<WORD>(mo);
    local.wDay = static_cast<WORD>(d);
    local.wHour = static_cast<WORD>(h);
    local.wMinute = static_cast<WORD>(mi);
    local.wSecond = static_cast<WORD>(s);
    FILETIME local_time, utc;
    ASSERT_TRUE(SystemTimeToFileTime(&local, &local_time));
    ASSERT_TRUE(LocalFileTimeToFileTime(&local_time, &utc));
    HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &utc));
    CloseHandle(file);
}

// The folder of the selection tests: an ordinary, a read-only, a hidden and a system
// file, a folder and a hidden folder (and "." and "..", which are folders too).
struct Fixture {
    ScratchFolder folder;
    Fixture() {
        svctest::write_file(folder / "plain.txt", "hello");
        svctest::write_file(folder / "readonly.txt", "r");
        svctest::write_file(folder / "hidden.txt", "hh");
        svctest::write_file(folder / "system.txt", "sss");
        CreateDirectoryA((folder / "sub").c_str(), nullptr);
        CreateDirectoryA((folder / "hidsub").c_str(), nullptr);
        SetFileAttributesA((folder / "readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        SetFileAttributesA((folder / "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
        SetFileAttributesA((folder / "system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM);
        SetFileAttributesA((folder / "hidsub").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    }
};

TEST(FolderListings, TheMaskSelectsHiddenSystemAndFolderEntries) {
    Fixture f;
    struct Row {
        int index;
        int mask;
        std::set<std::string> names;
    };
    const std::set<std::string> ordinary = {"plain.txt", "readonly.txt"};
    auto with = [&](std::initializer_list<const char*> more) {
        std::set<std::string> s = ordinary;
        for (const char* m : more) s.insert(m);
        return s;
    };
    const Row rows[] = {
        {1, 0x00, with({})},
        {2, 0x01, with({})},   // read-only is no selecting bit
        {3, 0x02, with({"hidden.txt", "hidsub"})},
        {4, 0x04, with({"system.txt"})},
        {5, 0x10, with({".", "..", "sub", "hidsub"})},
        {6, 0x16, with({"hidden.txt", "system.txt", ".", "..", "sub", "hidsub"})},
        {7, 0x37, with({"hidden.txt", "system.txt", ".", "..", "sub", "hidsub"})},
    };
    for (const Row& row : rows) {
        for (auto listing : {&Tsl$LFNDIRECTORY, &Tsl$DIRECTORY}) {
            const bool lfn = listing == &Tsl$LFNDIRECTORY;
            ListingQueue q(lfn ? 282 : 26);
            list(listing, q, f.folder / "*", row.mask);
            EXPECT_EQ(Tsl$ERRORCODE(), 0);
            std::set<std::string> names;
            for (const std::string& r : q.records()) names.insert(clipped(r.substr(0, lfn ? 256 : 13)));
            std::set<std::string> expected = row.names;
            if (!lfn) {
                // The 8.3 names the system gives.
                expected.clear();
                for (const std::string& n : row.names) {
                    WIN32_FIND_DATAA found;
                    HANDLE h = FindFirstFileA((f.folder / n).c_str(), &found);
                    ASSERT_NE(h, INVALID_HANDLE_VALUE) << n;
                    FindClose(h);
                    expected.insert(n == "." || n == ".." ? n : (found.cAlternateFileName[0] ? found.cAlternateFileName : found.cFileName));
                }
            }
            EXPECT_EQ(names, expected) << "row " << row.index << (lfn ? " LFNDIRECTORY" : " DIRECTORY") << " mask " << row.mask;
        }
    }
}

// Every field byte for byte: names blank-padded, the write time as set (local), to the
// second for the long form and to two seconds for the DOS form, size, attributes & 0x37.
TEST(FolderListings, EveryFieldOfBothLayouts) {
    ScratchFolder folder;
    const std::string long_name = "A long file name.text";
    svctest::write_file(folder / long_name, std::string(1234, 'x'));
    svctest::write_file(folder / "short.txt", "12345");
    set_write_time(folder / long_name, 2019, 7, 14, 13, 45, 27);
    set_write_time(folder / "short.txt", 1999, 12, 31, 23, 59, 59);
    SetFileAttributesA((folder / "short.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);

    struct Expected {
        std::string name;
        int32_t size;
        int y, mo, d, h, mi, s;
    };
    const Expected files[] = {{long_name, 1234, 2019, 7, 14, 13, 45, 27}, {"short.txt", 5, 1999, 12, 31, 23, 59, 59}};
    for (const Expected& e : files) {
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((folder / e.name).c_str(), &found);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        FindClose(h);
        const std::string alternate = found.cAlternateFileName[0] ? found.cAlternateFileName : found.cFileName;
        const uint8_t attributes = static_cast<uint8_t>(found.dwFileAttributes & 0x37);

        std::string lfn(282, ' ');
        lfn.replace(0, e.name.size(), e.name);
        lfn.replace(256, alternate.size(), alternate);
        const int32_t fields[] = {civil_day(e.y, e.mo, e.d), standard_time(e.h, e.mi, e.s), e.size};
        std::memcpy(&lfn[269], fields, 12);
        lfn[281] = static_cast<char>(attributes);
        ListingQueue lq(282);
        list(Tsl$LFNDIRECTORY, lq, folder / e.name, 0);
        ASSERT_EQ(lq.records().size(), 1u) << e.name;
        EXPECT_EQ(lq.records()[0], lfn) << e.name;

        std::string dos(26, ' ');
        dos.replace(0, alternate.size(), alternate);
        const int32_t dos_fields[] = {civil_day(e.y, e.mo, e.d), standard_time(e.h, e.mi, e.s / 2 * 2), e.size};
        std::memcpy(&dos[13], dos_fields, 12);
        dos[25] = static_cast<char>(attributes);
        ListingQueue dq(26);
        list(Tsl$DIRECTORY, dq, folder / e.name, 0);
        ASSERT_EQ(dq.records().size(), 1u) << e.name;
        EXPECT_EQ(dq.records()[0], dos) << e.name;
    }
}

// The queue is not cleared: its entries stay in front. A record shorter than the layout
// gets nothing written (the buffer and its guard bytes stay), and 75. A file pattern of
// more than 259 characters lists nothing, even when its first 259 would match.
TEST(FolderListings, QueuesKeepTheirEntriesAndShortRecordsAreRefused) {
    Fixture f;
    ListingQueue q(282);
    std::memset(q.buffer.data(), 'E', 282);
    Tsl$ADDqueue(&q.block);
    Tsl$ADDqueue(&q.block);
    list(Tsl$LFNDIRECTORY, q, f.folder / "*.txt", 0);
    auto records = q.records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0], std::string(282, 'E'));
    EXPECT_EQ(records[1], std::string(282, 'E'));

    for (uint32_t size : {25u, 281u}) {
        ListingQueue shorter(size);
        const std::vector<unsigned char> before = shorter.buffer;
        list(size == 25 ? Tsl$DIRECTORY : Tsl$LFNDIRECTORY, shorter, f.folder / "*", 0x37);
        EXPECT_EQ(Tsl$ERRORCODE(), 75) << size;
        EXPECT_EQ(Tsl$RECORDSqueue(&shorter.block), 0) << size;
        EXPECT_TRUE(shorter.buffer == before) << size;
    }

    // "plain.txt" padded with ".\" steps to 260 characters, and to 259.
    std::string prefix = f.folder.path() + "\\";
    std::string steps;
    while (prefix.size() + steps.size() + 2 + std::strlen("plain.txt") <= 259) steps += ".\\";
    std::string spec = prefix + steps + "plain.txt";
    ASSERT_LE(spec.size(), 259u);
    ListingQueue fits(282);
    list(Tsl$LFNDIRECTORY, fits, spec, 0);
    EXPECT_EQ(Tsl$RECORDSqueue(&fits.block), 1) << spec.size();
    const std::string too_long = prefix + steps + std::string(260 - spec.size(), '\\') + "plain.txt";
    ASSERT_EQ(too_long.size(), 260u);
    ListingQueue refused(282);
    list(Tsl$LFNDIRECTORY, refused, too_long, 0);
    EXPECT_EQ(Tsl$RECORDSqueue(&refused.block), 0);
    EXPECT_EQ(Tsl$ERRORCODE(), 0);
    // No match leaves the queue as it was.
    list(Tsl$LFNDIRECTORY, q, f.folder / "*.none", 0x37);
    EXPECT_EQ(Tsl$RECORDSqueue(&q.block), 4);
}

// With the file interface in the OEM set, the file pattern goes out converted and
// the names come back in the program's (ANSI) set.
TEST(FolderListings, NamesComeBackInTheProgramsCharacterSet) {
    ScratchFolder folder;
    const std::string name = "caf\xE9.txt";   // e acute in the ANSI set
    ASSERT_TRUE(svctest::write_file(folder / name, "x"));
    SetFileApisToOEM();
    ListingQueue q(282);
    list(Tsl$LFNDIRECTORY, q, folder / "caf*.txt", 0);
    SetFileApisToANSI();
    auto records = q.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(clipped(records[0].substr(0, 256)), name);
}

}  // namespace
