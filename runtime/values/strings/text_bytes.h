// text_bytes.h - inline byte-level helpers of the string engines: short copies, blank
// fills, the first differing byte, the last non-blank byte.
//
// They exist because the C library of the Windows build (msvcrt) pays a fixed cost of
// several nanoseconds per memcpy/memcmp call even for a handful of bytes; texts of the
// language are mostly short, so short cases are done here in registers, and long ones
// go to the library.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace t60::bytes {

inline uint32_t load32(const void* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint64_t load64(const void* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void store32(void* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void store64(void* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Moves and fills of more than 32 bytes in the Windows build, out of line so that the
// short cases stay small where they are inlined (text_bytes.cpp). The move is
// overlap-safe. Elsewhere the C library is called directly.
void move_long(void* dst, const void* src, std::size_t n);
void fill_long(void* dst, unsigned char c, std::size_t n);

// Copies n bytes; source and destination may overlap (every load of a short copy is
// done before its first store, long copies use memmove).
inline void move(void* dst, const void* src, std::size_t n) {
    unsigned char* d = static_cast<unsigned char*>(dst);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    if (n <= 16) {
        if (n >= 8) {
            uint64_t head = load64(s), tail = load64(s + n - 8);
            store64(d, head);
            store64(d + n - 8, tail);
        } else if (n >= 4) {
            uint32_t head = load32(s), tail = load32(s + n - 4);
            store32(d, head);
            store32(d + n - 4, tail);
        } else if (n > 0) {
            unsigned char first = s[0], mid = s[n / 2], last = s[n - 1];
            d[0] = first;
            d[n / 2] = mid;
            d[n - 1] = last;
        }
    } else if (n <= 32) {
        uint64_t a = load64(s), b = load64(s + 8), c = load64(s + n - 16), e = load64(s + n - 8);
        store64(d, a);
        store64(d + 8, b);
        store64(d + n - 16, c);
        store64(d + n - 8, e);
    } else {
#if defined(_WIN32)
        move_long(d, s, n);
#else
        std::memmove(d, s, n);
#endif
    }
}

// Fills n bytes with c.
inline void fill(void* dst, unsigned char c, std::size_t n) {
    unsigned char* d = static_cast<unsigned char*>(dst);
    if (n <= 32) {
        const uint64_t w = 0x0101010101010101ull * c;
        if (n >= 16) {
            store64(d, w);
            store64(d + 8, w);
            store64(d + n - 16, w);
            store64(d + n - 8, w);
        } else if (n >= 8) {
            store64(d, w);
            store64(d + n - 8, w);
        } else if (n >= 4) {
            store32(d, static_cast<uint32_t>(w));
            store32(d + n - 4, static_cast<uint32_t>(w));
        } else {
            for (std::size_t i = 0; i < n; ++i) d[i] = c;
        }
    } else {
#if defined(_WIN32)
        fill_long(d, c, n);
#else
        std::memset(d, c, n);
#endif
    }
}

// Stores a text into a fixed-length field of size bytes: the first min(n, size) bytes
// copied (they may overlap the field), the rest blank-padded.
inline void store_padded(void* field, std::size_t size, const void* text, std::size_t n) {
    std::size_t count = n < size ? n : size;
    move(field, text, count);
    if (count < size) fill(static_cast<unsigned char*>(field) + count, ' ', size - count);
}

inline unsigned lowest_bit(uint64_t v) { return static_cast<unsigned>(__builtin_ctzll(v)); }

// first_mismatch for n below 16: two overlapping words, or single bytes.
inline std::size_t first_mismatch_short(const unsigned char* a, const unsigned char* b, std::size_t n) {
    if (n >= 8) {
        uint64_t x = load64(a) ^ load64(b);
        if (x) return lowest_bit(x) >> 3;
        x = load64(a + n - 8) ^ load64(b + n - 8);
        return x ? n - 8 + (lowest_bit(x) >> 3) : n;
    }
    if (n >= 4) {
        uint32_t x = load32(a) ^ load32(b);
        if (x) return static_cast<unsigned>(__builtin_ctz(x)) >> 3;
        x = load32(a + n - 4) ^ load32(b + n - 4);
        return x ? n - 4 + (static_cast<unsigned>(__builtin_ctz(x)) >> 3) : n;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return i;
    }
    return n;
}

// The index of the first byte where a and b differ, or n when the n bytes are equal.
inline std::size_t first_mismatch(const unsigned char* a, const unsigned char* b, std::size_t n) {
#if defined(__SSE2__)
    if (n >= 16) {
        std::size_t i = 0;
        for (; i + 32 <= n; i += 32) {
            __m128i e0 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
            __m128i e1 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i + 16)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + 16)));
            unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(e0, e1)));
            if (m != 0xFFFF) {
                unsigned m0 = static_cast<unsigned>(_mm_movemask_epi8(e0)) ^ 0xFFFFu;
                if (m0) return i + static_cast<unsigned>(__builtin_ctz(m0));
                unsigned m1 = static_cast<unsigned>(_mm_movemask_epi8(e1)) ^ 0xFFFFu;
                return i + 16 + static_cast<unsigned>(__builtin_ctz(m1));
            }
        }
        // At most 31 bytes are left: one or two 16-byte blocks, the last one ending at
        // n (it may overlap bytes already found equal, which cannot mismatch).
        while (i < n) {
            if (i + 16 > n) i = n - 16;
            unsigned m = static_cast<unsigned>(_mm_movemask_epi8(
                             _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))))) ^
                         0xFFFFu;
            if (m) return i + static_cast<unsigned>(__builtin_ctz(m));
            i += 16;
        }
        return n;
    }
#else
    if (n >= 16) {
        // Two 32-bit words at a time keep to general registers on i686; the last
        // block ends at n and may overlap bytes already found equal.
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint32_t x0 = load32(a + i) ^ load32(b + i);
            uint32_t x1 = load32(a + i + 4) ^ load32(b + i + 4);
            if ((x0 | x1) != 0) {
                return x0 ? i + (static_cast<unsigned>(__builtin_ctz(x0)) >> 3)
                          : i + 4 + (static_cast<unsigned>(__builtin_ctz(x1)) >> 3);
            }
        }
        if (i < n) {
            i = n - 8;
            uint32_t x0 = load32(a + i) ^ load32(b + i);
            uint32_t x1 = load32(a + i + 4) ^ load32(b + i + 4);
            if ((x0 | x1) != 0) {
                return x0 ? i + (static_cast<unsigned>(__builtin_ctz(x0)) >> 3)
                          : i + 4 + (static_cast<unsigned>(__builtin_ctz(x1)) >> 3);
            }
        }
        return n;
    }
#endif
    return first_mismatch_short(a, b, n);
}

inline bool equal(const void* a, const void* b, std::size_t n) {
    return first_mismatch(static_cast<const unsigned char*>(a), static_cast<const unsigned char*>(b), n) == n;
}

// The index of the first byte equal to c, or n. A word at a time: a byte of x is zero
// where the text has c, and the lowest flagged byte of the zero test is always a true
// one.
inline std::size_t find_byte(const unsigned char* p, std::size_t n, unsigned char c) {
    const uint32_t pattern = 0x01010101u * c;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t x = load32(p + i) ^ pattern;
        uint32_t zero = (x - 0x01010101u) & ~x & 0x80808080u;
        if (zero) return i + (static_cast<unsigned>(__builtin_ctz(zero)) >> 3);
    }
    for (; i < n; ++i) {
        if (p[i] == c) return i;
    }
    return n;
}

// The index of the first byte that is not a blank (0x20), or n.
inline std::size_t first_non_blank(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    constexpr uint32_t kBlanks = 0x20202020u;
    for (; i + 4 <= n; i += 4) {
        uint32_t x = load32(p + i) ^ kBlanks;
        if (x) return i + (static_cast<unsigned>(__builtin_ctz(x)) >> 3);
    }
    for (; i < n; ++i) {
        if (p[i] != ' ') return i;
    }
    return n;
}

// The length of p[0..n) without its trailing blanks (only 0x20 is a blank). Scans
// backwards a byte at a time to a 4-byte boundary, then a word at a time.
inline std::size_t clipped_length(const unsigned char* p, std::size_t n) {
    constexpr uint32_t kBlanks = 0x20202020u;
    while (n > 0 && (reinterpret_cast<uintptr_t>(p + n) & 3) != 0) {
        if (p[n - 1] != ' ') return n;
        --n;
    }
    while (n >= 4 && load32(p + n - 4) == kBlanks) n -= 4;
    while (n > 0 && p[n - 1] == ' ') --n;
    return n;
}

}  // namespace t60::bytes
