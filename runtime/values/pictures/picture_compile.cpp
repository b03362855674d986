// picture_compile.cpp - PicDesc::Init: picture text to fixed cells.
#include <cstring>

#include "values/pictures/picture.h"
#include "values/strings/strings.h"

namespace t60 {

namespace {

constexpr int kMaxWidth = PicDesc::kMaxCells;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Reads a run of digits as a number, saturating at a value above every limit used here.
// False when there is no digit.
bool read_number(const char*& p, const char* end, int& value) {
    if (p == end || !is_digit(*p)) return false;
    value = 0;
    while (p != end && is_digit(*p)) {
        if (value < 100000) value = value * 10 + (*p - '0');
        ++p;
    }
    return true;
}

// Reads "$" or "~text~" (the text non-empty); false when neither is at p.
bool read_currency(const char*& p, const char* end, const char*& text, int& length, bool& bad) {
    if (p == end) return false;
    if (*p == '$') {
        text = p++;
        length = 1;
        return true;
    }
    if (*p != '~') return false;
    const char* close = static_cast<const char*>(std::memchr(p + 1, '~', size_t(end - p - 1)));
    if (!close || close == p + 1) {
        bad = true;
        return false;
    }
    text = p + 1;
    length = int(close - p - 1);
    p = close + 1;
    return true;
}

// The characters a numeric picture takes for grouping or the decimal point.
bool is_point_char(char c) { return c == '.' || c == '`' || c == '_' || c == 'v' || c == 'V'; }

char shown_point_char(char c) { return c == '`' ? ',' : c == '_' ? ' ' : c; }

}  // namespace

void PicDesc::Clear() {
    header = 0;
    century = 80;
    format = 0;
    source = nullptr;
}

void PicDesc::set_header(PicClass cls, PicValueKind kind, bool bwz, int width) {
    header = uint16_t(cls | kind << 3 | (bwz ? 1 : 0) << 6 | (width & 0xFF) << 7);
}

int PicDesc::Init(const char* picture) {
    if (!picture) {
        Clear();
        for (PicCell& c : cells) c = {' ', kCellAny};
        set_header(kPicString, kPicText, false, kMaxWidth);
        return kMaxWidth;
    }
    return Init(picture, std::strlen(picture));
}

int PicDesc::Init(const char* picture, size_t length) {
    Clear();
    source = picture;
    if (!picture) return Init(nullptr);
    length = clipped_length(picture, length);
    if (length < 2 || picture[0] != '@') return 0;
    size_t body = length - 1;
    if (body > size_t(kMaxWidth)) body = kMaxWidth;
    if (!compile(picture + 1, body)) Clear();
    source = picture;
    return width();
}

bool PicDesc::compile(const char* body, size_t length) {
    bool bwz = false;
    if (length >= 1 && upper(body[length - 1]) == 'B') {
        if (length < 3) return false;
        bwz = true;
        --length;
    }
    const char* p = body + 1;
    const char* end = body + length;
    bool ok = false;
    switch (upper(body[0])) {
    case 'N': ok = compile_numeric(p, end); break;
    case 'E': ok = compile_scientific(p, end); break;
    case 'D': ok = compile_date_time(p, end, true); break;
    case 'T': ok = compile_date_time(p, end, false); break;
    case 'P': ok = compile_pattern(body, end, false); break;
    case 'K': ok = compile_pattern(body, end, true); break;
    case 'S': ok = compile_string(p, end); break;
    default: return false;
    }
    if (ok && bwz) header |= 1 << 6;
    return ok;
}

// "N" [currency] [sign] [fill] width [grouping] [decimal places] [sign] [currency].
// Cells are laid from the right: trailing currency, trailing sign, the places, the
// point, then the integer digits (grouping every three unless a fill is given), and
// the leading sign and currency leftmost.
bool PicDesc::compile_numeric(const char* p, const char* end) {
    bool bad = false;
    const char* lead_currency = nullptr;
    int lead_currency_length = 0;
    read_currency(p, end, lead_currency, lead_currency_length, bad);
    if (bad) return false;
    char lead_sign = 0;
    if (p != end && (*p == '-' || *p == '(')) lead_sign = *p++;
    char fill = 0;
    if (p != end && (*p == '0' || *p == '_' || *p == '*')) fill = *p++;
    int width;
    if (!read_number(p, end, width) || width < 1 || width > kMaxWidth) return false;

    char grouping = 0, point = 0;
    int places = 0;
    if (p != end && is_point_char(*p)) {
        if (p + 1 != end && is_point_char(p[1])) {
            grouping = p[0];
            point = p[1];
            p += 2;
        } else if (p + 1 == end) {
            grouping = *p++;
        } else {
            point = *p++;
        }
        if (point && read_number(p, end, places) && places > kMaxWidth) return false;
    }
    if (grouping == 'v' || grouping == 'V') return false;   // an implied point cannot group

    char trail_sign = 0;
    if (p != end && (*p == ')' || (*p == '-' && !lead_sign))) trail_sign = *p++;
    if ((lead_sign == '(') != (trail_sign == ')')) return false;
    const char* trail_currency = nullptr;
    int trail_currency_length = 0;
    if (!lead_currency) {
        read_currency(p, end, trail_currency, trail_currency_length, bad);
        if (bad) return false;
    }
    if (p != end) return false;

    int fixed = lead_currency_length + (lead_sign ? 1 : 0) + trail_currency_length +
                (trail_sign ? 1 : 0) + (places ? 1 : 0) + places;
    int integer = width - fixed;
    if (integer < 0) return false;

    char group_char = grouping ? shown_point_char(grouping) : point == '`' ? '.' : ',';
    bool implied = point == 'v' || point == 'V';
    int at = width;
    for (int i = trail_currency_length - 1; i >= 0; --i) cells[--at] = {trail_currency[i], kCellCurrency};
    if (trail_sign) cells[--at] = {trail_sign, kCellSign};
    for (int i = 0; i < places; ++i) cells[--at] = {'0', kCellDigit};
    if (places) cells[--at] = implied ? PicCell{'v', kCellImpliedPoint} : PicCell{shown_point_char(point), kCellPoint};
    int since_group = 0;
    for (int k = 0; k < integer; ++k) {
        bool last = k == integer - 1;
        if (!fill && since_group == 3 && !last) {
            cells[--at] = {group_char, kCellGroup};
            since_group = 0;
            continue;
        }
        if (k == 0) cells[--at] = {'0', kCellDigit};
        else if (fill == '0' || fill == '*') cells[--at] = {fill, kCellDigit};
        else cells[--at] = {' ', kCellDigitBlank};
        ++since_group;
    }
    if (lead_sign) cells[--at] = {lead_sign, kCellSign};
    for (int i = lead_currency_length - 1; i >= 0; --i) cells[--at] = {lead_currency[i], kCellCurrency};
    set_header(kPicNumeric, kPicDecimal, false, width);
    return true;
}

// "E" width [. integer digits]: sign, the integer digits (grouped by three when there
// are four or more), the point and as many fraction digits as the width leaves, then
// "E", the exponent's sign and three exponent digits. Without room for a fraction
// digit the point is left out too.
bool PicDesc::compile_scientific(const char* p, const char* end) {
    int width;
    if (!read_number(p, end, width) || width < 7 || width > kMaxWidth) return false;
    int integer = 1;
    if (p != end && *p == '.') {
        ++p;
        if (!read_number(p, end, integer)) return false;
    }
    if (p != end) return false;
    int groups = integer >= 4 ? (integer - 1) / 3 : 0;
    int rest = width - (1 + integer + groups + 5);
    if (rest < 0) return false;
    int at = 0;
    cells[at++] = {'-', kCellSign};
    for (int k = 0; k < integer; ++k) {
        int left = integer - k;   // digits still to place, this one included
        if (k && groups && left % 3 == 0) cells[at++] = {',', kCellGroup};
        cells[at++] = {'0', kCellDigit};
    }
    if (rest >= 1) {
        cells[at++] = {'.', kCellPoint};
        for (int k = 1; k < rest; ++k) cells[at++] = {'0', kCellDigit};
    }
    cells[at++] = {'E', kCellLiteral};
    cells[at++] = {char(0xB1), kCellExponentSign};
    for (int k = 0; k < 3; ++k) cells[at++] = {'0', kCellDigit};
    set_header(kPicScientific, kPicReal, false, width);
    return true;
}

// "P...P" and "K...K": the closing letter is the opening one. In a key-in mask "\"
// makes the next character a literal.
bool PicDesc::compile_pattern(const char* body, const char* end, bool key_in) {
    if (end - body < 3 || end[-1] != body[0]) return false;
    const char* p = body + 1;
    const char* stop = end - 1;
    int at = 0;
    while (p != stop) {
        char c = *p++;
        PicCell cell{c, kCellLiteral};
        if (c == '#') cell = {'0', kCellDigit};
        else if (c == '<') cell = {' ', kCellDigitBlank};
        else if (key_in) {
            switch (c) {
            case '@': cell = {' ', kCellLetter}; break;
            case '^': cell = {' ', kCellUpper}; break;
            case '_': cell = {' ', kCellLower}; break;
            case '?': cell = {' ', kCellAny}; break;
            case '|': cell = {' ', kCellStop}; break;
            case '\\':
                if (p == stop) return false;
                cell = {*p++, kCellLiteral};
                break;
            default: break;
            }
        }
        cells[at++] = cell;
    }
    if (at == 0) return false;
    if (key_in) set_header(kPicKeyIn, kPicText, false, at);
    else set_header(kPicPattern, kPicDecimal, false, at);
    return true;
}

// "D" [fill] format [window] [separator] and "T" [fill] format [separator]; a date's
// window and separator may come in either order.
bool PicDesc::compile_date_time(const char* p, const char* end, bool date) {
    char fill = 0;
    if (p != end && (*p == '0' || *p == '_' || *p == '*')) fill = *p++;
    int number;
    if (!read_number(p, end, number)) return false;
    int window = -1;
    char separator = 0;
    while (p != end) {
        if (date && window < 0 && (*p == '<' || *p == '>')) {
            char direction = *p++;
            int years = 0;
            read_number(p, end, years);
            if (years > 99) return false;
            if (direction == '<') window = years ? years : 80;
            else window = 99 - (years ? years : 19);
        } else if (!separator && (*p == '.' || *p == '-' || *p == '_' || *p == '`')) {
            separator = *p++;
        } else {
            return false;
        }
    }
    int width = number > 99 ? 0 : date ? date_layout(number, cells) : time_layout(number, cells);
    if (width == 0) return false;
    if (fill == '_') fill = ' ';
    char shown_separator = separator == '_' ? ' ' : separator == '`' ? ',' : separator;
    for (int i = 0; (fill || separator) && i < width; ++i) {
        PicCell& c = cells[i];
        bool digit = (c.code >= kCellMonth && c.code <= kCellYear) ||
                     (c.code >= kCellHour && c.code <= kCellSecond);
        // The fill takes the place of the blank that a leading digit shows for 0, and
        // of the padding of a month name; the other digits keep showing 0.
        if (fill && ((digit && c.ch == ' ') || c.code == kCellMonthName)) c.ch = fill;
        if (separator && c.code == kCellSeparator) c.ch = shown_separator;
    }
    format = uint8_t(number);
    century = uint8_t(window < 0 ? 80 : window);
    set_header(date ? kPicDate : kPicTime, kPicLong, false, width);
    return true;
}

bool PicDesc::compile_string(const char* p, const char* end) {
    int width;
    if (!read_number(p, end, width) || p != end || width < 1 || width > kMaxWidth) return false;
    for (int i = 0; i < width; ++i) cells[i] = {' ', kCellAny};
    set_header(kPicString, kPicText, false, width);
    return true;
}

void PicDesc::Count(PicCounts& n) const {
    n = {};
    n.width = width();
    bool after_point = false, in_exponent = false;
    for (int i = 0; i < n.width; ++i) {
        switch (cells[i].code) {
        case kCellDigit:
        case kCellDigitBlank:
            if (in_exponent) ++n.exponent;
            else if (after_point) ++n.fraction_digits;
            else ++n.integer_digits;
            break;
        case kCellGroup: ++n.grouping; break;
        case kCellPoint:
        case kCellImpliedPoint: ++n.points; after_point = true; break;
        case kCellSign: ++n.signs; break;
        case kCellCurrency: ++n.currency; break;
        case kCellLiteral:
        case kCellSeparator:
        case kCellAmPm: ++n.literals; break;
        case kCellMonth:
        case kCellDay:
        case kCellYear: ++n.date_digits; break;
        case kCellMonthName: ++n.month_name; break;
        case kCellHour:
        case kCellMinute:
        case kCellSecond: ++n.time_digits; break;
        case kCellExponentSign: ++n.exponent; in_exponent = true; break;
        default: ++n.key_in; break;
        }
    }
}

}  // namespace t60
