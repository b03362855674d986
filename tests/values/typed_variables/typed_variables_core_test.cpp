// typed_variables_core_test.cpp - the Ufo family over a test's own value and decimal
// stacks (natively under the sanitizers, and under wine). Every test ends with both
// stacks empty: a conversion that leaves an entry behind, or takes one too many, fails.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/allocator.h"
#include "support/allocation_failure.h"
#include "values/decimal/decimal_convert.h"
#include "values/decimal/decimal_stack.h"
#include "values/stack/value_stack.h"
#include "values/strings/atoms.h"
#include "values/typed_variables/typed_variables.h"

using namespace t60;

namespace {

ValueStack g_values;
DecimalStack g_decimals;
std::vector<std::string> g_errors;        // run-time errors reported
std::vector<std::string> g_conversions;   // texts given to the OEM to ANSI conversion

struct Typed : ::testing::Test {
    void SetUp() override {
        init_value_stack(g_values, nullptr);
        g_decimals.init(nullptr);
        g_errors.clear();
        g_conversions.clear();
        saved_ = g_ufo_platform;
        g_ufo_platform = {};
        g_ufo_platform.values = [] () -> ValueStack& { return g_values; };
        g_ufo_platform.decimals = [] () -> DecimalStack& { return g_decimals; };
        g_ufo_platform.runtime_error = [](int code, const char* text) {
            g_errors.push_back(std::to_string(code) + " " + text);
        };
        g_ufo_platform.oem_to_ansi = [](char* text, unsigned length) { g_conversions.emplace_back(text, length); };
    }
    void TearDown() override {
        fail_nth_allocation(0);
        EXPECT_EQ(0u, g_values.depth) << "entries left on the value stack";
        EXPECT_EQ(0u, g_decimals.depth) << "entries left on the decimal stack";
        clear_value_stack(g_values);
        g_ufo_platform = saved_;
    }
    std::string pop_text() {
        uint32_t length = 0;
        char* block = pop_block(g_values, &length);
        std::string text(block ? block : "", length);
        release(block);
        return text;
    }
    void push(const std::string& text) { push_copy(g_values, text.data(), static_cast<uint32_t>(text.size())); }
    // The object's value as text (its Push).
    std::string text_of(Ufo* u) {
        u->Push();
        return pop_text();
    }

    UfoPlatform saved_;
};

// An object that is released at the end of the scope.
struct Owned {
    Ufo* object;
    explicit Owned(Ufo* o) : object(o) {}
    ~Owned() { release_ufo(object); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Ufo* operator->() const { return object; }
    operator Ufo*() const { return object; }
};

int sign_of(int v) { return (v > 0) - (v < 0); }

}  // namespace

// Storing into each kind and reading it back: the stores and the conversions of the
// stacks, for every integer, floating, decimal and text kind.
TEST_F(Typed, StoresAndConversionsOfEveryKind) {
    struct Row {
        int index;
        int type;
        unsigned size;
        int places;
        const char* stored;        // pushed and popped into the variable
        const char* text;          // then pushed again
        long long_value;
    };
    const Row rows[] = {
        {1, kTypeByte, 1, 0, "300", "44", 44},
        {2, kTypeShort, 2, 0, "70000", "4464", 4464},
        {3, kTypeUshort, 2, 0, "-1", "65535", 65535},
        {4, kTypeLong, 4, 0, "-3.9", "-3", -3},
        {5, kTypeDate, 4, 0, "80000", "80000", 80000},
        {6, kTypeUlong, 4, 0, "4000000000", "4000000000", static_cast<long>(static_cast<int32_t>(4000000000u))},
        {7, kTypeSreal, 4, 0, "0.5", "0.5", 0},
        {8, kTypeReal, 8, 0, "-2.25", "-2.25", -2},
        {9, kTypeBfloat4, 4, 0, "1.5", "1.5", 1},
        {10, kTypeBfloat8, 8, 0, "-1000", "-1000", -1000},
        {11, kTypeDecimal, 3, 2, "123.456", "123.46", 123},
        {12, kTypePdecimal, 3, 1, "-12.25", "-12.3", -12},
        {13, kTypeString, 6, 0, "abc", "abc   ", 0},
        {14, kTypeString, 2, 0, "abc", "ab", 0},
        {15, kTypeCstring, 4, 0, "abcdef", "abc", 0},
        {16, kTypePstring, 4, 0, "12345", "123", 123},
    };
    for (const Row& row : rows) {
        // Exactly the declared size on the heap: a read or write past it is caught.
        char* memory = static_cast<char*>(std::calloc(1, row.size));
        Owned u(make_ufo(row.type, memory, row.size, row.places, 0));
        ASSERT_NE(nullptr, u.object) << "row " << row.index;
        push(row.stored);
        u->Pop();
        EXPECT_EQ(row.text, text_of(u)) << "row " << row.index;
        EXPECT_EQ(row.long_value, u->Long()) << "row " << row.index;
        EXPECT_EQ(row.type, u->Type()) << "row " << row.index;
        EXPECT_EQ(row.size, u->Size()) << "row " << row.index;
        std::free(memory);
    }
}

// An ASTRING variable holds an atom's address: as wide as a pointer where the runtime
// is built, not four bytes everywhere.
TEST_F(Typed, AtomVariablesHoldAPointer) {
    EXPECT_EQ(static_cast<int>(sizeof(AString)), type_size(kTypeAstring));
    auto* memory = static_cast<AString*>(std::calloc(1, sizeof(AString)));   // exactly its size
    Owned a(make_ufo(kTypeAstring, memory, 0, 0, 0));
    EXPECT_EQ(sizeof(AString), a->Size());
    push("word  ");
    a->Pop();
    EXPECT_EQ(intern_text("word", 4), *memory);
    EXPECT_EQ("word", text_of(a));
    a->Clear(0);
    EXPECT_EQ(nullptr, *memory);
    std::free(memory);
}

// The older floating layouts saturate: a value beyond their range, infinity included,
// is stored as their largest value of the same sign.
TEST_F(Typed, OlderFloatingLayoutsSaturate) {
    for (int type : {kTypeBfloat4, kTypeBfloat8}) {
        std::vector<char> memory(static_cast<size_t>(type_size(type)));
        Owned f(make_ufo(type, memory.data(), 0, 0, 0));
        f->Clear(1);
        const double largest = f->Real();
        EXPECT_GT(largest, 1e38) << type;
        for (const char* text : {"1e999", "1e300"}) {
            push(text);
            f->Pop();
            EXPECT_EQ(largest, f->Real()) << type << " " << text;
            push(std::string("-") + text);
            f->Pop();
            EXPECT_EQ(-largest, f->Real()) << type << " -" << text;
        }
        push("1.5");
        f->Pop();
        EXPECT_EQ(1.5, f->Real()) << type;
    }
}

// A long wider than the language's LONG (natively 64 bits) keeps its low 32 bits, and a
// floating value beyond the LONG range converts as the processor does.
TEST_F(Typed, IntegersAreThirtyTwoBits) {
    int32_t variable = 0;
    Owned l(make_ufo(kTypeLong, &variable, 4, 0, 0));
    l->Assign(static_cast<long>(int64_t{0x100000005} & LONG_MAX));   // 5 where long is 32 bits
    EXPECT_EQ(5, variable);
    l->Assign(1e300);
    EXPECT_EQ(INT32_MIN, variable);
    l->Assign(-7.9);
    EXPECT_EQ(-7, variable);
    Owned r(make_value_ufo_real(std::nan("")));
    EXPECT_EQ(INT32_MIN, static_cast<int32_t>(r->Long()));

    int32_t lowest = INT32_MIN, minus_one = -1, big = INT32_MAX, one = 1;
    Owned a(make_ufo(kTypeLong, &lowest, 4, 0, 0));
    Owned m(make_ufo(kTypeLong, &minus_one, 4, 0, 0));
    a->Divide(*m.object);   // wraps instead of trapping
    EXPECT_EQ(INT32_MIN, lowest);
    Owned b(make_ufo(kTypeLong, &big, 4, 0, 0));
    Owned o(make_ufo(kTypeLong, &one, 4, 0, 0));
    b->Add(*o.object);
    EXPECT_EQ(INT32_MIN, big);
}

TEST_F(Typed, ComparisonsAcrossKinds) {
    char string_ab[4] = {'A', 'B', ' ', ' '};
    char cstring_ab[3] = "AB";
    int32_t long5 = 5;
    double almost5 = std::nextafter(5.0, 6.0);
    double six = 6.0;
    char lower[3] = {'a', 'b', 'c'};
    char upper[3] = {'A', 'B', 'C'};
    unsigned char dec5[2] = {0x00, 0x05};   // DECIMAL(3,0) 5
    uint32_t ulong_big = 4000000000u;
    Owned s(make_ufo(kTypeString, string_ab, 4, 0, 0));
    Owned c(make_ufo(kTypeCstring, cstring_ab, 3, 0, 0));
    Owned l(make_ufo(kTypeLong, &long5, 4, 0, 0));
    Owned r(make_ufo(kTypeReal, &almost5, 8, 0, 0));
    Owned r6(make_ufo(kTypeReal, &six, 8, 0, 0));
    Owned lo(make_ufo(kTypeString, lower, 3, 0, 0));
    Owned up(make_ufo(kTypeString, upper, 3, 0, 0));
    Owned d(make_ufo(kTypeDecimal, dec5, 2, 0, 0));
    Owned u(make_ufo(kTypeUlong, &ulong_big, 4, 0, 0));
    Owned v9(make_value_ufo_long(9));
    push("10");
    Owned text10(pop_value_ufo(kTypeString));
    dec_from_long(dec_push_slot(g_decimals), 10);
    Owned dec10(pop_decimal_value_ufo());
    struct Row {
        int index;
        Ufo* a;
        Ufo* b;
        bool without_case;
        int sign;
    };
    const Row rows[] = {
        {1, s, c, false, 0},      // blank padding
        {2, l, r, false, 0},      // the last bit of the mantissa does not count
        {3, r, l, false, 0},
        {4, l, r6, false, -1},
        {5, lo, up, false, 1},
        {6, lo, up, true, 0},
        {7, d, l, false, 0},
        {8, r6, d, false, 1},
        {9, u, l, false, 1},      // an unsigned LONG compares as a decimal
        {10, text10, v9, false, -1},   // text: "10" before "9"
        {11, dec10, v9, false, 1},     // a decimal value compares as a number
        {12, nullptr, s, false, -1},   // a missing object is the empty string
        {13, nullptr, nullptr, false, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.sign, sign_of(compare_ufos(row.a, row.b, row.without_case))) << "row " << row.index;
    }
    EXPECT_EQ(-1, sign_of(l->Distincts(6L)));
    EXPECT_EQ(0, sign_of(r6->Distincts(6L)));
}

TEST_F(Typed, NullTest) {
    char blank[4] = {' ', ' ', ' ', ' '};
    int32_t zero = 0;
    double tiny = 1e-300;
    AString none = nullptr;
    Owned a(make_ufo(kTypeString, blank, 4, 0, 0));
    Owned b(make_ufo(kTypeLong, &zero, 4, 0, 0));
    Owned c(make_ufo(kTypeReal, &tiny, 8, 0, 0));
    Owned d(make_ufo(kTypeAstring, &none, 4, 0, 0));
    EXPECT_TRUE(a->Null());
    EXPECT_TRUE(b->Null());
    EXPECT_FALSE(c->Null());
    EXPECT_TRUE(d->Cleared());
    none = intern_text("x", 1);
    EXPECT_FALSE(d->Null());
}

// Clearing to zero, the highest or the lowest value, for variables and free-standing
// values alike.
TEST_F(Typed, ClearToZeroHighestAndLowest) {
    struct Row {
        int index;
        int type;
        unsigned size;
        int how;
        std::string text;
    };
    const Row rows[] = {
        {1, kTypeShort, 2, 1, "32767"},
        {2, kTypeShort, 2, -1, "-32768"},
        {3, kTypeUshort, 2, 1, "65535"},
        {4, kTypeByte, 1, -1, "0"},
        {5, kTypeLong, 4, 1, "2147483647"},
        {6, kTypeLong, 4, -1, "-2147483648"},
        {7, kTypeUlong, 4, 1, "4294967295"},
        {8, kTypeReal, 8, -1, "-1.79769313486232e+308"},
        {9, kTypeDecimal, 2, -1, "-999"},
        {10, kTypePdecimal, 2, 1, "999"},
        {11, kTypeString, 3, 1, "\xFF\xFF\xFF"},
        {12, kTypeCstring, 3, 0, ""},
        {13, kTypeLong, 4, 0, "0"},
    };
    for (const Row& row : rows) {
        std::vector<char> memory(row.size, 'x');
        Owned u(make_ufo(row.type, memory.data(), row.size, 0, 0));
        u->Clear(static_cast<char>(row.how));
        EXPECT_EQ(row.text, text_of(u)) << "row " << row.index;
    }

    struct Value {
        int index;
        Ufo* object;
        int how;
        std::string text;
    };
    push("abc");
    Ufo* text_value = pop_value_ufo(kTypeString);
    dec_from_long(dec_push_slot(g_decimals), 5);
    Ufo* decimal_value = pop_decimal_value_ufo();
    const std::string nines = std::string(32, '9') + "." + std::string(32, '9');
    const Value values[] = {
        {1, make_value_ufo_long(5), 1, "2147483647"},
        {2, make_value_ufo_long(5), -1, "-2147483648"},
        {3, make_value_ufo_real(5.5), 1, "1.79769313486232e+308"},
        {4, make_value_ufo_real(5.5), -1, "-1.79769313486232e+308"},
        {5, make_value_ufo_real(5.5), 0, "0"},
        {6, text_value, 1, "\xFF\xFF\xFF"},
        {7, decimal_value, -1, "-" + nines},
    };
    for (const Value& v : values) {
        v.object->Clear(static_cast<char>(v.how));
        EXPECT_EQ(v.text, text_of(v.object)) << "value " << v.index;
        release_ufo(v.object);
    }
}

// An array is made only over a variable: a free-standing or computed value is refused
// and stays the caller's.
TEST_F(Typed, ArraysOnlyOverVariables) {
    push("text");
    dec_from_long(dec_push_slot(g_decimals), 4);
    Ufo* refused[] = {make_value_ufo_long(5), make_value_ufo_real(2.5), pop_value_ufo(kTypeString),
                      pop_decimal_value_ufo(), make_computed_ufo(nullptr)};
    for (size_t i = 0; i < std::size(refused); ++i) {
        ASSERT_NE(nullptr, refused[i]) << i;
        EXPECT_EQ(nullptr, make_array_ufo(refused[i], 3, 0)) << i;
        refused[i]->Clear(0);
        release_ufo(refused[i]);
    }
    EXPECT_EQ(nullptr, make_array_ufo(nullptr, 3, 0));
}

// Whole-array operations act on every element; elements are designated from 1; an
// array of string references steps through the references.
TEST_F(Typed, ArraysActOnEveryElement) {
    int32_t numbers[3] = {1, 2, 3};
    Owned array(make_array_ufo(make_ufo(kTypeLong, numbers, 4, 0, 0), 3, 0));
    ASSERT_NE(nullptr, array.object);
    EXPECT_EQ(12u, array->Size());
    EXPECT_EQ(3u, array->Max());
    {
        Owned second(array->Designate(2));
        ASSERT_NE(nullptr, second.object);
        second->Assign(20L);
    }
    EXPECT_EQ(20, numbers[1]);
    EXPECT_EQ(nullptr, array->Designate(0));
    EXPECT_EQ(nullptr, array->Designate(4));
    EXPECT_EQ("1", text_of(array));
    push("a long text that is held in its own heap block");   // given to each element
    array->Pop();
    for (int32_t v : numbers) EXPECT_EQ(0, v);
    push("7");
    array->Pop();
    for (int32_t v : numbers) EXPECT_EQ(7, v);
    array->Clear(1);
    for (int32_t v : numbers) EXPECT_EQ(INT32_MAX, v);

    char first[3] = {'o', 'n', 'e'};
    char second[5] = {'t', 'h', 'r', 'e', 'e'};
    TextReference refs[2] = {{first, 3}, {second, 5}};
    Owned references(make_array_ufo(make_ufo(kTypeRef, &refs[0], 0, 0, 0), 2, 0));
    ASSERT_NE(nullptr, references.object);
    EXPECT_EQ(sizeof refs, references->Size());
    Owned element(references->Designate(2));
    EXPECT_EQ("three", text_of(element));
    push("xy");
    references->Pop();
    EXPECT_EQ("xy ", std::string(first, 3));
    EXPECT_EQ("xy   ", std::string(second, 5));

    int32_t lone = 5;
    Owned empty(make_array_ufo(make_ufo(kTypeLong, &lone, 4, 0, 0), 0, 0));
    EXPECT_EQ("", text_of(empty));
    empty->Clear(0);
    EXPECT_EQ(5, lone);
}

namespace {

struct Inner {
    int16_t code;
};
struct Record {
    int32_t id;
    char name[5];
    Inner inner;
    int32_t totals[3];
    char name_first;   // declared over name: left alone by CLEAR
};

const FieldLayout kInnerFields[] = {{"Code", kTypeShort, 0, 2, 0, 0, nullptr, 0}};
const GroupLayout kInner = {sizeof(Inner), 1, kInnerFields};
const FieldLayout kFields[] = {
    {"Id", kTypeLong, offsetof(Record, id), 4, 0, 0, nullptr, 0},
    {"Name", kTypeString, offsetof(Record, name), 5, 0, 0, nullptr, 0},
    {"Inner", kTypeGroup, offsetof(Record, inner), sizeof(Inner), 0, 0, &kInner, 0},
    {"Totals", kTypeLong, offsetof(Record, totals), 4, 0, 3, nullptr, 0},
    {"NameFirst", kTypeString, offsetof(Record, name), 1, 0, 0, nullptr, kFieldOver},
};
const GroupLayout kRecord = {sizeof(Record), std::size(kFields), kFields};
// The same fields in another order and case: deep assignment goes by name.
const FieldLayout kOtherFields[] = {
    {"TOTALS", kTypeLong, offsetof(Record, totals), 4, 0, 3, nullptr, 0},
    {"name", kTypeString, offsetof(Record, name), 5, 0, 0, nullptr, 0},
    {"inner", kTypeGroup, offsetof(Record, inner), sizeof(Inner), 0, 0, &kInner, 0},
    {"ID", kTypeLong, offsetof(Record, id), 4, 0, 0, nullptr, 0},
};
const GroupLayout kOther = {sizeof(Record), std::size(kOtherFields), kOtherFields};

Record record(int32_t id, const char* name, int16_t code, int32_t total) {
    Record r{};
    r.id = id;
    std::memset(r.name, ' ', 5);
    std::memcpy(r.name, name, std::strlen(name));
    r.inner.code = code;
    for (int k = 0; k < 3; ++k) r.totals[k] = total + k;
    return r;
}

}  // namespace

TEST_F(Typed, GroupsFieldByField) {
    Record r = record(42, "bob", 7, 1);
    Owned id(group_field_ufo(&r, &kRecord, 0));
    EXPECT_EQ(42, id->Long());
    Owned totals(group_field_ufo(&r, &kRecord, 3));
    EXPECT_EQ(3u, totals->Max());
    EXPECT_EQ(nullptr, group_field_ufo(&r, &kRecord, 5));
    EXPECT_EQ(nullptr, group_field(&kRecord, -1));
    Owned group(make_group_ufo(&r, &kRecord, 0));
    EXPECT_EQ(&kRecord, group_descriptor_of(group));
    EXPECT_EQ(nullptr, group_descriptor_of(totals));
    group->Clear(0);
    EXPECT_EQ(0, r.id);
    EXPECT_EQ("     ", std::string(r.name, 5));
    EXPECT_EQ(0, r.inner.code);
    group->Clear(1);
    EXPECT_EQ(INT32_MAX, r.totals[2]);
    EXPECT_EQ(32767, r.inner.code);
    EXPECT_TRUE(clear_typed(&r.id, kTypeLong, -1));
    EXPECT_EQ(INT32_MIN, r.id);
    EXPECT_FALSE(clear_typed(&r.id, 12, 0));
}

// Deep assignment: by field name whatever the order and case, arrays element by element,
// arrays of groups as well.
TEST_F(Typed, DeepAssignment) {
    Record from = record(1, "ann", 11, 10);
    Record to = record(0, "", 0, 0);
    Owned a(make_group_ufo(&to, &kRecord, 0));
    Owned b(make_group_ufo(&from, &kOther, 0));
    deep_assign(*a.object, *b.object);
    EXPECT_EQ(1, to.id);
    EXPECT_EQ("ann  ", std::string(to.name, 5));
    EXPECT_EQ(11, to.inner.code);
    EXPECT_EQ(12, to.totals[2]);

    Record sources[3] = {record(1, "a", 1, 100), record(2, "b", 2, 200), record(3, "c", 3, 300)};
    Record targets[3] = {};
    Owned target(make_array_ufo(make_group_ufo(targets, &kRecord, 0), 3, 0));
    Owned source(make_array_ufo(make_group_ufo(sources, &kRecord, 0), 3, 0));
    deep_assign(*target.object, *source.object);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sources[i].id, targets[i].id) << i;
        EXPECT_EQ(sources[i].totals[2], targets[i].totals[2]) << i;
        EXPECT_EQ(std::string(sources[i].name, 5), std::string(targets[i].name, 5)) << i;
    }
    deep_assign(*target.object, *b.object);   // one group into every element
    for (int i = 0; i < 3; ++i) EXPECT_EQ(1, targets[i].id) << i;
    deep_assign(*a.object, *source.object);   // the first element into one group
    EXPECT_EQ(100, to.totals[0]);
}

// A damaged PSTRING length byte is limited to the declared size, for reading and for
// the character-set conversion.
TEST_F(Typed, DamagedLengthByte) {
    char* memory = static_cast<char*>(std::malloc(4));
    memory[0] = static_cast<char>(200);
    std::memcpy(memory + 1, "abc", 3);
    Owned p(make_ufo(kTypePstring, memory, 4, 0, 0));
    EXPECT_EQ("abc", text_of(p));
    p->OEMANSITRANS();
    ASSERT_EQ(1u, g_conversions.size());
    EXPECT_EQ("abc", g_conversions[0]);
    char cstring[3] = {'n', 'o', 'n'};   // no NUL within its size
    Owned c(make_ufo(kTypeCstring, cstring, 3, 0, 0));
    EXPECT_EQ("non", text_of(c));
    std::free(memory);
}

TEST_F(Typed, SelectionsAndRuntimeErrors) {
    char text[5] = {'h', 'e', 'l', 'l', 'o'};
    Owned s(make_ufo(kTypeString, text, 5, 0, 0));
    Owned third(s->Select(3));
    EXPECT_EQ("l", text_of(third));
    Owned slice(s->Select(2, 4));
    EXPECT_EQ("ell", text_of(slice));
    EXPECT_EQ(nullptr, s->Select(6));
    EXPECT_EQ(nullptr, s->Select(4, 2));
    EXPECT_TRUE(g_errors.empty());
    int32_t number = 1;
    Owned l(make_ufo(kTypeLong, &number, 4, 0, 0));
    EXPECT_EQ(nullptr, l->Designate(1));
    ASSERT_EQ(1u, g_errors.size());
    EXPECT_EQ("0 SELECT of a variable that has no elements", g_errors[0]);
    EXPECT_EQ(nullptr, make_ufo(12, &number, 4, 0, 0));
    EXPECT_EQ(nullptr, make_ufo(kTypeVariant, &number, 16, 0, 0));   // no OLE kinds here
}

TEST_F(Typed, CopiesKeepTheirKind) {
    int32_t ten = 10;
    unsigned char dec5[2] = {0x00, 0x05};
    char text[2] = {'A', 'B'};
    Owned l(make_ufo(kTypeLong, &ten, 4, 0, 0));
    Owned d(make_ufo(kTypeDecimal, dec5, 2, 0, 0));
    Owned s(make_ufo(kTypeString, text, 2, 0, 0));
    Owned nine(make_value_ufo_long(9));
    Owned l_copy(l->AClone(0));
    Owned d_copy(d->AClone(0));
    Owned dd_copy(d_copy->AClone(0));
    Owned s_copy(s->AClone(0));
    Owned same(l->AClone(1));
    ten = 11;
    EXPECT_EQ(1, sign_of(compare_ufos(l_copy, nine, false)));   // as a number
    EXPECT_EQ(-1, sign_of(compare_ufos(dd_copy, nine, false)));
    EXPECT_EQ(kTypeDecimal, dd_copy->Type());
    EXPECT_EQ("AB", text_of(s_copy));
    EXPECT_EQ(10, l_copy->Long());
    EXPECT_EQ(11, same->Long());
}

TEST_F(Typed, ReferenceAssignment) {
    int32_t first = 1, second = 2;
    Owned var(make_ufo(kTypeLong, &first, 4, 0, 0));
    Owned src(make_ufo(kTypeLong, &second, 4, 0, 0));
    EXPECT_TRUE(assign_reference(var, src));
    EXPECT_EQ(&second, var->Address());
    Owned value(make_value_ufo_long(5));
    EXPECT_FALSE(assign_reference(value, src));
    char hello[5] = {'h', 'e', 'l', 'l', 'o'};
    TextReference ref = {nullptr, 0};
    Owned r(make_ufo(kTypeRef, &ref, 0, 0, 0));
    Owned text(make_ufo(kTypeString, hello, 5, 0, 0));
    EXPECT_TRUE(assign_reference(r, text));
    EXPECT_EQ(hello, ref.text);
    EXPECT_EQ("hello", text_of(r));
    EXPECT_FALSE(assign_reference(r, src));
}

TEST_F(Typed, PictureVariables) {
    char shown[6];
    Owned amount(make_picture_ufo("@N6.2", shown));
    ASSERT_NE(nullptr, amount.object);
    push("12.5");
    amount->Pop();
    EXPECT_EQ(" 12.50", std::string(shown, 6));
    EXPECT_EQ("012.50", text_of(amount));
    EXPECT_DOUBLE_EQ(12.5, amount->Real());
    EXPECT_EQ(nullptr, make_picture_ufo("@Q9", shown));
    char word[3] = {'a', 'b', 'c'};
    char upper[3] = {'A', 'B', 'C'};
    Owned picture(make_picture_ufo("@S3", word));
    Owned plain(make_ufo(kTypeString, upper, 3, 0, 0));
    EXPECT_EQ(0, compare_ufos(picture, plain, true));
    EXPECT_NE(0, compare_ufos(picture, plain, false));
}

// The decimal operations go through the thread's decimal stack and its checked path.
TEST_F(Typed, DecimalStackEffects) {
    unsigned char dec[3] = {0x00, 0x12, 0x50};   // DECIMAL(5,1) 125.0
    Owned d(make_ufo(kTypeDecimal, dec, 3, 1, 0));
    d->DPush();
    EXPECT_EQ(1u, g_decimals.depth);
    EXPECT_EQ(125, dec_to_long(dec_pop_slot(g_decimals)));
    int32_t two = 2;
    Owned t(make_ufo(kTypeLong, &two, 4, 0, 0));
    d->Divide(*t.object);
    EXPECT_EQ("62.5", text_of(d));
    d->Add(*t.object);
    EXPECT_EQ("64.5", text_of(d));
    try {
        d->DPop();   // nothing on the decimal stack
        ADD_FAILURE() << "no fault";
    } catch (const StackFaultError& fault) {
        EXPECT_EQ(static_cast<uint32_t>(kDecStackUnderflow), fault.code);
    }
}

// With the heap refusing: no object is made (and nothing leaks); a value whose new text
// cannot be kept is left as it was; a popped value is popped all the same.
TEST_F(Typed, WhenTheHeapRefuses) {
    int32_t number = 3;
    fail_nth_allocation(1);
    EXPECT_EQ(nullptr, make_ufo(kTypeLong, &number, 4, 0, 0));
    EXPECT_EQ(0, fail_nth_allocation(0));

    push("kept");
    Owned value(pop_value_ufo(kTypeString));
    const std::string borrowed(40, 'n');   // its text must be copied to be kept
    push_borrowed(g_values, borrowed.data(), 40);
    fail_nth_allocation(1);
    value->Pop();
    EXPECT_EQ(0, fail_nth_allocation(0));
    EXPECT_EQ(0u, g_values.depth);
    EXPECT_EQ("kept", text_of(value));

    dec_from_long(dec_push_slot(g_decimals), 5);
    Owned decimal(pop_decimal_value_ufo());
    fail_nth_allocation(1);
    decimal->Clear(1);
    EXPECT_EQ(0, fail_nth_allocation(0));
    EXPECT_EQ("5", text_of(decimal));

    push_borrowed(g_values, borrowed.data(), 40);
    fail_nth_allocation(1);
    EXPECT_EQ(nullptr, pop_value_ufo(kTypeString));
    EXPECT_EQ(0, fail_nth_allocation(0));
    EXPECT_EQ(0u, g_values.depth);

    // Every allocation of a deep assignment of arrays of groups refused in turn: whatever
    // is not done is left, nothing is lost or leaked.
    Record sources[2] = {record(1, "a", 1, 100), record(2, "b", 2, 200)};
    Record targets[2] = {};
    Owned target(make_array_ufo(make_group_ufo(targets, &kRecord, 0), 2, 0));
    Owned source(make_array_ufo(make_group_ufo(sources, &kRecord, 0), 2, 0));
    int failures = t60test::with_each_allocation_failing(
        fail_nth_allocation, [&] { deep_assign(*target.object, *source.object); },
        [&](int n) { EXPECT_EQ(0u, g_values.depth) << "allocation " << n; });
    EXPECT_GT(failures, 4);
    EXPECT_EQ(2, targets[1].id);
    EXPECT_EQ(202, targets[1].totals[2]);
}
