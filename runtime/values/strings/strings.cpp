// strings.cpp - the text algorithms of the language's fixed-length strings.
#include "values/strings/strings.h"

#include <cstring>

#include "values/strings/text_bytes.h"

namespace t60 {

void store_string(char* dst, int32_t dst_len, const char* src, int32_t src_len) {
    if (dst_len <= 0 || dst == nullptr) return;
    const std::size_t n = static_cast<std::size_t>(dst_len);
    if (src == nullptr) {
        unsigned char fill = src_len == 0 ? ' ' : (src_len < 0 ? 0x00 : 0xFF);
        bytes::fill(dst, fill, n);
        return;
    }
    bytes::store_padded(dst, n, src, src_len <= 0 ? 0 : static_cast<std::size_t>(src_len));
}

void store_cstring(char* dst, int32_t size, const char* src, int32_t src_len) {
    if (size <= 0 || dst == nullptr) return;
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    if (src == nullptr) {
        if (src_len > 0) {
            bytes::fill(dst, 0xFF, room);
            dst[room] = 0;
        } else {
            dst[0] = 0;
        }
        return;
    }
    std::size_t copy = src_len <= 0 ? 0 : static_cast<std::size_t>(src_len);
    if (copy > room) copy = room;
    bytes::move(dst, src, copy);
    dst[copy] = 0;
}

void store_pstring(char* dst, int32_t size, const char* src, int32_t src_len) {
    if (size <= 0 || dst == nullptr) return;
    std::size_t room = static_cast<std::size_t>(size) - 1;
    if (room > 255) room = 255;
    if (src == nullptr) {
        if (src_len == 0) {
            dst[0] = 0;
        } else {
            bytes::fill(dst + 1, src_len < 0 ? 0x00 : 0xFF, room);
            dst[0] = static_cast<char>(room);
        }
        return;
    }
    std::size_t copy = src_len <= 0 ? 0 : static_cast<std::size_t>(src_len);
    if (copy > room) copy = room;
    bytes::move(dst + 1, src, copy);
    dst[0] = static_cast<char>(copy);
}

void duplicate_unit(void* array, int32_t unit_size, int32_t count) {
    if (array == nullptr || unit_size <= 0 || count <= 1) return;
    unsigned char* p = static_cast<unsigned char*>(array);
    const std::size_t total = static_cast<std::size_t>(unit_size) * static_cast<std::size_t>(count);
    // Doubling: each copy reads only bytes that already hold whole units.
    std::size_t done = static_cast<std::size_t>(unit_size);
    while (done < total) {
        std::size_t n = done < total - done ? done : total - done;
        std::memcpy(p + done, p, n);
        done += n;
    }
}

std::size_t clipped_length(const char* text, std::size_t len) {
    if (text == nullptr) return 0;
    return bytes::clipped_length(reinterpret_cast<const unsigned char*>(text), len);
}

std::size_t clip_cstring(char* text) {
    if (text == nullptr) return 0;
    std::size_t n = clipped_length(text, std::strlen(text));
    text[n] = 0;
    return n;
}

TextRange sub_range(std::size_t len, int32_t start, int32_t length) {
    std::size_t offset;
    if (start > 0) {
        offset = static_cast<std::size_t>(start) - 1;
        if (offset > len) offset = len;
    } else if (start < 0) {
        const std::size_t back = static_cast<std::size_t>(-static_cast<int64_t>(start));
        offset = back >= len ? 0 : len - back;
    } else {
        // Start 0 takes the text from its first byte, whatever holds the text.
        offset = 0;
    }
    const std::size_t rest = len - offset;
    std::size_t count = rest;
    if (length >= 0 && static_cast<std::size_t>(length) < rest) count = static_cast<std::size_t>(length);
    return {offset, count};
}

AlignPlan align_plan(Alignment how, const char* text, std::size_t len, std::size_t width) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const std::size_t lead = len == 0 ? 0 : bytes::first_non_blank(p, len);
    if (lead == len || width == 0) return {0, 0, 0};
    std::size_t begin = 0, end = len;
    if (how != Alignment::right) begin = lead;
    if (how != Alignment::left) end = bytes::clipped_length(p, len);
    const std::size_t c = end - begin;
    if (c >= width) {
        std::size_t drop = how == Alignment::left ? 0 : how == Alignment::right ? c - width : (c - width + 1) / 2;
        return {begin + drop, width, 0};
    }
    std::size_t at = how == Alignment::left ? 0 : how == Alignment::right ? width - c : (width - c + 1) / 2;
    return {begin, c, at};
}

void fill_pattern(char* out, std::size_t n, const char* pattern, std::size_t pattern_len) {
    if (n == 0) return;
    if (pattern_len == 0 || pattern == nullptr) {
        bytes::fill(out, ' ', n);
        return;
    }
    if (pattern_len == 1) {
        bytes::fill(out, static_cast<unsigned char>(pattern[0]), n);
        return;
    }
    std::size_t done = pattern_len < n ? pattern_len : n;
    bytes::move(out, pattern, done);
    // Doubling copies of whole periods: out[k] == pattern[k % pattern_len] holds for
    // every byte written.
    while (done < n) {
        std::size_t chunk = done - done % pattern_len;
        if (chunk > n - done) chunk = n - done;
        std::memcpy(out + done, out, chunk);
        done += chunk;
    }
}

namespace {

// The first offset >= from where sub occurs, stepping one byte at a time, or len.
// Candidates are found by their first byte, then checked at the last byte and whole.
std::size_t plain_find(const unsigned char* t, std::size_t len, const unsigned char* s, std::size_t m,
                       std::size_t from) {
    if (m > len) return len;
    const std::size_t stop = len - m + 1;  // candidates lie below this
    const unsigned char last = s[m - 1];
    std::size_t p = from;
    while (p < stop) {
        p += bytes::find_byte(t + p, stop - p, s[0]);
        if (p >= stop) break;
        if (t[p + m - 1] == last && bytes::equal(t + p + 1, s + 1, m - 1)) return p;
        ++p;
    }
    return len;
}

bool match_at(const unsigned char* t, std::size_t p, const unsigned char* s, std::size_t m) {
    return t[p] == s[0] && bytes::equal(t + p + 1, s + 1, m - 1);
}

// The skip table of a Horspool search over the first w = min(m, 255) bytes of sub.
struct SkipTable {
    SkipTable(const unsigned char* s, std::size_t m) : w(m < 255 ? m : 255) {
        // shift[c]: the distance of c's last place in the window pattern from its end,
        // w when c is not in it; the pattern's own last byte therefore has shift 0.
        std::memset(shift, static_cast<int>(w), sizeof shift);
        for (std::size_t i = 0; i < w; ++i) shift[s[i]] = static_cast<unsigned char>(w - 1 - i);
        // After a candidate: the shift of the last byte as if it were not the last.
        after = w;
        for (std::size_t i = 0; i + 1 < w; ++i) {
            if (s[i] == s[w - 1]) after = w - 1 - i;
        }
    }
    std::size_t w;
    std::size_t after;
    unsigned char shift[256];
};

bool window_matches(const SkipTable& k, const unsigned char* t, const unsigned char* s, std::size_t m,
                    std::size_t pos) {
    return bytes::equal(t + pos, s, k.w - 1) && bytes::equal(t + pos + k.w, s + k.w, m - k.w);
}

constexpr std::size_t kNone = ~std::size_t{0};

// One Horspool chain over the window starts pos..end (inclusive): the first start
// where sub matches, or kNone.
std::size_t horspool_chain(const SkipTable& k, const unsigned char* t, const unsigned char* s, std::size_t m,
                           std::size_t pos, std::size_t end) {
    const unsigned char* probe = t + k.w - 1;  // probe[pos] is the window's last byte
    while (pos <= end) {
        std::size_t step = k.shift[probe[pos]];
        if (step == 0) {
            if (window_matches(k, t, s, m, pos)) return pos;
            step = k.after;
        }
        pos += step;
    }
    return kNone;
}

}  // namespace

std::size_t horspool_find(const char* text, std::size_t len, const char* sub, std::size_t m) {
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* s = reinterpret_cast<const unsigned char*>(sub);
    if (m == 0 || m > len) return len;
    const SkipTable k(s, m);
    const std::size_t last_start = len - m;  // the last window start where sub fits
    // Each step of a chain waits for its table lookup; on long texts two chains, over
    // the first and the second half of the window starts, run side by side. A match of
    // the first half is the earlier one; the second half's counts only when the first
    // half has none.
    if (last_start < 4096) {
        std::size_t p = horspool_chain(k, t, s, m, 0, last_start);
        return p == kNone ? len : p;
    }
    const unsigned char* probe = t + k.w - 1;
    const std::size_t end_a = last_start / 2;
    std::size_t a = 0, b = end_a + 1;
    std::size_t found_b = kNone;
    while (a <= end_a && b <= last_start) {
        std::size_t sa = k.shift[probe[a]];
        std::size_t sb = k.shift[probe[b]];
        if ((sa == 0) | (sb == 0)) {
            if (sa == 0) {
                if (window_matches(k, t, s, m, a)) return a;
                sa = k.after;
            }
            if (sb == 0) {
                if (window_matches(k, t, s, m, b)) {
                    found_b = b;
                    break;
                }
                sb = k.after;
            }
        }
        a += sa;
        b += sb;
    }
    std::size_t p = horspool_chain(k, t, s, m, a, end_a);
    if (p != kNone) return p;
    if (found_b == kNone) found_b = horspool_chain(k, t, s, m, b, last_start);
    return found_b == kNone ? len : found_b;
}

int32_t instring(const char* text, std::size_t len, const char* sub, std::size_t m, int32_t step,
                 int32_t start) {
    const unsigned char* t = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* s = reinterpret_cast<const unsigned char*>(sub);
    if (m == 0 || m > len || start < 1 || text == nullptr || sub == nullptr) return 0;
    int64_t stride = step == 0 ? static_cast<int64_t>(m) : step;
    const std::size_t from = static_cast<std::size_t>(start) - 1;
    if (stride == 1) {
        if (from + m > len) return 0;
        std::size_t p;
        if (m == 1) {
            const void* hit = std::memchr(t + from, s[0], len - from);
            if (hit == nullptr) return 0;
            p = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - t);
        } else if (m >= 4 && len >= 256) {
            p = from + horspool_find(text + from, len - from, sub, m);
        } else {
            p = plain_find(t, len, s, m, from);
        }
        return p < len ? static_cast<int32_t>(p + 1) : 0;
    }
    if (stride > 0) {
        const std::size_t st = static_cast<std::size_t>(stride);
        for (std::size_t p = from; p + m <= len; p += st) {
            if (match_at(t, p, s, m)) return static_cast<int32_t>(p / st + 1);
        }
        return 0;
    }
    if (m == 1) {
        if (stride != -1) return 0;
        std::size_t p = from < len ? from : len - 1;
        while (true) {
            if (t[p] == s[0]) return static_cast<int32_t>(p + 1);
            if (p == 0) return 0;
            --p;
        }
    }
    // A longer sub searched backwards: first the highest candidate at which it fits.
    const std::size_t back = static_cast<std::size_t>(-stride);
    const std::size_t last = len - m;
    std::size_t p = from;
    if (p > last) {
        std::size_t k = (p - last + back - 1) / back;
        if (k > p / back) return 0;
        p -= k * back;
    }
    while (true) {
        if (match_at(t, p, s, m)) return static_cast<int32_t>(p + 1);
        if (p < back) return 0;
        p -= back;
    }
}

bool is_numeric_text(const char* text, std::size_t len) {
    if (text == nullptr) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t n = bytes::clipped_length(p, len);
    if (n > 39) n = 39;
    std::size_t i = 0;
    auto digit = [&](std::size_t k) { return k < n && p[k] >= '0' && p[k] <= '9'; };
    while (i < n && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r'))) ++i;
    if (i < n && (p[i] == '+' || p[i] == '-')) ++i;
    std::size_t digits = 0;
    while (digit(i)) ++i, ++digits;
    if (i < n && p[i] == '.') {
        ++i;
        while (digit(i)) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        if (i < n && (p[i] == '+' || p[i] == '-')) ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    return i == n;
}

}  // namespace t60
