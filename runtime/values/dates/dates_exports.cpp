// dates_exports.cpp - the exported date and time built-ins: thin wrappers of dates.h.
#include <windows.h>
#include <cstddef>

#include "t60runx.h"
#include "values/dates/date_clock.h"
#include "values/dates/dates.h"
#include "values/stack/value_stack_access.h"

// Exports the runtime's date and time built-ins with C linkage, each a thin wrapper that supplies
// the current year or the local clock where needed and hands the rest to the calendar functions.
// The record checks here make the exported date and time records match the layout of the internal
// DateRecord and TimeRecord. Setting the date or the clock reads the clock, replaces one half of
// it and writes it back, so the other half is kept.
static_assert(sizeof(TslDateRecord) == sizeof(t60::DateRecord));
static_assert(offsetof(TslDateRecord, day) == offsetof(t60::DateRecord, day));
static_assert(offsetof(TslDateRecord, month) == offsetof(t60::DateRecord, month));
static_assert(sizeof(TslTimeRecord) == sizeof(t60::TimeRecord));

using namespace t60;

extern "C" {

// The int arguments widen to int64_t, so date_build's month carry and day rollover cannot
// overflow; for example DATE(14, 1, 2020) carries 14 into year 2021, month 2, giving 1 February
// 2021.
int T60_CALL Tsl$DATE(int month, int day, int year) {
    return date_build(month, day, year, kDefaultWindow, date_current_year());
}

int T60_CALL Tsl$YEAR(int day_number) { return year_of(day_number); }
int T60_CALL Tsl$MONTH(int day_number) { return month_of(day_number); }
int T60_CALL Tsl$DAY(int day_number) { return day_of(day_number); }

// A clock date that day_number rejects gives 0 here, never -1.
int T60_CALL Tsl$TODAY(void) { return clock_day_number(read_local_clock()); }

int T60_CALL Tsl$CLOCK(void) { return clock_time_value(read_local_clock()); }

// The time of day is kept; an invalid day number changes nothing.
void T60_CALL Tsl$SETTODAY(int day_number) {
    Ymd date;
    if (!day_to_date(day_number, date)) return;
    LocalClock clock = read_local_clock();
    clock.year = date.year;
    clock.month = date.month;
    clock.day = date.day;
    // A refusal by the system is dropped: the date stays unchanged and nothing is reported.
    write_local_clock(clock);
}

// The date is kept; a value outside 1..8640000 changes nothing.
void T60_CALL Tsl$SETCLOCK(int time_value) {
    TimeRecord parts;
    if (!time_to_parts(time_value, parts)) return;
    LocalClock clock = read_local_clock();
    clock.hour = parts.hour;
    clock.minute = parts.minute;
    clock.second = parts.second;
    clock.hundredths = parts.hundredths;
    write_local_clock(clock);
}

int T60_CALL Tsl$date2abs(const TslDateRecord* date) {
    if (!date) return -1;
    // A year beyond int range cannot be a valid one either.
    int year = date->year > 100000u ? 100000 : int(date->year);
    return date_to_day(year, date->month, date->day, date_current_year());
}

int T60_CALL Tsl$abs2date(int day_number, TslDateRecord* date) {
    Ymd d;
    bool ok = day_to_date(day_number, d);
    // On failure day_to_date has zeroed d, so the caller's record is filled with zeros and -1 is
    // returned.
    if (date) {
        date->year = uint32_t(d.year);
        date->day = uint8_t(d.day);
        date->month = uint8_t(d.month);
    }
    return ok ? 0 : -1;
}

int T60_CALL Tsl$time2abs(const TslTimeRecord* time) {
    if (!time) return -1;
    return time_from_parts(time->hour, time->minute, time->second, time->hundredths);
}

int T60_CALL Tsl$abs2time(int time_value, TslTimeRecord* time) {
    TimeRecord parts;
    bool ok = time_to_parts(time_value, parts);
    // On failure time_to_parts has zeroed parts, so the record gets zeros as well.
    if (time) *time = {parts.hour, parts.minute, parts.second, parts.hundredths};
    return ok ? 0 : -1;
}

uint32_t T60_CALL Tsl$storebtdate(int day_number) { return pack_date(day_number); }
int T60_CALL Tsl$loadbtdate(uint32_t packed) { return unpack_date(packed, date_current_year()); }
uint32_t T60_CALL Tsl$storebttime(int time_value) { return pack_time(time_value); }
int T60_CALL Tsl$loadbttime(uint32_t packed) { return unpack_time(packed); }

// Stack effect +1: the age text.
void T60_CALL Tsl$StackAGE(int birth, int base) {
    // age_text expects the -1 base already replaced by today, so this step must come first.
    if (base == -1) base = clock_day_number(read_local_clock());
    char text[kAgeTextSize];
    size_t length = age_text(birth, base, text);
    // The length excludes the NUL that age_text writes, so only the text is pushed.
    push_copy(thread_stack(), text, uint32_t(length));
}

}  // extern "C"
