// typed_variables_win32.cpp - the Ufo family over the thread's value and decimal stacks.
//
// Conversions between kinds go through the stacks (push one way, pop the other), so a
// Ufo converts exactly as the corresponding statements of a program would.
#include "values/typed_variables/typed_variables.h"
#include <windows.h>
#include <oleauto.h>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include "kernel/allocator.h"
#include "t60runx.h"
#include "values/pictures/picture.h"
#include "values/stack/value_stack_access.h"

namespace t60 {

void (*g_evaluate_expression)(void* expression);

bool is_text_type(int type) {
    switch (type) {
    case kTypeRef: case kTypeGroup: case kTypeString: case kTypeCstring: case kTypePstring:
    case kTypeString2: case kTypeRef2: case kTypeBstring: case kTypeAstring:
        return true;
    default:
        return false;
    }
}

bool is_integer_type(int type) { return type >= kTypeByte && type <= kTypeLong; }

bool is_decimal_type(int type) {
    return type == kTypeDecimal || type == kTypePdecimal || type == kTypeUlong;
}

static int exponent_field(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<int>((bits >> 52) & 0x7FF);
}

int real_distinct(double a, double b) {
    double difference = a - b;
    int ed = exponent_field(difference);
    if (difference == 0.0 || ed == 0) return 0;
    // A value whose exponent field is 0 counts as having the exponent of 1.0.
    int ea = exponent_field(a) ? exponent_field(a) : 1023;
    int eb = exponent_field(b) ? exponent_field(b) : 1023;
    if (ed + 50 < ea && ed + 50 < eb) return 0;
    return difference < 0 ? -1 : 1;
}

namespace {

Ufo& mutable_of(const Ufo& object) { return const_cast<Ufo&>(object); }

// Value-stack top as text for the decimal stack.
void stack_text_to_decimal() {
    DynStr text = pop_dynstr(thread_stack());
    text.clip();
    Tsl$DPushCString(text.c_str());
}

void text_to_upper_on_stack() { Tsl$StackUPPER(); }

unsigned hash_bytes(const void* data, unsigned size) {
    auto* p = static_cast<const unsigned char*>(data);
    unsigned hash = 2166136261u;
    for (unsigned i = 0; i < size && p; ++i) hash = (hash ^ p[i]) * 16777619u;
    return hash;
}

// Reported as a run-time error; when the error does not end the process (the runtime
// has already closed down) the caller gets no object.
Ufo* no_such_selection() {
    Tsl$rterr(0, "SELECT of a variable that has no elements");
    return nullptr;
}

}  // namespace

// --- defaults of the interface

void Ufo::Assign(long value) {
    Tsl$PushLong(static_cast<int>(value));
    Pop();
}
void Ufo::Assign(double value) {
    Tsl$PushReal(value);
    Pop();
}
void Ufo::Assign(const Ufo& source) {
    Ufo& from = mutable_of(source);
    if (is_decimal_type(BaseType()) || is_decimal_type(from.BaseType())) {
        from.DPush();
        DPop();
        return;
    }
    from.Push();
    Pop();
}

namespace {
// A text kind for comparisons and the null test: a text type, or a picture whose value
// is text.
bool holds_text(Ufo& u) {
    int base = u.BaseType();
    return is_text_type(base) || (base == kTypePicture && is_text_type(u.Type()));
}
}  // namespace

int Ufo::Distincts(const Ufo& other) {
    Ufo& b = mutable_of(other);
    int ta = BaseType(), tb = b.BaseType();
    if (holds_text(*this) || holds_text(b)) {
        Push();
        b.Push();
        return Tsl$StackCompare();
    }
    if (is_integer_type(ta) && is_integer_type(tb)) {
        long x = Long(), y = b.Long();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (is_decimal_type(ta) || is_decimal_type(tb) || (ta == kTypePicture && Type() == kTypeDecimal) ||
        (tb == kTypePicture && b.Type() == kTypeDecimal)) {
        DPush();
        b.DPush();
        return Tsl$DecDistinct();
    }
    return real_distinct(Real(), b.Real());
}

int Ufo::Distincts(long value) {
    if (is_integer_type(BaseType())) {
        long x = Long();
        return x < value ? -1 : (x > value ? 1 : 0);
    }
    Ufo* other = make_value_ufo_long(value);
    int result = Distincts(*other);
    release_ufo(other);
    return result;
}

void Ufo::ToMem(vmem*) {}
void Ufo::FromMem(vmem*) {}
void Ufo::OldFromMem(vmem*) {}

void Ufo::DPop() {
    Tsl$DStack2Stack();
    Pop();
}
void Ufo::DPush() {
    Push();
    stack_text_to_decimal();
}
double Ufo::Real() {
    Push();
    return Tsl$PopReal();
}
long Ufo::Long() {
    Push();
    return Tsl$PopLong();
}
void Ufo::Free() {}
void Ufo::Clear(char) { Assign(0L); }
void* Ufo::Address() { return nullptr; }
// A free-standing copy keeps the kind of the value, so that it compares and converts
// as the original does: an integer stays a LONG, a floating value a REAL, a decimal a
// decimal; only text kinds are copied as text.
Ufo* Ufo::AClone(char) {
    int kind = BaseType() == kTypePicture ? Type() : BaseType();
    if (is_integer_type(kind)) return make_value_ufo_long(Long());
    if (is_decimal_type(kind)) {
        DPush();
        Tsl$DStack2Stack();
        return pop_value_ufo(kTypeDecimal);
    }
    if (!is_text_type(kind)) return make_value_ufo_real(Real());
    Push();
    return pop_value_ufo(kTypeString);
}
Ufo* Ufo::Select(unsigned) { return no_such_selection(); }
Ufo* Ufo::Select(unsigned, unsigned) { return no_such_selection(); }
Ufo* Ufo::Designate(unsigned) { return no_such_selection(); }
unsigned Ufo::Max() { return 0; }
unsigned Ufo::Size() { return 0; }
int Ufo::BaseType() { return Type(); }

int Ufo::DistinctU(const Ufo& other) {
    Ufo& b = mutable_of(other);
    if (holds_text(*this) && holds_text(b)) {
        Push();
        text_to_upper_on_stack();
        b.Push();
        text_to_upper_on_stack();
        return Tsl$StackCompare();
    }
    return Distincts(other);
}

bool Ufo::Cleared() { return Null(); }
bool Ufo::Null() {
    if (holds_text(*this)) {
        Push();
        return Tsl$StackCompareN() == 0;
    }
    return real_distinct(Real(), 0.0) == 0;
}
void Ufo::OEMANSITRANS() {}
void Ufo::ANSIOEMTRANS() {}
void Ufo::Bind() {}

void Ufo::Add(const Ufo& other) {
    Ufo& b = mutable_of(other);
    if (is_integer_type(BaseType()) && is_integer_type(b.BaseType())) {
        Assign(static_cast<long>(static_cast<uint32_t>(Long()) + static_cast<uint32_t>(b.Long())));
    } else if (is_decimal_type(BaseType())) {
        DPush();
        b.DPush();
        Tsl$DecAdd();
        DPop();
    } else {
        Assign(Real() + b.Real());
    }
}

void Ufo::Divide(const Ufo& other) {
    Ufo& b = mutable_of(other);
    if (is_integer_type(BaseType()) && is_integer_type(b.BaseType())) {
        // In 64 bits: the lowest LONG divided by -1 must not trap; it wraps as Add does.
        int64_t divisor = static_cast<int32_t>(b.Long());
        if (divisor != 0) {
            int64_t quotient = int64_t{static_cast<int32_t>(Long())} / divisor;
            Assign(static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(quotient))));
        }
    } else if (is_decimal_type(BaseType())) {
        DPush();
        b.DPush();
        Tsl$DecDivide();
        DPop();
    } else {
        double divisor = b.Real();
        if (divisor != 0.0) Assign(Real() / divisor);
    }
}

unsigned Ufo::Hash() { return hash_bytes(Address(), Size()); }

Ufo* VarUfo::AClone(char flag) {
    if (flag) return make_ufo(Type(), address_, size_, places_, flags_);
    return Ufo::AClone(flag);
}

namespace {

// --- text kinds

class StringUfo : public VarUfo {
public:
    StringUfo(void* address, unsigned size, int flags, int type = kTypeString)
        : VarUfo(address, size, flags), type_(type) {}
    int Type() override { return type_; }
    void Push() override { Tsl$PushString(address_, static_cast<int>(size_)); }
    void Pop() override { Tsl$PopString(address_, static_cast<int>(size_)); }
    void Clear(char how) override { Tsl$storestr(address_, static_cast<int>(size_), nullptr, how); }
    Ufo* Select(unsigned index) override {
        if (index < 1 || index > size_) return nullptr;
        return create<StringUfo>(address_ + index - 1, 1, flags_);
    }
    Ufo* Select(unsigned first, unsigned last) override {
        if (first < 1 || last < first || last > size_) return nullptr;
        return create<StringUfo>(address_ + first - 1, last - first + 1, flags_);
    }
    void OEMANSITRANS() override { OemToCharBuffA(address_, address_, size_); }
    void ANSIOEMTRANS() override { CharToOemBuffA(address_, address_, size_); }

protected:
    int type_;
};

class CstringUfo final : public StringUfo {
public:
    using StringUfo::StringUfo;
    int Type() override { return kTypeCstring; }
    void Push() override { Tsl$PushString(address_, static_cast<int>(length())); }
    void Pop() override { Tsl$PopCString(address_, static_cast<int>(size_)); }
    void Clear(char how) override { Tsl$storecstr(address_, static_cast<int>(size_), nullptr, how); }
    void OEMANSITRANS() override { OemToCharBuffA(address_, address_, length()); }
    void ANSIOEMTRANS() override { CharToOemBuffA(address_, address_, length()); }

private:
    unsigned length() const {
        unsigned n = 0;
        while (n < size_ && address_[n]) ++n;
        return n;
    }
};

class PstringUfo final : public StringUfo {
public:
    using StringUfo::StringUfo;
    int Type() override { return kTypePstring; }
    void Push() override { Tsl$PushString(address_ + 1, static_cast<int>(length())); }
    void Pop() override { Tsl$PopPString(reinterpret_cast<unsigned char*>(address_), static_cast<int>(size_)); }
    void Clear(char how) override {
        Tsl$storepstr(reinterpret_cast<unsigned char*>(address_), static_cast<int>(size_), nullptr, how);
    }
    void OEMANSITRANS() override { OemToCharBuffA(address_ + 1, address_ + 1, length()); }
    void ANSIOEMTRANS() override { CharToOemBuffA(address_ + 1, address_ + 1, length()); }

private:
    // The length byte, limited to the declared size: a damaged byte must not carry the
    // conversion past the variable.
    DWORD length() const {
        if (size_ == 0) return 0;
        unsigned n = static_cast<unsigned char>(address_[0]);
        return n > size_ - 1 ? size_ - 1 : n;
    }
};

class AStringUfo final : public VarUfo {
public:
    AStringUfo(void* address, int flags) : VarUfo(address, 4, flags) {}
    int Type() override { return kTypeAstring; }
    void Push() override { Tsl$PushAString(atom()); }
    void Pop() override { atom() = Tsl$PopAString(); }
    void Clear(char) override { atom() = nullptr; }

private:
    const char*& atom() { return *reinterpret_cast<const char**>(address_); }
};

// A string reference: the variable holds the referenced string's address and length.
class RefUfo final : public VarUfo {
public:
    RefUfo(void* address, int type, int flags) : VarUfo(address, sizeof(TextDescriptor), flags), type_(type) {}
    int Type() override { return type_; }
    void Push() override { Tsl$PushString(ref().text, static_cast<int>(ref().length)); }
    void Pop() override { Tsl$PopString(ref().text, static_cast<int>(ref().length)); }
    void Clear(char how) override { Tsl$storestr(ref().text, static_cast<int>(ref().length), nullptr, how); }
    void* Address() override { return ref().text; }
    unsigned Size() override { return ref().length; }
    // The reference variable is made to refer to the given text.
    void Refer(char* text, unsigned length) {
        ref().text = text;
        ref().length = length;
    }

private:
    TextDescriptor& ref() { return *reinterpret_cast<TextDescriptor*>(address_); }
    int type_;
};

// --- integer kinds: the value is kept as the low-order bytes of a 32-bit integer

template <class Stored, int kType, long kMin, long kMax>
class IntegerUfo final : public VarUfo {
public:
    IntegerUfo(void* address, int flags) : VarUfo(address, sizeof(Stored), flags) {}
    int Type() override { return kType; }
    void Push() override { Tsl$PushLong(static_cast<int>(Long())); }
    void Pop() override { store(Tsl$PopLong()); }
    long Long() override {
        Stored value;
        std::memcpy(&value, address_, sizeof value);
        return static_cast<long>(value);
    }
    double Real() override { return static_cast<double>(Long()); }
    void Assign(long value) override { store(value); }
    void Assign(double value) override { store(static_cast<long>(static_cast<int32_t>(std::trunc(value)))); }
    void Assign(const Ufo& source) override {
        Ufo& from = const_cast<Ufo&>(source);
        if (is_integer_type(from.BaseType())) store(from.Long());
        else Ufo::Assign(source);
    }
    void Clear(char how) override { store(how > 0 ? kMax : (how < 0 ? kMin : 0)); }
    void DPush() override { Tsl$DPushLong(static_cast<int>(Long())); }
    void DPop() override { store(Tsl$DPopLong()); }

private:
    void store(long value) {
        Stored stored = static_cast<Stored>(value);
        std::memcpy(address_, &stored, sizeof stored);
    }
};

using ByteUfo = IntegerUfo<uint8_t, kTypeByte, 0, 255>;
using ShortUfo = IntegerUfo<int16_t, kTypeShort, -32768, 32767>;
using UshortUfo = IntegerUfo<uint16_t, kTypeUshort, 0, 65535>;
using DateUfo = IntegerUfo<int32_t, kTypeDate, LONG_MIN, LONG_MAX>;
using TimeUfo = IntegerUfo<int32_t, kTypeTime, LONG_MIN, LONG_MAX>;
using LongUfo = IntegerUfo<int32_t, kTypeLong, LONG_MIN, LONG_MAX>;

// An unsigned LONG goes through the decimal stack.
class UlongUfo final : public VarUfo {
public:
    UlongUfo(void* address, int flags) : VarUfo(address, 4, flags) {}
    int Type() override { return kTypeUlong; }
    void DPush() override { Tsl$DPushULong(value()); }
    void DPop() override { set(Tsl$DPopUlong()); }
    void Push() override {
        DPush();
        Tsl$DStack2Stack();
    }
    void Pop() override {
        stack_text_to_decimal();
        DPop();
    }
    double Real() override { return static_cast<double>(value()); }
    void Clear(char how) override { set(how > 0 ? 0xFFFFFFFFu : 0u); }

private:
    uint32_t value() {
        uint32_t v;
        std::memcpy(&v, address_, 4);
        return v;
    }
    void set(uint32_t v) { std::memcpy(address_, &v, 4); }
};

// --- floating kinds

// The older (non-IEEE) floating layouts of 4 and 8 bytes: the exponent byte last with
// bias 129 (0 = zero), the sign in the top bit of the byte before it, then the mantissa
// without its leading 1 (23 or 55 bits), least significant byte first.
double load_bfloat(const void* memory, int size) {
    const auto* b = static_cast<const uint8_t*>(memory);
    int bits = size * 8 - 9;
    if (b[size - 1] == 0) return 0.0;
    uint64_t mantissa = 0;
    for (int i = size - 2; i >= 0; --i) mantissa = mantissa << 8 | b[i];
    bool negative = (mantissa >> bits) & 1;
    mantissa &= (uint64_t{1} << bits) - 1;
    double value = std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa), -bits), b[size - 1] - 129);
    return negative ? -value : value;
}

void store_bfloat(void* memory, int size, double value) {
    auto* b = static_cast<uint8_t*>(memory);
    int bits = size * 8 - 9;
    std::memset(b, 0, static_cast<size_t>(size));
    if (value == 0.0 || std::isnan(value)) return;
    int exponent;
    double fraction = std::frexp(std::fabs(value), &exponent);   // [0.5, 1)
    auto mantissa = static_cast<uint64_t>(std::llround(std::ldexp(fraction * 2.0 - 1.0, bits)));
    if (mantissa >> bits) {   // rounded up to the next power of two
        mantissa = 0;
        ++exponent;
    }
    int biased = exponent - 1 + 129;
    if (biased <= 0) return;   // too small: zero
    if (biased > 255) {        // too large: the largest value
        biased = 255;
        mantissa = (uint64_t{1} << bits) - 1;
    }
    if (value < 0) mantissa |= uint64_t{1} << bits;
    for (int i = 0; i < size - 1; ++i) b[i] = static_cast<uint8_t>(mantissa >> (8 * i));
    b[size - 1] = static_cast<uint8_t>(biased);
}

class FloatingUfo final : public VarUfo {
public:
    FloatingUfo(void* address, int type, int flags) : VarUfo(address, type_size(type), flags), type_(type) {}
    static unsigned type_size(int type) { return type == kTypeReal || type == kTypeBfloat8 ? 8 : 4; }
    int Type() override { return type_; }
    void Push() override { Tsl$PushReal(Real()); }
    void Pop() override { Assign(Tsl$PopReal()); }
    void DPush() override { Tsl$DPushReal(Real()); }
    void DPop() override { Assign(Tsl$DPopReal()); }
    long Long() override { return static_cast<long>(static_cast<int32_t>(std::trunc(Real()))); }
    double Real() override {
        switch (type_) {
        case kTypeReal: { double v; std::memcpy(&v, address_, 8); return v; }
        case kTypeSreal: { float v; std::memcpy(&v, address_, 4); return v; }
        default: return load_bfloat(address_, static_cast<int>(size_));
        }
    }
    void Assign(long value) override { Assign(static_cast<double>(value)); }
    void Assign(double value) override {
        switch (type_) {
        case kTypeReal: std::memcpy(address_, &value, 8); break;
        case kTypeSreal: { float v = static_cast<float>(value); std::memcpy(address_, &v, 4); break; }
        default: store_bfloat(address_, static_cast<int>(size_), value); break;
        }
    }
    void Assign(const Ufo& source) override { Assign(const_cast<Ufo&>(source).Real()); }
    void Clear(char how) override {
        double limit = type_ == kTypeReal || type_ == kTypeBfloat8 ? DBL_MAX : FLT_MAX;
        Assign(how > 0 ? limit : (how < 0 ? -limit : 0.0));
    }

private:
    int type_;
};

// --- decimal kinds

class DecimalUfo final : public VarUfo {
public:
    DecimalUfo(void* address, unsigned size, int places, bool packed, int flags)
        : VarUfo(address, size, flags), packed_(packed) {
        places_ = places;
    }
    int Type() override { return packed_ ? kTypePdecimal : kTypeDecimal; }
    void DPush() override {
        if (packed_) Tsl$DPushPdec(address_, static_cast<int>(size_), places_);
        else Tsl$DPushDec(address_, static_cast<int>(size_), places_);
    }
    void DPop() override {
        if (packed_) Tsl$DPopPdec(address_, static_cast<int>(size_), places_);
        else Tsl$DPopDec(address_, static_cast<int>(size_), places_);
    }
    void Push() override {
        DPush();
        Tsl$DStack2Stack();
    }
    void Pop() override {
        stack_text_to_decimal();
        DPop();
    }
    void Assign(long value) override {
        Tsl$DPushLong(static_cast<int>(value));
        DPop();
    }
    void Assign(double value) override {
        Tsl$DPushReal(value);
        DPop();
    }
    long Long() override {
        DPush();
        return Tsl$DPopLong();
    }
    double Real() override {
        DPush();
        return Tsl$DPopReal();
    }
    void Clear(char how) override { Tsl$ClearDec(address_, static_cast<int>(size_), Type(), how); }

private:
    bool packed_;
};

// --- OLE kinds

class BStringUfo final : public VarUfo {
public:
    BStringUfo(void* address, int flags) : VarUfo(address, 4, flags) {}
    int Type() override { return kTypeBstring; }
    void Push() override { Tsl$PushBString(text()); }
    void Pop() override { Tsl$Stack2BString(&text()); }
    void Clear(char) override { Tsl$ClearBString(&text()); }

private:
    BSTR& text() { return *reinterpret_cast<BSTR*>(address_); }
};

class VariantUfo final : public VarUfo {
public:
    VariantUfo(void* address, int flags) : VarUfo(address, 16, flags) {}
    int Type() override { return kTypeVariant; }
    void Push() override { Tsl$PushVariant(address_); }
    void Pop() override { Tsl$Stack2Variant(address_); }
    void Clear(char) override { VariantClear(reinterpret_cast<VARIANT*>(address_)); }
};

// --- free-standing values

// Holds a LONG, a REAL or an owned copy of a text; Free releases the text.
class ValueUfo : public Ufo {
public:
    explicit ValueUfo(long value) : type_(kTypeLong), long_(value) {}
    explicit ValueUfo(double value) : type_(kTypeReal), real_(value) {}
    int Type() override { return type_; }
    void Push() override {
        if (type_ == kTypeLong) Tsl$PushLong(static_cast<int>(long_));
        else Tsl$PushReal(real_);
    }
    void Pop() override {
        if (type_ == kTypeLong) long_ = Tsl$PopLong();
        else real_ = Tsl$PopReal();
    }
    long Long() override { return type_ == kTypeLong ? long_ : static_cast<long>(static_cast<int32_t>(std::trunc(real_))); }
    double Real() override { return type_ == kTypeLong ? static_cast<double>(long_) : real_; }
    void Assign(long value) override {
        if (type_ == kTypeLong) long_ = value;
        else real_ = static_cast<double>(value);
    }
    void Assign(double value) override {
        if (type_ == kTypeLong) long_ = static_cast<long>(static_cast<int32_t>(std::trunc(value)));
        else real_ = value;
    }
    // As a variable of the type clears: zero, or the type's highest or lowest value.
    void Clear(char how) override {
        long_ = how > 0 ? INT32_MAX : (how < 0 ? INT32_MIN : 0);
        real_ = how > 0 ? DBL_MAX : (how < 0 ? -DBL_MAX : 0.0);
    }
    void* Address() override { return type_ == kTypeLong ? static_cast<void*>(&long_) : static_cast<void*>(&real_); }
    unsigned Size() override { return type_ == kTypeLong ? 4 : 8; }

protected:
    ValueUfo() : type_(kTypeString) {}
    int type_;
    long long_ = 0;
    double real_ = 0.0;
};

class StrValueUfo final : public ValueUfo {
public:
    StrValueUfo(const char* text, unsigned length, int type = kTypeString) {
        type_ = type;
        set(text, length);
    }
    // A decimal value is held as its text; its kind still makes it compare and add as
    // a decimal.
    Ufo* AClone(char) override {
        Push();
        return pop_value_ufo(type_);
    }
    void Push() override { Tsl$PushString(text_, static_cast<int>(length_)); }
    void Pop() override {
        uint32_t length = 0;
        char* block = pop_block(thread_stack(), &length);
        release(text_);
        text_ = block;
        length_ = length;
    }
    long Long() override { return Ufo::Long(); }
    double Real() override { return Ufo::Real(); }
    void Assign(long value) override { Ufo::Assign(value); }
    void Assign(double value) override { Ufo::Assign(value); }
    // Text clears as a STRING of its length does. A decimal clears to 0, or to the
    // highest or lowest value the decimal stack holds: nines in all 32 integer and 32
    // fraction places.
    void Clear(char how) override {
        if (type_ == kTypeDecimal) {
            static const char kLowest[] =
                "-99999999999999999999999999999999.99999999999999999999999999999999";
            const char* text = how < 0 ? kLowest : (how > 0 ? kLowest + 1 : "0");
            char* old = text_;
            text_ = nullptr;
            set(text, static_cast<unsigned>(std::strlen(text)));
            if (text_) release(old);
            else text_ = old;
            return;
        }
        if (text_) Tsl$storestr(text_, static_cast<int>(length_), nullptr, how);
    }
    void Free() override {
        release(text_);
        text_ = nullptr;
        length_ = 0;
    }
    void* Address() override { return text_; }
    unsigned Size() override { return length_; }

private:
    void set(const char* text, unsigned length) {
        text_ = length ? static_cast<char*>(allocate(length)) : nullptr;
        if (text_) {
            std::memcpy(text_, text, length);
            length_ = length;
        } else if (!length) {
            length_ = 0;
        }
    }
    char* text_ = nullptr;
    unsigned length_ = 0;
};

class ComputedUfo final : public Ufo {
public:
    explicit ComputedUfo(void* expression) : expression_(expression) {}
    int Type() override { return kTypeString; }
    void Push() override {
        if (g_evaluate_expression) g_evaluate_expression(expression_);
        else Tsl$PushNull();
    }
    void Pop() override { Tsl$STACKpop(); }   // a computed value cannot be stored into

private:
    void* expression_;
};

// --- arrays and groups

class ArrayUfo final : public VarUfo {
public:
    // Over the element's own variable: for a string reference that is the reference, not
    // the text it refers to.
    ArrayUfo(VarUfo* element, unsigned count, int flags)
        : VarUfo(element->variable(), element->variable_size() * count, flags), element_(element), count_(count) {}
    int Type() override { return element_->Type(); }
    int BaseType() override { return element_->BaseType(); }
    unsigned Max() override { return count_; }
    // Whole-array operations act on every element in turn; an array of no elements
    // pushes the empty string rather than the element variable it was made from.
    void Push() override {
        if (count_ == 0) {
            Tsl$PushString(nullptr, 0);
            return;
        }
        element_at(1)->Push();
    }
    void Pop() override {
        DynStr text = pop_dynstr(thread_stack());
        for (unsigned i = 1; i <= count_; ++i) {
            Tsl$PushString(text.c_str(), static_cast<int>(text.length()));
            element_at(i)->Pop();
        }
    }
    void Clear(char how) override {
        for (unsigned i = 1; i <= count_; ++i) element_at(i)->Clear(how);
    }
    Ufo* Select(unsigned index) override { return Designate(index); }
    // A new object over element i (1-based), of the element's kind.
    Ufo* Designate(unsigned index) override {
        if (index < 1 || index > count_) return nullptr;
        auto* element = static_cast<VarUfo*>(element_->AClone(1));
        if (element) element->SetAddress(element_address(index));
        return element;
    }
    Ufo* AClone(char flag) override {
        if (!flag) return Ufo::AClone(flag);
        Ufo* element = element_->AClone(1);
        return element ? make_array_ufo(element, count_, flags_) : nullptr;
    }
    void SetAddress(char* address) override {
        address_ = address;
        element_->SetAddress(address);
    }
    void Free() override {
        release_ufo(element_);
        element_ = nullptr;
    }

private:
    // The element object, moved over element i (1-based).
    char* element_address(unsigned index) { return address_ + (index - 1) * element_->variable_size(); }
    Ufo* element_at(unsigned index) {
        element_->SetAddress(element_address(index));
        return element_;
    }
    VarUfo* element_;
    unsigned count_;
};

}  // namespace

class GroupUfo final : public StringUfo {
public:
    GroupUfo(void* address, const GroupDescriptor* descriptor, int flags)
        : StringUfo(address, descriptor ? descriptor->size : 0, flags, kTypeGroup), descriptor_(descriptor) {}
    const GroupDescriptor* descriptor() const { return descriptor_; }
    void Clear(char how) override { Tsl$CLEAR(address_, descriptor_, how); }
    Ufo* AClone(char flag) override {
        return flag ? make_group_ufo(address_, descriptor_, flags_) : Ufo::AClone(flag);
    }

private:
    const GroupDescriptor* descriptor_;
};

// --- pictures: a string variable that holds a formatted value

class PictureUfo final : public VarUfo {
public:
    // The picture text is copied: a program may build it in a variable that ends before
    // the object does, and a clone compiles it again. Compiling reads no further than
    // "@" and 255 characters once trailing blanks are gone, so that much is kept.
    PictureUfo(const char* picture, void* address) : VarUfo(address, 0, 0), has_source_(picture != nullptr) {
        size_t length = picture ? std::strlen(picture) : 0;
        while (length && picture[length - 1] == ' ') --length;
        if (length > sizeof source_ - 1) length = sizeof source_ - 1;
        if (length) std::memcpy(source_, picture, length);
        source_[length] = 0;
        picture_.Init(has_source_ ? source_ : nullptr);
        size_ = static_cast<unsigned>(picture_.width());
    }
    Ufo* AClone(char flag) override {
        return flag ? make_picture_ufo(has_source_ ? source_ : nullptr, address_) : Ufo::AClone(flag);
    }
    bool valid() const { return picture_.valid(); }
    int Type() override {
        switch (picture_.value_kind()) {
        case PicValueKind{0}: return kTypeString;
        case PicValueKind{1}: return kTypeLong;
        case PicValueKind{2}: return kTypeReal;
        default: return kTypeDecimal;
        }
    }
    int BaseType() override { return kTypePicture; }
    void Push() override {
        char plain[PicDesc::kDeformatSize];
        size_t length = picture_.DeformatPict(plain, sizeof plain, address_, size_);
        Tsl$PushString(plain, static_cast<int>(length));
        Tsl$StackHeap();
    }
    void Pop() override {
        DynStr text = pop_dynstr(thread_stack());
        picture_.StoreText(address_, size_, text.c_str(), text.length());
    }
    void Clear(char) override { picture_.StoreLong(address_, size_, 0); }

private:
    bool has_source_;
    char source_[PicDesc::kMaxCells + 2];
    PicDesc picture_;
};

Ufo* make_ufo(int type, void* address, unsigned size, int places, int flags) {
    switch (type) {
    case kTypeByte: return create<ByteUfo>(address, flags);
    case kTypeShort: return create<ShortUfo>(address, flags);
    case kTypeUshort: return create<UshortUfo>(address, flags);
    case kTypeDate: return create<DateUfo>(address, flags);
    case kTypeTime: return create<TimeUfo>(address, flags);
    case kTypeLong: return create<LongUfo>(address, flags);
    case kTypeUlong: return create<UlongUfo>(address, flags);
    case kTypeSreal: case kTypeReal: case kTypeBfloat4: case kTypeBfloat8:
        return create<FloatingUfo>(address, type, flags);
    case kTypeDecimal: return create<DecimalUfo>(address, size, places, false, flags);
    case kTypePdecimal: return create<DecimalUfo>(address, size, places, true, flags);
    case kTypeRef: case kTypeRef2: return create<RefUfo>(address, type, flags);
    case kTypeString: case kTypeString2: return create<StringUfo>(address, size, flags, type);
    case kTypeCstring: return create<CstringUfo>(address, size, flags);
    case kTypePstring: return create<PstringUfo>(address, size, flags);
    case kTypeBstring: return create<BStringUfo>(address, flags);
    case kTypeAstring: return create<AStringUfo>(address, flags);
    case kTypeVariant: return create<VariantUfo>(address, flags);
    default: return nullptr;
    }
}

Ufo* make_value_ufo_long(long value) { return create<ValueUfo>(value); }
Ufo* make_value_ufo_real(double value) { return create<ValueUfo>(value); }
Ufo* make_value_ufo_text(const char* text, unsigned length, int type) {
    return create<StrValueUfo>(text, length, type);
}
Ufo* pop_value_ufo(int type) {
    uint32_t length = 0;
    char* block = pop_block(thread_stack(), &length);
    Ufo* object = make_value_ufo_text(block, length, type);
    release(block);
    return object;
}
Ufo* make_group_ufo(void* address, const ::GroupDescriptor* descriptor, int flags) {
    return create<GroupUfo>(address, descriptor, flags);
}
// Only an object over a variable has memory to step through: a free-standing value
// (or a computed one) is refused and stays the caller's.
Ufo* make_array_ufo(Ufo* element, unsigned count, int flags) {
    auto* variable = dynamic_cast<VarUfo*>(element);
    return variable ? create<ArrayUfo>(variable, count, flags) : nullptr;
}
Ufo* make_picture_ufo(const char* picture, void* address) {
    auto* object = create<PictureUfo>(picture, address);
    if (object && !object->valid()) {
        release_ufo(object);
        return nullptr;
    }
    return object;
}
Ufo* PicDesc::GiveUfo(void* address) const { return make_picture_ufo(source, address); }

Ufo* make_computed_ufo(void* expression) { return create<ComputedUfo>(expression); }

bool assign_reference(Ufo* destination, Ufo* source) {
    if (!destination || !source) return false;
    if (auto* ref = dynamic_cast<RefUfo*>(destination)) {
        if (!is_text_type(source->BaseType())) return false;
        ref->Refer(static_cast<char*>(source->Address()), source->Size());
        return true;
    }
    // Only an object over a variable can be pointed elsewhere; a free-standing value has
    // no address of its own to move.
    auto* variable = dynamic_cast<VarUfo*>(destination);
    if (!variable || variable->Type() != source->Type() || !source->Address()) return false;
    variable->SetAddress(static_cast<char*>(source->Address()));
    return true;
}

void release_ufo(Ufo* object) {
    if (!object) return;
    object->Free();
    release(object);
}

// By the object's class, not its type code: an array of groups reports its element's
// type too.
const ::GroupDescriptor* group_descriptor_of(Ufo* object) {
    auto* group = dynamic_cast<GroupUfo*>(object);
    return group ? group->descriptor() : nullptr;
}

}  // namespace t60
