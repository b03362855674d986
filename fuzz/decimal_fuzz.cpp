// decimal_fuzz.cpp - the decimal engine on any operands: no crash, no undefined
// behaviour, and every result an entry of the documented shape.
//
// Input: byte 0 the operation, byte 1 a DECIMAL/PDECIMAL field size, byte 2 its places,
// byte 3 a small exponent; then either two 68-byte entries as compiled code might hand
// them over (operation bit 7 set), or two texts split at the first '|'.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_convert.h"
#include "values/decimal/decimal_memory.h"
#include "values/decimal/decimal_text.h"
#include "values/decimal/case_runner.h"

using namespace t60;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The engine's invariant: normalised and clean (digits outside low..high are 0).
void check_shape(const DecimalEntry& e) { check(dectest::invariant_fault(e).empty()); }

void check_same(const DecimalEntry& a, const DecimalEntry& b) { check(std::memcmp(&a, &b, sizeof a) == 0); }

// The plain text reads back as the same value.
void check_text(const DecimalEntry& e) {
    char text[kDecMaxText];
    int length = dec_to_text(e, text, kDecMaxText);
    check(length > 0);
    DecimalEntry back;
    dec_parse_text(back, text, size_t(length));
    check_shape(back);
    check(dec_compare(back, e) == 0);
}

// A value stored in a field of the given shape, loaded and stored again, gives the same
// bytes; the field is a heap block of its exact size. The one exception: a negative
// value whose digits all lie above the field keeps its sign over zero digits, which
// loads as zero and is stored again as a positive zero.
void check_fields(const DecimalEntry& e, int size, int places) {
    for (int packed = 0; packed < 2; ++packed) {
        std::vector<uint8_t> field(static_cast<size_t>(size)), again(static_cast<size_t>(size));
        auto store = packed ? dec_store_pdecimal : dec_store_decimal;
        auto load = packed ? dec_load_pdecimal : dec_load_decimal;
        store(e, field.data(), size, places);
        DecimalEntry loaded;
        load(loaded, field.data(), size, places);
        check_shape(loaded);
        store(loaded, again.data(), size, places);
        check(field == again || (loaded.sign == 0 && e.sign < 0));
    }
}

void read_operand(DecimalEntry& e, const uint8_t* data, size_t size, bool raw) {
    if (raw) {
        DecimalEntry held;
        std::memset(&held, 0, sizeof held);
        std::memcpy(&held, data, size < sizeof held ? size : sizeof held);
        dec_import(e, held);
    } else {
        std::vector<char> text(data, data + size);   // exactly its size
        dec_parse_text(e, text.data(), text.size());
    }
    check_shape(e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int operation = data[0] & 0x0F;
    const bool raw = data[0] & 0x80;
    const int field_size = 1 + data[1] % 20;
    const int places = data[2] % 40;
    const int exponent = int(int8_t(data[3])) % 8;
    data += 4;
    size -= 4;
    size_t split = raw ? (size < sizeof(DecimalEntry) ? size : sizeof(DecimalEntry)) : 0;
    if (!raw) {
        const void* bar = std::memchr(data, '|', size);
        split = bar ? size_t(static_cast<const uint8_t*>(bar) - data) : size;
    }
    DecimalEntry a, b;
    read_operand(a, data, split, raw);
    size_t rest = raw ? split : (split < size ? split + 1 : size);
    read_operand(b, data + rest, size - rest, raw);

    DecimalEntry r = a, s = b;
    switch (operation) {
    case 0:
        dec_add(r, b);
        dec_add(s, a);
        check_same(r, s);
        break;
    case 1:
        dec_add(r, b, true);
        break;
    case 2: {
        dec_mul(r, b);
        dec_mul(s, a);
        check_same(r, s);
        break;
    }
    case 3:
        dec_div(r, b);
        break;
    case 4:
        dec_power(r, exponent);
        break;
    case 5:
        dec_round_at(r, places % kDecDigits);
        break;
    case 6:
        dec_round_unit(r, b);
        break;
    case 7:
        dec_int(r);
        break;
    case 8:
        check(dec_compare(a, b) == -dec_compare(b, a));
        break;
    case 9:
        dec_from_real(r, dec_to_real(a));
        break;
    default:
        dec_from_long(r, dec_to_long(a));
        check(dec_to_long(r) == dec_to_long(a));
        break;
    }
    check_shape(r);
    check_text(r);
    check_fields(r, field_size, places);
    return 0;
}
