// picture_fuzz.cpp - compiling, formatting and deformatting any picture text and value:
// no crash, no read or write outside the buffers given (AddressSanitizer), and the
// results keep their documented shape.
//
// Input: byte 0 the picture's length n, byte 1 the destination length, byte 2 flags
// (bit 0 negative, bit 1 NUL-terminated picture), byte 3 the integer-digit count (as
// signed), then n bytes of picture, then the value text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "values/decimal/decimal_text.h"
#include "values/pictures/picture.h"

using namespace t60;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Every buffer is a heap block of exactly its size, so one byte too far is reported.
std::vector<char> exact(const uint8_t* data, size_t size) { return std::vector<char>(data, data + size); }

void check_formatted(const PicDesc& pic, const char* out, size_t length, int result) {
    check(result == pic.width());
    // Beyond the width the destination is blank.
    for (size_t i = size_t(pic.width()); i < length; ++i) check(out[i] == ' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    size_t picture_length = data[0];
    size_t length = data[1];
    bool negative = data[2] & 1;
    bool terminated = data[2] & 2;
    int int_digits = int8_t(data[3]);
    data += 4;
    size -= 4;
    if (picture_length > size) picture_length = size;
    std::vector<char> picture = exact(data, picture_length);
    std::vector<char> value = exact(data + picture_length, size - picture_length);

    PicDesc pic;
    if (terminated) {
        picture.push_back(0);
        pic.Init(picture.data());
    } else {
        pic.Init(picture.empty() ? "" : picture.data(), picture.size());
    }
    check(pic.width() >= 0 && pic.width() <= PicDesc::kMaxCells);

    std::vector<char> out(length ? length : 1);
    int result = pic.FormatPict(out.data(), length, int_digits, negative, value.data(), value.size());
    check_formatted(pic, out.data(), length, result);
    result = pic.StoreText(out.data(), length, value.data(), value.size());
    check_formatted(pic, out.data(), length, result);

    int32_t long_value = 0;
    double real_value = 0;
    if (!value.empty()) {
        std::memcpy(&long_value, value.data(), value.size() < 4 ? value.size() : 4);
        std::memcpy(&real_value, value.data(), value.size() < 8 ? value.size() : 8);
    }
    check_formatted(pic, out.data(), length, pic.StoreLong(out.data(), length, long_value));
    check_formatted(pic, out.data(), length, pic.StoreReal(out.data(), length, real_value));

    // A decimal entry as compiled code might hand over, whatever its bytes.
    DecimalEntry raw;
    std::memset(&raw, 0, sizeof raw);
    if (!value.empty())
        std::memcpy(&raw, value.data(), value.size() < sizeof raw ? value.size() : sizeof raw);
    check_formatted(pic, out.data(), length, pic.StoreDec(out.data(), length, raw));
    DecimalEntry parsed;
    dec_parse_text(parsed, value.data(), value.size());
    check_formatted(pic, out.data(), length, pic.StoreDec(out.data(), length, parsed));

    // Deformatting into a buffer of the given size, and into one that always suffices.
    std::vector<char> plain(length ? length : 1);
    size_t n = pic.DeformatPict(plain.data(), length, value.data(), value.size(), 1900 + int_digits * 2);
    check(length == 0 ? n == 0 : n < length && plain[n] == 0);
    std::vector<char> full(PicDesc::kDeformatSize);
    n = pic.DeformatPict(full.data(), full.size(), value.data(), value.size(), 2025);
    check(n < full.size() && full[n] == 0 && std::strlen(full.data()) <= n);
    return 0;
}
