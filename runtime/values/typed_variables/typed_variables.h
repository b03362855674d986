// typed_variables.h - Ufo: a variable (or a free-standing value) whose type is known
// only at run time, with one virtual interface for pushing, popping, converting,
// comparing and clearing it.
//
// Conversions between kinds go through the thread's value and decimal stacks (push one
// way, pop the other), by the stacks' own engines, so a Ufo converts exactly as the
// corresponding statements of a program would. Objects are made in blocks of the
// runtime's allocator (kernel/allocator.h); a maker returns null when it cannot have one.
#pragma once
#include <cstdint>

namespace t60 {

class PicDesc;
struct vmem;   // the memory stream of ToMem / FromMem
struct ValueStack;
struct DecimalStack;

// Type codes of the language's data types.
enum TypeCode : int {
    kTypeByte = 1, kTypeShort = 2, kTypeUshort = 3, kTypeDate = 4, kTypeTime = 5,
    kTypeLong = 6, kTypeUlong = 7, kTypeSreal = 8, kTypeReal = 9, kTypeDecimal = 10,
    kTypePdecimal = 11, kTypeBfloat4 = 13, kTypeBfloat8 = 14, kTypeRef = 15,
    kTypeGroup = 16, kTypeString = 18, kTypeCstring = 19, kTypePstring = 20,
    kTypeString2 = 22, kTypePicture = 29, kTypeRef2 = 31, kTypeBstring = 42,
    kTypeAstring = 43, kTypeVariant = 45,
};

// The records compiled code hands over, laid out as t60runx.h declares them to programs
// (GroupField, GroupDescriptor, TextDescriptor; typed_variables_exports.cpp checks that
// the layouts agree). A GROUP's class descriptor has one field record per field in
// declaration order; a nested group is one field with its own descriptor; a field
// declared OVER another has kFieldOver set and keeps its own offset.
constexpr uint32_t kFieldOver = 1;
struct GroupLayout;
struct FieldLayout {
    const char* name;            // "" or null for none
    int32_t type;                // type code; kTypeGroup for a nested group
    uint32_t offset;             // of the field within the group
    uint32_t size;               // of one element, in bytes
    int32_t places;              // of a DECIMAL or PDECIMAL
    uint32_t elements;           // array elements; 0 or 1: not an array
    const GroupLayout* group;    // a nested group's descriptor
    uint32_t flags;              // kFieldOver
};
struct GroupLayout {
    uint32_t size;
    uint32_t field_count;
    const FieldLayout* fields;
};
// A string reference variable: the referenced text and its length.
struct TextReference {
    char* text;
    uint32_t length;
};

// The virtual interface, in the slot order compiled code and other libraries call it
// by. No virtual destructor: it would take slots. Objects are released with Free and
// their block given back (release_ufo); no class of the family leaves work to a
// destructor.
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

// The memory size of a value of the type; 0 for strings, decimals and groups, whose
// size is declared with them.
int type_size(int type);

// --- makers (the object belongs to the caller, who gives it back with release_ufo)

// The object over a variable of the type; null for an unknown type code (without
// reporting) or when no block can be had.
Ufo* make_ufo(int type, void* address, unsigned size, int places, int flags);
// Free-standing values: a LONG, a REAL, a text (or, with type kTypeDecimal, a decimal
// held as its text).
Ufo* make_value_ufo_long(long value);
Ufo* make_value_ufo_real(double value);
Ufo* make_value_ufo_text(const char* text, unsigned length, int type = kTypeString);
// -1 on the value stack: a free-standing value holding the top's text, of the given
// kind (kTypeString or kTypeDecimal). The top is popped even when no object is made.
Ufo* pop_value_ufo(int type);
// -1 on the decimal stack: a free-standing decimal value holding the top.
Ufo* pop_decimal_value_ufo();
Ufo* make_group_ufo(void* address, const GroupLayout* descriptor, int flags);
// An array of count elements of the element's kind, which it takes over. Only an object
// over a variable has memory to step through: any other is refused with null and stays
// the caller's.
Ufo* make_array_ufo(Ufo* element, unsigned count, int flags);
// A string variable seen through a picture; null for an invalid picture.
Ufo* make_picture_ufo(const char* picture, void* address);
void release_ufo(Ufo* object);

// A computed value: an expression of the evaluator, read afresh each time. The
// evaluator installs how an expression is evaluated (it pushes its value).
extern void (*g_evaluate_expression)(void* expression);
Ufo* make_computed_ufo(void* expression);

// --- operations on objects

// Reference assignment: points the destination at the source's variable (a string
// reference refers to the source's text). False when the destination cannot refer to it.
bool assign_reference(Ufo* destination, Ufo* source);
// Deep assignment: each field of a destination group takes the value of the source
// field of the same name (case does not count), arrays pair their elements, a single
// value goes into every element of an array, and an array gives its first element to a
// single destination; anything else is assigned as a whole.
void deep_assign(Ufo& destination, Ufo& source);
// The comparison of a with b (negative, 0, positive), without regard to case when asked
// and both are text kinds. A missing object takes part as the empty string.
int compare_ufos(Ufo* a, Ufo* b, bool without_case);

// --- GROUPs

// The descriptor of a GROUP object, or null for any other object.
const GroupLayout* group_descriptor_of(Ufo* object);
// Field index (from 0) of a descriptor, or null.
const FieldLayout* group_field(const GroupLayout* descriptor, int index);
// The object of field index of the group at address: an array object over its elements
// when it has several. Null for no such field.
Ufo* group_field_ufo(void* group, const GroupLayout* descriptor, int index);
// CLEAR of a group, field by field by each field's type (how: 0, 1 highest, -1 lowest).
// A field declared over another is left to the field it overlays.
void clear_group(void* group, const GroupLayout* descriptor, int how);
// CLEAR of one variable of the type; false for an unknown type code.
bool clear_typed(void* address, int type, int how);

// --- the seam: how the objects reach the calling thread's stacks, report a run-time
// error, and handle what only the platform can. The Windows build installs the
// thread's own (typed_variables_win32.cpp); the core tests install theirs.
struct UfoPlatform {
    ValueStack& (*values)();
    DecimalStack& (*decimals)();
    // Reports a run-time error; returns only when the runtime has already closed down.
    void (*runtime_error)(int code, const char* text);
    // The objects of the OLE kinds (kTypeBstring, kTypeVariant); null where none exist.
    Ufo* (*make_ole_ufo)(int type, void* address, int flags);
    // Converts length bytes in place between the OEM and the ANSI character sets; null
    // where there is no such distinction (the text is left as it is).
    void (*oem_to_ansi)(char* text, unsigned length);
    void (*ansi_to_oem)(char* text, unsigned length);
};
extern UfoPlatform g_ufo_platform;

}  // namespace t60
