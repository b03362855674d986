// typed_variables_fuzz.cpp - typed-variable objects over any memory contents, driven by
// any sequence of operations: no read or write outside the variable (a heap block of
// exactly the object's size), no undefined behaviour, and every operation leaving both
// stacks as deep as it found them. The string operations on stack entries run on the
// texts the objects push, from whatever storage those texts are in.
//
// Input: byte 0 the kind (an index into kKinds), byte 1 the declared size, byte 2 the
// places, byte 3 the number of array elements (0: no array), byte 4 the number of
// operation bytes that follow; after them the variable's memory (as far as it reaches,
// zeros beyond), and the rest is a text that operations push and that a picture kind
// takes its picture from.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/allocator.h"
#include "values/decimal/decimal_convert.h"
#include "values/decimal/decimal_stack.h"
#include "values/stack/value_stack.h"
#include "values/strings/atoms.h"
#include "values/strings/string_entries.h"
#include "values/typed_variables/typed_variables.h"

using namespace t60;

namespace {

ValueStack g_values;
DecimalStack g_decimals;

void check(bool condition) {
    if (!condition) std::abort();
}

// Touches every byte it is given, so that a length past the variable is caught.
void touch(char* text, unsigned length) {
    for (unsigned i = 0; i < length; ++i) text[i] = static_cast<char>(text[i] ^ 0x20);
}

const int kKinds[] = {kTypeByte,   kTypeShort,   kTypeUshort,  kTypeDate,    kTypeTime,    kTypeLong,
                      kTypeUlong,  kTypeSreal,   kTypeReal,    kTypeDecimal, kTypePdecimal, kTypeBfloat4,
                      kTypeBfloat8, kTypeString, kTypeCstring, kTypePstring, kTypeString2, kTypeAstring,
                      kTypeRef,    kTypePicture};

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
};

// Pushes part of the text from one of the three storages an entry may hold it in.
void push_text(const std::vector<char>& text, uint8_t how) {
    const uint32_t wanted = how & 0x3F;
    const uint32_t length = static_cast<uint32_t>(wanted < text.size() ? wanted : text.size());
    switch (how >> 6) {
    case 0: push_borrowed(g_values, text.data(), length); break;
    case 1: push_copy(g_values, text.data(), length); break;
    default: push_owned(g_values, static_cast<char*>(allocate_copy(text.data(), length)), length); break;
    }
}

void pop_and_drop() { release_entry(pop_slot(g_values)); }

// One operation on the object; both stacks end as deep as they were.
void run(Ufo& u, uint8_t op, uint8_t arg, const std::vector<char>& text) {
    const uint32_t values = g_values.depth, decimals = g_decimals.depth;
    switch (op % 18) {
    case 0: u.Push(); pop_and_drop(); break;
    case 1: u.Long(); break;
    case 2: u.Real(); break;
    case 3: u.Clear(static_cast<char>(static_cast<int>(arg % 3) - 1)); break;
    case 4: push_text(text, arg); u.Pop(); break;
    case 5: u.Null(); break;
    case 6: {
        const unsigned length = arg % 8u < text.size() ? arg % 8u : static_cast<unsigned>(text.size());
        Ufo* other = arg & 1 ? make_value_ufo_long(static_cast<int8_t>(arg)) : make_value_ufo_text(text.data(), length);
        if (other) {
            compare_ufos(&u, other, arg & 2);
            compare_ufos(other, &u, arg & 4);
            release_ufo(other);
        }
        break;
    }
    case 7: u.Distincts(static_cast<long>(static_cast<int8_t>(arg))); break;
    case 8: release_ufo(u.AClone(static_cast<char>(arg & 1))); break;
    case 9: if (is_text_type(u.Type()) && u.Max() == 0) release_ufo(u.Select(arg % 12)); break;
    case 10: if (is_text_type(u.Type()) && u.Max() == 0) release_ufo(u.Select(arg % 6, arg / 16)); break;
    case 11: {
        Ufo* other = make_value_ufo_long(static_cast<int8_t>(arg));
        if (other) {
            if (arg & 1) u.Add(*other);
            else u.Divide(*other);
            release_ufo(other);
        }
        break;
    }
    case 12: u.DPush(); u.DPop(); break;
    case 13: u.DPush(); dec_pop_slot(g_decimals); break;
    case 14: u.OEMANSITRANS(); u.ANSIOEMTRANS(); break;
    case 15: u.Hash(); u.Size(); u.Address(); break;
    case 16: release_ufo(u.Designate(arg % 5)); break;
    default: {
        // The string operations on the pushed text, from its storage.
        u.Push();
        StackEntry& e = peek(g_values, 0);
        switch (arg % 7) {
        case 0: sub_entry(e, static_cast<int8_t>(arg) / 4, static_cast<int8_t>(arg >> 1) / 8); break;
        case 1: clip_entry(e); break;
        case 2: align_entry(e, static_cast<Alignment>(arg % 3), static_cast<int8_t>(arg) / 3); break;
        case 3: repeat_entry(e, arg / 4); break;
        case 4: upper_entry(e); break;
        case 5: lower_entry(e); break;
        default: entry_truth(e); break;
        }
        pop_and_drop();
        break;
    }
    }
    check(g_values.depth == values && g_decimals.depth == decimals);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    init_value_stack(g_values, nullptr);
    g_decimals.init(nullptr);
    g_ufo_platform = {};
    g_ufo_platform.values = []() -> ValueStack& { return g_values; };
    g_ufo_platform.decimals = []() -> DecimalStack& { return g_decimals; };
    g_ufo_platform.oem_to_ansi = touch;
    g_ufo_platform.ansi_to_oem = touch;

    const int kind = kKinds[data[0] % (sizeof kKinds / sizeof *kKinds)];
    const unsigned declared = data[1] % 48, places = data[2] % 40, elements = data[3] % 5;
    Input ops{data + 5, size - 5 < data[4] ? size - 5 : data[4]};
    const uint8_t* rest = data + 5 + ops.size;
    const size_t rest_size = size - 5 - ops.size;
    std::vector<char> text(rest, rest + rest_size);
    text.push_back(0);   // a picture is NUL-terminated

    // The object is made first, then put over a block of exactly its size.
    char probe[64] = {};
    TextReference reference = {text.data(), static_cast<uint32_t>(text.size() - 1 < 9 ? text.size() - 1 : 9)};
    Ufo* u = kind == kTypePicture ? make_picture_ufo(text.data(), probe)
             : kind == kTypeRef   ? make_ufo(kind, &reference, 0, 0, 0)
                                  : make_ufo(kind, probe, declared, static_cast<int>(places), 0);
    if (!u) return 0;
    auto* variable = dynamic_cast<VarUfo*>(u);
    check(variable != nullptr);
    const unsigned unit = variable->variable_size();
    const unsigned count = elements ? elements : 1;
    char* memory = static_cast<char*>(std::malloc(unit * count));
    for (unsigned i = 0; i < unit * count; ++i) memory[i] = static_cast<char>(i < rest_size ? rest[i] : 0);
    if (kind == kTypeAstring) {
        for (unsigned i = 0; i < count; ++i) {
            AString atom = intern_text(text.data(), text.size() - 1 < 6 ? text.size() - 1 : 6);
            std::memcpy(memory + i * unit, &atom, sizeof atom);
        }
    }
    if (kind == kTypeRef) {
        for (unsigned i = 0; i < count; ++i) std::memcpy(memory + i * unit, &reference, sizeof reference);
    }
    variable->SetAddress(memory);
    if (elements) {
        Ufo* array = make_array_ufo(u, elements, 0);
        check(array != nullptr);
        u = array;
    }

    while (ops.at < ops.size) {
        uint8_t op = ops.next();
        run(*u, op, ops.next(), text);
    }
    release_ufo(u);
    std::free(memory);
    clear_value_stack(g_values);
    return 0;
}
