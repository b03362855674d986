// collation.cpp - ordering of texts by the locale's collation weights and digraphs.
#include "values/strings/collation.h"

#include <atomic>
#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#endif

#include "values/strings/text_bytes.h"

namespace t60 {

namespace {

// Reads a text as the comparison sees it: digraph bytes expanded, blanks after its end.
struct ExpandedReader {
    const unsigned char* text;
    std::size_t len;
    std::size_t pos;
    int pending;  // the second character of a digraph still to be read, or -1

    bool done() const { return pos >= len && pending < 0; }
    unsigned char next(const LocaleTables& t) {
        if (pending >= 0) {
            unsigned char c = static_cast<unsigned char>(pending);
            pending = -1;
            return c;
        }
        if (pos >= len) return ' ';
        unsigned char c = text[pos++];
        if (t.digraph_first[c] != 0) {
            pending = t.digraph_second[c];
            return t.digraph_first[c];
        }
        return c;
    }
};

// Identical leading bytes expand identically, so both readers start in step at `from`.
int compare_expanded(const LocaleTables& t, const unsigned char* a, std::size_t a_len,
                     const unsigned char* b, std::size_t b_len, std::size_t from) {
    ExpandedReader ra{a, a_len, from, -1};
    ExpandedReader rb{b, b_len, from, -1};
    while (!ra.done() || !rb.done()) {
        unsigned char ca = ra.next(t);
        unsigned char cb = rb.next(t);
        if (ca != cb) {
            int d = t.weights[ca] - t.weights[cb];
            if (d != 0) return d;
        }
    }
    return 0;
}

// The sign-carrying weight difference of the longer text's tail against blanks.
int compare_tail(const LocaleTables& t, const unsigned char* tail, std::size_t n) {
    const int blank = t.weights[static_cast<unsigned char>(' ')];
    std::size_t i = bytes::first_non_blank(tail, n);
    while (i < n) {
        int d = t.weights[tail[i]] - blank;
        if (d != 0) return d;
        ++i;
        i += bytes::first_non_blank(tail + i, n - i);
    }
    return 0;
}

// The comparison from byte i on, where the bytes before i are known to be equal.
__attribute__((noinline)) int compare_from(const LocaleTables& t, const unsigned char* a, std::size_t a_len,
                                           const unsigned char* b, std::size_t b_len, std::size_t i) {
    const std::size_t n = a_len < b_len ? a_len : b_len;
    i += bytes::first_mismatch(a + i, b + i, n - i);
    if (t.has_digraphs) return compare_expanded(t, a, a_len, b, b_len, i);
    while (i < n) {
        // Weights are a permutation, so differing bytes decide; the loop only guards a
        // table in which two bytes share a weight: such a pair does not end the walk.
        int d = t.weights[a[i]] - t.weights[b[i]];
        if (d != 0) return d;
        ++i;
        i += bytes::first_mismatch(a + i, b + i, n - i);
    }
    if (a_len > n) return compare_tail(t, a + n, a_len - n);
    if (b_len > n) return -compare_tail(t, b + n, b_len - n);
    return 0;
}

// --- The search for equal texts, by what the processor offers. Equal texts of equal
// length (the common case of a comparison) return from these without touching the
// tables or making a call. The mismatch functions give n when the n bytes are equal,
// else the start of a block that holds the first difference: compare_from finds the
// byte itself. Blocks are read whole and may overlap bytes already found equal; the
// last block always ends at n, so nothing past the texts is read.
#if defined(__i386__) || defined(__x86_64__)

#define T60_SSE2 __attribute__((target("sse2"), always_inline)) inline
#define T60_AVX2 __attribute__((target("avx2"), always_inline)) inline

T60_SSE2 __m128i load16(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
T60_SSE2 __m128i equal16(const unsigned char* a, const unsigned char* b) {
    return _mm_cmpeq_epi8(load16(a), load16(b));
}


// n >= 16.
T60_SSE2 std::size_t mismatch_sse2(const unsigned char* a, const unsigned char* b, std::size_t n) {
    if (n <= 32) {
        __m128i e = _mm_and_si128(equal16(a, b), equal16(a + n - 16, b + n - 16));
        return _mm_movemask_epi8(e) == 0xFFFF ? n : 0;
    }
    std::size_t i = 0;
    for (; i + 64 < n; i += 64) {
        __m128i e = _mm_and_si128(_mm_and_si128(equal16(a + i, b + i), equal16(a + i + 16, b + i + 16)),
                                  _mm_and_si128(equal16(a + i + 32, b + i + 32), equal16(a + i + 48, b + i + 48)));
        if (_mm_movemask_epi8(e) != 0xFFFF) return i;
    }
    // The last 33-64 bytes: two blocks from i (or from n-64 when fewer than 64 remain
    // after the loop), two ending at n.
    if (n >= 64) i = n - 64;
    __m128i e = _mm_and_si128(_mm_and_si128(equal16(a + i, b + i), equal16(a + i + 16, b + i + 16)),
                              _mm_and_si128(equal16(a + n - 32, b + n - 32), equal16(a + n - 16, b + n - 16)));
    return _mm_movemask_epi8(e) == 0xFFFF ? n : i;
}

T60_AVX2 __m256i load32(const unsigned char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
T60_AVX2 __m256i diff32(const unsigned char* a, const unsigned char* b) {
    return _mm256_xor_si256(load32(a), load32(b));
}
T60_AVX2 __m256i diff128(const unsigned char* a, const unsigned char* b) {
    return _mm256_or_si256(_mm256_or_si256(diff32(a, b), diff32(a + 32, b + 32)),
                           _mm256_or_si256(diff32(a + 64, b + 64), diff32(a + 96, b + 96)));
}


// n > 32.
T60_AVX2 std::size_t mismatch_avx2(const unsigned char* a, const unsigned char* b, std::size_t n) {
    __m256i d;
    std::size_t i = 0;
    if (n <= 64) {
        d = _mm256_or_si256(diff32(a, b), diff32(a + n - 32, b + n - 32));
    } else if (n <= 128) {
        d = _mm256_or_si256(_mm256_or_si256(diff32(a, b), diff32(a + 32, b + 32)),
                            _mm256_or_si256(diff32(a + n - 64, b + n - 64), diff32(a + n - 32, b + n - 32)));
    } else {
        for (; i + 128 < n; i += 128) {
            d = diff128(a + i, b + i);
            if (!_mm256_testz_si256(d, d)) return i;
        }
        i = n - 128;
        d = diff128(a + i, b + i);
    }
    return _mm256_testz_si256(d, d) ? n : i;
}

__attribute__((target("avx2"))) int compare_avx2(const LocaleTables& t, const unsigned char* a, std::size_t a_len,
                                                 const unsigned char* b, std::size_t b_len) {
    const std::size_t n = a_len < b_len ? a_len : b_len;
    std::size_t i;
    if (n > 32) i = mismatch_avx2(a, b, n);
    else if (n >= 16) i = mismatch_sse2(a, b, n);
    else i = bytes::first_mismatch_short(a, b, n);
    if (i == n && a_len == b_len) return 0;
    return compare_from(t, a, a_len, b, b_len, i);
}

__attribute__((target("sse2"))) int compare_sse2(const LocaleTables& t, const unsigned char* a, std::size_t a_len,
                                                 const unsigned char* b, std::size_t b_len) {
    const std::size_t n = a_len < b_len ? a_len : b_len;
    const std::size_t i = n >= 16 ? mismatch_sse2(a, b, n) : bytes::first_mismatch_short(a, b, n);
    if (i == n && a_len == b_len) return 0;
    return compare_from(t, a, a_len, b, b_len, i);
}

#endif

__attribute__((noinline)) int compare_plain(const LocaleTables& t, const unsigned char* a, std::size_t a_len, const unsigned char* b,
                  std::size_t b_len) {
    const std::size_t n = a_len < b_len ? a_len : b_len;
    const std::size_t i = bytes::first_mismatch(a, b, n);
    if (i == n && a_len == b_len) return 0;
    return compare_from(t, a, a_len, b, b_len, i);
}

using CompareFunction = int (*)(const LocaleTables&, const unsigned char*, std::size_t, const unsigned char*,
                                std::size_t);

int compare_first_call(const LocaleTables& t, const unsigned char* a, std::size_t a_len, const unsigned char* b,
                       std::size_t b_len);

// The comparison for this processor, chosen at the first call.
std::atomic<CompareFunction> g_compare{compare_first_call};

CompareFunction loop_function(CompareLoop loop) {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    const bool avx2 = __builtin_cpu_supports("avx2");
    const bool sse2 = __builtin_cpu_supports("sse2");
    if (loop == CompareLoop::best) loop = avx2 ? CompareLoop::avx2 : sse2 ? CompareLoop::sse2 : CompareLoop::plain;
    if (loop == CompareLoop::avx2) return avx2 ? compare_avx2 : nullptr;
    if (loop == CompareLoop::sse2) return sse2 ? compare_sse2 : nullptr;
#endif
    return loop == CompareLoop::sse2 || loop == CompareLoop::avx2 ? nullptr : compare_plain;
}

int compare_first_call(const LocaleTables& t, const unsigned char* a, std::size_t a_len, const unsigned char* b,
                       std::size_t b_len) {
    CompareFunction chosen = loop_function(CompareLoop::best);
    g_compare.store(chosen, std::memory_order_relaxed);
    return chosen(t, a, a_len, b, b_len);
}

}  // namespace

bool choose_compare_loop(CompareLoop loop) {
    CompareFunction chosen = loop_function(loop);
    if (chosen) g_compare.store(chosen, std::memory_order_relaxed);
    return chosen != nullptr;
}

int compare_text(const LocaleTables& t, const char* a_text, std::size_t a_len, const char* b_text,
                 std::size_t b_len) {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(a_text);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(b_text);
#if defined(__SSE2__)
    // Where SSE2 is always there, texts of up to 64 bytes are settled without a further
    // jump; longer ones take the widest loop the processor has.
    const std::size_t n = a_len < b_len ? a_len : b_len;
    if (n >= 16 && n <= 32) {
        __m128i e = _mm_and_si128(equal16(a, b), equal16(a + n - 16, b + n - 16));
        if (_mm_movemask_epi8(e) != 0xFFFF) return compare_from(t, a, a_len, b, b_len, 0);
        if (a_len == b_len) return 0;
        return compare_from(t, a, a_len, b, b_len, n);
    }
    if (n > 32 && n <= 64) {
        __m128i e = _mm_and_si128(_mm_and_si128(equal16(a, b), equal16(a + 16, b + 16)),
                                  _mm_and_si128(equal16(a + n - 32, b + n - 32), equal16(a + n - 16, b + n - 16)));
        if (_mm_movemask_epi8(e) != 0xFFFF) return compare_from(t, a, a_len, b, b_len, 0);
        if (a_len == b_len) return 0;
        return compare_from(t, a, a_len, b, b_len, n);
    }
    if (n < 16) {
        const std::size_t i = bytes::first_mismatch_short(a, b, n);
        if (i == n && a_len == b_len) return 0;
        return compare_from(t, a, a_len, b, b_len, i);
    }
#endif
    return g_compare.load(std::memory_order_relaxed)(t, a, a_len, b, b_len);
}

int compare_weights(const LocaleTables& t, const unsigned char* a, const unsigned char* b,
                    std::size_t n) {
    std::size_t i = bytes::first_mismatch(a, b, n);
    while (i < n) {
        int d = t.weights[a[i]] - t.weights[b[i]];
        if (d != 0) return d;
        ++i;
        i += bytes::first_mismatch(a + i, b + i, n - i);
    }
    return 0;
}

int compare_weights_upper(const LocaleTables& t, const unsigned char* a, const unsigned char* b,
                          std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        int d = t.weights[t.to_upper[a[i]]] - t.weights[t.to_upper[b[i]]];
        if (d != 0) return d;
    }
    return 0;
}

uint32_t collation_value(const LocaleTables& t, const char* text, std::size_t len) {
    uint32_t v = 0;
    for (std::size_t i = 0; i < len && i < 4; ++i) {
        v = (v << 8) | t.weights[static_cast<unsigned char>(text[i])];
    }
    return v;
}

std::size_t collation_text(const LocaleTables& t, uint32_t value, char* out) {
    int top = 3;
    while (top >= 0 && ((value >> (8 * top)) & 0xFF) == 0) --top;
    std::size_t n = 0;
    for (int k = top; k >= 0; --k) {
        out[n++] = static_cast<char>(t.weight_chars[(value >> (8 * k)) & 0xFF]);
    }
    return n;
}

}  // namespace t60
