// dates_fuzz.cpp - the date and time routines on any numbers: no crash, no undefined
// behaviour (integer overflow included), and results that convert back unchanged.
//
// Input: eight little-endian 32-bit numbers (missing bytes read as 0): month, day,
// year, window, a day number, a second day number, a time value and a packed form.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "values/dates/dates.h"

using namespace t60;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void check_day(int32_t day) {
    Ymd ymd;
    if (!day_to_date(day, ymd)) {
        check(ymd.year == 0 && ymd.month == 0 && ymd.day == 0);
        check(year_of(day) == 0 && month_of(day) == 0 && day_of(day) == 0);
        check(pack_date(day) == 0);
        return;
    }
    check(ymd.month >= 1 && ymd.month <= 12 && ymd.day >= 1 && ymd.day <= days_in_month(ymd.year, ymd.month));
    check(day_number(ymd.year, ymd.month, ymd.day) == day);
    check(year_of(day) == ymd.year && month_of(day) == ymd.month && day_of(day) == ymd.day);
    check(unpack_date(pack_date(day), 2026) == day);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t v[8] = {};
    std::memcpy(v, data, size < sizeof v ? size : sizeof v);
    const int window = v[3] % 200;

    const int32_t built = date_build(v[0], v[1], v[2], window, 2026);
    check(built == -1 || (built >= kFirstDay && built <= kLastDay));
    check_day(built);
    check_day(v[4]);
    check_day(date_to_day(v[2], v[0], v[1], 2026));
    check(window_year(v[2] % 1000, window, 2026) >= -1000);

    char age[kAgeTextSize];
    const size_t n = age_text(v[4], v[5], age);
    check(n < kAgeTextSize && age[n] == 0 && std::strlen(age) == n);

    TimeRecord parts;
    if (time_to_parts(v[6], parts)) {
        // Midnight (time value 1) has all parts 0, which read back as "no time".
        const int32_t expected = v[6] == 1 ? 0 : v[6];
        check(time_from_parts(parts.hour, parts.minute, parts.second, parts.hundredths) == expected);
        check(unpack_time(pack_time(v[6])) == expected);
    } else {
        check(pack_time(v[6]) == 0);
    }
    const int32_t unpacked = unpack_date(static_cast<uint32_t>(v[7]), 2026);
    check(unpacked == 0 || unpacked == -1 || (unpacked >= kFirstDay && unpacked <= kLastDay));
    unpack_time(static_cast<uint32_t>(v[7]));
    return 0;
}
