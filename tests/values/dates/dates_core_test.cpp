// dates_core_test.cpp - the calendar engine: day numbers, DATE roll-over, times, packed
// forms, AGE, and a differential check of every day number against std::chrono.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "values/dates/dates.h"

namespace t60 {
namespace {

// The two-digit-year window depends on the current year; the tests pin it.
constexpr int kYear = 2025;

// Each row gives a date and the day number date_to_day must return, or -1 for a date that does not
// exist or lies outside 1801 to 9999. The rows fix 1 January 1801 at 4 and 9 January 2020 at
// 80000, and set 29 February 1900, which is not leap, against 29 February 2000, which is.
TEST(Dates, DayNumbersOfKnownDates) {
    struct Row { int index, year, month, day; int32_t expected; };
    const Row rows[] = {
        {1, 1801, 1, 1, 4},        {2, 2020, 1, 9, 80000},   {3, 9999, 12, 31, 2994626},
        {4, 1800, 12, 31, -1},     {5, 10000, 1, 1, -1},     {6, 1900, 2, 29, -1},
        {7, 2000, 2, 29, 72746},   {8, 2021, 2, 29, -1},     {9, 2020, 13, 1, -1},
        {10, 2020, 0, 1, -1},      {11, 2020, 4, 31, -1},    {12, 2020, 4, 0, -1},
        {13, 20, 1, 9, 80000},     {14, 45, 1, 1, 52599},    {15, 44, 12, 31, 89123},
        {16, 100, 1, 1, -1},       {17, 1801, 3, 1, 63},     {18, 2020, 3, 1, 80052},
    };
    // Years below 100 go through the window with kYear 2025, so 20 gives 2020, 45 gives 1945 and
    // 44 gives 2044. Year 100 is not windowed, so it fails as a year before 1801.
    for (const Row& r : rows) {
        EXPECT_EQ(date_to_day(r.year, r.month, r.day, kYear), r.expected)
            << "row " << r.index << ": " << r.year << "-" << r.month << "-" << r.day;
    }
}

// DATE takes month, day and year as 64-bit values and carries any overflow into the next field.
// Month 13 of 2020 is January 2021, day 0 is the last day of the month before, and day -30 of
// January 2020 is 1 December 2019. A month of 0 or below is invalid outright, and so is a result
// outside the calendar or a day too large for 32 bits.
TEST(Dates, DateBuiltInRollsOver) {
    struct Row { int index; int64_t month, day, year; int32_t expected_or_ymd; Ymd ymd; };
    // expected_or_ymd: -1 for an invalid result, else 0 and the date in ymd.
    const Row rows[] = {
        {1, 2, 29, 1900, 0, {1900, 3, 1}},   {2, 2, 29, 2000, 0, {2000, 2, 29}},
        {3, 13, 1, 2020, 0, {2021, 1, 1}},   {4, 1, 0, 2020, 0, {2019, 12, 31}},
        {5, 0, 1, 2020, -1, {}},             {6, 25, 1, 2020, 0, {2022, 1, 1}},
        {7, 1, -30, 2020, 0, {2019, 12, 1}}, {8, 1, 366, 2020, 0, {2020, 12, 31}},
        {9, 13, 45, 2020, 0, {2021, 2, 14}}, {10, 1, 9, 20, 0, {2020, 1, 9}},
        {11, 12, 31, 9999, 0, {9999, 12, 31}}, {12, 12, 32, 9999, -1, {}},
        {13, 1, 0, 1801, -1, {}},            {14, 13, 1, 1800, 0, {1801, 1, 1}},
        {15, -1, 1, 2020, -1, {}},           {16, 1, 3000000000LL, 2020, -1, {}},
        {17, 1, -3000000000LL, 2020, -1, {}}, {18, 12, 1, 0, 0, {2000, 12, 1}},
    };
    for (const Row& r : rows) {
        // The expected value comes from day_number on the rolled-over date, so the rows check the
        // roll-over rule rather than restate day numbers. In row 18, year 0 is windowed to 2000
        // first.
        int32_t expected = r.expected_or_ymd == -1 ? -1 : day_number(r.ymd.year, r.ymd.month, r.ymd.day);
        EXPECT_EQ(date_build(r.month, r.day, r.year, kDefaultWindow, kYear), expected)
            << "row " << r.index << ": DATE(" << r.month << ", " << r.day << ", " << r.year << ")";
    }
}

// window_year maps a year below 100 into the hundred years that start window years before the
// current year. With window 80 and 2025 that is 1945 to 2044, with 69 it is 1956 to 2055, and with
// 0 it is 2025 to 2124. A year of 100 or more comes back as given.
TEST(Dates, TwoDigitYearWindow) {
    struct Row { int index, year, window, current, expected; };
    const Row rows[] = {
        {1, 20, 80, 2025, 2020}, {2, 45, 80, 2025, 1945}, {3, 44, 80, 2025, 2044},
        {4, 99, 80, 2025, 1999}, {5, 0, 80, 2025, 2000},  {6, 30, 69, 2025, 2030},
        {7, 56, 69, 2025, 1956}, {8, 55, 69, 2025, 2055}, {9, 24, 0, 2025, 2124},
        {10, 25, 0, 2025, 2025}, {11, 5, 99, 2025, 2005}, {12, 1999, 80, 2025, 1999},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(window_year(r.year, r.window, r.current), r.expected)
            << "row " << r.index << ": year " << r.year << " window " << r.window;
    }
}

// Day number 3 lies before the first day and kLastDay + 1 after the last, so the field readers
// give 0 for both. day_to_date then reports false and sets the year to 0.
TEST(Dates, FieldsOfDayNumbers) {
    EXPECT_EQ(year_of(3), 0);
    EXPECT_EQ(month_of(3), 0);
    EXPECT_EQ(day_of(3), 0);
    EXPECT_EQ(year_of(kLastDay + 1), 0);
    EXPECT_EQ(month_of(80000), 1);
    EXPECT_EQ(day_of(80000), 9);
    EXPECT_EQ(year_of(80000), 2020);
    Ymd d;
    EXPECT_FALSE(day_to_date(0, d));
    EXPECT_EQ(d.year, 0);
    EXPECT_FALSE(day_to_date(-5, d));
    EXPECT_TRUE(day_to_date(kLastDay, d));
    EXPECT_EQ(d.year, 9999);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 31);
}

// Every valid day number converts to a date and back unchanged, and the date agrees
// with std::chrono's proleptic Gregorian calendar.
TEST(Dates, EveryDayNumberAgreesWithChrono) {
    using namespace std::chrono;
    const sys_days epoch = sys_days{year{1801} / January / 1};
    int failures = 0;
    // The loop stops after ten failures, so a broken calendar cannot flood the output with
    // millions of reports.
    for (int32_t n = kFirstDay; n <= kLastDay && failures < 10; ++n) {
        Ymd d;
        bool ok = day_to_date(n, d);
        // The test takes kFirstDay as 1 January 1801, so day n lies n - kFirstDay days after the
        // epoch.
        year_month_day ref{epoch + days{n - kFirstDay}};
        bool same = ok && int(ref.year()) == d.year && unsigned(ref.month()) == unsigned(d.month) &&
                    unsigned(ref.day()) == unsigned(d.day);
        // Turning the date back with day_number catches a conversion that agrees with chrono on
        // the fields but is not the inverse of day_number.
        int32_t back = day_number(d.year, d.month, d.day);
        if (!same || back != n) {
            ADD_FAILURE() << "day " << n << ": got " << d.year << "-" << d.month << "-" << d.day
                          << " back " << back << ", chrono says " << int(ref.year()) << "-"
                          << unsigned(ref.month()) << "-" << unsigned(ref.day());
            ++failures;
        }
    }
    // This pins the span kFirstDay to kLastDay so that it ends on 31 December 9999, which means
    // the loop above covers the whole calendar.
    EXPECT_EQ(year_month_day{epoch + days{kLastDay - kFirstDay}}, year{9999} / December / 31);
}

// A time value is the hundredths of a second since midnight, plus one. So 12:30 is 4500000
// hundredths and gives 4500001, and 0:00:00.01 gives 2, but midnight alone gives 0. A field past
// its range gives -1.
TEST(Dates, TimeValues) {
    EXPECT_EQ(time_from_parts(12, 30, 0, 0), 4500001);
    EXPECT_EQ(time_from_parts(0, 0, 0, 0), 0);
    EXPECT_EQ(time_from_parts(0, 0, 0, 1), 2);
    EXPECT_EQ(time_from_parts(23, 59, 59, 99), kLastTime);
    EXPECT_EQ(time_from_parts(24, 0, 0, 0), -1);
    EXPECT_EQ(time_from_parts(0, 60, 0, 0), -1);
    EXPECT_EQ(time_from_parts(0, 0, 60, 0), -1);
    EXPECT_EQ(time_from_parts(0, 0, 0, 100), -1);

    struct Row { int index; int32_t value; bool ok; TimeRecord parts; };
    const Row rows[] = {
        {1, 1, true, {0, 0, 0, 0}},           {2, 4500001, true, {12, 30, 0, 0}},
        {3, kLastTime, true, {23, 59, 59, 99}}, {4, kLastTime + 1, false, {0, 0, 0, 0}},
        {5, 0, false, {0, 0, 0, 0}},          {6, -1, false, {0, 0, 0, 0}},
        {7, 390001, true, {1, 5, 0, 0}},
    };
    for (const Row& r : rows) {
        // out starts at 9s so that a failed conversion shows it cleared every part to 0 and did
        // not just leave them as they were.
        TimeRecord out{9, 9, 9, 9};
        EXPECT_EQ(time_to_parts(r.value, out), r.ok) << "row " << r.index;
        EXPECT_EQ(std::memcmp(&out, &r.parts, sizeof out), 0)
            << "row " << r.index << ": " << int(out.hour) << ":" << int(out.minute) << ":"
            << int(out.second) << "." << int(out.hundredths);
    }
    // Every time value survives the trip through its parts.
    for (int32_t t = 1; t <= kLastTime; t += 997) {
        TimeRecord p;
        ASSERT_TRUE(time_to_parts(t, p));
        int32_t back = time_from_parts(p.hour, p.minute, p.second, p.hundredths);
        // Midnight turns back into 0, but the value 1 also stands for midnight, so a 0 is compared
        // as 1.
        ASSERT_EQ(back == 0 ? 1 : back, t);
    }
}

TEST(Dates, PackedForms) {
    // A packed date holds the day, then the month, then the year in two little-endian bytes, so 9
    // January 2020 packs as 9, 1, 0xE4, 0x07.
    uint32_t packed = pack_date(80000);
    unsigned char bytes[4];
    std::memcpy(bytes, &packed, 4);
    EXPECT_EQ(bytes[0], 9);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[2], 0xE4);
    EXPECT_EQ(bytes[3], 0x07);
    EXPECT_EQ(unpack_date(packed, kYear), 80000);
    EXPECT_EQ(pack_date(0), 0u);
    EXPECT_EQ(pack_date(kLastDay + 1), 0u);
    EXPECT_EQ(unpack_date(0, kYear), 0);
    // A packed year of 10000 loads as the last day instead of failing, and so does the all-ones
    // word, but 30 February fails with -1. A two-digit packed year is windowed like any other.
    EXPECT_EQ(unpack_date(1 | 1u << 8 | 10000u << 16, kYear), kLastDay);
    EXPECT_EQ(unpack_date(0xFFFFFFFFu, kYear), kLastDay);
    EXPECT_EQ(unpack_date(30 | 2u << 8 | 2020u << 16, kYear), -1);
    EXPECT_EQ(unpack_date(9 | 1u << 8 | 20u << 16, kYear), 80000);

    // A packed time holds hundredths, seconds, minutes and hours from the lowest byte up, so 12:30
    // puts 30 in the third byte and 12 in the fourth. Hour 24 fails with -1.
    EXPECT_EQ(pack_time(4500001), 30u << 16 | 12u << 24);
    EXPECT_EQ(unpack_time(30u << 16 | 12u << 24), 4500001);
    EXPECT_EQ(pack_time(0), 0u);
    EXPECT_EQ(pack_time(kLastTime + 1), 0u);
    EXPECT_EQ(unpack_time(0), 0);
    EXPECT_EQ(unpack_time(24u << 24), -1);
    EXPECT_EQ(unpack_time(99 | 59u << 8 | 59u << 16 | 23u << 24), kLastTime);
}

// AGE counts in days, then in whole months, then in years, measured from a base of 15 June 2020. A
// birth on 17 March counts only 2 months because the 15th comes before the 17th. Two full years
// still show as 24 MOS, while a birth on 16 June 2017 shows as 2 YRS.
TEST(Dates, AgeTexts) {
    const int32_t base = date_to_day(2020, 6, 15, kYear);
    struct Row { int index; int32_t birth; const char* expected; };
    const Row rows[] = {
        {1, base - 10, "10 DAYS"},
        {2, base, "0 DAYS"},
        {3, base - 60, "60 DAYS"},
        {4, date_to_day(2020, 3, 17, kYear), "2 MOS"},    // 90 days, base day before the 17th
        {5, date_to_day(2020, 3, 15, kYear), "3 MOS"},    // 92 days, same day of month
        {6, date_to_day(2018, 6, 15, kYear), "24 MOS"},
        {7, date_to_day(2018, 6, 14, kYear), "24 MOS"},
        {8, date_to_day(2018, 6, 16, kYear), "23 MOS"},
        {9, date_to_day(2017, 6, 16, kYear), "2 YRS"},
        {10, date_to_day(1980, 6, 15, kYear), "40 YRS"},
        {11, date_to_day(1980, 6, 16, kYear), "39 YRS"},
        {12, date_to_day(1980, 7, 1, kYear), "39 YRS"},
        // after the base: the birth year is taken a century earlier
        {13, date_to_day(2080, 6, 15, kYear), "40 YRS"},
        {14, date_to_day(2020, 6, 16, kYear), "99 YRS"},
        {15, 0, "***"},
        {16, date_to_day(1850, 1, 1, kYear), "170 YRS"},
    };
    for (const Row& r : rows) {
        char out[kAgeTextSize];
        // age_text returns the text's length and also ends the text with a NUL, which the strlen
        // check below relies on.
        size_t n = age_text(r.birth, base, out);
        EXPECT_EQ(std::string(out, n), r.expected) << "row " << r.index << ": birth " << r.birth;
        EXPECT_EQ(std::strlen(out), n) << "row " << r.index;
    }
    char out[kAgeTextSize];
    // Base 0 is not a valid day number, so any birth gives the failure text.
    EXPECT_STREQ((age_text(4, 0, out), out), "***");
    // Still after the base a century back.
    EXPECT_STREQ((age_text(base, date_to_day(1900, 1, 1, kYear), out), out), "***");
    // A century back from 29 February of a leap year that is not leap a century before.
    int32_t feb29 = date_to_day(2000, 2, 29, kYear);
    EXPECT_STREQ((age_text(feb29, date_to_day(1999, 1, 1, kYear), out), out), "***");
}

// LocalClock takes its fields in the order year, month, day, hour, minute, second, hundredths, as
// the expected 80000 and 4500001 show.
TEST(Dates, ClockReadings) {
    LocalClock c{2020, 1, 9, 12, 30, 0, 0};
    EXPECT_EQ(clock_day_number(c), 80000);
    EXPECT_EQ(clock_time_value(c), 4500001);
    c = {2020, 1, 9, 23, 59, 59, 99};
    EXPECT_EQ(clock_time_value(c), kLastTime);
    // Only a lower bound can be checked for the real year, plus the fact that a second call gives
    // the same year.
    int year = date_current_year();
    EXPECT_GE(year, 2020);
    EXPECT_EQ(date_current_year(), year);
}

}  // namespace
}  // namespace t60
