// picture_core_test.cpp - compiling, formatting and deformatting pictures (PicDesc).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "values/dates/dates.h"
#include "values/decimal/decimal_text.h"
#include "values/strings/locale_tables.h"
#include "values/pictures/picture.h"
#include "values/stack/value_stack.h"

namespace t60 {
namespace {

constexpr int kYear = 2025;   // the two-digit-year windows are tested around this year

// In the rows "·" stands for a blank.
std::string blanks(const char* text) {
    // Each two-byte UTF-8 sequence of "·" becomes one space; every other byte is copied unchanged.
    std::string out;
    for (const char* p = text; *p;) {
        if (std::strncmp(p, "\xC2\xB7", 2) == 0) {
            out += ' ';
            p += 2;
        } else {
            out += *p++;
        }
    }
    return out;
}

// Widths above 255 are invalid (rows 307/308), so 300 bytes hold any formatted picture. Exactly
// width characters are returned.
std::string format_text(const char* picture, const std::string& value) {
    PicDesc pic;
    pic.Init(picture);
    char out[300];
    pic.StoreText(out, size_t(pic.width()), value.data(), value.size());
    return std::string(out, size_t(pic.width()));
}

std::string deformat(const char* picture, const std::string& text) {
    PicDesc pic;
    pic.Init(picture);
    char out[PicDesc::kDeformatSize];
    // kYear picks the century for two-digit years. The output is NUL-terminated, and the returned
    // length must match strlen.
    size_t n = pic.DeformatPict(out, sizeof out, text.data(), text.size(), kYear);
    EXPECT_EQ(std::strlen(out), n);
    return std::string(out, n);
}

// Validity rows expect the width, or "width/window" for a date picture.
std::string validity(const char* picture) {
    PicDesc pic;
    std::string out = std::to_string(pic.Init(picture));
    if (pic.valid() && pic.pic_class() == kPicDate) out += "/" + std::to_string(pic.century);
    return out;
}

// F formats the value through the picture, D deformats it, and W ignores the value and reports
// validity().
enum Op { F, D, W };   // format the value, deformat the value, width of the picture

struct Row {
    int index;
    Op op;
    const char* value;
    const char* picture;
    const char* expected;
};

// The index is only a label (58 and 59 come before 52). The date value 80000 is 2020-01-09 (rows
// 19, 88) and 4 is 1801-01-01 (row 109). A time is hundredths of a second past midnight plus one,
// so 360001 is 1:00AM and 4500001 is 12:30. A numeric picture without a sign cell drops the sign
// (row 4), and overflow fills the digits with '#' (row 3).
const Row kRows[] = {
    // Formatting.
    {1, F, "1234", "@N9.2", "·1,234.00"},
    {2, F, "0", "@N9.2", "·····0.00"},
    {3, F, "1234567", "@N9.2", "######.##"},
    {4, F, "-5", "@N9.2", "·····5.00"},
    {5, F, "-5", "@N-9.2", "····-5.00"},
    {6, F, "-5", "@N(9.2)", "···(5.00)"},
    {7, F, "5", "@N(9.2)", "····5.00·"},
    {8, F, "-5", "@N9.2-", "····5.00-"},
    {9, F, "5", "@N*9.2", "*****5.00"},
    {10, F, "5", "@N09.2", "000005.00"},
    {11, F, "1234", "@N$9.2", "$1,234.00"},
    {12, F, "5", "@N$9.2", "····$5.00"},
    {13, F, "1234567", "@N12`2", "1.234.567,00"},
    {14, F, "0", "@N9.2B", "·········"},
    {15, F, "1.2345", "@N9.2", "·····1.23"},
    {16, F, "1.2355", "@N9.2", "·····1.24"},
    {17, F, "123456789", "@P###-##-####P", "123-45-6789"},
    {18, F, "5", "@P<#/##P", "·0/05"},
    {19, F, "80000", "@D1", "·1/09/20"},
    {20, F, "80000", "@D01", "01/09/20"},
    {21, F, "80000", "@D1.", "·1.09.20"},
    {22, F, "80000", "@D1_", "·1·09·20"},
    {23, F, "80000", "@D06.", "09.01.2020"},
    {24, F, "0", "@D1", "··/··/··"},
    {25, F, "0", "@D1B", "········"},
    {26, F, "1", "@T3", "12:00AM"},
    {27, F, "4320001", "@T3", "12:00PM"},
    {28, F, "360001", "@T3", "·1:00AM"},
    {29, F, "12", "@S5", "12···"},
    // numeric pictures beyond the basic rows
    {30, F, "-5", "@N$-9.2", "···$-5.00"},
    {31, F, "5", "@N$-9.2", "····$5.00"},
    {32, F, "5", "@N$*9.2", "$****5.00"},
    {33, F, "-5", "@N-09.2", "-00005.00"},
    {34, F, "1234", "@N_9.2", "··1234.00"},
    {35, F, "1234", "@N7.2", "1234.00"},
    {36, F, "1234567", "@N9.", "1.234.567"},
    {37, F, "1234567", "@N12.`2", "1.234.567,00"},
    {38, F, "1234567", "@N12_.2", "1·234·567.00"},
    {39, F, "5", "@N~EUR~10.2", "···EUR5.00"},
    {40, F, "5", "@N12.2~·EUR~", "····5.00·EUR"},
    {41, F, "-5", "@N9.2-$", "···5.00-$"},
    {42, F, "1234.56", "@N_9v2", "··123456·"},
    {43, F, "-0.001", "@N-9.2", "·····0.00"},
    {44, F, "-0.001", "@N-9.2B", "·········"},
    {45, F, "999.996", "@N9.2", "·1,000.00"},
    {46, F, "99999.995", "@N9.2", "######.##"},
    {47, F, "12345", "@N4", "####"},
    {48, F, "0.5", "@N9.2", "·····0.50"},
    {49, F, "5", "@N9.2-", "····5.00·"},
    {50, F, "1234567", "@N-13.2", "·1,234,567.00"},
    {51, F, "-1234567", "@N-13.2", "-1,234,567.00"},
    // a grouping cell never takes the leftmost integer position
    {58, F, "1234567", "@N-12.2", "·1234,567.00"},
    {59, F, "-0.5", "@N-4v2", "-50·"},
    {52, F, ".75", "@N3.2", ".75"},
    {53, F, "1.5", "@N3.2", ".##"},
    {54, F, "0", "@P<<<#P", "···0"},
    {55, F, "1234", "@P##P", "##"},
    {56, F, "-12", "@P###P", "012"},
    {57, F, "abc", "@N5", "····0"},
    // scientific pictures
    {60, F, "123.45", "@E12.2", "·12.345E+001"},
    {61, F, "-0.0012345", "@E12.2", "-12.345E-004"},
    {62, F, "0", "@E9", "·0.0E+000"},
    {63, F, "5", "@E7", "·5E+000"},
    {64, F, "12345", "@E12.4", "·1,235.E+001"},
    {65, F, "99.99", "@E10.2", "·10.0E+001"},
    {66, F, "0", "@E9B", "·········"},
    {67, F, "1e300", "@E10", "·1.00E+300"},
    {68, F, "123.45", "@E12.0", "·.12345E+003"},
    // string and key-in pictures copy the text
    {70, F, "12345", "@K###-##K", "12345·"},
    {71, F, "abcdefg", "@S5", "abcde"},
    // every date format
    {80, F, "80000", "@D2", "·1/09/2020"},
    {81, F, "80000", "@D3", "JAN··9,2020"},
    {82, F, "80000", "@D4", "January··9,·2020·····"},
    {83, F, "80000", "@D5", "·9/01/20"},
    {84, F, "80000", "@D6", "·9/01/2020"},
    {85, F, "80000", "@D7", "·9·JAN·20"},
    {86, F, "80000", "@D8", "·9·JAN·2020"},
    {87, F, "80000", "@D9", "20/01/09"},
    {88, F, "80000", "@D10", "2020/01/09"},
    {89, F, "80000", "@D11", "200109"},
    {90, F, "80000", "@D12", "20200109"},
    {91, F, "80000", "@D13", "01/20"},
    {92, F, "80000", "@D14", "01/2020"},
    {93, F, "80000", "@D15", "20/01"},
    {94, F, "80000", "@D16", "2020/01"},
    {95, F, "80000", "@D17", "01/09/20"},
    {96, F, "80000", "@D18", "January·09,·2020·····"},
    {97, F, "80121", "@D3", "MAY··9,2020"},
    {98, F, "80265", "@D4", "September·30,·2020···"},
    {99, F, "80000", "@D*1", "*1/09/20"},
    {100, F, "80000", "@D*4", "January·*9,·2020*****"},
    {101, F, "80000", "@D3-", "JAN-·9,2020"},
    {102, F, "80000", "@D2`", "·1,09,2020"},
    {103, F, "0", "@D2", "··/··/····"},
    {104, F, "0", "@D3", "···········"},
    {105, F, "0", "@D6_", "··········"},
    {106, F, "3", "@D1", "··/··/··"},
    {107, F, "-5", "@D1", "··/··/··"},
    {108, F, "2994627", "@D1", "··/··/··"},
    {109, F, "4", "@D10", "1801/01/01"},
    {110, F, "2994626", "@D10", "9999/12/31"},
    {111, F, "80000.9", "@D10", "2020/01/09"},
    {112, F, "··80000··", "@D10", "2020/01/09"},
    // every time format
    {120, F, "4500001", "@T1", "12:30"},
    {121, F, "4500001", "@T2", "1230"},
    {122, F, "4500001", "@T3", "12:30PM"},
    {123, F, "4500001", "@T4", "12:30:00"},
    {124, F, "4500001", "@T5", "123000"},
    {125, F, "4500001", "@T6", "12:30:00PM"},
    {126, F, "4710901", "@T6", "·1:05:09PM"},
    {127, F, "4710901", "@T4", "13:05:09"},
    {128, F, "4500099", "@T4", "12:30:00"},
    {129, F, "0", "@T4", "·0:00:00"},
    {130, F, "0", "@T4B", "········"},
    {131, F, "8640000", "@T1", "23:59"},
    {132, F, "8640000", "@T3", "11:59PM"},
    {133, F, "360001", "@T01", "01:00"},
    {134, F, "4500001", "@T1.", "12.30"},
    {135, F, "4710901", "@T7", "·1:05·PM"},
    {136, F, "4710901", "@T8", "·1:05:09·PM"},
    {137, F, "1", "@T3B", "12:00AM"},

    // Deformatting.
    {200, D, "1/9/2020", "@D2", "80000"},
    {201, D, "·1/09/2020", "@D2", "80000"},
    {202, D, "13/45/2020", "@D2", "80402"},
    {203, D, "12:30PM", "@T4", "4500001"},
    {204, D, "1:5", "@T4", "390001"},
    {205, D, "123-45-6789", "@P###-##-####P", "123456789"},
    {206, D, "····12.50", "@N9.2", "00012.50"},
    {207, D, "12.50", "@N9.2", "1250"},
    {208, D, "···-12.50", "@N-9.2", "-012.50"},
    {209, D, "·1/09/20", "@D1", "80000"},
    {210, D, "·1/01/50", "@D1<30", "90950"},
    {211, D, "·1/01/50", "@D1", "54425"},
    {212, D, "·1/09/60", "@D1>30", "58085"},
    {213, D, "JAN··9,2020", "@D3", "80000"},
    {214, D, "jan·9,2020", "@D3", "80000"},
    {215, D, "January··9,·2020·····", "@D4", "80000"},
    {216, D, "September·30,·2020", "@D4", "80265"},
    {217, D, "·9·JAN·20", "@D7", "80000"},
    {218, D, "01/20", "@D13", "79992"},
    {219, D, "", "@D2", ""},
    {220, D, "··/··/····", "@D2", ""},
    {221, D, "00/09/2020", "@D2", "-1"},
    {222, D, "20200109", "@D12", "80000"},
    {223, D, "09.01.2020", "@D06.", "80000"},
    {224, D, "12:00AM", "@T3", "1"},
    {225, D, "·1:00PM", "@T3", "4680001"},
    {226, D, "11:59:59PM", "@T6", "8639901"},
    {227, D, "", "@T1", ""},
    {228, D, "$1,234.00", "@N$9.2", "1234.00"},
    {229, D, "···(5.00)", "@N(9.2)", "-005.00"},
    {230, D, "·12.345E+001", "@E12.2", "12.345e+001"},
    {231, D, "-12.345E-004", "@E12.2", "-12.345e-004"},
    {232, D, "(555)123-4567", "@K(###)###-####K", "5551234567"},
    {233, D, "AB-x9", "@K@@-??K", "ABx9"},
    {234, D, "abcdefg", "@S5", "abcde"},
    {235, D, "··123456·", "@N_9v2", "001234.56"},
    {236, D, "·0/05", "@P<#/##P", "0005"},
    {237, D, "12·30", "@T1", "4500001"},
    {238, D, "01/09/20", "@D17", "80000"},
    {239, D, "January·09,·2020", "@D18", "80000"},
    {240, D, "·1:05·PM", "@T7", "4710001"},
    {241, D, "1,234.5", "@N(9.2)", "1234.5"},
    {242, D, "anything", "@N0", ""},

    // Validity: the width, and the window of a date picture.
    {300, W, "", "@N$-9.2", "9"},
    {301, W, "", "@N-$9.2", "0"},
    {302, W, "", "@N9.2-$", "9"},
    {303, W, "", "@N9.2$-", "0"},
    {304, W, "", "@n9.2", "9"},
    {305, W, "", "@N9.2b", "9"},
    {306, W, "", "@N0", "0"},
    {307, W, "", "@N256", "0"},
    {308, W, "", "@N255", "255"},
    {309, W, "", "@N(9.2", "0"},
    {310, W, "", "@N9.2)", "0"},
    {311, W, "", "@S0", "0"},
    {312, W, "", "@D19", "0"},
    {313, W, "", "@T9", "0"},
    {314, W, "", "@D1>30", "8/69"},
    {315, W, "", "@D1<30", "8/30"},
    {316, W, "", "@D1", "8/80"},
    {317, W, "", "@D1<0", "8/80"},
    {318, W, "", "@D1>0", "8/80"},
    {319, W, "", "@D1>99", "8/0"},
    {320, W, "", "@D1<100", "0"},
    {321, W, "", "@D1.<30", "8/30"},
    {322, W, "", "@D1<30.", "8/30"},
    {323, W, "", "@D1..", "0"},
    {324, W, "", "@T1<30", "0"},
    {325, W, "", "@X5", "0"},
    {326, W, "", "@", "0"},
    {327, W, "", "", "0"},
    {328, W, "", "@N", "0"},
    {329, W, "", "@NB", "0"},
    {330, W, "", "@S255", "255"},
    {331, W, "", "@S256", "0"},
    {332, W, "", "@S5x", "0"},
    {333, W, "", "@P##P", "2"},
    {334, W, "", "@PP", "0"},
    {335, W, "", "@P##p", "0"},
    {336, W, "", "@p##p", "2"},
    {337, W, "", "@K\\K#K", "2"},
    {338, W, "", "@K#\\K", "0"},
    {339, W, "", "@E6", "0"},
    {340, W, "", "@E7", "7"},
    {341, W, "", "@E7.2", "0"},
    {342, W, "", "@E12.", "0"},
    {343, W, "", "@N3.2", "3"},
    {344, W, "", "@N2.2", "0"},
    {345, W, "", "@N~~9", "0"},
    {346, W, "", "@N~ab9", "0"},
    {347, W, "", "@N9v", "0"},
    {348, W, "", "@N9.2··", "9"},
    {349, W, "", "@D17", "8/80"},
    {350, W, "", "@D18", "21/80"},
    {351, W, "", "@T7", "8"},
    {352, W, "", "@T8", "11"},
    {353, W, "", "N9.2", "0"},
    {354, W, "", "@D0", "0"},
    {355, W, "", "@D01", "8/80"},
    {356, W, "", "@N$9.2$", "0"},
    {357, W, "", "@N(9.2-", "0"},
    {358, W, "", "@N9.2--", "0"},
    {359, W, "", "@N-9.2-", "0"},
    {360, W, "", "@SB", "0"},
    {361, W, "", "@S5B", "5"},
    {362, W, "", "@D2/", "0"},
    {363, W, "", "@T4.-", "0"},
    {364, W, "", "@D1_B", "8/80"},
    {365, W, "", "@P###PB", "3"},
};

TEST(Pictures, FormatDeformatAndValidityTable) {
    for (const Row& r : kRows) {
        std::string picture = blanks(r.picture);
        std::string value = blanks(r.value);
        std::string expected = blanks(r.expected);
        // Every row's value, picture and expected text go through blanks() first, so "·" can stand
        // for a blank anywhere in them.
        std::string actual = r.op == F ? format_text(picture.c_str(), value)
                             : r.op == D ? deformat(picture.c_str(), value)
                                         : validity(picture.c_str());
        EXPECT_EQ(actual, expected) << "row " << r.index << ": "
                                    << (r.op == F ? "FORMAT" : r.op == D ? "DEFORMAT" : "width of")
                                    << " '" << value << "' picture '" << picture << "'";
    }
}

TEST(Pictures, DescriptorHeader) {
    PicDesc pic;
    pic.Init("@N9.2B");
    // The header packs the picture class in the low 3 bits, the value kind from bit 3, the flag
    // that the B suffix sets at bit 6, and the width from bit 7. "@N9.2B" is numeric, decimal,
    // blank-when-zero and 9 wide.
    EXPECT_EQ(pic.header, kPicNumeric | kPicDecimal << 3 | 1 << 6 | 9 << 7);
    pic.Init("@D6<30");
    EXPECT_EQ(pic.header, kPicDate | kPicLong << 3 | 10 << 7);
    EXPECT_EQ(pic.century, 30);
    EXPECT_EQ(pic.format, 6);
    pic.Init("@E12.2");
    EXPECT_EQ(pic.header, kPicScientific | kPicReal << 3 | 12 << 7);
    pic.Init("@T4");
    EXPECT_EQ(pic.header, kPicTime | kPicLong << 3 | 8 << 7);
    EXPECT_EQ(pic.format, 4);
    pic.Init("@K##K");
    EXPECT_EQ(pic.header, kPicKeyIn | kPicText << 3 | 2 << 7);
    pic.Init("@P##P");
    EXPECT_EQ(pic.header, kPicPattern | kPicDecimal << 3 | 2 << 7);
    // A null picture becomes a string picture of width 255.
    pic.Init(nullptr);
    EXPECT_EQ(pic.header, kPicString | kPicText << 3 | 255 << 7);
    pic.Clear();
    EXPECT_EQ(pic.width(), 0);
    const char text[] = "@S7";
    pic.Init(text);
    // EXPECT_EQ on two char pointers compares addresses, so source must hold the very pointer that
    // was passed in.
    EXPECT_EQ(pic.source, text);
    // The cells of a numeric picture, left to right.
    pic.Init("@N$-10.2");
    // For "@N$-10.2", only the units position is a plain digit cell. The other integer positions
    // are digit-or-blank cells, and a grouping cell sits between the thousands and hundreds
    // positions.
    const std::pair<char, uint8_t> cells[] = {
        {'$', kCellCurrency}, {'-', kCellSign}, {' ', kCellDigitBlank}, {',', kCellGroup},
        {' ', kCellDigitBlank}, {' ', kCellDigitBlank}, {'0', kCellDigit}, {'.', kCellPoint},
        {'0', kCellDigit}, {'0', kCellDigit}};
    ASSERT_EQ(pic.width(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(pic.cells[i].ch, cells[i].first) << "cell " << i;
        EXPECT_EQ(pic.cells[i].code, cells[i].second) << "cell " << i;
    }
}

TEST(Pictures, CountsCells) {
    // PicCounts is compared byte for byte. Its fields, in order, are width, integer digits,
    // fraction digits, grouping, points, signs, currency, literals, date digits, month name, time
    // digits, key-in and exponent. For "@N$-12.2": 6 + 2 + 1 + 1 + 1 + 1 = 12, the width. For
    // "@D4": 3 literals + 6 date digits + 12 name cells = 21.
    struct Row { int index; const char* picture; PicCounts expected; };
    const Row rows[] = {
        {1, "@N$-12.2", {12, 6, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}},
        {2, "@E12.2", {12, 2, 3, 0, 1, 1, 0, 1, 0, 0, 0, 0, 4}},
        {3, "@D4", {21, 0, 0, 0, 0, 0, 0, 3, 6, 12, 0, 0, 0}},
        {4, "@T3", {7, 0, 0, 0, 0, 0, 0, 3, 0, 0, 4, 0, 0}},
        {5, "@K##-@?|K", {6, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0}},
        {6, "@P<#/##P", {5, 4, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {7, "@N9v2", {9, 5, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        PicDesc pic;
        pic.Init(r.picture);
        PicCounts n;
        pic.Count(n);
        EXPECT_EQ(std::memcmp(&n, &r.expected, sizeof n), 0)
            << "row " << r.index << " " << r.picture << ": width " << n.width << " int "
            << n.integer_digits << " frac " << n.fraction_digits << " group " << n.grouping
            << " points " << n.points << " signs " << n.signs << " currency " << n.currency
            << " literals " << n.literals << " date " << n.date_digits << " name " << n.month_name
            << " time " << n.time_digits << " key-in " << n.key_in << " exponent " << n.exponent;
    }
}

// StoreLong, StoreReal and StoreDec show a value as the text path does.
TEST(Pictures, StoreRoutinesAgree) {
    const char* pictures[] = {"@N9.2", "@N-12.2", "@N$(12`2)", "@E12.2", "@P###-##P", "@N_9v2",
                              "@D2", "@T4", "@S12", "@N*6", "@E9.0"};
    // The values include both 32-bit extremes, and a date (80000) and a time (4500001), for the
    // date and time pictures.
    const int32_t values[] = {0, 5, -5, 1234, -1234567, 80000, 4500001, 2147483647, -2147483647 - 1};
    for (const char* picture : pictures) {
        PicDesc pic;
        ASSERT_NE(pic.Init(picture), 0) << picture;
        for (int32_t v : values) {
            std::string text = std::to_string(v);
            char by_text[64], by_long[64], by_real[64], by_dec[64];
            // The StoreText output is the reference for every other store routine, except for
            // text-kind pictures.
            pic.StoreText(by_text, 64, text.data(), text.size());
            pic.StoreLong(by_long, 64, v);
            pic.StoreReal(by_real, 64, double(v));
            DecimalEntry e;
            dec_parse_text(e, text.data(), text.size());
            pic.StoreDec(by_dec, 64, e);
            std::string expected(by_text, 64);
            // For a picture whose value kind is text, the long routine's output is the reference
            // instead of the text path's.
            if (pic.value_kind() == kPicText) expected = std::string(by_long, 64);
            EXPECT_EQ(std::string(by_long, 64), expected) << picture << " long " << v;
            EXPECT_EQ(std::string(by_real, 64), expected) << picture << " real " << v;
            EXPECT_EQ(std::string(by_dec, 64), expected) << picture << " decimal " << v;
        }
    }
    PicDesc pic;
    pic.Init("@S12");
    char out[12];
    pic.StoreReal(out, 12, 2.5);
    // A string picture shows the real in its shortest form, left-aligned and blank-padded.
    EXPECT_EQ(std::string(out, 12), "2.5         ");
    pic.StoreLong(out, 12, -2147483647 - 1);
    EXPECT_EQ(std::string(out, 12), "-2147483648 ");
    pic.Init("@N9.2");
    // Infinity overflows to the '#' fill, NaN shows as zero, and 0.1 + 0.2 rounds to the picture's
    // two places as 0.30.
    pic.StoreReal(out, 9, 1.0 / 0.0);
    EXPECT_EQ(std::string(out, 9), "######.##");
    pic.StoreReal(out, 9, 0.0 / 0.0);
    EXPECT_EQ(std::string(out, 9), "     0.00");
    pic.StoreReal(out, 9, 0.1 + 0.2);
    EXPECT_EQ(std::string(out, 9), "     0.30");
}

TEST(Pictures, PushDeformatted) {
    ValueStack stack;
    init_value_stack(stack, nullptr);
    PicDesc pic;
    pic.Init("@N-9.2");
    // The text is deformatted and pushed as a single value-stack entry, the same text as row 208
    // gives.
    pic.PushDeformatted(stack, "   -12.50", 9);
    ASSERT_EQ(stack.depth, 1u);
    StackEntry& top = peek(stack, 0);
    EXPECT_EQ(std::string(top.text(), top.length), "-012.50");
    clear_value_stack(stack);
}

// The destination gets min(width, length) characters and blanks beyond the width; an
// invalid picture blanks it; nothing outside it is touched.
TEST(Pictures, DestinationLength) {
    PicDesc pic;
    pic.Init("@N9.2");
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    // The return is the picture width, 9, even though only 5 characters fit; the first five of "
    // 1,234.00" are " 1,23".
    EXPECT_EQ(pic.StoreLong(buffer + 1, 5, 1234), 9);
    EXPECT_EQ(std::string(buffer, 7), "x 1,23x");
    std::memset(buffer, 'x', sizeof buffer);
    pic.StoreLong(buffer + 1, 12, 1234);
    // A destination longer than the width gets blanks after the 9 formatted characters.
    EXPECT_EQ(std::string(buffer, 14), "x 1,234.00   x");
    pic.Init("@N0");
    std::memset(buffer, 'x', sizeof buffer);
    // An invalid picture returns 0 and blanks the whole destination length.
    EXPECT_EQ(pic.StoreLong(buffer + 1, 4, 1234), 0);
    EXPECT_EQ(std::string(buffer, 6), "x    x");
    pic.Init("@N9.2");
    char small[4];
    std::memset(small, 'x', sizeof small);
    // With room for 3 bytes, the deformatted "1234.00" is cut to 2 characters plus the NUL, and
    // the fourth byte keeps its 'x'.
    EXPECT_EQ(pic.DeformatPict(small, 3, "1234.00", 7, kYear), 2u);
    EXPECT_EQ(std::string(small, 4), std::string("12\0x", 4));
    pic.Init("@D2");
    // "80000" is cut to "800" in a 4-byte buffer; with size 0 the return is 0.
    EXPECT_EQ(pic.DeformatPict(small, 4, "1/9/2020", 8, kYear), 3u);
    EXPECT_STREQ(small, "800");
    EXPECT_EQ(pic.DeformatPict(small, 0, "1/9/2020", 8, kYear), 0u);
}

// Every day formatted through each date format reads back as the same day (years of two
// digits within the window).
TEST(Pictures, DatesSurviveFormatAndDeformat) {
    for (int format = 1; format <= 18; ++format) {
        PicDesc pic;
        std::string picture = "@D" + std::to_string(format);
        ASSERT_NE(pic.Init(picture.c_str()), 0) << picture;
        // Formats 13 to 16 show no day (rows 91–94), so they read back as the first of the month.
        bool no_day = format >= 13 && format <= 16;
        bool short_year = format == 1 || format == 5 || format == 7 || format == 9 ||
                          format == 11 || format == 13 || format == 15 || format == 17;
        // Formats with a two-digit year are tried only over the hundred years 1945–2044, around
        // kYear; the others cover every day from kFirstDay to kLastDay.
        int32_t first = short_year ? date_to_day(1945, 1, 1, kYear) : kFirstDay;
        int32_t last = short_year ? date_to_day(2044, 12, 31, kYear) : kLastDay;
        int failures = 0;
        // The step differs per format, so each format samples a different set of days. At most
        // five failures are reported per format.
        for (int32_t day = first; day <= last && failures < 5; day += format * 7 + 1) {
            char text[64], back[PicDesc::kDeformatSize];
            pic.StoreLong(text, size_t(pic.width()), day);
            pic.DeformatPict(back, sizeof back, text, size_t(pic.width()), kYear);
            Ymd d;
            day_to_date(day, d);
            int32_t expected = no_day ? day_number(d.year, d.month, 1) : day;
            if (std::to_string(expected) != back) {
                ADD_FAILURE() << picture << " day " << day << " shows '"
                              << std::string(text, size_t(pic.width())) << "' reads back " << back;
                ++failures;
            }
        }
    }
}

TEST(Pictures, TimesSurviveFormatAndDeformat) {
    for (int format = 1; format <= 8; ++format) {
        PicDesc pic;
        std::string picture = "@T" + std::to_string(format);
        ASSERT_NE(pic.Init(picture.c_str()), 0);
        // Formats 4 to 6 and 8 show seconds, while formats 1 to 3 and 7 stop at minutes.
        bool seconds = format >= 4 && format != 7;
        int failures = 0;
        for (int32_t t = 1; t <= kLastTime && failures < 5; t += 6007) {
            char text[32], back[PicDesc::kDeformatSize];
            pic.StoreLong(text, size_t(pic.width()), t);
            pic.DeformatPict(back, sizeof back, text, size_t(pic.width()), kYear);
            int32_t unit = seconds ? 100 : 6000;
            // The read-back value is truncated to the shown unit (100 hundredths for a second,
            // 6000 for a minute). For example, t = 6008 gives (6007 / 6000) × 6000 + 1 = 6001.
            int32_t expected = (t - 1) / unit * unit + 1;
            if (std::to_string(expected) != back) {
                ADD_FAILURE() << picture << " time " << t << " shows '"
                              << std::string(text, size_t(pic.width())) << "' reads back " << back;
                ++failures;
            }
        }
    }
}

// Numbers read back from their formatted text hold the value rounded to the places.
TEST(Pictures, NumbersSurviveFormatAndDeformat) {
    const char* pictures[] = {"@N-15.2", "@N(15`3)", "@N$-12.2", "@N-_14v2", "@N015", "@N-*15.4",
                              "@N-12.2~ SEK~"};
    std::mt19937 random(42);
    for (const char* picture : pictures) {
        PicDesc pic;
        ASSERT_NE(pic.Init(picture), 0) << picture;
        PicCounts n;
        pic.Count(n);
        int64_t int_limit = 1, unit = 1;
        // The integer part is capped at nine digits, so random() % int_limit stays inside one
        // 32-bit draw.
        for (int k = 0; k < n.integer_digits && k < 9; ++k) int_limit *= 10;
        for (int k = 0; k < n.fraction_digits; ++k) unit *= 10;
        for (int i = 0; i < 500; ++i) {
            // Only pictures with a sign cell get negative values, as an unsigned picture drops the
            // sign (row 4).
            bool negative = n.signs > 0 && random() % 2;
            std::string text = (negative ? "-" : "") + std::to_string(random() % int_limit);
            if (n.fraction_digits) {
                std::string fraction = std::to_string(random() % unit);
                // The fraction is zero-padded to exactly the picture's places; with 3 places and a
                // draw of 7, the text becomes ".007".
                text += "." + std::string(size_t(n.fraction_digits) - fraction.size(), '0') + fraction;
            }
            char shown[64], back[PicDesc::kDeformatSize];
            pic.StoreText(shown, size_t(pic.width()), text.data(), text.size());
            pic.DeformatPict(back, sizeof back, shown, size_t(pic.width()), kYear);
            DecimalEntry a, b;
            dec_parse_text(a, text.data(), text.size());
            dec_parse_cstring(b, back);
            char ta[80], tb[80];
            // Both sides go through dec_to_text because deformatting keeps leading zeros
            // ("00012.50" in row 206) that the input text lacks.
            int la = dec_to_text(a, ta, 80), lb = dec_to_text(b, tb, 80);
            ASSERT_EQ(std::string(ta, size_t(la)), std::string(tb, size_t(lb)))
                << picture << " value " << text << " shows '" << std::string(shown, size_t(pic.width()))
                << "' reads back " << back;
        }
    }
}

// @D17, @D18, @T7 and @T8 follow the system's settings.
TEST(Pictures, SystemLayoutsFollowTheSettings) {
    LocaleTables& locale = process_locale();
    // The locale is process-wide, so the settings are saved and restored at the end. EXPECT_EQ
    // does not leave the test early, so the restore always runs.
    const IntlSettings saved = locale.intl;
    struct Row { int index; const char* short_date; const char* long_date; int clock_24h;
                 int leading_zero; const char* separator; const char* d17; const char* d18;
                 const char* t7; const char* t8; };
    const Row rows[] = {
        {1, "dd.MM.yyyy", "dddd, d. MMMM yyyy", 1, 1, ".", "09.01.2020",
         "·9.·January·2020·····", "13.05", "13.05.09"},
        {2, "d/M/yy", "d MMMM yyyy", 1, 0, ":", "·9/01/20", "·9·January·2020·····", "13:05",
         "13:05:09"},
        {3, "yyyy-MM-dd", "yyyy MMMM d", 0, 1, ":", "2020-01-09", "2020·January··9·····",
         "01:05·PM", "01:05:09·PM"},
        {4, "M/d/yyyy", "MMMM yyyy", 0, 0, "", "·1/09/2020", "January·2020··9·····", "·1:05·PM",
         "·1:05:09·PM"},
        {5, "", "", 1, 0, " h ", "01/09/20", "January·09,·2020·····", "13·h·05", "13·h·05·h·09"},
    };
    for (const Row& r : rows) {
        set_locale_text(locale.intl.short_date, sizeof locale.intl.short_date, r.short_date);
        set_locale_text(locale.intl.long_date, sizeof locale.intl.long_date, r.long_date);
        // The separator can contain blanks, as row 5's " h " does.
        set_locale_text(locale.intl.time_separator, sizeof locale.intl.time_separator,
                        blanks(r.separator));
        locale.intl.clock_24h = r.clock_24h;
        locale.intl.hour_leading_zero = r.leading_zero;
        EXPECT_EQ(format_text("@D17", "80000"), blanks(r.d17)) << "row " << r.index;
        EXPECT_EQ(format_text("@D18", "80000"), blanks(r.d18)) << "row " << r.index;
        EXPECT_EQ(format_text("@T7", "4710901"), blanks(r.t7)) << "row " << r.index;
        EXPECT_EQ(format_text("@T8", "4710901"), blanks(r.t8)) << "row " << r.index;
        // @T7 is not read back here because it drops the seconds; 4710901 would come back as
        // 4710001 (row 240).
        EXPECT_EQ(deformat("@D17", format_text("@D17", "80000")), "80000") << "row " << r.index;
        EXPECT_EQ(deformat("@D18", format_text("@D18", "80000")), "80000") << "row " << r.index;
        EXPECT_EQ(deformat("@T8", format_text("@T8", "4710901")), "4710901") << "row " << r.index;
    }
    locale.intl = saved;
    // The restored settings give the default layout again, the same text as row 95.
    EXPECT_EQ(format_text("@D17", "80000"), "01/09/20");
}

// Month names and AM/PM come from the locale tables.
TEST(Pictures, NamesComeFromTheLocale) {
    LocaleTables& locale = process_locale();
    // The whole table is saved, because the month names and AM/PM texts are changed as well as the
    // settings.
    const LocaleTables saved = locale;
    // The second argument is the size of the locale buffer being written.
    set_locale_text(locale.short_months[0], 4, "Jav");
    set_locale_text(locale.long_months[0], 13, "Javarius");
    set_locale_text(locale.am_pm[0], 3, "VM");
    set_locale_text(locale.am_pm[1], 3, "NM");
    EXPECT_EQ(format_text("@D4", "80000"), "Javarius  9, 2020    ");
    EXPECT_EQ(format_text("@T3", "4710901"), " 1:05NM");
    EXPECT_EQ(deformat("@T3", " 1:05NM"), "4710001");
    // 12 in the AM text is hour 0, so 12:05 in the morning is 5 × 6000 + 1 = 30001.
    EXPECT_EQ(deformat("@T3", "12:05VM"), "30001");
    EXPECT_EQ(deformat("@D4", "Javarius  9, 2020"), "80000");
    locale = saved;
}

}  // namespace
}  // namespace t60
