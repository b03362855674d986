// dates.cpp - the calendar: day numbers, time values, packed forms and AGE.
#include "values/dates/dates.h"

#include <cstring>
#include <ctime>

namespace t60 {

namespace {

// Days of the months before each month of a common year.
constexpr int kDaysBefore[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kMonthLength[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Leap years from 1 up to and including year. The calendar stays within 32-bit
// arithmetic throughout: 64-bit division is a library call on the 32-bit target.
int leaps_through(int year) { return year / 4 - year / 100 + year / 400; }

// Leap years from 1801 up to and including year (0 for years before 1801).
int leaps_since_epoch(int year) { return leaps_through(year) - leaps_through(1800); }

// Day number of 1 January of the year, less 1: the days before the year, counted so that
// 1 January 1801 is day 4.
int days_before_year(int year) { return (year - kFirstYear) * 365 + leaps_since_epoch(year - 1) + 3; }

}  // namespace

bool is_leap_year(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    if (month < 1 || month > 12) return 0;
    return month == 2 && is_leap_year(year) ? 29 : kMonthLength[month];
}

int window_year(int year, int window, int current_year) {
    if (year < 0 || year >= 100) return year;
    int first = current_year - window;
    int candidate = first - (first % 100 + 100) % 100 + year;
    if (candidate < first) candidate += 100;
    return candidate;
}

int date_current_year() {
    static const int year = [] {
        std::time_t now = std::time(nullptr);
        std::tm parts{};
#ifdef _WIN32
        localtime_s(&parts, &now);
#else
        localtime_r(&now, &parts);
#endif
        return parts.tm_year + 1900;
    }();
    return year;
}

int32_t day_number(int year, int month, int day) {
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12) return -1;
    if (day < 1 || day > days_in_month(year, month)) return -1;
    // The leap count includes this year, so January and February of a leap year take
    // one back: their days come before the 29th of February.
    int32_t n = (year - kFirstYear) * 365 + kDaysBefore[month] + day + 3 + leaps_since_epoch(year);
    if (month <= 2 && is_leap_year(year)) --n;
    return n;
}

int32_t date_to_day(int year, int month, int day, int current_year) {
    return day_number(window_year(year, kDefaultWindow, current_year), month, day);
}

int32_t date_build(int64_t month, int64_t day, int64_t year, int window, int current_year) {
    if (month < 1) return -1;
    if (year >= 0 && year < 100) year = window_year(int(year), window, current_year);
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    if (year < kFirstYear || year > kLastYear) return -1;
    int64_t first = day_number(int(year), int(month), 1);
    if (first < 0) return -1;
    int64_t result = first + day - 1;
    if (result < kFirstDay || result > kLastDay) return -1;
    return static_cast<int32_t>(result);
}

bool day_to_date(int32_t n, Ymd& out) {
    out = {0, 0, 0};
    if (n < kFirstDay || n > kLastDay) return false;
    // The year is estimated from the mean Gregorian year and corrected to the one whose
    // first day is the last not after n.
    int year = kFirstYear + (n - kFirstDay) * 400 / 146097;
    while (days_before_year(year) >= n) --year;
    while (year < kLastYear && days_before_year(year + 1) < n) ++year;
    int remaining = n - days_before_year(year);   // 1-based day of the year
    int leap = is_leap_year(year) ? 1 : 0;
    // The month is estimated by 32-day months, never too late, then moved on at most once.
    int month = (remaining - 1) / 32 + 1;
    auto before = [&](int m) { return kDaysBefore[m] + (m > 2 ? leap : 0); };
    if (month < 12 && remaining > before(month + 1)) ++month;
    out = {year, month, remaining - before(month)};
    return true;
}

int year_of(int32_t n) {
    Ymd d;
    day_to_date(n, d);
    return d.year;
}

int month_of(int32_t n) {
    Ymd d;
    day_to_date(n, d);
    return d.month;
}

int day_of(int32_t n) {
    Ymd d;
    day_to_date(n, d);
    return d.day;
}

int32_t time_from_parts(int hour, int minute, int second, int hundredths) {
    if (hour == 0 && minute == 0 && second == 0 && hundredths == 0) return 0;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        hundredths < 0 || hundredths > 99)
        return -1;
    return ((hour * 60 + minute) * 60 + second) * 100 + hundredths + 1;
}

bool time_to_parts(int32_t t, TimeRecord& out) {
    out = {0, 0, 0, 0};
    if (t < 1 || t > kLastTime) return false;
    int32_t rest = t - 1;
    out.hour = uint8_t(rest / 360000);
    rest %= 360000;
    out.minute = uint8_t(rest / 6000);
    rest %= 6000;
    out.second = uint8_t(rest / 100);
    out.hundredths = uint8_t(rest % 100);
    return true;
}

uint32_t pack_date(int32_t n) {
    Ymd d;
    if (!day_to_date(n, d)) return 0;
    return uint32_t(d.day) | uint32_t(d.month) << 8 | uint32_t(d.year) << 16;
}

int32_t unpack_date(uint32_t packed, int current_year) {
    if (packed == 0) return 0;
    int day = int(packed & 0xFF);
    int month = int(packed >> 8 & 0xFF);
    int year = int(packed >> 16);
    if (year > kLastYear) return kLastDay;
    return date_to_day(year, month, day, current_year);
}

uint32_t pack_time(int32_t t) {
    TimeRecord r;
    if (!time_to_parts(t, r)) return 0;
    return uint32_t(r.hundredths) | uint32_t(r.second) << 8 | uint32_t(r.minute) << 16 |
           uint32_t(r.hour) << 24;
}

int32_t unpack_time(uint32_t packed) {
    return time_from_parts(int(packed >> 24), int(packed >> 16 & 0xFF), int(packed >> 8 & 0xFF),
                           int(packed & 0xFF));
}

namespace {

size_t write_count(int64_t number, const char* unit, char* out) {
    char digits[24];
    size_t n = 0;
    uint64_t v = number < 0 ? uint64_t(-number) : uint64_t(number);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    size_t length = 0;
    if (number < 0) out[length++] = '-';
    while (n) out[length++] = digits[--n];
    size_t unit_length = std::strlen(unit);
    std::memcpy(out + length, unit, unit_length + 1);
    return length + unit_length;
}

}  // namespace

size_t age_text(int32_t birth, int32_t base, char* out) {
    static const char kNoAge[] = "***";
    Ymd b, now;
    if (!day_to_date(birth, b) || !day_to_date(base, now)) {
        std::memcpy(out, kNoAge, sizeof kNoAge);
        return sizeof kNoAge - 1;
    }
    if (birth > base) {
        // A birth date after the base is taken as a two-digit year typed for the
        // century before.
        birth = day_number(b.year - 100, b.month, b.day);
        if (birth < 0 || birth > base) {
            std::memcpy(out, kNoAge, sizeof kNoAge);
            return sizeof kNoAge - 1;
        }
        b.year -= 100;
    }
    int32_t days = base - birth;
    if (days < 61) return write_count(days, " DAYS", out);
    int years = now.year - b.year;
    if (years <= 2) {
        int months = 12 * years + (now.month - b.month) - (now.day < b.day ? 1 : 0);
        if (months <= 24) return write_count(months, " MOS", out);
    }
    bool before_birthday = now.month < b.month || (now.month == b.month && now.day < b.day);
    return write_count(years - (before_birthday ? 1 : 0), " YRS", out);
}

int32_t clock_day_number(const LocalClock& c) {
    int32_t n = day_number(c.year, c.month, c.day);
    return n < 0 ? 0 : n;
}

int32_t clock_time_value(const LocalClock& c) {
    return ((c.hour * 60 + c.minute) * 60 + c.second) * 100 + c.hundredths + 1;
}

}  // namespace t60
