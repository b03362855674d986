// picture.h - compiled pictures (PicDesc): FORMAT and DEFORMAT of numbers, dates, times,
// patterns, key-in masks and strings.
#pragma once
#include <cstddef>
#include <cstdint>

#include "values/decimal/decimal_entry.h"

namespace t60 {

struct ValueStack;

// Picture classes: bits 0-2 of the header.
enum PicClass : uint8_t {
    kPicNumeric = 0,     // "@N"
    kPicScientific = 1,  // "@E"
    kPicDate = 2,        // "@D"
    kPicTime = 3,        // "@T"
    kPicPattern = 4,     // "@P...P"
    kPicString = 5,      // "@S", and the descriptor of no picture at all
    kPicKeyIn = 6,       // "@K...K"
};

// The kind of value a picture shows: bits 3-5 of the header.
enum PicValueKind : uint8_t {
    kPicText = 0,
    kPicLong = 1,      // dates and times, held as LONG
    kPicReal = 2,      // scientific
    kPicDecimal = 3,   // numeric and pattern
};

// Cell codes. Each cell is one output character; its character byte's role depends on
// the code.
enum PicCellCode : uint8_t {
    kCellLiteral = 0x00,        // the character byte, as is
    kCellGroup = 0x01,          // grouping separator, shown after a significant digit
    kCellPoint = 0x02,          // decimal point: the character byte
    kCellDigit = 0x03,          // digit always shown; the byte replaces a leading zero
    kCellDigitBlank = 0x04,     // digit whose leading zero shows as the byte (a blank)
    kCellSign = 0x05,           // "-", "(" or ")" for a negative value
    kCellCurrency = 0x06,       // "$", or one character of "~text~"
    kCellMonth = 0x07,          // date digits; the byte is shown for a 0 digit
    kCellDay = 0x08,
    kCellYear = 0x09,
    kCellMonthName = 0x0A,      // one character of a month name; the byte pads
    kCellHour = 0x0B,           // time digits; the byte is shown for a 0 digit
    kCellMinute = 0x0C,
    kCellSecond = 0x0D,
    kCellLetter = 0x0E,         // key-in "@"
    kCellUpper = 0x0F,          // key-in "^"
    kCellLower = 0x10,          // key-in "_"
    kCellAny = 0x11,            // key-in "?"
    kCellSeparator = 0x13,      // date or time separator, replaceable by the option
    kCellAmPm = 0x14,           // the A or P of AM and PM
    kCellExponentSign = 0x15,   // byte 0xB1
    kCellImpliedPoint = 0x16,   // "v": takes a cell, shows nothing
    kCellStop = 0x17,           // key-in "|"
};

struct PicCell {
    char ch;
    uint8_t code;
};
static_assert(sizeof(PicCell) == 2);

// Cell counts of a picture, for callers that size fields (PicDesc::Count).
struct PicCounts {
    int width;
    int integer_digits;   // digit cells before the point (all of them when no point)
    int fraction_digits;  // digit cells after the point
    int grouping;
    int points;           // decimal and implied points
    int signs;
    int currency;
    int literals;         // literal and separator cells
    int date_digits;      // month, day and year digit cells
    int month_name;
    int time_digits;      // hour, minute and second digit cells
    int key_in;           // letter, any-character and stop cells
    int exponent;         // the exponent: its sign cell and its digits
};

// The settings from which the system-dependent formats @D17, @D18, @T7 and @T8 are
// built (the Windows "intl" settings, read by the locale start-up).
struct IntlSettings;

// A compiled picture. Header: bits 0-2 class, bits 3-5 value kind, bit 6
// blank-when-zero, bits 7-14 width in cells (0 = invalid picture). Then the two-digit-
// year window (date pictures), the format number of a date or time picture, and one
// cell per output character. The first four bytes are what Tsl$checkpict hands out.
//
// Formatting and deformatting are single passes over the cells into the caller's
// buffers; nothing is allocated.
class Ufo;

class PicDesc {
public:
    static constexpr int kMaxCells = 255;
    // A deformatted text never needs more: each cell writes at most two characters, and
    // a sign and the NUL may be added.
    static constexpr size_t kDeformatSize = 2 * kMaxCells + 3;

    uint16_t header;
    uint8_t century;
    uint8_t format;
    PicCell cells[kMaxCells];
    const char* source;

    PicDesc() { Clear(); }

    // Compiles a NUL-terminated picture. A null picture gives the string descriptor of
    // width 255; an invalid one width 0. Trailing blanks are ignored. Returns the width.
    int Init(const char* picture);
    int Init(const char* picture, size_t length);
    void Clear();

    PicClass pic_class() const { return static_cast<PicClass>(header & 7); }
    PicValueKind value_kind() const { return static_cast<PicValueKind>(header >> 3 & 7); }
    bool blank_when_zero() const { return header >> 6 & 1; }
    int width() const { return header >> 7 & 0xFF; }
    bool valid() const { return width() != 0; }

    // Formats the number whose digits are `digits` (the first int_digits of them are the
    // integer part; int_digits may be negative or beyond the end, meaning zeros) into
    // destination: min(width, length) characters are written and the rest of the
    // destination is blank-filled. Characters other than 0-9 count as 0. A string or
    // key-in picture gets the number's plain text. Returns the width; an invalid picture
    // blank-fills the destination and returns 0.
    int FormatPict(char* destination, size_t length, int int_digits, bool negative,
                   const char* digits, size_t digit_count) const;
    int FormatPict(char* destination, size_t length, int int_digits, bool negative,
                   const char* digits) const;

    // A value converted to its digit string, then FormatPict. StoreReal takes the
    // 15-significant-digit expansion; StoreDec the entry's digits.
    int StoreLong(char* destination, size_t length, int32_t value) const;
    int StoreReal(char* destination, size_t length, double value) const;
    int StoreDec(char* destination, size_t length, const DecimalEntry& value) const;
    // A text as FORMAT takes it from the value stack: a string or key-in picture copies
    // it (cut or blank-padded to the width); a numeric or pattern picture parses it as a
    // decimal; date, time and scientific pictures read its first 40 characters, trailing
    // blanks removed, by the atof rule.
    int StoreText(char* destination, size_t length, const char* text, size_t text_length) const;

    // Reads text laid out as the picture formats it, cell by cell, into a
    // NUL-terminated plain text of at most size-1 characters (kDeformatSize always
    // suffices). Two-digit years are placed by the picture's window around
    // current_year (date_current_year() by default). Returns the length written.
    size_t DeformatPict(char* destination, size_t size, const char* text, size_t text_length,
                        int current_year) const;
    size_t DeformatPict(char* destination, size_t size, const char* text,
                        size_t text_length) const;

    // Stack effect +1: the deformatted text of text (DeformatPict, this year's window).
    void PushDeformatted(ValueStack& stack, const char* text, size_t text_length) const;

    void Count(PicCounts& counts) const;

    // The typed-variable object of a string variable seen through this picture (it
    // compiles its own copy of the picture's source text); null for an invalid picture.
    Ufo* GiveUfo(void* address) const;

private:
    void set_header(PicClass cls, PicValueKind kind, bool blank_when_zero, int width);
    bool compile(const char* body, size_t length);
    bool compile_numeric(const char* p, const char* end);
    bool compile_scientific(const char* p, const char* end);
    bool compile_pattern(const char* p, const char* end, bool key_in);
    bool compile_date_time(const char* p, const char* end, bool date);
    bool compile_string(const char* p, const char* end);

    void format_number(char* out, int int_digits, bool negative, const char* digits,
                       size_t count) const;
    void format_scientific(char* out, int int_digits, bool negative, const char* digits,
                           size_t count) const;
    int finish(const char* out, int produced, char* destination, size_t length) const;
    int format_date(char* out, int64_t day_number) const;
    void format_time(char* out, int64_t time_value) const;
};

// The value-stack forms of FORMAT and DEFORMAT (Tsl$StackFORMAT and its kin).
// Stack effect 0: the top is replaced by its text through the picture, exactly the
// picture's width (an invalid picture gives the empty text); StoreText reads it.
void format_top(ValueStack& stack, const char* picture);
// Stack effect 0: the top is replaced by its deformatted text (DeformatPict).
void deformat_top(ValueStack& stack, const char* picture);
// Stack effect -1: the same with the picture taken from the entry below the value
// (pushed first), clipped and cut to 254 characters.
void format_top_by_stack_picture(ValueStack& stack);
void deformat_top_by_stack_picture(ValueStack& stack);

// Copies the layout of date format n (1-18) or time format n (1-8) into cells; returns
// its width, 0 for no such format. Formats 17 and 18, 7 and 8 come from the intl
// layouts built from the system's settings.
int date_layout(int format, PicCell* cells);
int time_layout(int format, PicCell* cells);

// The system-dependent layouts, built from the settings. The process's set is built
// from the locale tables' settings (which start-up reads from the system) on first use,
// and again only when those settings have changed.
struct IntlLayouts {
    PicCell short_date[PicDesc::kMaxCells];
    PicCell long_date[PicDesc::kMaxCells];
    PicCell short_time[PicDesc::kMaxCells];
    PicCell long_time[PicDesc::kMaxCells];
    uint8_t short_date_width, long_date_width, short_time_width, long_time_width;
};
void build_intl_layouts(const IntlSettings& settings, IntlLayouts& out);
const IntlLayouts& intl_layouts();

}  // namespace t60
