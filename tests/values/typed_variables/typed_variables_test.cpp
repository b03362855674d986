// typed_variables_test.cpp - typed-variable objects and GROUP descriptors through the
// real exports under wine.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "support/dialog_answerer.h"
#include "support/stack_text.h"
#include "t60runx.h"

using t60test::pop_text;

namespace {

// Owns one typed-variable object for the length of a scope. The destructor hands it to
// Tsl$FreeUfo, and the conversion operator lets an Owned be passed wherever the exports take a
// TslUfo*. Objects passed into Tsl$ArrayOfUfo are not wrapped, and objects returned raw, as from
// AClone, are freed by hand.
struct Owned {
    TslUfo* object;
    explicit Owned(TslUfo* o) : object(o) {}
    ~Owned() { Tsl$FreeUfo(object); }
    operator TslUfo*() const { return object; }
};

// A row of a comparison table: a compared with b gives the sign.
struct Comparison {
    // Label streamed into the failure message, so a failing row can be found among rows that share
    // one EXPECT.
    const char* name;
    TslUfo* a;
    TslUfo* b;
    // Expected sign of comparing a with b: -1, 0 or 1. The comparison result is reduced by sign_of
    // before the match, so only its sign counts.
    int sign;
};

// Reduces any comparison result to -1, 0 or 1, since the tests expect only the sign. For -37 this
// gives 0 - 1 = -1, and for 5 it gives 1 - 0 = 1.
int sign_of(int result) { return (result > 0) - (result < 0); }

}  // namespace

// The type codes are used as the case labels name them: 18 STRING, 19 CSTRING, 6 LONG, 9 REAL and
// 10 DECIMAL. Each object is made over a local with Mem2Ufo, so it reads that local's bytes.
TEST(TypedVariables, ComparisonsAcrossTypes) {
    char string_ab[4] = {'A', 'B', ' ', ' '};
    char cstring_ab[6] = "AB";
    int32_t long5 = 5;
    // The next double above 5.0. The cases expect it to compare equal to LONG 5 in both orders, so
    // the mixed comparison does not tell these apart, while REAL 6 is still greater.
    double almost5 = std::nextafter(5.0, 6.0);
    double six = 6.0;
    char lower[3] = {'a', 'b', 'c'};
    char upper[3] = {'A', 'B', 'C'};
    unsigned char dec_5[2] = {0x00, 0x05};   // DECIMAL(3,0) 5: sign nibble 0, digits 005
    // The STRING holds "AB" plus two blanks, and the CSTRING holds "AB" plus its terminator. They
    // compare equal, so trailing blanks do not count.
    Owned s(Tsl$Mem2Ufo(18, string_ab, 4, 0, 0));
    Owned c(Tsl$Mem2Ufo(19, cstring_ab, 6, 0, 0));
    Owned l(Tsl$Mem2Ufo(6, &long5, 4, 0, 0));
    Owned r(Tsl$Mem2Ufo(9, &almost5, 8, 0, 0));
    Owned r6(Tsl$Mem2Ufo(9, &six, 8, 0, 0));
    Owned lo(Tsl$Mem2Ufo(18, lower, 3, 0, 0));
    Owned up(Tsl$Mem2Ufo(18, upper, 3, 0, 0));
    Owned d(Tsl$Mem2Ufo(10, dec_5, 2, 0, 0));
    const Comparison cases[] = {
        {"STRING AB vs CSTRING AB", s, c, 0},
        {"LONG 5 vs REAL one bit above", l, r, 0},
        {"REAL one bit above vs LONG 5", r, l, 0},
        {"LONG 5 vs REAL 6", l, r6, -1},
        {"abc vs ABC", lo, up, 1},
        {"DECIMAL 5 vs LONG 5", d, l, 0},
        {"REAL 6 vs DECIMAL 5", r6, d, 1},
    };
    for (const Comparison& k : cases) EXPECT_EQ(k.sign, sign_of(Tsl$Ufodistinct(k.a, k.b))) << k.name;
    // The case-ignoring comparison sees "abc" and "ABC" as equal, while the plain comparison above
    // puts lower case after upper case (sign 1).
    EXPECT_EQ(0, Tsl$Ufodistincti(lo, up));
    // Two plain doubles one step apart also compare as equal through the real comparison export.
    EXPECT_EQ(0, Tsl$realdistinct(5.0, almost5));
    // REAL 6 against the double 5.0 is expected to give exactly 1, not only some positive result.
    EXPECT_EQ(1, Tsl$UfoRealDiff(r6, 5.0));
}

// Blank text, LONG 0 and REAL 0.0 count as null (result 0). A REAL of 1e-300, though close to
// zero, does not (result 1), so the null test is not a tolerance check.
TEST(TypedVariables, NullTest) {
    char blank[4] = {' ', ' ', ' ', ' '};
    int32_t zero = 0;
    double tiny = 1e-300;
    double nothing = 0.0;
    Owned a(Tsl$Mem2Ufo(18, blank, 4, 0, 0));
    Owned b(Tsl$Mem2Ufo(6, &zero, 4, 0, 0));
    Owned c(Tsl$Mem2Ufo(9, &tiny, 8, 0, 0));
    Owned d(Tsl$Mem2Ufo(9, &nothing, 8, 0, 0));
    EXPECT_EQ(0, Tsl$UfoCompareN(a));
    EXPECT_EQ(0, Tsl$UfoCompareN(b));
    EXPECT_EQ(1, Tsl$UfoCompareN(c));
    EXPECT_EQ(0, Tsl$UfoCompareN(d));
    // A missing object pushes the empty text rather than failing.
    Tsl$PushUfo(nullptr);
    EXPECT_EQ("", pop_text());
}

TEST(TypedVariables, AssignmentsConvertThroughTheStacks) {
    int32_t target_long = 0;
    int16_t target_short = 0;
    uint8_t target_byte = 0;
    uint32_t target_ulong = 0;
    float target_sreal = 0;
    char target_string[6];
    // Each object refers to the local it was made over, so assignments through it are checked by
    // reading the local directly.
    Owned l(Tsl$Mem2Ufo(6, &target_long, 4, 0, 0));
    Owned sh(Tsl$Mem2Ufo(2, &target_short, 2, 0, 0));
    Owned by(Tsl$Mem2Ufo(1, &target_byte, 1, 0, 0));
    Owned ul(Tsl$Mem2Ufo(7, &target_ulong, 4, 0, 0));
    Owned sr(Tsl$Mem2Ufo(8, &target_sreal, 4, 0, 0));
    Owned st(Tsl$Mem2Ufo(18, target_string, 6, 0, 0));

    Tsl$AssignReal2RefUfo(l, -3.9);
    EXPECT_EQ(-3, target_long);   // truncated toward zero
    // 70000 is 0x11170, and a two-byte target keeps 0x1170, which is 4464.
    Tsl$AssignLong2Ufo(sh, 70000);
    EXPECT_EQ(4464, target_short);   // the low-order bytes
    // 300 is 0x12C, and one byte keeps 0x2C, which is 44.
    Tsl$AssignLong2Ufo(by, 300);
    EXPECT_EQ(44, target_byte);
    // 4000000000 is above INT32_MAX. The unsigned four-byte type (code 7) must store it and push
    // it back as text unchanged.
    Tsl$PushCString("4000000000");
    Tsl$Stack2UfoC(ul);
    EXPECT_EQ(4000000000u, target_ulong);
    Tsl$PushUfo(ul);
    EXPECT_EQ("4000000000", pop_text());
    Tsl$AssignReal2RefUfo(sr, 0.5);
    EXPECT_FLOAT_EQ(0.5f, target_sreal);

    // The LONG -3 is written as text, left-aligned and padded with blanks to the six bytes of the
    // STRING.
    Tsl$AssignUfo(st, l);
    EXPECT_EQ("-3    ", std::string(target_string, 6));
    // Text with a fraction assigned to a LONG truncates, 12.9 giving 12. The raw memory, the LONG
    // read and the REAL read all agree.
    Tsl$PushCString("12.9");
    Tsl$Stack2UfoC(l);
    EXPECT_EQ(12, target_long);
    EXPECT_EQ(12, Tsl$Ufo2Long(l));
    EXPECT_DOUBLE_EQ(12.0, Tsl$Ufo2Real(l));

    // Long2Ufo and Stack2Ufo make free-standing values that hold their own data instead of
    // referring to a local.
    Owned v(Tsl$Long2Ufo(77));
    Tsl$PushUfo(v);
    EXPECT_EQ("77", pop_text());
    Tsl$PushCString("free text");
    Owned fromstack(Tsl$Stack2Ufo());
    Tsl$PushUfo(fromstack);
    EXPECT_EQ("free text", pop_text());
    // With a second argument of 0 the clone is a value copy. The next line changes the original's
    // memory, and the copy still reads 12.
    Owned copy(Tsl$CloneUfo(l, 0));
    target_long = 1;
    EXPECT_EQ(12, Tsl$Ufo2Long(copy));   // a copy of the value, not of the variable
    EXPECT_EQ(1, Tsl$IsUfoString(st));
    EXPECT_EQ(0, Tsl$IsUfoString(l));
}

// Clearing with 1 gives the type's highest value, -1 its lowest, and 0 blanks or zero. For the
// signed two-byte type these are 32767 and -32768, and for the unsigned one (code 3) 65535. For
// text, every byte becomes 0xFF on 1 and a blank on 0.
TEST(TypedVariables, ClearToLowestAndHighest) {
    int16_t s = 5;
    uint16_t us = 5;
    char text[3] = {'x', 'y', 'z'};
    unsigned char dec[2] = {0x01, 0x23};
    double real = 1;
    Owned so(Tsl$Mem2Ufo(2, &s, 2, 0, 0));
    Owned uo(Tsl$Mem2Ufo(3, &us, 2, 0, 0));
    Owned to(Tsl$Mem2Ufo(18, text, 3, 0, 0));
    Owned dobj(Tsl$Mem2Ufo(10, dec, 2, 0, 0));
    Owned ro(Tsl$Mem2Ufo(9, &real, 8, 0, 0));
    Tsl$ClearUfo(so, 1);
    EXPECT_EQ(32767, s);
    Tsl$ClearUfo(so, -1);
    EXPECT_EQ(-32768, s);
    Tsl$ClearUfo(uo, 1);
    EXPECT_EQ(65535, us);
    Tsl$ClearUfo(to, 1);
    EXPECT_EQ(std::string(3, '\xFF'), std::string(text, 3));
    Tsl$ClearUfo(to, 0);
    EXPECT_EQ("   ", std::string(text, 3));
    // This two-byte DECIMAL holds a sign nibble and three digits, as the comment in the first test
    // lays out. Its lowest is expected as bytes 0x89 0x99, that is sign nibble 8 and digits 999.
    Tsl$ClearUfo(dobj, -1);
    EXPECT_EQ(0x89, dec[0]);
    EXPECT_EQ(0x99, dec[1]);
    // The lowest REAL is only checked to be below -1e300.
    Tsl$ClearUfo(ro, -1);
    EXPECT_LT(real, -1e300);
    int32_t typed = 9;
    // ClearType clears raw memory by type code without making an object. Type 6 with 0 sets the
    // four bytes to zero.
    Tsl$ClearType(&typed, 6, 0);
    EXPECT_EQ(0, typed);
    // TypeSize gives 8 for code 9, the size of the doubles used as REAL, and 16 for code 45, the
    // size passed for the VARIANT further down.
    EXPECT_EQ(8, Tsl$TypeSize(9));
    EXPECT_EQ(16, Tsl$TypeSize(45));
}

// Types 13 and 14 hold the four- and eight-byte older layouts, and each value is assigned and read
// back. The four-byte form must match within a relative 1e-7 and the eight-byte form exactly. For
// 0.0 the tolerance is 0, so both must be exact.
TEST(TypedVariables, OlderFloatingLayouts) {
    for (double value : {1.5, -2.25, 1000.0, 0.1, 0.0}) {
        unsigned char four[4];
        unsigned char eight[8];
        Owned f4(Tsl$Mem2Ufo(13, four, 4, 0, 0));
        Owned f8(Tsl$Mem2Ufo(14, eight, 8, 0, 0));
        Tsl$AssignReal2RefUfo(f4, value);
        Tsl$AssignReal2RefUfo(f8, value);
        EXPECT_NEAR(value, Tsl$Ufo2Real(f4), std::fabs(value) * 1e-7) << value;
        EXPECT_DOUBLE_EQ(value, Tsl$Ufo2Real(f8)) << value;
    }
    // 1.0 in the older single layout: exponent byte 0x81, everything else zero.
    unsigned char one[4];
    Owned f(Tsl$Mem2Ufo(13, one, 4, 0, 0));
    // Assigning through the integer path must give the same layout as assigning a real.
    Tsl$AssignLong2Ufo(f, 1);
    EXPECT_EQ(0x81, one[3]);
    EXPECT_EQ(0, one[0] | one[1] | one[2]);
}

namespace {

#pragma pack(push, 1)
struct Inner {
    int16_t code;
};
// Packing leaves no padding, so sizeof(Record) is 4+5+2+12+1 = 24 and the offsets are 0, 4, 9, 11
// and 23. The descriptor below takes its offsets and total size from this layout.
struct Record {
    int32_t id;
    char name[5];
    Inner inner;
    int32_t totals[3];
    char name_first;   // declared over name: must be left alone by CLEAR
};
#pragma pack(pop)

// Inner's one field, Code, is two bytes at offset 0. kInner gives the group's size 2, its field
// count 1 and this table.
const GroupField kInnerFields[] = {{"Code", 2, 0, 2, 0, 0, nullptr, 0}};
const GroupDescriptor kInner = {2, 1, kInnerFields};
// Each entry starts with the field's name, type code, offset and size. Inner points at kInner and
// reports as a group. Totals carries 3 in the count position, which HOWMANY reports, while 0 there
// reports as 1. NameFirst lies over the first byte of name and carries kGroupFieldOver.
const GroupField kFields[] = {
    {"Id", 6, offsetof(Record, id), 4, 0, 0, nullptr, 0},
    {"Name", 18, offsetof(Record, name), 5, 0, 0, nullptr, 0},
    {"Inner", 16, offsetof(Record, inner), 2, 0, 0, &kInner, 0},
    {"Totals", 6, offsetof(Record, totals), 4, 0, 3, nullptr, 0},
    {"NameFirst", 18, offsetof(Record, name), 1, 0, 0, nullptr, kGroupFieldOver},
};
// Total size, field count 5 and the field table. Index 5 is one past the last field and is tested
// as such.
const GroupDescriptor kRecord = {sizeof(Record), 5, kFields};

}  // namespace

TEST(TypedVariables, GroupFieldsThroughTheDescriptor) {
    Record record = {42, {'b', 'o', 'b', ' ', ' '}, {7}, {1, 2, 3}, 0};
    struct Case {
        int index;
        const char* name;
        int is_group;
        int how_many;
    };
    // The last row asks for index 5, past the fields. WHO pushes empty text, and ISGROUP and
    // HOWMANY give 0.
    const Case cases[] = {{0, "Id", 0, 1}, {1, "Name", 0, 1}, {2, "Inner", 1, 1},
                          {3, "Totals", 0, 3}, {4, "NameFirst", 0, 1}, {5, "", 0, 0}};
    for (const Case& c : cases) {
        // WHO returns its answer on the text stack, so each call is paired with pop_text.
        Tsl$WHO(&record, &kRecord, c.index);
        EXPECT_EQ(c.name, pop_text()) << c.index;
        EXPECT_EQ(c.is_group, Tsl$ISGROUP(&record, &kRecord, c.index)) << c.index;
        EXPECT_EQ(c.how_many, Tsl$HOWMANY(&record, &kRecord, c.index)) << c.index;
    }
    EXPECT_EQ(nullptr, Tsl$WHAT(&record, &kRecord, 5));
    Owned id(Tsl$WHAT(&record, &kRecord, 0));
    EXPECT_EQ(42, Tsl$Ufo2Long(id));
    Owned name(Tsl$WHAT(&record, &kRecord, 1));
    Tsl$PushUfo(name);
    EXPECT_EQ("bob  ", pop_text());
    Owned totals(Tsl$WHAT(&record, &kRecord, 3));
    // Designation counts from 1, so 2 is totals[1], which holds 2. The designated object refers
    // into record, so assigning 20 through it changes the struct.
    Owned second(Tsl$DesignateUfo(totals, 2));
    EXPECT_EQ(2, Tsl$Ufo2Long(second));
    Tsl$AssignLong2Ufo(second, 20);
    EXPECT_EQ(20, record.totals[1]);
    // GETGROUP gives an object for the group field Inner, of its two-byte size, and null for the
    // LONG Id.
    Owned inner(Tsl$GETGROUP(&record, &kRecord, 2));
    ASSERT_NE(nullptr, inner.object);
    EXPECT_EQ(2, Tsl$SizeUfo(inner));
    EXPECT_EQ(nullptr, Tsl$GETGROUP(&record, &kRecord, 0));
    // WHERE maps an address to the field holding it. totals[2] lies in Totals, index 3, and the
    // first byte past the record lies in none, giving -1.
    EXPECT_EQ(3, Tsl$WHERE(&record, &kRecord, &record.totals[2]));
    EXPECT_EQ(-1, Tsl$WHERE(&record, &kRecord, &record + 1));

    // CLEAR with 0 blanks text and zeroes numbers in every field, the nested group included. With
    // 1 it sets the highest values, INT32_MAX and 32767.
    Tsl$CLEAR(&record, &kRecord, 0);
    EXPECT_EQ(0, record.id);
    EXPECT_EQ("     ", std::string(record.name, 5));
    EXPECT_EQ(0, record.inner.code);
    EXPECT_EQ(0, record.totals[0] | record.totals[1] | record.totals[2]);
    Tsl$CLEAR(&record, &kRecord, 1);
    EXPECT_EQ(INT32_MAX, record.totals[2]);
    EXPECT_EQ(32767, record.inner.code);
}

namespace {
// Called with the run-time error code. The error's text is taken from the text stack and printed
// with the code to stderr. The flush gets the line out before the process ends, so the death
// test's pattern can match it.
void T60_CALL fatal_hook(int code) {
    std::fprintf(stderr, "fatal %d [%s]\n", code, pop_text().c_str());
    std::fflush(stderr);
}
}  // namespace

TEST(TypedVariables, UnknownTypeCodeIsRuntimeError501) {
    // The two pushed values go to SetPropS, the second being fatal_hook's address, so that a
    // run-time error calls the hook. Type code 12 over four bytes is then expected to raise error
    // 501 with the text in the pattern and end the child with code 2. Reaching std::exit(1)
    // therefore fails the test.
    EXPECT_EXIT(
        {
            Tsl$PushLong(31288);
            Tsl$PushLong(static_cast<int>(reinterpret_cast<intptr_t>(fatal_hook)));
            Tsl$SetPropS(0, 0, -1);
            int variable = 0;
            Tsl$Mem2Ufo(12, &variable, 4, 0, 0);
            std::exit(1);
        },
        ::testing::ExitedWithCode(2), "fatal 501 \\[Internal error 01 : Make UFO Error\\]");
}

TEST(TypedVariables, PictureVariablesFormatAndDeformat) {
    char shown[7];
    // "@N6.2" makes a six-character text, and shown is the memory the object formats into.
    Owned amount(Tsl$PictureUfo("@N6.2", shown));
    ASSERT_NE(nullptr, amount.object);
    EXPECT_EQ(6, Tsl$SizeUfo(amount));
    Tsl$PushCString("12.5");
    Tsl$Stack2UfoC(amount);   // writing formats the value into the text
    EXPECT_EQ(" 12.50", std::string(shown, 6));
    Tsl$PushUfo(amount);      // reading deformats it: the plain digits
    EXPECT_EQ("012.50", pop_text());
    // The deformatted value reads back as 12.5, so LONG 12 compares below it.
    EXPECT_DOUBLE_EQ(12.5, Tsl$Ufo2Real(amount));
    int32_t twelve = 12;
    Owned other(Tsl$Mem2Ufo(6, &twelve, 4, 0, 0));
    EXPECT_LT(Tsl$Ufodistinct(other, amount), 0);
    EXPECT_EQ(nullptr, Tsl$PictureUfo("@Q9", shown));   // not a picture

    // The object keeps its own picture: a clone made after the program's text is gone
    // still sees "@N6.2". Trailing blanks, however many, do not count.
    char built[8] = "@N6.2";
    // built is overwritten right after the object is made. The clone made with 1 still has size 6,
    // so the picture was kept inside the object and not read again from built.
    Owned from_buffer(Tsl$PictureUfo(built, shown));
    std::memset(built, 'x', sizeof built - 1);
    Owned clone(Tsl$CloneUfo(from_buffer, 1));
    ASSERT_NE(nullptr, clone.object);
    EXPECT_EQ(6, Tsl$SizeUfo(clone));
    // 300 trailing blanks after "@S3" still give size 3.
    std::string padded = "@S3" + std::string(300, ' ');
    Owned blanks(Tsl$PictureUfo(padded.c_str(), shown));
    ASSERT_NE(nullptr, blanks.object);
    EXPECT_EQ(3, Tsl$SizeUfo(blanks));

    // A picture whose value is text compares as text, without case when asked.
    char word[5] = {'a', 'b', 'c', ' ', ' '};
    char upper[3] = {'A', 'B', 'C'};
    // "@S5" over word makes a text picture holding "abc" and two blanks. Against "ABC" the
    // case-ignoring comparison is 0 in both orders, so the end blanks are ignored and the picture
    // compares as text. The case-aware comparison differs.
    Owned text_picture(Tsl$PictureUfo("@S5", word));
    Owned plain(Tsl$Mem2Ufo(18, upper, 3, 0, 0));
    EXPECT_EQ(0, Tsl$Ufodistincti(text_picture, plain));
    EXPECT_EQ(0, Tsl$Ufodistincti(plain, text_picture));
    EXPECT_NE(0, Tsl$Ufodistinct(text_picture, plain));
}

// Compiled code and other libraries call the objects through their virtual tables: the
// slots must be where the interface puts them, for every kind.
namespace t60test {
// The declaration order fixes each slot number noted on the right. Inserting, removing or
// reordering a declaration shifts every later slot, and the calls below would run other functions.
// There is no virtual destructor, which would take slots of its own; objects are released with
// Tsl$FreeUfo.
struct UfoSlots {
    virtual void AssignLong(long) = 0;                 // 0
    virtual void AssignReal(double) = 0;               // 1
    virtual void AssignUfo(const UfoSlots&) = 0;       // 2
    virtual int Distincts(const UfoSlots&) = 0;        // 3
    virtual int DistinctsLong(long) = 0;               // 4
    virtual int Type() = 0;                            // 5
    virtual void ToMem(void*) = 0;                     // 6
    virtual void FromMem(void*) = 0;                   // 7
    virtual void OldFromMem(void*) = 0;                // 8
    virtual void Pop() = 0;                            // 9
    virtual void Push() = 0;                           // 10
    virtual void DPop() = 0;                           // 11
    virtual void DPush() = 0;                          // 12
    virtual double Real() = 0;                         // 13
    virtual long Long() = 0;                           // 14
    virtual void Free() = 0;                           // 15
    virtual void Clear(char) = 0;                      // 16
    virtual void* Address() = 0;                       // 17
    virtual UfoSlots* AClone(char) = 0;                // 18
    virtual UfoSlots* Select(unsigned) = 0;            // 19
    virtual UfoSlots* Select2(unsigned, unsigned) = 0; // 20
    virtual UfoSlots* Designate(unsigned) = 0;         // 21
    virtual unsigned Max() = 0;                        // 22
    virtual unsigned Size() = 0;                       // 23
    virtual int BaseType() = 0;                        // 24
    virtual int DistinctU(const UfoSlots&) = 0;        // 25
    virtual bool Cleared() = 0;                        // 26
    virtual bool Null() = 0;                           // 27
    virtual void OEMANSITRANS() = 0;                   // 28
    virtual void ANSIOEMTRANS() = 0;                   // 29
    virtual void Bind() = 0;                           // 30
    virtual void Add(const UfoSlots&) = 0;             // 31
    virtual void Divide(const UfoSlots&) = 0;          // 32
    virtual unsigned Hash() = 0;                       // 33
    virtual void SetAddress(char*) = 0;                // 34 (variables only)
};
}  // namespace t60test

TEST(TypedVariables, VirtualSlotsAsCompiledCodeCallsThem) {
    int32_t a = 10, b = 4;
    double r = 2.5;
    char text[4] = {'a', 'b', 'c', ' '};
    Owned la(Tsl$Mem2Ufo(6, &a, 4, 0, 0));
    Owned lb(Tsl$Mem2Ufo(6, &b, 4, 0, 0));
    Owned rr(Tsl$Mem2Ufo(9, &r, 8, 0, 0));
    Owned tt(Tsl$Mem2Ufo(18, text, 4, 0, 0));
    // Treating the exported objects as UfoSlots calls their functions by slot position, as
    // compiled code does.
    auto* x = reinterpret_cast<t60test::UfoSlots*>(la.object);
    auto* y = reinterpret_cast<t60test::UfoSlots*>(lb.object);
    auto* z = reinterpret_cast<t60test::UfoSlots*>(rr.object);
    auto* s = reinterpret_cast<t60test::UfoSlots*>(tt.object);
    EXPECT_EQ(6, x->Type());
    EXPECT_EQ(4u, x->Size());
    EXPECT_EQ(&a, x->Address());
    // 10 + 4 gives 14, then 14 / 4 gives 3 in LONG arithmetic.
    x->Add(*y);
    EXPECT_EQ(14, a);
    x->Divide(*y);
    EXPECT_EQ(3, a);
    // Max is 0 for an object that is not an array.
    EXPECT_EQ(0u, x->Max());
    // With b set to 3 both LONGs hold 3, so equal bytes give equal hashes. Back at 4, the hashes
    // differ.
    b = 3;
    EXPECT_EQ(x->Hash(), y->Hash());   // a hash of the value's bytes
    b = 4;
    EXPECT_NE(x->Hash(), y->Hash());
    EXPECT_LT(z->Distincts(*y), 0);    // REAL 2.5 against LONG 4
    EXPECT_LT(x->DistinctsLong(4), 0);
    // Assigning a long to the REAL through slot 0 stores 7.0 in r.
    z->AssignLong(7);
    EXPECT_DOUBLE_EQ(7.0, r);
    EXPECT_EQ(18, s->BaseType());
    EXPECT_FALSE(s->Null());
    // Clear(0) on text makes Cleared report true.
    s->Clear(0);
    EXPECT_TRUE(s->Cleared());
    s->OEMANSITRANS();
    s->ANSIOEMTRANS();
    s->Bind();
    char other[4] = {'x', 'y', 'z', 'w'};
    // SetAddress points the object at another buffer, and Push then reads "xyzw". AClone with 1
    // gives a copy referring to that same buffer, freed by hand since it is not in an Owned.
    s->SetAddress(other);
    s->Push();
    EXPECT_EQ("xyzw", pop_text());
    t60test::UfoSlots* copy = s->AClone(1);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(other, copy->Address());
    Tsl$FreeUfo(reinterpret_cast<TslUfo*>(copy));
}

// A free-standing copy of a value, or a value taken from the decimal stack, compares
// as a number of its kind, not as text ("10" sorts before "9" as text).
TEST(TypedVariables, CopiesAndDecimalValuesKeepTheirKind) {
    int32_t long10 = 10;
    double real25 = 2.5;
    unsigned char dec_5[2] = {0x00, 0x05};   // DECIMAL(3,0) 5
    char string_ab[4] = {'A', 'B', ' ', ' '};
    char cstring_ab[3] = "AB";
    Owned l10(Tsl$Mem2Ufo(6, &long10, 4, 0, 0));
    Owned r25(Tsl$Mem2Ufo(9, &real25, 8, 0, 0));
    Owned d5(Tsl$Mem2Ufo(10, dec_5, 2, 0, 0));
    Owned sab(Tsl$Mem2Ufo(18, string_ab, 4, 0, 0));
    Owned cab(Tsl$Mem2Ufo(19, cstring_ab, 3, 0, 0));
    Owned nine(Tsl$Long2Ufo(9));
    Owned ten(Tsl$Long2Ufo(10));
    Owned real10(Tsl$Real2Ufo(10.0));
    // The LONG 10 goes on the decimal stack, and DStack2Ufo takes it as a value that compares as a
    // number (10 above 9) and is not text.
    Tsl$DPushLong(10);
    Owned dstack10(Tsl$DStack2Ufo());
    // Clones with 0 are value copies, and each must still compare as its source's type, including
    // a copy made from a copy.
    Owned copy_l10(Tsl$CloneUfo(l10, 0));
    Owned copy_r25(Tsl$CloneUfo(r25, 0));
    Owned copy_d5(Tsl$CloneUfo(d5, 0));
    Owned copy_sab(Tsl$CloneUfo(sab, 0));
    Owned copy_of_copy(Tsl$CloneUfo(copy_d5, 0));
    const Comparison cases[] = {
        {"copy of LONG 10 vs 9", copy_l10, nine, 1},
        {"copy of REAL 2.5 vs REAL 10", copy_r25, real10, -1},
        {"copy of DECIMAL 5 vs 10", copy_d5, ten, -1},
        {"copy of a copy of DECIMAL 5 vs 10", copy_of_copy, ten, -1},
        {"copy of STRING AB vs CSTRING AB", copy_sab, cab, 0},
        {"decimal-stack 10 vs 9", dstack10, nine, 1},
        {"decimal-stack 10 vs DECIMAL 5", dstack10, d5, 1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
        const Comparison& k = cases[i];
        // A null object means the copy or stack read gave nothing. ASSERT stops the test before
        // comparing it.
        ASSERT_NE(nullptr, k.a) << i << " " << k.name;
        EXPECT_EQ(k.sign, sign_of(Tsl$Ufodistinct(k.a, k.b))) << i << " " << k.name;
    }
    EXPECT_EQ(10, Tsl$Ufo2Long(dstack10));
    EXPECT_EQ(0, Tsl$IsUfoString(dstack10));
    EXPECT_EQ(1, Tsl$IsUfoString(copy_sab));
    EXPECT_DOUBLE_EQ(2.5, Tsl$Ufo2Real(copy_r25));
}

// Reference assignment only moves objects that refer to variables; a string reference
// is made to refer to the source's text.
TEST(TypedVariables, ReferenceAssignment) {
    int32_t first = 1, second = 2;
    Owned var(Tsl$Mem2Ufo(6, &first, 4, 0, 0));
    Owned src(Tsl$Mem2Ufo(6, &second, 4, 0, 0));
    // AssignRefUfo makes var refer to second, so its address is &second and it reads 2. first is
    // left as it was.
    Tsl$AssignRefUfo(var, src);
    EXPECT_EQ(&second, Tsl$AddressUfo(var));
    EXPECT_EQ(2, Tsl$Ufo2Long(var));

    Owned value(Tsl$Long2Ufo(5));   // a free-standing value: nothing to point elsewhere
    // Neither AssignRefUfo nor RefAssignAny changes a free-standing value, so it still reads 5.
    Tsl$AssignRefUfo(value, src);
    Tsl$RefAssignAny(value, src);
    EXPECT_EQ(5, Tsl$Ufo2Long(value));
    Tsl$PushCString("text value");
    Owned text_value(Tsl$Stack2Ufo());
    char target[4] = {'w', 'x', 'y', 'z'};
    Owned text_var(Tsl$Mem2Ufo(18, target, 4, 0, 0));
    // A text value taken from the stack keeps its own text when given a variable as source.
    Tsl$AssignRefUfo(text_value, text_var);
    Tsl$PushUfo(text_value);
    EXPECT_EQ("text value", pop_text());

    char hello[5] = {'h', 'e', 'l', 'l', 'o'};
    char other[3] = {'a', 'b', 'c'};
    // TextDescriptor holds a text pointer and length, and type 15 is made over the descriptor with
    // size 0. Reference assignment copies rb's pointer and length into ref_a itself, leaving hello
    // untouched, so ra then pushes "abc".
    TextDescriptor ref_a = {hello, 5};
    TextDescriptor ref_b = {other, 3};
    Owned ra(Tsl$Mem2Ufo(15, &ref_a, 0, 0, 0));
    Owned rb(Tsl$Mem2Ufo(15, &ref_b, 0, 0, 0));
    Tsl$AssignRefUfo(ra, rb);
    EXPECT_EQ(other, ref_a.text);
    EXPECT_EQ(3u, ref_a.length);
    Tsl$PushUfo(ra);
    EXPECT_EQ("abc", pop_text());
}

// Missing objects and out-of-range data end in a defined result, never a fault.
TEST(TypedVariables, NullObjectsAndDamagedData) {
    char blank[2] = {' ', ' '};
    char ab[2] = {'A', 'B'};
    Owned sb(Tsl$Mem2Ufo(18, blank, 2, 0, 0));
    Owned sab(Tsl$Mem2Ufo(18, ab, 2, 0, 0));
    // A null object compares like blank text in both comparisons: equal to blanks and below "AB".
    // Two nulls are equal.
    const Comparison cases[] = {
        {"null vs blank", nullptr, sb, 0},
        {"null vs AB", nullptr, sab, -1},
        {"AB vs null", sab, nullptr, 1},
        {"null vs null", nullptr, nullptr, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
        const Comparison& k = cases[i];
        EXPECT_EQ(k.sign, sign_of(Tsl$Ufodistinct(k.a, k.b))) << i << " " << k.name;
        EXPECT_EQ(k.sign, sign_of(Tsl$Ufodistincti(k.a, k.b))) << i << " " << k.name;
    }
    // Selecting or designating on a null object returns null.
    EXPECT_EQ(nullptr, Tsl$SelectUfo(nullptr, 1));
    EXPECT_EQ(nullptr, Tsl$SelectUfo2(nullptr, 1, 2));
    EXPECT_EQ(nullptr, Tsl$DesignateUfo(nullptr, 1));

    // The lowest LONG divided by -1 wraps instead of trapping.
    int32_t lowest = INT32_MIN, minus_one = -1;
    Owned low(Tsl$Mem2Ufo(6, &lowest, 4, 0, 0));
    Owned m1(Tsl$Mem2Ufo(6, &minus_one, 4, 0, 0));
    // Divide through slot 32 with -2147483648 and -1. The quotient +2147483648 does not fit in 32
    // bits, and the stored result is -2147483648.
    reinterpret_cast<t60test::UfoSlots*>(low.object)->Divide(*reinterpret_cast<t60test::UfoSlots*>(m1.object));
    EXPECT_EQ(INT32_MIN, lowest);

    // A PSTRING whose length byte exceeds its size converts only its own bytes.
    unsigned char memory[8] = {200, 0x82, 0x82, 0x82, 0x82, 0x82, 0x82, 0x82};
    // Type 20 over four bytes uses the first byte as its length. 200 is more than the three bytes
    // left, so conversion and push stay within memory[0..3], bytes 4 to 7 stay 0x82, and the
    // pushed text is three bytes long.
    Owned p(Tsl$Mem2Ufo(20, memory, 4, 0, 0));
    Tsl$CONVERTOEMTOANSI(p);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(0x82, memory[i]) << "to ANSI, byte " << i;
    Tsl$CONVERTANSITOOEM(p);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(0x82, memory[i]) << "to OEM, byte " << i;
    Tsl$PushUfo(p);
    EXPECT_EQ(3u, pop_text().size());

    // A negative size makes an empty variable, which neither reads nor writes memory.
    char guarded[4] = {'k', 'e', 'e', 'p'};
    // With size -1 the object reports size 0. Assigning "overwritten" leaves "keep" intact, and
    // pushing it gives empty text.
    Owned negative(Tsl$Mem2Ufo(18, guarded, -1, 0, 0));
    ASSERT_NE(nullptr, negative.object);
    EXPECT_EQ(0, Tsl$SizeUfo(negative));
    Tsl$PushCString("overwritten");
    Tsl$Stack2UfoC(negative);
    EXPECT_EQ(0, std::memcmp(guarded, "keep", 4));
    Tsl$PushUfo(negative);
    EXPECT_EQ("", pop_text());
}

// Whole-array operations act on every element; elements are designated from 1.
TEST(TypedVariables, ArraysActOnEveryElement) {
    int32_t values[3] = {1, 2, 3};
    // The element object goes straight into ArrayOfUfo without an Owned. Three LONGs over values
    // give size 3 * 4 = 12.
    Owned array(Tsl$ArrayOfUfo(Tsl$Mem2Ufo(6, values, 4, 0, 0), 3, 0));
    ASSERT_NE(nullptr, array.object);
    EXPECT_EQ(12, Tsl$SizeUfo(array));
    {
        // The inner block frees the designated element before the array is used whole.
        Owned second(Tsl$DesignateUfo(array, 2));
        ASSERT_NE(nullptr, second.object);
        EXPECT_EQ(2, Tsl$Ufo2Long(second));
        Tsl$AssignLong2Ufo(second, 20);
    }
    EXPECT_EQ(20, values[1]);
    // Designation is 1-based, so 0 and 4 fall outside the three elements and give null.
    EXPECT_EQ(nullptr, Tsl$DesignateUfo(array, 0));
    EXPECT_EQ(nullptr, Tsl$DesignateUfo(array, 4));
    Tsl$PushUfo(array);   // the first element
    EXPECT_EQ("1", pop_text());
    Tsl$PushCString("7");
    // Assigning to the array writes 7 into each element, and ClearUfo with 0 then zeroes each.
    Tsl$Stack2UfoC(array);
    for (int32_t v : values) EXPECT_EQ(7, v);
    Tsl$ClearUfo(array, 0);
    for (int32_t v : values) EXPECT_EQ(0, v);

    // An array of no elements has nothing to push, designate or clear.
    int32_t lone = 5;
    // A count of 0 gives an array object that touches no element, so lone keeps 5 after a clear.
    Owned empty(Tsl$ArrayOfUfo(Tsl$Mem2Ufo(6, &lone, 4, 0, 0), 0, 0));
    ASSERT_NE(nullptr, empty.object);
    Tsl$PushUfo(empty);
    EXPECT_EQ("", pop_text());
    EXPECT_EQ(nullptr, Tsl$DesignateUfo(empty, 1));
    Tsl$ClearUfo(empty, 0);
    EXPECT_EQ(5, lone);
}

// Deep assignment pairs arrays element by element: an array of groups is not a group,
// though it reports its element's type.
TEST(TypedVariables, DeepAssignOfArraysOfGroups) {
    Record from[3] = {{1, {'a', 'n', 'n', ' ', ' '}, {11}, {1, 2, 3}, 0},
                      {2, {'b', 'e', 'n', ' ', ' '}, {12}, {4, 5, 6}, 0},
                      {3, {'c', 'y', ' ', ' ', ' '}, {13}, {7, 8, 9}, 0}};
    Record to[3] = {};
    // Group2Ufo over the first Record with kRecord, made an array of three, reaches each Record in
    // turn, as the element-by-element checks below show.
    Owned target(Tsl$ArrayOfUfo(Tsl$Group2Ufo(to, &kRecord, 0), 3, 0));
    Owned source(Tsl$ArrayOfUfo(Tsl$Group2Ufo(from, &kRecord, 0), 3, 0));
    ASSERT_NE(nullptr, target.object);
    ASSERT_NE(nullptr, source.object);
    // Element i of source goes to element i of target, every field included: the nested Inner and
    // all three totals.
    Tsl$DeepAssign(target, source);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(from[i].id, to[i].id) << i;
        EXPECT_EQ(std::string(from[i].name, 5), std::string(to[i].name, 5)) << i;
        EXPECT_EQ(from[i].inner.code, to[i].inner.code) << i;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(from[i].totals[k], to[i].totals[k]) << i << " total " << k;
    }

    // A single group into every element of an array, and an array's first element into
    // a group.
    Record one = {9, {'z', 'o', 'e', ' ', ' '}, {19}, {7, 7, 7}, 0};
    Owned single(Tsl$Group2Ufo(&one, &kRecord, 0));
    // A single group assigned into an array fills each element, so every id becomes 9. An array
    // assigned into a single group copies only its first element: id 1 and totals 1 to 3.
    Tsl$DeepAssign(target, single);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(9, to[i].id) << i;
    Tsl$DeepAssign(single, source);
    EXPECT_EQ(1, one.id);
    EXPECT_EQ(1, one.totals[0]);
    EXPECT_EQ(3, one.totals[2]);
}

// An array is made over a variable; a free-standing value has no memory to step
// through, so it is refused and stays the caller's.
TEST(TypedVariables, ArrayOfAFreeStandingValueIsRefused) {
    // The text and decimal pushes come first so that Stack2Ufo and DStack2Ufo, evaluated left to
    // right in the braced list, take "text" and 4.
    Tsl$PushCString("text");
    Tsl$DPushLong(4);
    TslUfo* values[] = {Tsl$Long2Ufo(5), Tsl$Real2Ufo(2.5), Tsl$Stack2Ufo(), Tsl$DStack2Ufo()};
    for (size_t i = 0; i < sizeof values / sizeof *values; ++i) {
        ASSERT_NE(nullptr, values[i]) << i;
        // Each free-standing value is refused with null and stays the caller's. It can still be
        // cleared, and it is freed here.
        EXPECT_EQ(nullptr, Tsl$ArrayOfUfo(values[i], 3, 0)) << i;
        Tsl$ClearUfo(values[i], 0);
        Tsl$FreeUfo(values[i]);
    }
}

// An array of string references steps through the references, not through the text
// the first one refers to.
TEST(TypedVariables, ArraysOfStringReferences) {
    char first[3] = {'o', 'n', 'e'};
    char second[5] = {'t', 'h', 'r', 'e', 'e'};
    TextDescriptor refs[2] = {{first, 3}, {second, 5}};
    // The array steps over TextDescriptor entries, so its size is sizeof refs and element 2 is the
    // second reference, "three".
    Owned array(Tsl$ArrayOfUfo(Tsl$Mem2Ufo(15, &refs[0], 0, 0, 0), 2, 0));
    ASSERT_NE(nullptr, array.object);
    EXPECT_EQ(static_cast<int>(sizeof refs), Tsl$SizeUfo(array));
    Owned element(Tsl$DesignateUfo(array, 2));
    ASSERT_NE(nullptr, element.object);
    Tsl$PushUfo(element);
    EXPECT_EQ("three", pop_text());
    Tsl$PushCString("xy");
    // Assigning "xy" to the array writes through each reference into its own text, padded with
    // blanks to that text's length, 3 and 5.
    Tsl$Stack2UfoC(array);
    EXPECT_EQ("xy ", std::string(first, 3));
    EXPECT_EQ("xy   ", std::string(second, 5));
}

// Clearing a free-standing value gives its type's zero, highest or lowest value, as
// clearing a variable of the type does.
TEST(TypedVariables, ClearOfFreeStandingValues) {
    struct Case {
        const char* name;
        int how;
        int32_t long_value;
        double real_value;
    };
    // how 0, 1 and -1 select zero, highest and lowest. For LONG these are 0, INT32_MAX and
    // INT32_MIN, and for REAL 0.0, DBL_MAX and -DBL_MAX, compared exactly.
    const Case cases[] = {
        {"zero", 0, 0, 0.0},
        {"highest", 1, INT32_MAX, DBL_MAX},
        {"lowest", -1, INT32_MIN, -DBL_MAX},
    };
    for (size_t i = 0; i < sizeof cases / sizeof *cases; ++i) {
        const Case& c = cases[i];
        Owned l(Tsl$Long2Ufo(5));
        Owned r(Tsl$Real2Ufo(5.5));
        Tsl$ClearUfo(l, c.how);
        Tsl$ClearUfo(r, c.how);
        EXPECT_EQ(c.long_value, Tsl$Ufo2Long(l)) << i << " " << c.name;
        EXPECT_EQ(c.real_value, Tsl$Ufo2Real(r)) << i << " " << c.name;
        // The same as a variable of the type made by Mem2Ufo.
        int32_t long_variable = 5;
        double real_variable = 5.5;
        // The same clear on variables over locals must leave the locals equal to the free-standing
        // results.
        Owned lv(Tsl$Mem2Ufo(6, &long_variable, 4, 0, 0));
        Owned rv(Tsl$Mem2Ufo(9, &real_variable, 8, 0, 0));
        Tsl$ClearUfo(lv, c.how);
        Tsl$ClearUfo(rv, c.how);
        EXPECT_EQ(long_variable, Tsl$Ufo2Long(l)) << i << " " << c.name;
        EXPECT_EQ(real_variable, Tsl$Ufo2Real(r)) << i << " " << c.name;
    }
}
// A VT_DECIMAL whose scale is above 28 is no number the system can convert: it reads as
// a value that does not convert (the empty text, 0), never reaching the conversion.
TEST(TypedVariables, VariantDecimalWithAScaleAbove28) {
    for (BYTE scale : {29, 40, 255}) {
        VARIANT v;
        // Zeroing first leaves every other DECIMAL field 0, so only scale and Lo64 carry data.
        std::memset(&v, 0, sizeof v);
        V_DECIMAL(&v).scale = scale;
        V_DECIMAL(&v).Lo64 = 12345;
        V_VT(&v) = VT_DECIMAL;   // last: the DECIMAL overlays the type field
        Owned variant(Tsl$Mem2Ufo(45, &v, 16, 0, 0));
        // Such a value pushes empty text and reads as 0 and 0.0. StackLen on its pushed text is 0,
        // and it compares below "abc".
        Tsl$PushUfo(variant);
        EXPECT_EQ("", pop_text()) << int(scale);
        EXPECT_EQ(0, Tsl$Ufo2Long(variant)) << int(scale);
        EXPECT_EQ(0.0, Tsl$Ufo2Real(variant)) << int(scale);
        Tsl$PushUfo(variant);
        EXPECT_EQ(0, Tsl$StackLen()) << int(scale);
        Tsl$PushUfo(variant);
        Tsl$PushCString("abc");
        EXPECT_LT(Tsl$StackCompare(), 0) << int(scale);
    }
    // Scale 28 is still a number.
    VARIANT v;
    std::memset(&v, 0, sizeof v);
    // Scale 2 makes the integer 12345 stand for 123.45, which reads as LONG 123.
    V_DECIMAL(&v).scale = 2;
    V_DECIMAL(&v).Lo64 = 12345;
    V_VT(&v) = VT_DECIMAL;
    Owned variant(Tsl$Mem2Ufo(45, &v, 16, 0, 0));
    EXPECT_EQ(123, Tsl$Ufo2Long(variant));
}

// A copy that cannot be allocated is a run-time error, which ends the program.
TEST(TypedVariables, CloneWithoutMemoryEndsTheProgram) {
    using namespace t60test;
    // The helper program, run with the argument clone, meets the copy that cannot be allocated.
    // run_program returns 0 on a start and hands back the process id and handle.
    const std::string program = executable_folder() + "allocation_failure_program.exe";
    DWORD pid = 0;
    HANDLE process = nullptr;
    ASSERT_EQ(0, run_program("\"" + program + "\" clone", 0, &pid, &process));
    // DialogAnswerer watches that process for a dialog and answers No. The test then checks the
    // caption and text it saw.
    DialogAnswerer answer(IDNO, pid);
    EXPECT_TRUE(answer.wait());
    // Waits up to 30 seconds. After No, the run-time error is expected to end the child with exit
    // code 2.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process, 30000));
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    EXPECT_EQ(2u, code);
    EXPECT_EQ("Runtime error", answer.seen().caption);
    EXPECT_EQ("A typed variable could not be copied\nDo you want to GPF?", answer.seen().text);
}
