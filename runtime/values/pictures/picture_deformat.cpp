// picture_deformat.cpp - PicDesc::DeformatPict: display text back to plain text.
#include <cstring>

#include "values/dates/dates.h"
#include "values/strings/locale_tables.h"
#include "values/pictures/picture.h"
#include "values/stack/value_stack.h"

namespace t60 {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Output with a hard limit: characters past size-1 are dropped.
struct Output {
    char* text;
    size_t size;
    size_t length = 0;
    void put(char c) {
        // The length+1 < size test always keeps one byte free for the NUL that DeformatPict writes
        // at destination[length]; with size 1 nothing is stored.
        if (length + 1 < size) text[length++] = c;
    }
    void put_number(int64_t v) {
        char digits[24];
        int n = 0;
        bool negative = v < 0;
        // Negating in unsigned arithmetic avoids overflow for the most negative int64_t, whose
        // magnitude has no signed form.
        uint64_t m = negative ? uint64_t(0) - uint64_t(v) : uint64_t(v);
        // Digits come out least significant first and are emitted in reverse; the do loop makes
        // zero print as a single 0.
        do {
            digits[n++] = char('0' + m % 10);
            m /= 10;
        } while (m);
        if (negative) put('-');
        while (n) put(digits[--n]);
    }
};

// ASCII letters always count; other bytes count only when the locale's class table marks them
// upper or lower case.
bool is_letter(const LocaleTables& locale, char c) {
    unsigned char u = uint8_t(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (locale.classes[u] & (kClassUpper | kClassLower));
}

// The month whose short name the letters at text begin with (compared without regard to
// case, over the name's length, at most three letters); 0 when none does.
int match_month(const LocaleTables& locale, const char* text, size_t available) {
    for (int m = 0; m < 12; ++m) {
        const char* name = locale.short_months[m];
        size_t n = strnlen(name, 3);
        // A name longer than the remaining text cannot match, and an empty name is skipped so it
        // cannot match every text.
        if (n == 0 || n > available) continue;
        size_t k = 0;
        while (k < n && locale.to_upper[uint8_t(text[k])] == locale.to_upper[uint8_t(name[k])]) ++k;
        if (k == n) return m + 1;
    }
    return 0;
}

}  // namespace

size_t PicDesc::DeformatPict(char* destination, size_t size, const char* text,
                             size_t text_length) const {
    return DeformatPict(destination, size, text, text_length, date_current_year());
}

void PicDesc::PushDeformatted(ValueStack& stack, const char* text, size_t text_length) const {
    char out[kDeformatSize];
    // kDeformatSize is the bound the header gives for any picture's deformatted text, so nothing
    // is cut before push_copy.
    size_t length = DeformatPict(out, sizeof out, text, text_length);
    push_copy(stack, out, uint32_t(length));
}

// Positional: the text is walked in step with the cells, one character per cell, except
// that a run of date or time digit cells ends early at a non-digit (leaving it for the
// next cell), a month name takes its whole word, and an implied point takes no
// character (it shows none when formatted).
size_t PicDesc::DeformatPict(char* destination, size_t size, const char* text, size_t text_length,
                             int current_year) const {
    // With no room even for the NUL, nothing is written and 0 is returned.
    if (!destination || size == 0) return 0;
    Output out{destination, size};
    // A null text reads as empty, so a date or time picture then gives empty text.
    if (!text) text_length = 0;
    const int w = width();
    if (w == 0) {
        destination[0] = 0;
        return 0;
    }
    // String pictures copy at most width characters as they are, without parsing.
    if (pic_class() == kPicString) {
        size_t n = text_length < size_t(w) ? text_length : size_t(w);
        for (size_t i = 0; i < n; ++i) out.put(text[i]);
        destination[out.length] = 0;
        return out.length;
    }

    const LocaleTables& locale = process_locale();
    // A date layout with no day cells, such as month and year only, gets day 1 below.
    bool has_day_cells = false;
    if (pic_class() == kPicDate)
        for (int i = 0; i < w && !has_day_cells; ++i) has_day_cells = cells[i].code == kCellDay;
    bool negative = false;
    int64_t month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    bool any_field = false, pm = false, am = false;
    size_t t = 0;
    // The walk stops when either the cells or the text run out, so a short text leaves later
    // fields at 0.
    for (int i = 0; i < w && t < text_length;) {
        const PicCell& cell = cells[i];
        uint8_t code = cell.code;
        switch (code) {
        case kCellDigit:
        case kCellDigitBlank:
        case kCellGroup:
        case kCellSign: {
            // The character is consumed whatever it is. '-' or '(' marks the value negative, '+'
            // clears that, and digits are copied. A blank under a blank-leading digit becomes 0,
            // so "  12" under @N4 gives "0012". Anything else, such as a group separator, is
            // dropped.
            char c = text[t++];
            if (c == '-' || c == '(') negative = true;
            else if (c == '+') negative = false;
            else if (is_digit(c)) out.put(c);
            else if (c == ' ' && code == kCellDigitBlank) out.put('0');
            ++i;
            break;
        }
        case kCellPoint:
            // The shown point character is consumed whatever it is and a '.' written, so a ','
            // point still gives plain decimal text.
            ++t;
            out.put('.');
            ++i;
            break;
        // The implied point consumes no text, since formatting shows nothing for it, but it still
        // places '.' in the output.
        case kCellImpliedPoint:
            out.put('.');
            ++i;
            break;
        case kCellExponentSign: {
            char c = text[t++];
            // The exponent becomes 'e' with '-' only when the text shows '-', and '+' otherwise.
            out.put('e');
            out.put(c == '-' ? '-' : '+');
            ++i;
            break;
        }
        case kCellLetter:
        case kCellUpper:
        case kCellLower:
        case kCellAny:
        case kCellStop:
            out.put(text[t++]);
            ++i;
            break;
        case kCellMonth:
        case kCellDay:
        case kCellYear:
        case kCellHour:
        case kCellMinute:
        case kCellSecond: {
            int j = i;
            while (j < w && cells[j].code == code) ++j;
            int64_t value = 0;
            bool got = false;
            for (int k = i; k < j && t < text_length; ++k) {
                char c = text[t];
                if (is_digit(c)) {
                    value = value * 10 + (c - '0');
                    got = true;
                    ++t;
                } else if (c == ' ' && !got) {
                    ++t;
                } else {
                    break;   // a short number: the character belongs to the next cell
                }
            }
            // A field with no digit keeps its earlier value, and any_field stays false, so an
            // all-blank date or time gives empty text.
            if (got) {
                any_field = true;
                int64_t* field = code == kCellMonth ? &month : code == kCellDay ? &day
                                 : code == kCellYear ? &year : code == kCellHour ? &hour
                                 : code == kCellMinute ? &minute : &second;
                *field = value;
            }
            i = j;
            break;
        }
        case kCellMonthName: {
            int j = i;
            while (j < w && cells[j].code == code) ++j;
            while (t < text_length && text[t] == ' ') ++t;
            // The whole word of letters is consumed whatever the cell count, matched by its first
            // letters; an unknown word leaves month unchanged.
            if (t < text_length && is_letter(locale, text[t])) {
                int m = match_month(locale, text + t, text_length - t);
                if (m) {
                    month = m;
                    any_field = true;
                }
                while (t < text_length && is_letter(locale, text[t])) ++t;
            }
            i = j;
            break;
        }
        case kCellAmPm: {
            // Only the first character is compared, case-folded, with the first letter of the
            // locale's AM and PM strings, falling back to 'A' and 'P' when the locale gives none.
            unsigned char c = locale.to_upper[uint8_t(text[t++])];
            char p = locale.am_pm[1][0] ? locale.am_pm[1][0] : 'P';
            char a = locale.am_pm[0][0] ? locale.am_pm[0][0] : 'A';
            if (c == locale.to_upper[uint8_t(p)]) pm = true;
            else if (c == locale.to_upper[uint8_t(a)]) am = true;
            ++i;
            break;
        }
        default:   // literals, separators and currency are skipped
            ++t;
            ++i;
            break;
        }
    }

    switch (pic_class()) {
    case kPicNumeric:
    case kPicPattern:
    case kPicScientific:
        if (negative) {
            // The sign is prepended by shifting the digits right; with no free byte, the sign is
            // dropped rather than a digit.
            if (out.length + 1 < size) {
                std::memmove(destination + 1, destination, out.length);
                destination[0] = '-';
                ++out.length;
            }
        }
        break;
    case kPicDate:
        if (any_field) {
            if (!has_day_cells) day = 1;
            // Years under 100 are placed by the picture's window around current_year. date_build
            // then turns the fields into a day number, which is written as a decimal integer.
            if (year < 100) year = window_year(int(year), century, current_year);
            out.put_number(date_build(month, day, year, century, current_year));
        }
        break;
    case kPicTime:
        if (any_field) {
            // A PM hour below 12 gains 12 and 12 AM becomes 0.
            if (pm && hour < 12) hour += 12;
            else if (am && hour == 12) hour = 0;
            // The result is in hundredths of a second plus 1, so 01:02:03 gives 360000+12000+300+1
            // = 372301.
            out.put_number(hour * 360000 + minute * 6000 + second * 100 + 1);
        }
        break;
    default:
        break;
    }
    // The NUL goes at length, which put always keeps below size.
    destination[out.length] = 0;
    return out.length;
}

}  // namespace t60
