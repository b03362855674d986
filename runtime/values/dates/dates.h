// dates.h - day numbers, time values and the calendar behind DATE, TIME, TODAY and AGE.
#pragma once
#include <cstddef>
#include <cstdint>

namespace t60 {

// A date is a day number: day 4 is 1 January 1801 and each later day adds 1, up to
// 2994626, 31 December 9999; 0 means no date (days 1 to 3 are never valid). The
// calendar is the Gregorian one throughout.
//
// A time is hundredths of a second since midnight plus 1: midnight is 1, 12:30:00 is
// 4500001, 23:59:59.99 is 8640000; 0 means no time.
constexpr int32_t kFirstDay = 4;
constexpr int32_t kLastDay = 2994626;
constexpr int32_t kLastTime = 8640000;
constexpr int kFirstYear = 1801;
constexpr int kLastYear = 9999;

// The two-digit-year window of the DATE built-in: a year below 100 lands in the
// 100-year span that begins this many years before the current year.
constexpr int kDefaultWindow = 80;

// Date record of Tsl$date2abs and Tsl$abs2date: bytes 0-3 year, 4 day, 5 month.
#pragma pack(push, 1)
struct DateRecord {
    uint32_t year;
    uint8_t day;
    uint8_t month;
};
#pragma pack(pop)
static_assert(sizeof(DateRecord) == 6);

// Time record of Tsl$time2abs and Tsl$abs2time: one byte each, in this order.
struct TimeRecord {
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t hundredths;
};
static_assert(sizeof(TimeRecord) == 4);

// A calendar date split into its fields.
struct Ymd {
    int year;
    int month;
    int day;
};

bool is_leap_year(int year);
int days_in_month(int year, int month);   // 0 for a month outside 1-12

// The year in [current - window, current - window + 99] whose last two digits are
// yy (0-99). Years of 100 and above are returned unchanged.
int window_year(int year, int window, int current_year);

// The current local year, read from the C library once per process and then kept.
int date_current_year();

// Day number of a checked date (no window): -1 unless 1801 <= year <= 9999, the month
// is 1-12 and the day lies inside the month.
int32_t day_number(int year, int month, int day);

// Tsl$date2abs: a year below 100 is placed by the default window first, then the date
// is checked as by day_number. -1 for an invalid date.
int32_t date_to_day(int year, int month, int day, int current_year);

// DATE(month, day, year): a year below 100 is placed by the given window; a month above
// 12 carries into the year; day - 1 is added to the first of the month, so any day
// rolls over into the neighbouring months. -1 for a month below 1, an invalid first of
// month or a result outside kFirstDay..kLastDay.
int32_t date_build(int64_t month, int64_t day, int64_t year, int window, int current_year);

// Day number to date; false (and a zeroed result) outside kFirstDay..kLastDay.
bool day_to_date(int32_t day_number, Ymd& out);

// YEAR, MONTH, DAY: the field, or 0 for an invalid day number.
int year_of(int32_t day_number);
int month_of(int32_t day_number);
int day_of(int32_t day_number);

// Tsl$time2abs: time value of the parts; 0 when all four are 0; -1 when a part is out
// of range (hour 0-23, minute and second 0-59, hundredths 0-99).
int32_t time_from_parts(int hour, int minute, int second, int hundredths);

// Tsl$abs2time: false (and a zeroed record) for a value outside 1..kLastTime.
bool time_to_parts(int32_t time_value, TimeRecord& out);

// The packed forms used by file drivers, as little-endian 32-bit values:
//   date: byte 0 day, byte 1 month, bytes 2-3 year (unsigned 16-bit);
//   time: byte 0 hundredths, byte 1 seconds, byte 2 minutes, byte 3 hours.
// Packing an invalid value gives 0. Unpacking: an all-zero form is 0 (no date, no
// time); a packed year above 9999 reads as 31 December 9999; any other invalid form
// is -1.
uint32_t pack_date(int32_t day_number);
int32_t unpack_date(uint32_t packed, int current_year);
uint32_t pack_time(int32_t time_value);
int32_t unpack_time(uint32_t packed);

// AGE(birth, base): writes the age text ("10 DAYS", "3 MOS", "40 YRS", or "***" when
// no age can be given) to out, NUL-terminated, and returns its length. The caller has
// already replaced a base of -1 by today. out must hold at least kAgeTextSize bytes.
constexpr size_t kAgeTextSize = 24;
size_t age_text(int32_t birth, int32_t base, char* out);

// The local date and time as the system reports it, split into fields. Reading and
// setting it is the platform's business (dates_win32.cpp).
struct LocalClock {
    int year, month, day;
    int hour, minute, second, hundredths;
};

// TODAY and CLOCK of a local clock reading.
int32_t clock_day_number(const LocalClock& clock);
int32_t clock_time_value(const LocalClock& clock);

}  // namespace t60
