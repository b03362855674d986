// dates_exports_test.cpp - the date and time built-ins through the real exports.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "support/stack_text.h"
#include "t60runx.h"

using t60test::pop_text;

namespace {

// TslDateRecord is laid out as year, day, month, so the helper puts the day before the month.
int day_of(int year, int month, int day) {
    TslDateRecord r{uint32_t(year), uint8_t(day), uint8_t(month)};
    return Tsl$date2abs(&r);
}

// Wine's ntdll exports wine_get_version and the Windows ntdll does not, so finding that export
// tells the two apart.
bool running_under_wine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The exports follow the engine's roll-over and field rules, seen through Tsl$DATE and the field
// built-ins. Day 3 lies before the first day, so its year is 0.
TEST(DateExports, DateBuiltIns) {
    EXPECT_EQ(Tsl$DATE(1, 9, 2020), 80000);
    EXPECT_EQ(Tsl$DATE(2, 29, 1900), day_of(1900, 3, 1));
    EXPECT_EQ(Tsl$DATE(2, 29, 2000), day_of(2000, 2, 29));
    EXPECT_EQ(Tsl$DATE(13, 1, 2020), day_of(2021, 1, 1));
    EXPECT_EQ(Tsl$DATE(1, 0, 2020), day_of(2019, 12, 31));
    EXPECT_EQ(Tsl$DATE(0, 1, 2020), -1);
    EXPECT_EQ(Tsl$YEAR(3), 0);
    EXPECT_EQ(Tsl$MONTH(80000), 1);
    EXPECT_EQ(Tsl$DAY(80000), 9);
    EXPECT_EQ(Tsl$YEAR(80000), 2020);
    // A two-digit year lands within 80 years back and 19 ahead of this year.
    SYSTEMTIME now;
    GetLocalTime(&now);
    // (wYear + 19) % 100 is the last two-digit year the window takes forward and (wYear + 20) %
    // 100 the first it takes back, so these calls test both edges of the window from the real
    // date.
    int year = Tsl$YEAR(Tsl$DATE(1, 1, (now.wYear + 19) % 100));
    EXPECT_EQ(year, now.wYear + 19);
    year = Tsl$YEAR(Tsl$DATE(1, 1, (now.wYear + 20) % 100));
    EXPECT_EQ(year, now.wYear - 80);
}

TEST(DateExports, Records) {
    TslDateRecord date{1801, 1, 1};
    EXPECT_EQ(Tsl$date2abs(&date), 4);
    date = {9999, 31, 12};
    EXPECT_EQ(Tsl$date2abs(&date), 2994626);
    date = {2021, 29, 2};
    EXPECT_EQ(Tsl$date2abs(&date), -1);
    date = {0xFFFFFFFFu, 1, 1};
    EXPECT_EQ(Tsl$date2abs(&date), -1);
    EXPECT_EQ(Tsl$date2abs(nullptr), -1);

    // The buffer is filled with 0xAA past the record's size so that any write beyond the six bytes
    // shows up.
    unsigned char bytes[8];
    std::memset(bytes, 0xAA, sizeof bytes);
    // abs2date returns 0 on success and writes the year as four little-endian bytes, then day 9
    // and month 1.
    EXPECT_EQ(Tsl$abs2date(80000, reinterpret_cast<TslDateRecord*>(bytes)), 0);
    const unsigned char expected[8] = {0xE4, 0x07, 0, 0, 9, 1, 0xAA, 0xAA};
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0) << "the record is 6 bytes: year, day, month";
    // A failed conversion returns -1 and zeroes the six bytes of the record, but still leaves the
    // bytes after it alone.
    EXPECT_EQ(Tsl$abs2date(3, reinterpret_cast<TslDateRecord*>(bytes)), -1);
    const unsigned char zeroed[8] = {0, 0, 0, 0, 0, 0, 0xAA, 0xAA};
    EXPECT_EQ(std::memcmp(bytes, zeroed, 8), 0);

    TslTimeRecord time{12, 30, 0, 0};
    EXPECT_EQ(Tsl$time2abs(&time), 4500001);
    time = {0, 0, 0, 0};
    EXPECT_EQ(Tsl$time2abs(&time), 0);
    time = {23, 60, 0, 0};
    EXPECT_EQ(Tsl$time2abs(&time), -1);
    EXPECT_EQ(Tsl$abs2time(4500001, &time), 0);
    EXPECT_EQ(time.hour, 12);
    EXPECT_EQ(time.minute, 30);
    // 8640001 is one past the last time value, so the call fails and comes back with every part at
    // zero.
    EXPECT_EQ(Tsl$abs2time(8640001, &time), -1);
    EXPECT_EQ(time.hour + time.minute + time.second + time.hundredths, 0);
}

TEST(DateExports, PackedForms) {
    uint32_t packed = Tsl$storebtdate(80000);
    unsigned char bytes[4];
    std::memcpy(bytes, &packed, 4);
    EXPECT_EQ(bytes[0], 9);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[2], 0xE4);
    EXPECT_EQ(bytes[3], 0x07);
    EXPECT_EQ(Tsl$loadbtdate(packed), 80000);
    // A packed year of 12000 lies past 9999, so it loads as the last day, 2994626, instead of
    // failing.
    EXPECT_EQ(Tsl$loadbtdate(1 | 1u << 8 | 12000u << 16), 2994626);
    EXPECT_EQ(Tsl$loadbtdate(0), 0);
    EXPECT_EQ(Tsl$storebtdate(0), 0u);
    EXPECT_EQ(Tsl$storebttime(4500001), 30u << 16 | 12u << 24);
    EXPECT_EQ(Tsl$loadbttime(30u << 16 | 12u << 24), 4500001);
    EXPECT_EQ(Tsl$loadbttime(0x18000000u), -1);
}

TEST(DateExports, AgeTexts) {
    int base = day_of(2020, 6, 15);
    // Tsl$StackAGE pushes the age text onto the thread's value stack and pop_text takes it off
    // again. Each call is followed by exactly one pop, so no text is left on the stack.
    Tsl$StackAGE(base - 10, base);
    EXPECT_EQ(pop_text(), "10 DAYS");
    Tsl$StackAGE(day_of(2020, 3, 17), base);
    EXPECT_EQ(pop_text(), "2 MOS");
    Tsl$StackAGE(day_of(2020, 3, 15), base);
    EXPECT_EQ(pop_text(), "3 MOS");
    Tsl$StackAGE(day_of(1980, 6, 15), base);
    EXPECT_EQ(pop_text(), "40 YRS");
    Tsl$StackAGE(day_of(1980, 6, 16), base);
    EXPECT_EQ(pop_text(), "39 YRS");
    Tsl$StackAGE(0, base);
    EXPECT_EQ(pop_text(), "***");
    // Base -1 is today.
    Tsl$StackAGE(Tsl$TODAY() - 5, -1);
    EXPECT_EQ(pop_text(), "5 DAYS");
}

// TODAY and CLOCK are read between two GetLocalTime calls. If the day changes in between, the
// attempt is repeated, up to three times.
TEST(DateExports, TodayAndClockFollowTheLocalTime) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        SYSTEMTIME before, after;
        GetLocalTime(&before);
        int today = Tsl$TODAY();
        int clock = Tsl$CLOCK();
        GetLocalTime(&after);
        if (before.wDay != after.wDay) continue;   // midnight passed in between
        EXPECT_EQ(today, day_of(before.wYear, before.wMonth, before.wDay));
        // Both bounds use the runtime's time encoding, hundredths since midnight plus one, and
        // CLOCK must lie between them.
        int from = ((before.wHour * 60 + before.wMinute) * 60 + before.wSecond) * 100 +
                   before.wMilliseconds / 10 + 1;
        int to = ((after.wHour * 60 + after.wMinute) * 60 + after.wSecond) * 100 +
                 after.wMilliseconds / 10 + 1;
        EXPECT_GE(clock, from);
        EXPECT_LE(clock, to);
        return;
    }
    FAIL() << "the date kept changing";
}

// Setting the clock to what it already holds, or to an invalid value, changes nothing
// and reports nothing.
TEST(DateExports, SettingTheClockNeverBreaks) {
    // Setting a sentinel last-error value shows that none of these calls leaves a system error
    // behind. 0 and 2994627 lie outside the day range, and 0 and 8640001 lie outside the time
    // range.
    SetLastError(1234);
    Tsl$SETTODAY(Tsl$TODAY());
    Tsl$SETCLOCK(Tsl$CLOCK());
    Tsl$SETTODAY(0);
    Tsl$SETTODAY(2994627);
    Tsl$SETCLOCK(0);
    Tsl$SETCLOCK(8640001);
    EXPECT_EQ(GetLastError(), 1234u);
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_EQ(Tsl$TODAY(), day_of(now.wYear, now.wMonth, now.wDay));
}

// Wine never lets a program move the clock: the refusal leaves everything as it was.
TEST(DateExports, RefusedClockChangeIsSilent) {
    // Anywhere but Wine these calls would really move this machine's clock, so the test runs only
    // where the change is refused.
    if (!running_under_wine()) GTEST_SKIP() << "would change this machine's clock";
    int today = Tsl$TODAY();
    SetLastError(77);
    Tsl$SETTODAY(today - 1000);
    // The time asked for is chosen so that it lies hours away from the real one, either way.
    Tsl$SETCLOCK(Tsl$CLOCK() > 4000000 ? 1 : 8000000);
    EXPECT_EQ(GetLastError(), 77u);
    int now = Tsl$TODAY();
    // The day may move on by one while the test runs.
    EXPECT_TRUE(now == today || now == today + 1);
}

}  // namespace
