// decimal_text.cpp - decimal numbers from and to plain text.
#include "values/decimal/decimal_text.h"
#include "values/decimal/decimal_words.h"

namespace t60 {

namespace {

inline bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

void dec_parse_text(DecimalEntry& e, const char* text, size_t length) {
    dec_set_zero(e);
    if (text == nullptr) return;
    // Reads past the end give 0, which ends every loop below, as a NUL does.
    auto at = [text, length](size_t i) -> int {
        return i < length ? static_cast<unsigned char>(text[i]) : 0;
    };
    size_t i = 0;
    while (is_space(at(i))) ++i;
    bool negative = at(i) == '-';
    if (negative) ++i;
    while (at(i) == '0') ++i;
    size_t int_begin = i;
    while (is_digit(at(i))) ++i;
    size_t int_end = i, frac_begin = i, frac_end = i;
    if (at(i) == '.' || at(i) == ',') {
        frac_begin = ++i;
        while (is_digit(at(i))) ++i;
        frac_end = i;
    }
    int64_t exponent = 0;
    if (at(i) == 'E' || at(i) == 'e') {
        ++i;
        bool exp_negative = at(i) == '-';
        if (at(i) == '-' || at(i) == '+') ++i;
        // Saturates far beyond any position, so that a long exponent cannot overflow.
        for (; is_digit(at(i)); ++i)
            if (exponent < 1000000) exponent = exponent * 10 + (at(i) - '0');
        if (exp_negative) exponent = -exponent;
    }
    // Integer digit k (0 = units) goes to index 32 + k + exponent, fraction digit j
    // (1 = tenths) to index 32 - j + exponent; only indexes 0..63 are kept.
    int64_t int_len = static_cast<int64_t>(int_end - int_begin);
    int64_t frac_len = static_cast<int64_t>(frac_end - frac_begin);
    bool any = false;
    int64_t k_first = -kDecUnits - exponent > 0 ? -kDecUnits - exponent : 0;
    int64_t k_last = 31 - exponent < int_len - 1 ? 31 - exponent : int_len - 1;
    for (int64_t k = k_first; k <= k_last; ++k) {
        int d = text[int_end - 1 - k] - '0';
        e.digits[kDecUnits + k + exponent] = static_cast<uint8_t>(d);
        any |= d != 0;
    }
    int64_t j_first = exponent - 31 > 1 ? exponent - 31 : 1;
    int64_t j_last = kDecUnits + exponent < frac_len ? kDecUnits + exponent : frac_len;
    for (int64_t j = j_first; j <= j_last; ++j) {
        int d = text[frac_begin + j - 1] - '0';
        e.digits[kDecUnits - j + exponent] = static_cast<uint8_t>(d);
        any |= d != 0;
    }
    if (any) dec_finish(e, negative ? -1 : 1, 0, decw::kWords - 1);
}

int dec_to_text(const DecimalEntry& e, char* out, int capacity) {
    char text[kDecMaxText];
    int n = 0;
    if (e.sign < 0) text[n++] = '-';
    // high is the top non-zero digit, or the units position for a value below 1.
    for (int i = e.high; i >= kDecUnits; --i) text[n++] = static_cast<char>('0' + e.digits[i]);
    int bottom = e.sign == 0 ? kDecUnits : dec_bottom_digit(e);
    if (bottom < kDecUnits) {
        text[n++] = '.';
        for (int i = kDecUnits - 1; i >= bottom; --i) text[n++] = static_cast<char>('0' + e.digits[i]);
    }
    if (n > capacity) return 0;
    for (int i = 0; i < n; ++i) out[i] = text[i];
    return n;
}

}  // namespace t60
