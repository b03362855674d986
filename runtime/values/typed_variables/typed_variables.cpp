// typed_variables.cpp - the Ufo family over the thread's value and decimal stacks.
#include "values/typed_variables/typed_variables.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "kernel/allocator.h"
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_convert.h"
#include "values/decimal/decimal_memory.h"
#include "values/decimal/decimal_stack.h"
#include "values/decimal/decimal_text.h"
#include "values/pictures/picture.h"
#include "values/stack/value_stack.h"
#include "values/strings/char_class.h"
#include "values/strings/string_entries.h"
#include "values/strings/strings.h"
#include "values/typed_variables/bfloat.h"

namespace t60 {

void (*g_evaluate_expression)(void* expression);
UfoPlatform g_ufo_platform;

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

int type_size(int type) {
    switch (type) {
    case kTypeByte: return 1;
    case kTypeShort: case kTypeUshort: return 2;
    case kTypeDate: case kTypeTime: case kTypeLong: case kTypeUlong: case kTypeSreal:
    case kTypeBfloat4: return 4;
    case kTypeBstring: case kTypeAstring: return static_cast<int>(sizeof(void*));   // a BSTR, an atom
    case kTypeReal: case kTypeBfloat8: return 8;
    case kTypeVariant: return 16;
    case kTypeRef: case kTypeRef2: return static_cast<int>(sizeof(TextReference));
    default: return 0;
    }
}

namespace {

ValueStack& values() { return g_ufo_platform.values(); }
DecimalStack& decimals() { return g_ufo_platform.decimals(); }

Ufo& mutable_of(const Ufo& object) { return const_cast<Ufo&>(object); }

// A LONG as the 32-bit integer the language has, whatever the width of long here.
long as_long(int64_t value) { return static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(value))); }

// A floating value as the LONG it converts to: truncated toward zero; a NaN or a value
// beyond the LONG range gives the lowest LONG, as the processor's conversion does.
int32_t truncated(double value) {
    double t = std::trunc(value);
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) return INT32_MIN;
    return static_cast<int32_t>(t);
}

// 0: the two top entries of the decimal stack are popped; left is the second.
struct DecimalOperands {
    DecimalEntry& left;
    const DecimalEntry& right;
};
DecimalOperands pop_two_decimals(DecimalStack& stack) {
    need_entries(stack, 2);
    const DecimalEntry& right = dec_pop_slot(stack);
    return {dec_pop_slot(stack), right};
}

unsigned hash_bytes(const void* data, unsigned size) {
    auto* p = static_cast<const unsigned char*>(data);
    unsigned hash = 2166136261u;
    for (unsigned i = 0; i < size && p; ++i) hash = (hash ^ p[i]) * 16777619u;
    return hash;
}

// Reported as a run-time error; when the error does not end the process (the runtime
// has already closed down) the caller gets no object.
Ufo* no_such_selection() {
    if (g_ufo_platform.runtime_error) g_ufo_platform.runtime_error(0, "SELECT of a variable that has no elements");
    return nullptr;
}

// A text kind for comparisons and the null test: a text type, or a picture whose value
// is text.
bool holds_text(Ufo& u) {
    int base = u.BaseType();
    return is_text_type(base) || (base == kTypePicture && is_text_type(u.Type()));
}

// A decimal kind, given the object's base type code.
bool holds_decimal(Ufo& u, int base) {
    return is_decimal_type(base) || (base == kTypePicture && u.Type() == kTypeDecimal);
}

// -1: the top's text as a heap block of its length (null for the empty text); false
// when the text could not be copied, the top being popped all the same.
bool pop_text_block(ValueStack& stack, char** block, uint32_t* length) {
    need_entries(stack, 1);
    StackEntry& top = peek(stack, 0);
    make_plain_string(top);
    const uint32_t wanted = top.length;
    *block = pop_block(stack, length);
    return *block || wanted == 0;
}

void convert_oem(char* text, unsigned length, bool to_ansi) {
    void (*convert)(char*, unsigned) = to_ansi ? g_ufo_platform.oem_to_ansi : g_ufo_platform.ansi_to_oem;
    if (convert && text && length) convert(text, length);
}

}  // namespace

// --- defaults of the interface

void Ufo::Assign(long value) {
    push_long(values(), static_cast<int32_t>(value));
    Pop();
}
void Ufo::Assign(double value) {
    push_real(values(), value);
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

int Ufo::Distincts(const Ufo& other) {
    Ufo& b = mutable_of(other);
    int ta = BaseType(), tb = b.BaseType();
    if (holds_text(*this) || holds_text(b)) {
        Push();
        b.Push();
        return pop_compare(values());
    }
    if (is_integer_type(ta) && is_integer_type(tb)) {
        int32_t x = static_cast<int32_t>(Long()), y = static_cast<int32_t>(b.Long());
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (holds_decimal(*this, ta) || holds_decimal(b, tb)) {
        DPush();
        b.DPush();
        DecimalOperands op = pop_two_decimals(decimals());
        return dec_compare(op.left, op.right);
    }
    return real_distinct(Real(), b.Real());
}

int Ufo::Distincts(long value) {
    if (is_integer_type(BaseType())) {
        int32_t x = static_cast<int32_t>(Long()), y = static_cast<int32_t>(value);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    Ufo* other = make_value_ufo_long(value);
    if (!other) return real_distinct(Real(), static_cast<double>(static_cast<int32_t>(value)));
    int result = Distincts(*other);
    release_ufo(other);
    return result;
}

void Ufo::ToMem(vmem*) {}
void Ufo::FromMem(vmem*) {}
void Ufo::OldFromMem(vmem*) {}

void Ufo::DPop() {
    const DecimalEntry& value = dec_pop_slot(decimals());
    push_decimal(values(), value);
    Pop();
}
void Ufo::DPush() {
    Push();
    DecimalEntry value;
    pop_decimal(values(), value);
    dec_push_slot(decimals()) = value;
}
double Ufo::Real() {
    Push();
    return pop_real(values());
}
long Ufo::Long() {
    Push();
    return pop_long(values());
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
        return pop_decimal_value_ufo();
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
        ValueStack& stack = values();
        Push();
        upper_entry(peek(stack, 0));
        b.Push();
        upper_entry(peek(stack, 0));
        return pop_compare(stack);
    }
    return Distincts(other);
}

bool Ufo::Cleared() { return Null(); }
bool Ufo::Null() {
    if (holds_text(*this)) {
        Push();
        return !pop_truth(values());
    }
    return real_distinct(Real(), 0.0) == 0;
}
void Ufo::OEMANSITRANS() {}
void Ufo::ANSIOEMTRANS() {}
void Ufo::Bind() {}

void Ufo::Add(const Ufo& other) {
    Ufo& b = mutable_of(other);
    if (is_integer_type(BaseType()) && is_integer_type(b.BaseType())) {
        Assign(as_long(int64_t{static_cast<int32_t>(Long())} + static_cast<int32_t>(b.Long())));
    } else if (is_decimal_type(BaseType())) {
        DPush();
        b.DPush();
        DecimalStack& stack = decimals();
        const DecimalEntry& right = dec_pop_slot(stack);
        dec_add(dec_peek_slot(stack, 0), right);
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
        if (divisor != 0) Assign(as_long(int64_t{static_cast<int32_t>(Long())} / divisor));
    } else if (is_decimal_type(BaseType())) {
        DPush();
        b.DPush();
        DecimalStack& stack = decimals();
        const DecimalEntry& right = dec_pop_slot(stack);
        dec_div(dec_peek_slot(stack, 0), right);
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
    void Push() override { push_borrowed(values(), address_, size_); }
    void Pop() override { pop_to_string(values(), address_, size_); }
    void Clear(char how) override { store_string(address_, static_cast<int32_t>(size_), nullptr, how); }
    Ufo* Select(unsigned index) override {
        if (index < 1 || index > size_) return nullptr;
        return create<StringUfo>(address_ + index - 1, 1u, flags_);
    }
    Ufo* Select(unsigned first, unsigned last) override {
        if (first < 1 || last < first || last > size_) return nullptr;
        return create<StringUfo>(address_ + first - 1, last - first + 1, flags_);
    }
    void OEMANSITRANS() override { convert_oem(address_, size_, true); }
    void ANSIOEMTRANS() override { convert_oem(address_, size_, false); }

protected:
    int type_;
};

class CstringUfo final : public StringUfo {
public:
    CstringUfo(void* address, unsigned size, int flags) : StringUfo(address, size, flags, kTypeCstring) {}
    void Push() override { push_borrowed(values(), address_, length()); }
    void Pop() override { pop_to_cstring(values(), address_, size_); }
    void Clear(char how) override { store_cstring(address_, static_cast<int32_t>(size_), nullptr, how); }
    void OEMANSITRANS() override { convert_oem(address_, length(), true); }
    void ANSIOEMTRANS() override { convert_oem(address_, length(), false); }

private:
    // Up to the NUL, never past the declared size.
    unsigned length() const {
        unsigned n = 0;
        while (n < size_ && address_[n]) ++n;
        return n;
    }
};

class PstringUfo final : public StringUfo {
public:
    PstringUfo(void* address, unsigned size, int flags) : StringUfo(address, size, flags, kTypePstring) {}
    void Push() override { push_borrowed(values(), size_ ? address_ + 1 : nullptr, length()); }
    void Pop() override { pop_to_pstring(values(), reinterpret_cast<unsigned char*>(address_), size_); }
    void Clear(char how) override { store_pstring(address_, static_cast<int32_t>(size_), nullptr, how); }
    void OEMANSITRANS() override { convert_oem(address_ + 1, length(), true); }
    void ANSIOEMTRANS() override { convert_oem(address_ + 1, length(), false); }

private:
    // The length byte, limited to the declared size: a damaged byte must not carry a
    // read or a conversion past the variable.
    unsigned length() const {
        if (size_ == 0) return 0;
        unsigned n = static_cast<unsigned char>(address_[0]);
        return n > size_ - 1 ? size_ - 1 : n;
    }
};

class AStringUfo final : public VarUfo {
public:
    AStringUfo(void* address, int flags) : VarUfo(address, sizeof(AString), flags) {}
    int Type() override { return kTypeAstring; }
    void Push() override { push_atom(values(), atom()); }
    void Pop() override { set(pop_atom(values())); }
    void Clear(char) override { set(nullptr); }

private:
    // Copied, not referenced: in a packed record the field need not be aligned.
    AString atom() const {
        AString a;
        std::memcpy(&a, address_, sizeof a);
        return a;
    }
    void set(AString a) { std::memcpy(address_, &a, sizeof a); }
};

// A string reference: the variable holds the referenced string's address and length.
class RefUfo final : public VarUfo {
public:
    RefUfo(void* address, int type, int flags) : VarUfo(address, sizeof(TextReference), flags), type_(type) {}
    int Type() override { return type_; }
    void Push() override {
        const TextReference r = ref();
        push_borrowed(values(), r.text, r.length);
    }
    void Pop() override {
        const TextReference r = ref();
        pop_to_string(values(), r.text, r.length);
    }
    void Clear(char how) override {
        const TextReference r = ref();
        store_string(r.text, static_cast<int32_t>(r.length), nullptr, how);
    }
    void* Address() override { return ref().text; }
    unsigned Size() override { return ref().length; }
    // The reference variable is made to refer to the given text.
    void Refer(char* text, unsigned length) {
        const TextReference r = {text, length};
        std::memcpy(address_, &r, sizeof r);
    }

private:
    // Copied, not referenced: in a packed record the field need not be aligned.
    TextReference ref() const {
        TextReference r;
        std::memcpy(&r, address_, sizeof r);
        return r;
    }
    int type_;
};

// --- integer kinds: the value is kept as the low-order bytes of a 32-bit integer

template <class Stored, int kType, int32_t kMin, int32_t kMax>
class IntegerUfo final : public VarUfo {
public:
    IntegerUfo(void* address, int flags) : VarUfo(address, sizeof(Stored), flags) {}
    int Type() override { return kType; }
    void Push() override { push_long(values(), static_cast<int32_t>(Long())); }
    void Pop() override { store(pop_long(values())); }
    long Long() override {
        Stored value;
        std::memcpy(&value, address_, sizeof value);
        return static_cast<long>(value);
    }
    double Real() override { return static_cast<double>(Long()); }
    void Assign(long value) override { store(static_cast<int32_t>(value)); }
    void Assign(double value) override { store(truncated(value)); }
    void Assign(const Ufo& source) override {
        Ufo& from = const_cast<Ufo&>(source);
        if (is_integer_type(from.BaseType())) store(static_cast<int32_t>(from.Long()));
        else Ufo::Assign(source);
    }
    void Clear(char how) override { store(how > 0 ? kMax : (how < 0 ? kMin : 0)); }
    void DPush() override { dec_from_long(dec_push_slot(decimals()), static_cast<int32_t>(Long())); }
    void DPop() override { store(dec_to_long(dec_pop_slot(decimals()))); }

private:
    void store(int32_t value) {
        Stored stored = static_cast<Stored>(value);
        std::memcpy(address_, &stored, sizeof stored);
    }
};

using ByteUfo = IntegerUfo<uint8_t, kTypeByte, 0, 255>;
using ShortUfo = IntegerUfo<int16_t, kTypeShort, -32768, 32767>;
using UshortUfo = IntegerUfo<uint16_t, kTypeUshort, 0, 65535>;
using DateUfo = IntegerUfo<int32_t, kTypeDate, INT32_MIN, INT32_MAX>;
using TimeUfo = IntegerUfo<int32_t, kTypeTime, INT32_MIN, INT32_MAX>;
using LongUfo = IntegerUfo<int32_t, kTypeLong, INT32_MIN, INT32_MAX>;

// An unsigned LONG goes through the decimal stack.
class UlongUfo final : public VarUfo {
public:
    UlongUfo(void* address, int flags) : VarUfo(address, 4, flags) {}
    int Type() override { return kTypeUlong; }
    void DPush() override { dec_from_ulong(dec_push_slot(decimals()), value()); }
    void DPop() override { set(dec_to_ulong(dec_pop_slot(decimals()))); }
    void Push() override {
        DecimalEntry number;
        dec_from_ulong(number, value());
        push_decimal(values(), number);
    }
    void Pop() override {
        DecimalEntry number;
        pop_decimal(values(), number);
        set(dec_to_ulong(number));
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

class FloatingUfo final : public VarUfo {
public:
    FloatingUfo(void* address, int type, int flags) : VarUfo(address, type_size(type), flags), type_(type) {}
    int Type() override { return type_; }
    void Push() override { push_real(values(), Real()); }
    void Pop() override { Assign(pop_real(values())); }
    void DPush() override { dec_from_real(dec_push_slot(decimals()), Real()); }
    void DPop() override { Assign(dec_to_real(dec_pop_slot(decimals()))); }
    long Long() override { return truncated(Real()); }
    double Real() override {
        switch (type_) {
        case kTypeReal: { double v; std::memcpy(&v, address_, 8); return v; }
        case kTypeSreal: { float v; std::memcpy(&v, address_, 4); return v; }
        default: return load_bfloat(address_, static_cast<int>(size_));
        }
    }
    void Assign(long value) override { Assign(static_cast<double>(static_cast<int32_t>(value))); }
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
    void DPush() override { load(dec_push_slot(decimals())); }
    void DPop() override { store(dec_pop_slot(decimals())); }
    void Push() override {
        DecimalEntry value;
        load(value);
        push_decimal(values(), value);
    }
    void Pop() override {
        DecimalEntry value;
        pop_decimal(values(), value);
        store(value);
    }
    void Assign(long value) override {
        DecimalEntry number;
        dec_from_long(number, static_cast<int32_t>(value));
        store(number);
    }
    void Assign(double value) override {
        DecimalEntry number;
        dec_from_real(number, value);
        store(number);
    }
    long Long() override {
        DecimalEntry value;
        load(value);
        return dec_to_long(value);
    }
    double Real() override {
        DecimalEntry value;
        load(value);
        return dec_to_real(value);
    }
    void Clear(char how) override { dec_clear_field(address_, static_cast<int32_t>(size_), Type(), how); }

private:
    void load(DecimalEntry& value) {
        if (packed_) dec_load_pdecimal(value, address_, static_cast<int32_t>(size_), places_);
        else dec_load_decimal(value, address_, static_cast<int32_t>(size_), places_);
    }
    void store(const DecimalEntry& value) {
        if (packed_) dec_store_pdecimal(value, address_, static_cast<int32_t>(size_), places_);
        else dec_store_decimal(value, address_, static_cast<int32_t>(size_), places_);
    }
    bool packed_;
};

// --- free-standing values

// Holds a LONG or a REAL.
class ValueUfo : public Ufo {
public:
    explicit ValueUfo(long value) : type_(kTypeLong), long_(static_cast<int32_t>(value)) {}
    explicit ValueUfo(double value) : type_(kTypeReal), real_(value) {}
    int Type() override { return type_; }
    void Push() override {
        if (type_ == kTypeLong) push_long(values(), long_);
        else push_real(values(), real_);
    }
    void Pop() override {
        if (type_ == kTypeLong) long_ = pop_long(values());
        else real_ = pop_real(values());
    }
    long Long() override { return type_ == kTypeLong ? long_ : truncated(real_); }
    double Real() override { return type_ == kTypeLong ? static_cast<double>(long_) : real_; }
    void Assign(long value) override {
        if (type_ == kTypeLong) long_ = static_cast<int32_t>(value);
        else real_ = static_cast<double>(static_cast<int32_t>(value));
    }
    void Assign(double value) override {
        if (type_ == kTypeLong) long_ = truncated(value);
        else real_ = value;
    }
    // As a variable of the type clears: zero, or the type's highest or lowest value.
    void Clear(char how) override {
        long_ = how > 0 ? INT32_MAX : (how < 0 ? INT32_MIN : 0);
        real_ = how > 0 ? DBL_MAX : (how < 0 ? -DBL_MAX : 0.0);
    }
    void* Address() override { return type_ == kTypeLong ? static_cast<void*>(&long_) : static_cast<void*>(&real_); }
    unsigned Size() override { return type_ == kTypeLong ? 4 : 8; }

private:
    int type_;
    int32_t long_ = 0;
    double real_ = 0.0;
};

// Holds an owned copy of a text: a string value, or (kind kTypeDecimal) a decimal held
// as its text, which still compares, adds and converts as a decimal.
class StrValueUfo final : public Ufo {
public:
    // Takes over the block (length bytes).
    StrValueUfo(char* block, unsigned length, int type) : type_(type), text_(block), length_(block ? length : 0) {}
    int Type() override { return type_; }
    Ufo* AClone(char) override { return make_value_ufo_text(text_, length_, type_); }
    void Push() override { push_borrowed(values(), text_, length_); }
    // A text that cannot be kept leaves the value as it was.
    void Pop() override {
        char* block;
        uint32_t length;
        if (pop_text_block(values(), &block, &length)) replace(block, length);
    }
    // A text clears as a STRING of its length does. A decimal clears to 0, or to the
    // highest or lowest value the decimal stack holds: nines in all 32 integer and 32
    // fraction places.
    void Clear(char how) override {
        if (type_ != kTypeDecimal) {
            store_string(text_, static_cast<int32_t>(length_), nullptr, how);
            return;
        }
        static const char kLowest[] = "-99999999999999999999999999999999.99999999999999999999999999999999";
        const char* text = how < 0 ? kLowest : (how > 0 ? kLowest + 1 : "0");
        const unsigned length = static_cast<unsigned>(std::strlen(text));
        if (char* block = static_cast<char*>(allocate_copy(text, length))) replace(block, length);
    }
    void Free() override { replace(nullptr, 0); }
    void* Address() override { return text_; }
    unsigned Size() override { return length_; }

private:
    void replace(char* block, unsigned length) {
        release(text_);
        text_ = block;
        length_ = block ? length : 0;
    }
    int type_;
    char* text_;
    unsigned length_;
};

class ComputedUfo final : public Ufo {
public:
    explicit ComputedUfo(void* expression) : expression_(expression) {}
    int Type() override { return kTypeString; }
    void Push() override {
        if (g_evaluate_expression) g_evaluate_expression(expression_);
        else push_slot(values());
    }
    void Pop() override { release_entry(pop_slot(values())); }   // a computed value cannot be stored into

private:
    void* expression_;
};

// --- arrays and groups

// Elements are designated from 1; the element object is moved over element i for each
// whole-array operation.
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
            push_slot(values());
            return;
        }
        element_at(1)->Push();
    }
    // The popped text is held aside (no copy) and given to each element in turn.
    void Pop() override {
        ValueStack& stack = values();
        StackEntry& top = pop_slot(stack);
        make_plain_string(top);
        StackEntry held;
        move_entry(held, top);
        top.tag = 0;
        top.data = nullptr;
        top.length = 0;
        for (unsigned i = 1; i <= count_; ++i) {
            push_borrowed(stack, held.text(), held.length);
            element_at(i)->Pop();
        }
        release_entry(held);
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
        Ufo* array = element ? make_array_ufo(element, count_, flags_) : nullptr;
        if (!array) release_ufo(element);
        return array;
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
    char* element_address(unsigned index) { return address_ + (index - 1) * element_->variable_size(); }
    Ufo* element_at(unsigned index) {
        element_->SetAddress(element_address(index));
        return element_;
    }
    VarUfo* element_;
    unsigned count_;
};

class GroupUfo final : public StringUfo {
public:
    GroupUfo(void* address, const GroupLayout* descriptor, int flags)
        : StringUfo(address, descriptor ? descriptor->size : 0, flags, kTypeGroup), descriptor_(descriptor) {}
    const GroupLayout* descriptor() const { return descriptor_; }
    void Clear(char how) override { clear_group(address_, descriptor_, how); }
    Ufo* AClone(char flag) override {
        return flag ? make_group_ufo(address_, descriptor_, flags_) : Ufo::AClone(flag);
    }

private:
    const GroupLayout* descriptor_;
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
        push_copy(values(), plain, static_cast<uint32_t>(length));
    }
    // Formats the popped text straight from the entry: nothing is copied.
    void Pop() override {
        StackEntry& top = pop_slot(values());
        make_plain_string(top);
        picture_.StoreText(address_, size_, top.text(), top.length);
        release_entry(top);
    }
    void Clear(char) override { picture_.StoreLong(address_, size_, 0); }

private:
    bool has_source_;
    char source_[PicDesc::kMaxCells + 2];
    PicDesc picture_;
};

// CLEAR of one variable (how: 0, 1 highest, -1 lowest); false for an unknown type.
bool clear_variable(int type, void* address, unsigned size, int places, int how) {
    Ufo* object = make_ufo(type, address, size, places, 0);
    if (!object) return false;
    object->Clear(static_cast<char>(how < 0 ? -1 : (how > 0 ? 1 : 0)));
    release_ufo(object);
    return true;
}

// Case does not count in field names, by the runtime's case table.
bool same_name(const char* a, const char* b) {
    const LocaleTables& tables = process_locale();
    for (;; ++a, ++b) {
        unsigned char x = upper_char(tables, static_cast<unsigned char>(*a));
        unsigned char y = upper_char(tables, static_cast<unsigned char>(*b));
        if (x != y) return false;
        if (!x) return true;
    }
}

// The object for one element of a field (or the whole field when it is no array).
Ufo* field_element(char* base, const FieldLayout& field) {
    if (field.type == kTypeGroup) return make_group_ufo(base, field.group, 0);
    return make_ufo(field.type, base, field.size, field.places, 0);
}

// The object for a whole field: an array object over its elements when it has several.
Ufo* field_object(char* base, const FieldLayout& field) {
    Ufo* element = field_element(base, field);
    if (!element || field.elements <= 1) return element;
    Ufo* array = make_array_ufo(element, field.elements, 0);
    if (!array) release_ufo(element);
    return array;
}

}  // namespace

// --- makers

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
    case kTypeAstring: return create<AStringUfo>(address, flags);
    case kTypeBstring: case kTypeVariant:
        return g_ufo_platform.make_ole_ufo ? g_ufo_platform.make_ole_ufo(type, address, flags) : nullptr;
    default: return nullptr;
    }
}

Ufo* make_value_ufo_long(long value) { return create<ValueUfo>(value); }
Ufo* make_value_ufo_real(double value) { return create<ValueUfo>(value); }

Ufo* make_value_ufo_text(const char* text, unsigned length, int type) {
    char* block = length ? static_cast<char*>(allocate_copy(text, length)) : nullptr;
    if (length && !block) return nullptr;
    Ufo* object = create<StrValueUfo>(block, length, type);
    if (!object) release(block);
    return object;
}

Ufo* pop_value_ufo(int type) {
    char* block;
    uint32_t length;
    if (!pop_text_block(values(), &block, &length)) return nullptr;
    Ufo* object = create<StrValueUfo>(block, length, type);
    if (!object) release(block);
    return object;
}

Ufo* pop_decimal_value_ufo() {
    char text[kDecMaxText];
    int length = dec_to_text(dec_pop_slot(decimals()), text, sizeof text);
    return make_value_ufo_text(text, static_cast<unsigned>(length), kTypeDecimal);
}

Ufo* make_group_ufo(void* address, const GroupLayout* descriptor, int flags) {
    return create<GroupUfo>(address, descriptor, flags);
}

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

void release_ufo(Ufo* object) {
    if (!object) return;
    object->Free();
    release(object);
}

// --- operations on objects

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

void deep_assign(Ufo& to, Ufo& from) {
    const unsigned to_count = to.Max(), from_count = from.Max();
    if (to_count || from_count) {
        const unsigned n = to_count && from_count ? (to_count < from_count ? to_count : from_count)
                                                   : (to_count ? to_count : 1);
        for (unsigned i = 1; i <= n; ++i) {
            Ufo* a = to_count ? to.Designate(i) : &to;
            Ufo* b = from_count ? from.Designate(i) : &from;
            if (a && b) deep_assign(*a, *b);
            if (a != &to) release_ufo(a);
            if (b != &from) release_ufo(b);
        }
        return;
    }
    const GroupLayout* to_group = group_descriptor_of(&to);
    const GroupLayout* from_group = group_descriptor_of(&from);
    if (!to_group || !from_group) {
        to.Assign(from);
        return;
    }
    char* to_base = static_cast<char*>(to.Address());
    char* from_base = static_cast<char*>(from.Address());
    for (uint32_t i = 0; i < to_group->field_count; ++i) {
        const FieldLayout& t = to_group->fields[i];
        if (!t.name || !*t.name || (t.flags & kFieldOver)) continue;
        for (uint32_t j = 0; j < from_group->field_count; ++j) {
            const FieldLayout& f = from_group->fields[j];
            if (!f.name || !same_name(t.name, f.name)) continue;
            Ufo* a = field_object(to_base + t.offset, t);
            Ufo* b = field_object(from_base + f.offset, f);
            if (a && b) deep_assign(*a, *b);
            release_ufo(a);
            release_ufo(b);
            break;
        }
    }
}

int compare_ufos(Ufo* a, Ufo* b, bool without_case) {
    if (a && b) return without_case ? a->DistinctU(*b) : a->Distincts(*b);
    ValueStack& stack = values();
    if (a) a->Push();
    else push_slot(stack);
    if (b) b->Push();
    else push_slot(stack);
    return pop_compare(stack);
}

// --- GROUPs

// By the object's class, not its type code: an array of groups reports its element's
// type too.
const GroupLayout* group_descriptor_of(Ufo* object) {
    auto* group = dynamic_cast<GroupUfo*>(object);
    return group ? group->descriptor() : nullptr;
}

const FieldLayout* group_field(const GroupLayout* descriptor, int index) {
    if (!descriptor || index < 0 || static_cast<uint32_t>(index) >= descriptor->field_count) return nullptr;
    return &descriptor->fields[index];
}

Ufo* group_field_ufo(void* group, const GroupLayout* descriptor, int index) {
    const FieldLayout* field = group_field(descriptor, index);
    if (!field || !group) return nullptr;
    return field_object(static_cast<char*>(group) + field->offset, *field);
}

void clear_group(void* group, const GroupLayout* descriptor, int how) {
    if (!group || !descriptor) return;
    char* base = static_cast<char*>(group);
    for (uint32_t i = 0; i < descriptor->field_count; ++i) {
        const FieldLayout& field = descriptor->fields[i];
        if (field.flags & kFieldOver) continue;
        uint32_t count = field.elements > 1 ? field.elements : 1;
        for (uint32_t e = 0; e < count; ++e) {
            char* address = base + field.offset + e * field.size;
            if (field.type == kTypeGroup) clear_group(address, field.group, how);
            else clear_variable(field.type, address, field.size, field.places, how);
        }
    }
}

bool clear_typed(void* address, int type, int how) {
    return clear_variable(type, address, static_cast<unsigned>(type_size(type)), 0, how);
}

}  // namespace t60
