// picture_format.cpp - PicDesc::FormatPict and the Store routines: values to display text.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "values/dates/dates.h"
#include "values/decimal/decimal_text.h"
#include "values/strings/locale_tables.h"
#include "values/strings/strings.h"
#include "values/pictures/picture.h"

namespace t60 {

namespace {

// The digit string of FormatPict, read defensively: positions outside it and bytes
// other than 0-9 are zeros.
struct DigitString {
    const char* text;
    int64_t count;
    int64_t int_digits;

    int at(int64_t i) const {
        if (i < 0 || i >= count) return 0;
        char c = text[i];
        return c >= '0' && c <= '9' ? c - '0' : 0;
    }
    // Index of the first non-zero digit, or -1 for zero.
    int64_t first_significant() const {
        for (int64_t i = 0; i < count; ++i)
            if (at(i)) return i;
        return -1;
    }
    // The integer part, saturated far beyond any day number or time value.
    int64_t integer_value() const {
        int64_t v = 0;
        for (int64_t i = 0; i < int_digits; ++i) {
            v = v * 10 + at(i);
            if (v > 100000000000LL) return v;
        }
        return v;
    }
};

// Adds one at the last of the digits (0-9 each); true when it carries out of the first.
bool increment(uint8_t* digits, int count) {
    for (int i = count - 1; i >= 0; --i) {
        if (digits[i] < 9) {
            ++digits[i];
            return false;
        }
        digits[i] = 0;
    }
    return true;
}

void blanks(char* out, int n) { std::memset(out, ' ', size_t(n)); }

bool is_time_digit(uint8_t code) { return code >= kCellHour && code <= kCellSecond; }
bool is_date_digit(uint8_t code) { return code >= kCellMonth && code <= kCellYear; }

// Writes the last `count` decimal digits of value into out; a 0 digit shows the cell's
// byte instead.
void put_digits(char* out, const PicCell* cells, int count, uint32_t value) {
    for (int k = count - 1; k >= 0; --k) {
        int digit = int(value % 10);
        value /= 10;
        out[k] = digit ? char('0' + digit) : cells[k].ch;
    }
}

}  // namespace

int PicDesc::FormatPict(char* destination, size_t length, int int_digits, bool negative,
                        const char* digits) const {
    return FormatPict(destination, length, int_digits, negative, digits,
                      digits ? std::strlen(digits) : 0);
}

int PicDesc::FormatPict(char* destination, size_t length, int int_digits, bool negative,
                        const char* digits, size_t count) const {
    int w = width();
    // The text is built in place when the destination holds the whole width.
    char local[kMaxCells];
    char* out = length >= size_t(w) ? destination : local;
    int produced = w;
    DigitString d{digits, digits ? int64_t(count) : 0, int_digits};
    switch (w ? pic_class() : kPicString) {
    case kPicNumeric:
    case kPicPattern: {
        format_number(out, int_digits, negative, digits, size_t(d.count));
        // An implied point takes a cell but shows nothing: the text closes up over it.
        produced = 0;
        for (int i = 0; i < w; ++i)
            if (cells[i].code != kCellImpliedPoint) out[produced++] = out[i];
        break;
    }
    case kPicScientific: format_scientific(out, int_digits, negative, digits, size_t(d.count)); break;
    case kPicDate: {
        int64_t v = d.integer_value();
        format_date(out, negative ? -v : v);
        break;
    }
    case kPicTime: {
        int64_t v = d.integer_value();
        format_time(out, negative ? -v : v);
        break;
    }
    default: {
        // String and key-in pictures show the number's plain text: sign, integer digits
        // without leading zeros, and the fraction without trailing zeros.
        produced = 0;
        auto put = [&](char c) {
            if (produced < w) out[produced++] = c;
        };
        int64_t first = d.first_significant();
        if (first >= 0 && negative) put('-');
        if (first < 0 || first >= d.int_digits) put('0');
        for (int64_t i = first < 0 ? d.int_digits : first; i < d.int_digits && produced < w; ++i)
            put(char('0' + d.at(i)));
        int64_t last = d.count - 1;
        while (last >= d.int_digits && d.at(last) == 0) --last;
        if (last >= d.int_digits && first >= 0) {
            put('.');
            for (int64_t i = d.int_digits; i <= last && produced < w; ++i) put(char('0' + d.at(i)));
        }
        break;
    }
    }
    return finish(out, produced, destination, length);
}

// Moves the text into the destination (when it was built elsewhere) and blank-fills
// the rest of it.
int PicDesc::finish(const char* out, int produced, char* destination, size_t length) const {
    size_t n = size_t(produced) < length ? size_t(produced) : length;
    if (out != destination) std::memcpy(destination, out, n);
    if (length > n) std::memset(destination + n, ' ', length - n);
    return width();
}

// Numeric and pattern pictures: the digits are aligned on the point and rounded half up
// at the picture's places, then laid into the digit cells from the point outwards.
void PicDesc::format_number(char* out, int int_digits, bool negative, const char* digits,
                            size_t count) const {
    const int w = width();
    int I = 0, F = 0;
    bool after_point = false;
    for (int i = 0; i < w; ++i) {
        uint8_t code = cells[i].code;
        if (code == kCellDigit || code == kCellDigitBlank) (after_point ? F : I)++;
        else if (code == kCellPoint || code == kCellImpliedPoint) after_point = true;
    }
    DigitString d{digits, int64_t(count), int_digits};
    uint8_t work[2 * kMaxCells];
    std::memset(work, 0, size_t(I + F));
    bool overflow = false;
    int64_t first = d.first_significant();
    int64_t significant = first >= 0 && first < d.int_digits ? d.int_digits - first : 0;
    if (significant > I) {
        overflow = true;
    } else {
        for (int64_t t = 0; t < significant; ++t) work[I - significant + t] = uint8_t(d.at(first + t));
        for (int q = 0; q < F; ++q) work[I + q] = uint8_t(d.at(d.int_digits + q));
        if (d.at(d.int_digits + F) >= 5 && I + F > 0) overflow = increment(work, I + F);
    }
    bool zero = !overflow;
    for (int i = 0; i < I + F && zero; ++i) zero = work[i] == 0;
    if (zero) negative = false;
    if (zero && blank_when_zero()) {
        blanks(out, w);
        return;
    }
    int leading = I;   // integer cells that hold leading zeros
    for (int i = 0; i < I; ++i)
        if (work[i]) {
            leading = i;
            break;
        }

    // Leading sign and currency cells float: they are set down later, just left of the
    // first character shown.
    int prefix = 0;
    if (pic_class() == kPicNumeric)
        while (prefix < w && (cells[prefix].code == kCellSign || cells[prefix].code == kCellCurrency)) ++prefix;

    int ii = 0, fi = 0;
    after_point = false;
    char left_fill = ' ';
    bool left_significant = false;
    for (int i = prefix; i < w; ++i) {
        const PicCell& c = cells[i];
        switch (c.code) {
        case kCellDigit:
        case kCellDigitBlank:
            if (after_point) {
                out[i] = overflow ? '#' : char('0' + work[I + fi++]);
            } else {
                bool is_leading = ii < leading;
                out[i] = overflow ? '#' : is_leading ? c.ch : char('0' + work[ii]);
                left_fill = c.ch;
                left_significant = !is_leading;
                ++ii;
            }
            break;
        case kCellGroup:
            out[i] = overflow ? '#' : left_significant ? c.ch : left_fill;
            break;
        case kCellPoint:
        case kCellImpliedPoint:
            out[i] = c.ch;
            after_point = true;
            break;
        case kCellSign:
            out[i] = negative ? c.ch : ' ';
            break;
        default:
            out[i] = c.ch;
            break;
        }
    }
    if (prefix) {
        // An implied point's cell holds its byte here, so nothing floats over it (the
        // cell is dropped from the text afterwards).
        int j = prefix;
        while (j < w && out[j] == ' ') ++j;
        char shown[kMaxCells];
        int n = 0;
        for (int i = 0; i < prefix; ++i)
            if (cells[i].code == kCellCurrency || negative) shown[n++] = cells[i].ch;
        blanks(out, j - n);
        std::memcpy(out + j - n, shown, size_t(n));
    }
}

// Scientific pictures: the significant digits are normalised to the picture's integer
// digits, rounded half up at its last fraction digit, and the exponent adjusted.
void PicDesc::format_scientific(char* out, int int_digits, bool negative, const char* digits,
                                size_t count) const {
    const int w = width();
    int n = 0, f = 0;
    bool after_point = false;
    for (int i = 0; i < w && cells[i].code != kCellLiteral; ++i) {
        if (cells[i].code == kCellDigit) (after_point ? f : n)++;
        else if (cells[i].code == kCellPoint) after_point = true;
    }
    DigitString d{digits, int64_t(count), int_digits};
    uint8_t work[kMaxCells] = {};
    int64_t first = d.first_significant();
    int64_t exponent = 0;
    bool zero = first < 0;
    if (!zero) {
        for (int t = 0; t < n + f; ++t) work[t] = uint8_t(d.at(first + t));
        exponent = d.int_digits - first - n;
        if (d.at(first + n + f) >= 5) {
            if (n + f == 0 || increment(work, n + f)) {
                if (n + f) work[0] = 1;
                ++exponent;
            }
        }
    }
    if (zero) {
        negative = false;
        if (blank_when_zero()) {
            blanks(out, w);
            return;
        }
    }
    bool overflow = exponent > 999 || exponent < -999;
    int k = 0;
    bool in_exponent = false;
    int64_t magnitude = exponent < 0 ? -exponent : exponent;
    int exponent_digit = 0;
    for (int i = 0; i < w; ++i) {
        const PicCell& c = cells[i];
        switch (c.code) {
        case kCellSign: out[i] = negative ? '-' : ' '; break;
        case kCellGroup: out[i] = overflow ? '#' : c.ch; break;
        case kCellDigit:
            if (overflow) {
                out[i] = '#';
            } else if (in_exponent) {
                static const int64_t kPowers[3] = {100, 10, 1};
                out[i] = char('0' + magnitude / kPowers[exponent_digit++] % 10);
            } else {
                out[i] = char('0' + work[k++]);
            }
            break;
        case kCellExponentSign:
            out[i] = exponent < 0 ? '-' : '+';
            in_exponent = true;
            break;
        default: out[i] = c.ch; break;
        }
    }
}

// Date pictures: month, day and year digits and month names of the day number; a day
// number outside the calendar shows only the separators and literals.
int PicDesc::format_date(char* out, int64_t day_number) const {
    const int w = width();
    Ymd date;
    if (day_number < kFirstDay || day_number > kLastDay || !day_to_date(int32_t(day_number), date)) {
        bool all_blank = blank_when_zero();
        for (int i = 0; i < w && !all_blank; ++i)
            all_blank = cells[i].code == kCellSeparator && cells[i].ch == ' ';
        for (int i = 0; i < w; ++i) {
            uint8_t code = cells[i].code;
            out[i] = !all_blank && (code == kCellLiteral || code == kCellSeparator) ? cells[i].ch : ' ';
        }
        return w;
    }
    const LocaleTables& locale = process_locale();
    int at = 0, padding = 0;
    char pad = ' ';
    for (int i = 0; i < w;) {
        uint8_t code = cells[i].code;
        int j = i + 1;
        if (is_date_digit(code) || code == kCellMonthName)
            while (j < w && cells[j].code == code) ++j;
        int run = j - i;
        if (code == kCellMonthName) {
            // Short names (a run of three) upper-cased, long names as stored; the cells a
            // name leaves over go to the end of the text.
            const char* name = run <= 3 ? locale.short_months[date.month - 1] : locale.long_months[date.month - 1];
            size_t limit = run <= 3 ? sizeof locale.short_months[0] : sizeof locale.long_months[0];
            int n = int(strnlen(name, limit));
            if (n > run) n = run;
            for (int k = 0; k < n; ++k)
                out[at++] = run <= 3 ? char(locale.to_upper[uint8_t(name[k])]) : name[k];
            padding += run - n;
            pad = cells[i].ch;
        } else if (is_date_digit(code)) {
            int value = code == kCellMonth ? date.month : code == kCellDay ? date.day : date.year;
            put_digits(out + at, cells + i, run, uint32_t(value));
            at += run;
        } else {
            out[at++] = cells[i].ch;
        }
        i = j;
    }
    std::memset(out + at, pad, size_t(padding));
    return w;
}

// Time pictures: hours, minutes and whole seconds; the 12-hour formats show hour 0 as 12
// AM and hour 12 as 12 PM. A time of 0 (or below) is midnight unless blank-when-zero.
void PicDesc::format_time(char* out, int64_t t) const {
    const int w = width();
    if (t <= 0) {
        if (blank_when_zero()) {
            blanks(out, w);
            return;
        }
        t = 1;
    }
    // Hours beyond a day are shown as they come, as far as their cells reach.
    uint32_t hours, rest;
    if (t > 0x7FFFFFFF) {
        hours = uint32_t((t - 1) / 360000 % 1000000);
        rest = uint32_t((t - 1) % 360000);
    } else {
        hours = uint32_t(t - 1) / 360000;
        rest = uint32_t(t - 1) % 360000;
    }
    uint32_t minutes = rest / 6000;
    uint32_t seconds = rest / 100 % 60;
    bool twelve = false;
    for (int i = 0; i < w && !twelve; ++i) twelve = cells[i].code == kCellAmPm;
    bool pm = hours % 24 >= 12;
    if (twelve) {
        hours %= 12;
        if (hours == 0) hours = 12;
    }
    const LocaleTables& locale = process_locale();
    for (int i = 0; i < w;) {
        uint8_t code = cells[i].code;
        int j = i + 1;
        if (is_time_digit(code)) {
            while (j < w && cells[j].code == code) ++j;
            uint32_t value = code == kCellHour ? hours : code == kCellMinute ? minutes : seconds;
            put_digits(out + i, cells + i, j - i, value);
        } else if (code == kCellAmPm) {
            char letter = locale.am_pm[pm ? 1 : 0][0];
            out[i] = letter ? letter : pm ? 'P' : 'A';
        } else {
            out[i] = cells[i].ch;
        }
        i = j;
    }
}

int PicDesc::StoreLong(char* destination, size_t length, int32_t value) const {
    PicClass cls = pic_class();
    if (valid() && (cls == kPicDate || cls == kPicTime)) {
        char local[kMaxCells];
        char* out = length >= size_t(width()) ? destination : local;
        if (cls == kPicDate) format_date(out, value);
        else format_time(out, value);
        return finish(out, width(), destination, length);
    }
    char digits[10];
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    int start = 10;
    do {
        digits[--start] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    return FormatPict(destination, length, 10 - start, value < 0, digits + start, size_t(10 - start));
}

int PicDesc::StoreReal(char* destination, size_t length, double value) const {
    if (std::isnan(value)) value = 0;
    if (std::isinf(value)) {
        // Too large for every picture: the digit cells show their overflow marks.
        return FormatPict(destination, length, 400, value < 0, "1", 1);
    }
    // The 15-significant-digit expansion: d.dddddddddddddde[+-]x.
    char text[32];
    std::snprintf(text, sizeof text, "%.14e", std::fabs(value));
    char digits[15];
    digits[0] = text[0];
    std::memcpy(digits + 1, text + 2, 14);
    int exponent = std::atoi(text + 17);
    return FormatPict(destination, length, exponent + 1, value < 0, digits, 15);
}

int PicDesc::StoreDec(char* destination, size_t length, const DecimalEntry& value) const {
    if (value.sign == 0) return FormatPict(destination, length, 1, false, "0", 1);
    int high = value.high < kDecDigits ? value.high : kDecDigits - 1;
    int low = value.low <= high ? value.low : high;
    char digits[kDecDigits];
    int n = 0;
    for (int i = high; i >= low; --i) digits[n++] = char('0' + (value.digits[i] > 9 ? 9 : value.digits[i]));
    return FormatPict(destination, length, high - kDecUnits + 1, value.sign < 0, digits, size_t(n));
}

int PicDesc::StoreText(char* destination, size_t length, const char* text, size_t text_length) const {
    int w = width();
    if (!text) text_length = 0;
    switch (w ? value_kind() : kPicText) {
    case kPicDecimal: {
        // As the decimal stack takes a text: trailing blanks removed, the first 99 bytes.
        size_t n = clipped_length(text, text_length);
        DecimalEntry value;
        dec_parse_text(value, text, n < 99 ? n : 99);
        return StoreDec(destination, length, value);
    }
    case kPicLong:
    case kPicReal: {
        // The atof rule on the first 40 characters, trailing blanks removed.
        char number[41];
        size_t n = text_length < 40 ? text_length : 40;
        if (n) std::memcpy(number, text, n);
        n = clipped_length(number, n);
        number[n] = 0;
        return StoreReal(destination, length, std::atof(number));
    }
    default: {
        size_t n = text_length < size_t(w) ? text_length : size_t(w);
        if (n > length) n = length;
        if (n) std::memmove(destination, text, n);
        if (length > n) std::memset(destination + n, ' ', length - n);
        return w;
    }
    }
}

}  // namespace t60
