// typed_variables.h - Ufo: a variable (or a free-standing value) whose type is known
// only at run time, with one virtual interface for pushing, popping, converting,
// comparing and clearing it.
#pragma once
#include <cstdint>

struct GroupDescriptor;

namespace t60 {

class PicDesc;
struct vmem;   // the memory stream of ToMem / FromMem

// Type codes of the language's data types.
enum TypeCode : int {
    kTypeByte = 1, kTypeShort = 2, kTypeUshort = 3, kTypeDate = 4, kTypeTime = 5,
    kTypeLong = 6, kTypeUlong = 7, kTypeSreal = 8, kTypeReal = 9, kTypeDecimal = 10,
    kTypePdecimal = 11, kTypeBfloat4 = 13, kTypeBfloat8 = 14, kTypeRef = 15,
    kTypeGroup = 16, kTypeString = 18, kTypeCstring = 19, kTypePstring = 20,
    kTypeString2 = 22, kTypePicture = 29, kTypeRef2 = 31, kTypeBstring = 42,
    kTypeAstring = 43, kTypeVariant = 45,
};

// The virtual interface, in the slot order compiled code and other libraries call it
// by. No virtual destructor: it would take slots. Objects are released with Free and
// then deleted as raw storage (release_ufo).
class Ufo {
public:
    virtual void Assign(long value);                        // 0
    virtual void Assign(double value);                      // 1
    virtual void Assign(const Ufo& source);                 // 2
    virtual int Distincts(const Ufo& other);                // 3
    virtual int Distincts(long value);                      // 4
    virtual int Type() = 0;                                 // 5
    virtual void ToMem(vmem* stream);                       // 6
    virtual void FromMem(vmem* stream);                     // 7
    virtual void OldFromMem(vmem* stream);                  // 8
    virtual void Pop() = 0;                                 // 9
    virtual void Push() = 0;                                // 10
    virtual void DPop();                                    // 11
    virtual void DPush();                                   // 12
    virtual double Real();                                  // 13
    virtual long Long();                                    // 14
    virtual void Free();                                    // 15
    virtual void Clear(char how);                           // 16
    virtual void* Address();                               // 17
    virtual Ufo* AClone(char flag);                         // 18
    virtual Ufo* Select(unsigned index);                    // 19
    virtual Ufo* Select(unsigned first, unsigned last);     // 20
    virtual Ufo* Designate(unsigned index);                 // 21
    virtual unsigned Max();                                 // 22
    virtual unsigned Size();                                // 23
    virtual int BaseType();                                 // 24
    virtual int DistinctU(const Ufo& other);                // 25
    virtual bool Cleared();                                 // 26
    virtual bool Null();                                    // 27
    virtual void OEMANSITRANS();                            // 28
    virtual void ANSIOEMTRANS();                            // 29
    virtual void Bind();                                    // 30
    virtual void Add(const Ufo& other);                     // 31
    virtual void Divide(const Ufo& other);                  // 32
    virtual unsigned Hash();                                // 33

protected:
    ~Ufo() = default;
};

// A variable in memory: address, flags and declared size. Never owns the variable.
class VarUfo : public Ufo {
public:
    VarUfo(void* address, unsigned size, int flags) : address_(static_cast<char*>(address)), size_(size), flags_(flags) {}
    void* Address() override { return address_; }
    unsigned Size() override { return size_; }
    // A non-zero flag makes an object of the same kind over the same variable; 0 a
    // free-standing copy of the value.
    Ufo* AClone(char flag) override;
    virtual void SetAddress(char* address) { address_ = address; }   // 34
    // The variable itself: for a string reference the reference, where Address and Size
    // give the text it refers to.
    char* variable() const { return address_; }
    unsigned variable_size() const { return size_; }

protected:
    ~VarUfo() = default;
    char* address_;
    unsigned size_;
    int flags_;
    int places_ = 0;
};

// Comparison classes of base type codes.
bool is_text_type(int type);
bool is_integer_type(int type);
bool is_decimal_type(int type);

// The REAL comparison: values that differ only in the last few bits of the mantissa
// compare equal; otherwise the sign of the difference.
int real_distinct(double a, double b);

// Objects of the family (null for an unknown type code, without reporting).
Ufo* make_ufo(int type, void* address, unsigned size, int places, int flags);
Ufo* make_value_ufo_long(long value);
Ufo* make_value_ufo_real(double value);
// A StrValueUfo: a text, or (type DECIMAL) a decimal held as its text.
Ufo* make_value_ufo_text(const char* text, unsigned length, int type = kTypeString);
// A StrValueUfo holding the popped value-stack top.
Ufo* pop_value_ufo(int type);
Ufo* make_group_ufo(void* address, const GroupDescriptor* descriptor, int flags);
Ufo* make_array_ufo(Ufo* element, unsigned count, int flags);
Ufo* make_picture_ufo(const char* picture, void* address);
void release_ufo(Ufo* object);
// Reference assignment: points the destination at the source's variable (a string
// reference refers to the source's text). False when the destination cannot refer to it.
bool assign_reference(Ufo* destination, Ufo* source);
// The descriptor of a GROUP object, or null for any other object.
const ::GroupDescriptor* group_descriptor_of(Ufo* object);

// A computed value: an expression of the evaluator, read afresh each time. The
// evaluator installs how an expression is evaluated (it pushes its value).
extern void (*g_evaluate_expression)(void* expression);
Ufo* make_computed_ufo(void* expression);

}  // namespace t60
