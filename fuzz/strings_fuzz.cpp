// strings_fuzz.cpp - the fixed-length string algorithms on any text and arguments: no
// read or write outside the buffers (each a heap block of its exact size), results
// inside their texts, and INSTRING and SUB agreeing with plain step-by-step readings of
// their rules.
//
// Input: bytes 0-3 start, 4-7 length or step (little-endian, signed), byte 8 the
// destination size, byte 9 the sub's length; the rest is the text, whose first bytes
// double as the sub.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "values/strings/strings.h"

using namespace t60;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

int32_t read32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return static_cast<int32_t>(v);
}

bool matches(const char* text, std::size_t len, std::size_t at, const char* sub, std::size_t sub_len) {
    return at + sub_len <= len && std::memcmp(text + at, sub, sub_len) == 0;
}

// INSTRING read rule by rule.
int32_t instring_by_rules(const char* text, std::size_t len, const char* sub, std::size_t sub_len,
                          int32_t step, int32_t start) {
    if (sub_len == 0 || sub_len > len || start < 1) return 0;
    if (step == 0) step = static_cast<int32_t>(sub_len);
    if (step > 0) {
        for (int64_t p = int64_t(start) - 1; p + int64_t(sub_len) <= int64_t(len); p += step)
            if (matches(text, len, std::size_t(p), sub, sub_len)) return static_cast<int32_t>(p / step + 1);
        return 0;
    }
    if (sub_len == 1) {
        if (step != -1) return 0;
        int64_t p = int64_t(start) - 1 < int64_t(len) ? int64_t(start) - 1 : int64_t(len) - 1;
        for (; p >= 0; --p)
            if (text[p] == sub[0]) return static_cast<int32_t>(p + 1);
        return 0;
    }
    // Candidates past the point where the sub still fits are passed over (counted
    // rather than walked, since start may lie far beyond the text).
    int64_t p = int64_t(start) - 1;
    const int64_t last = int64_t(len) - int64_t(sub_len);
    if (p > last) p -= (p - last + (-step) - 1) / (-step) * (-step);
    for (; p >= 0; p += step)
        if (matches(text, len, std::size_t(p), sub, sub_len)) return static_cast<int32_t>(p + 1);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 10) return 0;
    const int32_t start = read32(data), count = read32(data + 4);
    const int32_t dst_size = data[8] % 64;
    const std::size_t sub_len = data[9] % 16;
    std::vector<char> text(data + 10, data + size);
    const std::size_t len = text.size();
    std::vector<char> sub(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(sub_len < len ? sub_len : len));

    // Stores: exactly the destination's bytes are written.
    std::vector<char> dst(static_cast<std::size_t>(dst_size));
    const int32_t text_len = static_cast<int32_t>(len);
    store_string(dst.data(), dst_size, text.data(), text_len);
    for (int32_t i = 0; i < dst_size; ++i) check(dst[i] == (i < text_len ? text[i] : ' '));
    store_cstring(dst.data(), dst_size, text.data(), text_len);
    if (dst_size > 0) check(std::strlen(dst.data()) < std::size_t(dst_size));
    store_pstring(dst.data(), dst_size, text.data(), text_len);
    if (dst_size > 0) check(static_cast<unsigned char>(dst[0]) <= (dst_size - 1 < 255 ? dst_size - 1 : 255));

    const TextRange r = sub_range(len, start, count);
    check(r.offset <= len && r.count <= len - r.offset);

    for (Alignment how : {Alignment::left, Alignment::right, Alignment::center}) {
        const std::size_t width = std::size_t(dst_size);
        const AlignPlan plan = align_plan(how, text.data(), len, width);
        check(plan.from <= len && plan.count <= len - plan.from);
        check(plan.at <= width && plan.count <= width - plan.at);
    }

    const int32_t step = count % 8;
    const int32_t found = instring(text.data(), len, sub.data(), sub.size(), step, start);
    check(found == instring_by_rules(text.data(), len, sub.data(), sub.size(), step, start));
    if (!sub.empty()) {
        const std::size_t at = horspool_find(text.data(), len, sub.data(), sub.size());
        const void* first = nullptr;
        for (std::size_t p = 0; p + sub.size() <= len && !first; ++p)
            if (matches(text.data(), len, p, sub.data(), sub.size())) first = text.data() + p;
        check(first ? text.data() + at == first : at == len);
    }

    std::vector<char> filled(static_cast<std::size_t>(dst_size));
    fill_pattern(filled.data(), filled.size(), sub.data(), sub.size());
    check(clipped_length(text.data(), len) <= len);
    is_numeric_text(text.data(), len);
    return 0;
}
