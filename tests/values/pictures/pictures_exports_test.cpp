// pictures_exports_test.cpp - FORMAT and DEFORMAT through the real exports.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "support/stack_text.h"
#include "t60runx.h"

using t60test::pop_text;

namespace {

void push(const std::string& text) { Tsl$PushString(text.data(), int(text.size())); }

// Each operation leaves the entry below its operands alone.
struct Sentinel {
    // The constructor pushes a marker before any operand, and the destructor pops it when the
    // test's scope ends, so an operation that pops too many entries or leaves an extra one shows
    // up as a mismatch here.
    Sentinel() { Tsl$PushCString("sentinel"); }
    ~Sentinel() { EXPECT_EQ(pop_text(), "sentinel"); }
};

// Each row pushes its value as text and formats it with the picture passed as an argument; the
// picture's letter chooses the rule, so the same kind of input can come out as a decimal, a date,
// a time or a copied text.
TEST(PictureExports, StackFormatByValueKind) {
    struct Row { int index; const char* value; const char* picture; const char* expected; };
    const Row rows[] = {
        {1, "1234", "@N9.2", " 1,234.00"},        // decimal through the decimal rule
        {2, "-5   ", "@N-9.2", "    -5.00"},
        {3, "12.5abc", "@N9.2", "    12.50"},
        {4, "80000", "@D6.", " 9.01.2020"},        // long, read by atof
        {5, "4500001", "@T3", "12:30PM"},
        {6, "123.45", "@E12.2", " 12.345E+001"},   // real
        {7, "12", "@S5", "12   "},                 // text copied
        {8, "abcdefgh", "@K##K", "ab"},
        {9, "1234", "@N0", ""},                    // invalid picture: empty
        {10, "123456789", "@P###-##-####P", "123-45-6789"},
    };
    Sentinel sentinel;
    for (const Row& r : rows) {
        push(r.value);
        Tsl$StackFORMAT(r.picture);
        EXPECT_EQ(pop_text(), r.expected) << "row " << r.index << ": " << r.value << " " << r.picture;
    }
    Tsl$PushLong(80000);
    Tsl$StackFORMAT(nullptr);   // no picture: the string descriptor of 255
    // The five digits of 80000 plus 250 spaces make the 255 characters of that descriptor.
    EXPECT_EQ(pop_text(), "80000" + std::string(250, ' '));
}

TEST(PictureExports, PictureFromTheStack) {
    Sentinel sentinel;
    // Stack FORMAT2 takes its picture from the entry under the value, so the picture is pushed
    // first.
    Tsl$PushCString("@N$9.2   ");   // the picture is pushed first and clipped
    Tsl$PushLong(1234);
    Tsl$StackFORMAT2();
    EXPECT_EQ(pop_text(), "$1,234.00");
    Tsl$PushCString("@D2");
    Tsl$PushCString("1/9/2020");
    Tsl$StackDEFORMAT2();
    // This is the same day number that row 4 of the previous test formats as 9.01.2020.
    EXPECT_EQ(pop_text(), "80000");
    // A picture longer than 254 characters is cut there.
    std::string long_picture = "@S" + std::string(300, '9');
    push(long_picture);
    Tsl$PushCString("x");
    Tsl$StackFORMAT2();
    // The test expects the cut picture to give an empty result, the same as the invalid picture in
    // row 9.
    EXPECT_EQ(pop_text(), "");
}

TEST(PictureExports, Deformat) {
    Sentinel sentinel;
    push("    12.50");
    Tsl$StackDEFORMAT("@N9.2");
    // Deformatting gives digits padded with zeros on the left, not the blanks that the picture put
    // there.
    EXPECT_EQ(pop_text(), "00012.50");
    push("   -12.50");
    Tsl$StackDEFORMAT("@N-9.2");
    EXPECT_EQ(pop_text(), "-012.50");
    push("12:30PM");
    Tsl$StackDEFORMAT("@T4");
    // This reverses row 5 of the first test, which formats 4500001 with @T3 as "12:30PM".
    EXPECT_EQ(pop_text(), "4500001");
    push(" 1/09/2020");
    EXPECT_EQ(Tsl$PopPictLong("@D2"), 80000);
    push("   -12.50");
    // The long form drops the fraction, so -12.50 comes out as -12; the real form below keeps it.
    EXPECT_EQ(Tsl$PopPictLong("@N-9.2"), -12);
    push("   -12.50");
    EXPECT_DOUBLE_EQ(Tsl$PopPictReal("@N-9.2"), -12.5);
    push("-12.345E-004");
    EXPECT_DOUBLE_EQ(Tsl$PopPictReal("@E12.2"), -12.345e-4);
}

TEST(PictureExports, PushFormattedValues) {
    Sentinel sentinel;
    Tsl$PushPictLong("@N9.2", 1234);
    EXPECT_EQ(pop_text(), " 1,234.00");
    Tsl$PushPictLong("@D1", 80000);
    EXPECT_EQ(pop_text(), " 1/09/20");
    Tsl$PushPictLong("@N256", 5);
    EXPECT_EQ(pop_text(), "");
    Tsl$PushPictReal("@N9.2", 1.2355);
    // 1.2355 is rounded to two places, as the picture asks.
    EXPECT_EQ(pop_text(), "     1.24");
    Tsl$PushPictReal("@E12.2", 123.45);
    EXPECT_EQ(pop_text(), " 12.345E+001");
    Tsl$PushPictReal("@D10", 80000.0);
    EXPECT_EQ(pop_text(), "2020/01/09");
    // The Dec form takes the decimal stack's top.
    Tsl$DPushCString("7");
    Tsl$DPushCString("-1234.565");
    Tsl$PushPictDec("@N-12.2");
    EXPECT_EQ(pop_text(), "   -1,234.57");
    // Only the top entry, -1234.565, is taken and rounded to -1,234.57; the 7 pushed before it is
    // still on the decimal stack.
    EXPECT_EQ(Tsl$DPopLong(), 7);
}

TEST(PictureExports, MemoryForms) {
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    Tsl$pictstorelong(buffer + 1, 12, "@N9.2", -5);
    // The 'x' bytes before and after the 12-byte field stay unchanged, so the write stays inside
    // the field. The nine formatted characters are followed by three blanks, and the picture has
    // no '-', so no sign is shown.
    EXPECT_EQ(std::string(buffer, 14), "x     5.00   x");
    std::memset(buffer, 'x', sizeof buffer);
    Tsl$pictstorelong(buffer + 1, 4, "@N9.2", 1234);
    // With a length of 4, " 1,234.00" is cut to " 1,2".
    EXPECT_EQ(std::string(buffer, 6), "x 1,2x");
    std::memset(buffer, 'x', sizeof buffer);
    Tsl$pictstorereal(buffer + 1, 9, "@N-9.2", -0.125);
    EXPECT_EQ(std::string(buffer, 11), "x    -0.13x");
    std::memset(buffer, 'x', sizeof buffer);
    Tsl$pictstorelong(buffer + 1, 3, "@X", 1);
    // With the picture "@X", the whole field is filled with blanks.
    EXPECT_EQ(std::string(buffer, 5), "x   x");
    // These calls, with a zero length and with a null buffer, have no expectation; the test passes
    // as long as they return.
    Tsl$pictstorelong(buffer, 0, "@N9.2", 1);
    Tsl$pictstorelong(nullptr, 5, "@N9.2", 1);

    // Only the first 10 characters are read, so the trailing "xxxx" is ignored.
    EXPECT_EQ(Tsl$pictloadlong(" 1/09/2020xxxx", 10, "@D2"), 80000);
    // Without a picture, the first 4 characters are read as a plain number.
    EXPECT_EQ(Tsl$pictloadlong("1234567", 4, nullptr), 1234);
    EXPECT_EQ(Tsl$pictloadlong("  -77 ", 6, ""), -77);
    EXPECT_DOUBLE_EQ(Tsl$pictloadreal("   -12.50", 9, "@N-9.2"), -12.5);
    EXPECT_DOUBLE_EQ(Tsl$pictloadreal("2.5e3", 5, nullptr), 2500.0);
    // A negative length gives 0.
    EXPECT_EQ(Tsl$pictloadlong("123", -1, "@N9"), 0);
}

TEST(PictureExports, Descriptors) {
    EXPECT_EQ(Tsl$getpicturewidth("@N9.2"), 9);
    EXPECT_EQ(Tsl$getpicturewidth("@N-$9.2"), 0);
    EXPECT_EQ(Tsl$getpicturewidth(nullptr), 255);
    EXPECT_EQ(Tsl$pictureisvalid("@D18"), 1);
    EXPECT_EQ(Tsl$pictureisvalid("@T9"), 0);
    EXPECT_EQ(Tsl$storepict("@N9.2"), 20);
    EXPECT_EQ(Tsl$storepict("@S20"), 2);
    EXPECT_EQ(Tsl$storepict("@N0"), 0);
    unsigned char out[6];
    std::memset(out, 0xAA, sizeof out);
    // Only the first four bytes are written; the last two keep their 0xAA fill.
    Tsl$checkpict(out, "@D6>30B");
    // class 2, value kind 1, blank-when-zero, width 10; window 69; format 6
    const unsigned char expected[6] = {0x42 | 0x08, 0x05, 69, 6, 0xAA, 0xAA};
    EXPECT_EQ(std::memcmp(out, expected, 6), 0)
        << std::hex << int(out[0]) << " " << int(out[1]) << " " << int(out[2]) << " " << int(out[3]);
}

}  // namespace

// The intl formats (@D17, @D18, @T7, @T8) follow the Windows "intl" settings, which the
// runtime reads when a picture first needs them rather than at start-up. The rows are
// those of the settings a new wine prefix has (en-US); with the runtime's own defaults
// @D17 would give "01/09/20".
TEST(PictureExports, IntlFormatsFollowTheWindowsSettings) {
    char short_date[80], long_date[80], am[16];
    GetProfileStringA("intl", "sShortDate", "", short_date, sizeof short_date);
    GetProfileStringA("intl", "sLongDate", "", long_date, sizeof long_date);
    GetProfileStringA("intl", "s1159", "", am, sizeof am);
    // The expected rows only hold for these settings, so any other prefix skips the test instead
    // of failing it.
    if (std::strcmp(short_date, "M/d/yyyy") != 0 || std::strcmp(long_date, "dddd, MMMM d, yyyy") != 0 ||
        GetProfileIntA("intl", "iTime", -1) != 0 || std::strcmp(am, "AM") != 0)
        GTEST_SKIP() << "this prefix's intl settings are not en-US: " << short_date << " / " << long_date;
    struct Row { int index; const char* picture; int value; const char* expected; };
    const Row rows[] = {
        {1, "@D17", 80000, " 1/09/2020"},
        {2, "@D18", 80000, "January  9, 2020     "},
        {3, "@T7", 4710901, " 1:05 PM"},
        {4, "@T8", 4710901, " 1:05:09 PM"},
    };
    // A known last-error value is set before the first intl picture, so the check after the loop
    // can see whether reading the settings overwrote it.
    SetLastError(1234);
    for (const Row& r : rows) {
        Tsl$PushPictLong(r.picture, r.value);
        EXPECT_EQ(pop_text(), r.expected) << "row " << r.index << ": " << r.picture;
    }
    EXPECT_EQ(1234u, GetLastError()) << "reading the settings on first use kept the last error";
}
