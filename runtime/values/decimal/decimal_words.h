// decimal_words.h - word- and block-at-a-time digit helpers shared by the decimal engine.
//
// An entry's 64 digit bytes are read in three ways:
//   - eight little-endian 64-bit words: word w holds the digits of indexes 8w .. 8w+7,
//     the lowest index in the lowest byte, so comparing two words as integers compares
//     their digits from the top down; for multiplication and division a word becomes one
//     base-10^8 limb (limb w has the weight 10^(8w-32));
//   - four 16-byte blocks in SSE2 registers: block i holds indexes 16i .. 16i+15. The
//     operations that statements run (field loads and stores, addition, the product of
//     operands of up to 32 digits) write an entry as whole blocks and read it so: a load
//     that spans two earlier stores cannot take its data from them and waits until they
//     have reached the cache, which would cost more than the operation itself;
//   - single digits.
//
// Every build of the engine is for processors with SSE2 (the 32-bit Windows build is
// compiled with -msse2, and every x86-64 processor has it), so there is one form of each
// algorithm, and the native tests run the one that ships. The arithmetic keeps to 32-bit
// integers where it can: 64-bit values cost pairs of registers in the 32-bit build.
#pragma once
#include <cstdint>
#include "values/decimal/decimal_entry.h"

#if !defined(__SSE2__)
#error "the decimal engine is built for processors with SSE2 (-msse2)"
#endif
#include <emmintrin.h>

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the decimal engine reads digit bytes as little-endian words"
#endif

namespace t60::decw {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kBias = 0xF6F6F6F6F6F6F6F6ull;   // 246 = 256 - 10 in every byte
constexpr uint32_t kLimbBase = 100000000u;          // 10^8
constexpr int kWords = 8;
constexpr int kBlocks = 4;

inline uint64_t load(const DecimalEntry& e, int w) {
    uint64_t v;
    __builtin_memcpy(&v, e.digits + 8 * w, 8);
    return v;
}

inline void store(DecimalEntry& e, int w, uint64_t v) { __builtin_memcpy(e.digits + 8 * w, &v, 8); }

// --- blocks

inline __m128i block(const DecimalEntry& e, int i) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(e.digits + 16 * i));
}

inline void set_block(DecimalEntry& e, int i, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(e.digits + 16 * i), v);
}

inline void clear_words(DecimalEntry& e) {
    for (int i = 0; i < kBlocks; ++i) set_block(e, i, _mm_setzero_si128());
}

// Bit j set for each non-zero byte j of x.
inline uint32_t nonzero_bytes(__m128i x) {
    return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128()))) & 0xFFFF;
}

// Bytes first, first+1, ... first+15: compared with a position, the mask of the bytes
// of a register (first 0) or of the second of a pair (first 16) below it.
inline __m128i byte_index(int first) {
    return _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                        _mm_set1_epi8(static_cast<char>(first)));
}

// --- packed fields of up to 16 bytes, in a register in their memory order

// A field of 1..16 bytes, right-aligned in a register, without its sign: byte 15 holds
// the field's last byte, the bytes before the field are 0, and the sign nibble (a
// DECIMAL's first, a PDECIMAL's last) is 0. Reads the field's bytes and no others.
template <bool ibm>
inline __m128i read_field(const uint8_t* f, int size) {
    if (size >= 8) {
        __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(f));
        __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(f + size - 8));
        if (ibm) tail = _mm_and_si128(tail, _mm_set_epi32(0, 0, static_cast<int>(0xF0FFFFFF), -1));
        else head = _mm_and_si128(head, _mm_set_epi32(0, 0, -1, static_cast<int>(0xFFFFFF0F)));
        if (!ibm && size == 8) tail = head;   // the same eight bytes: the one without the sign
        // The head moves up past the 16 - size bytes before the field; what it then
        // holds beyond byte 7 is in the tail.
        return _mm_unpacklo_epi64(_mm_sll_epi64(head, _mm_cvtsi32_si128(8 * (16 - size))), tail);
    }
    uint32_t lower = 0, upper = 0;   // bytes 8..11 and 12..15
    if (size >= 4) {
        uint32_t head, tail;
        __builtin_memcpy(&head, f, 4);
        __builtin_memcpy(&tail, f + size - 4, 4);
        if (ibm) tail &= 0xF0FFFFFF;
        else head &= 0xFFFFFF0F;
        if (size > 4) lower = head << (8 * (8 - size));
        upper = size == 4 && !ibm ? head : tail;   // the same four bytes: the one without the sign
    } else {
        for (int b = 0; b < size; ++b) upper = upper >> 8 | uint32_t{f[b]} << 24;
        upper &= ibm ? 0xF0FFFFFF : ~(0xF0000000u >> (8 * (size - 1)));
    }
    return _mm_setr_epi32(0, 0, static_cast<int>(lower), static_cast<int>(upper));
}

// Writes the last size (1..16) bytes of v, right-aligned as read_field gives them, to
// the field, and nothing beyond it.
inline void write_field(uint8_t* f, int size, __m128i v) {
    const __m128i tail = _mm_srli_si128(v, 8);
    if (size >= 8) {
        const int n = 8 * (16 - size);   // bits before the field: 0..64
        const __m128i head = _mm_or_si128(_mm_srl_epi64(v, _mm_cvtsi32_si128(n)),
                                          _mm_sll_epi64(tail, _mm_cvtsi32_si128(64 - n)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(f), head);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(f + size - 8), tail);
        return;
    }
    const uint32_t lower = static_cast<uint32_t>(_mm_cvtsi128_si32(tail));
    uint32_t upper = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 12)));
    if (size >= 4) {
        if (size > 4) {
            const uint32_t head = lower >> (8 * (8 - size)) | upper << (8 * (size - 4));
            __builtin_memcpy(f, &head, 4);
        }
        __builtin_memcpy(f + size - 4, &upper, 4);
    } else {
        for (int b = size - 1; b >= 0; --b, upper <<= 8) f[b] = static_cast<uint8_t>(upper >> 24);
    }
}

inline __m128i reverse_bytes(__m128i v) {
    v = _mm_or_si128(_mm_srli_epi16(v, 8), _mm_slli_epi16(v, 8));
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B);
    return _mm_shuffle_epi32(v, 0x4E);
}

// --- BCD: 32 digits packed two to a byte, as one little-endian 128-bit number (nibble
// j, bits 4j .. 4j+3, is digit j; the low nibble of each byte comes first)

// The 32 digits of v as bytes: digit j is byte j of (lo: 0..15, hi: 16..31).
inline void digits_of_bcd(__m128i v, __m128i& lo, __m128i& hi) {
    const __m128i mask = _mm_set1_epi8(0x0F);
    const __m128i low = _mm_and_si128(v, mask), high = _mm_and_si128(_mm_srli_epi16(v, 4), mask);
    lo = _mm_unpacklo_epi8(low, high);
    hi = _mm_unpackhi_epi8(low, high);
}

// The inverse of digits_of_bcd, for bytes below 16.
inline __m128i bcd_of_digits(__m128i lo, __m128i hi) {
    // Per 16-bit lane (d, e): d | e << 4 in its low byte.
    const __m128i keep = _mm_set1_epi16(0x00FF);
    lo = _mm_and_si128(_mm_or_si128(lo, _mm_srli_epi16(lo, 4)), keep);
    hi = _mm_and_si128(_mm_or_si128(hi, _mm_srli_epi16(hi, 4)), keep);
    return _mm_packus_epi16(lo, hi);
}

// --- windows: 32 digits at any index, to and from the blocks
//
// A field's digits, or the digits that a field takes, are a window of 32 digit bytes
// (lo: the first sixteen, hi: the next) at index o, 0 <= o <= 32. Moving it to or from
// the four blocks shifts by bytes, which SSE2 does only by a constant: each o has its
// own code, chosen by one jump.

// Writes (hi:lo) to indexes O .. O+31 of e and 0 to the other digits, as whole blocks.
template <int O>
inline void window_to_blocks(DecimalEntry& e, __m128i lo, __m128i hi) {
    constexpr int q = O / 16, r = O % 16;
    const __m128i zero = _mm_setzero_si128();
    const __m128i s0 = _mm_slli_si128(lo, r);
    const __m128i s1 = _mm_or_si128(_mm_srli_si128(lo, 16 - r), _mm_slli_si128(hi, r));
    const __m128i s2 = _mm_srli_si128(hi, 16 - r);
    set_block(e, 0, q == 0 ? s0 : zero);
    set_block(e, 1, q == 0 ? s1 : q == 1 ? s0 : zero);
    set_block(e, 2, q == 0 ? s2 : q == 1 ? s1 : s0);
    set_block(e, 3, q == 0 ? zero : q == 1 ? s2 : s1);
}

// The digits at indexes O .. O+31 of e as (hi:lo), read as whole blocks.
template <int O>
inline void window_of_blocks(const DecimalEntry& e, __m128i& lo, __m128i& hi) {
    constexpr int q = O / 16, r = O % 16;
    __m128i b1 = _mm_setzero_si128(), b2 = _mm_setzero_si128();
    if constexpr (q + 1 < kBlocks) b1 = block(e, q + 1);
    if constexpr (r == 0) {
        lo = block(e, q);
        hi = b1;
        return;
    }
    if constexpr (q + 2 < kBlocks) b2 = block(e, q + 2);
    const __m128i b0 = block(e, q);
    lo = _mm_or_si128(_mm_srli_si128(b0, r), _mm_slli_si128(b1, 16 - r));
    hi = _mm_or_si128(_mm_srli_si128(b1, r), _mm_slli_si128(b2, 16 - r));
}

#define T60_DEC_WINDOW_CASES(CASE)                                                                  \
    CASE(0) CASE(1) CASE(2) CASE(3) CASE(4) CASE(5) CASE(6) CASE(7) CASE(8) CASE(9) CASE(10)        \
    CASE(11) CASE(12) CASE(13) CASE(14) CASE(15) CASE(16) CASE(17) CASE(18) CASE(19) CASE(20)       \
    CASE(21) CASE(22) CASE(23) CASE(24) CASE(25) CASE(26) CASE(27) CASE(28) CASE(29) CASE(30)       \
    CASE(31) CASE(32)

// Writes (hi:lo) to indexes o .. o+31 of e (0 <= o <= 32) and 0 to every other digit.
inline void put_window(DecimalEntry& e, __m128i lo, __m128i hi, int o) {
    switch (o) {
#define T60_DEC_CASE(O)                   \
    case O:                               \
        window_to_blocks<O>(e, lo, hi);   \
        break;
        T60_DEC_WINDOW_CASES(T60_DEC_CASE)
#undef T60_DEC_CASE
    default:
        __builtin_unreachable();
    }
}

// The digits at indexes o .. o+31 of e (0 <= o <= 32) as (hi:lo); 0 beyond the entry.
inline void get_window(const DecimalEntry& e, int o, __m128i& lo, __m128i& hi) {
    switch (o) {
#define T60_DEC_CASE(O)                       \
    case O:                                   \
        window_of_blocks<O>(e, lo, hi);       \
        break;
        T60_DEC_WINDOW_CASES(T60_DEC_CASE)
#undef T60_DEC_CASE
    default:
        __builtin_unreachable();
    }
}

// Sets sign, low, high and kind of e, whose digits are in place, from the mask of its
// non-zero digits: bit j of m is index o + j (0 <= o <= 32), and no digit outside the
// window is non-zero; m = 0 makes it zero. The four bytes are written as one word.
inline void finish_from_window(DecimalEntry& e, int sign, uint32_t m, int o) {
    uint32_t header = 0x80202000u;   // zero: sign 0, low and high 32, kind kDecGeneral
    if (m != 0) {
        const int bottom = o + __builtin_ctz(m), top = o + 31 - __builtin_clz(m);
        int kind = static_cast<uint8_t>(kDecGeneral);
        if ((m & (m - 1)) == 0 && e.digits[top] == 1) kind = static_cast<uint8_t>(top - kDecUnits);
        header = static_cast<uint8_t>(sign) | static_cast<uint32_t>(bottom < kDecUnits ? bottom : kDecUnits) << 8 |
                 static_cast<uint32_t>(top > kDecUnits ? top : kDecUnits) << 16 | static_cast<uint32_t>(kind) << 24;
    }
    __builtin_memcpy(&e.sign, &header, 4);
}

// The same for a mask of all 64 digits (bit j of lower: index j; of upper: 32 + j).
inline void finish_from_masks(DecimalEntry& e, int sign, uint32_t lower, uint32_t upper) {
    if (upper == 0) return finish_from_window(e, sign, lower, 0);
    if (lower == 0) return finish_from_window(e, sign, upper, kDecUnits);
    // Digits on both sides of the units: more than one, a general value.
    const uint32_t header = static_cast<uint8_t>(sign) | static_cast<uint32_t>(__builtin_ctz(lower)) << 8 |
                            static_cast<uint32_t>(63 - __builtin_clz(upper)) << 16 |
                            static_cast<uint32_t>(static_cast<uint8_t>(kDecGeneral)) << 24;
    __builtin_memcpy(&e.sign, &header, 4);
}

// The four blocks d[] into e, which is then finished.
inline void put_blocks(DecimalEntry& e, const __m128i d[kBlocks], int sign) {
    for (int i = 0; i < kBlocks; ++i) set_block(e, i, d[i]);
    finish_from_masks(e, sign, nonzero_bytes(d[0]) | nonzero_bytes(d[1]) << 16,
                      nonzero_bytes(d[2]) | nonzero_bytes(d[3]) << 16);
}

// --- words

// Digit-wise a + b + carry_in over eight digits (each byte 0-9); carry holds the carry
// into the word on entry and the carry out of it on return. Biasing every byte by 246
// makes a digit sum of 10 or more carry into the next byte by itself; bytes that did
// not carry get the bias taken off again.
inline uint64_t add(uint64_t a, uint64_t b, unsigned& carry) {
    uint64_t t = a + carry;
    uint64_t y = b + kBias;
    uint64_t s = t + y;
    uint64_t out = s < t;
    uint64_t carried = (((t ^ y ^ s) >> 8) & kOnes) | (out << 56);
    carry = static_cast<unsigned>(out);
    return s - ((~carried & kOnes) * 246);
}

// Eight digit bytes (lowest index lowest) as a number below 10^8.
inline uint32_t to_limb(uint64_t w) {
    w = (w & 0x00FF00FF00FF00FFull) + ((w >> 8) & 0x00FF00FF00FF00FFull) * 10;
    w = (w & 0x0000FFFF0000FFFFull) + ((w >> 16) & 0x0000FFFF0000FFFFull) * 100;
    return static_cast<uint32_t>((w & 0xFFFFFFFFull) + (w >> 32) * 10000);
}

// Word w of e, or 0 for a w outside the entry.
inline uint64_t word_at(const DecimalEntry& e, int w) {
    return static_cast<unsigned>(w) < static_cast<unsigned>(kWords) ? load(e, w) : 0;
}

// --- limbs

// Sixteen digit bytes (lowest index lowest) as four base-10^4 groups in the 32-bit
// lanes. Per lane, digits d0..d3 are the 16-bit lanes d0 + 256 d1 and d2 + 256 d3;
// their low and high bytes are weighted (1, 100) and (10, 1000) apart, which keeps the
// chain at one multiplication.
inline __m128i groups_of_digits(__m128i v) {
    const __m128i low = _mm_and_si128(v, _mm_set1_epi16(0x00FF)), high = _mm_srli_epi16(v, 8);
    return _mm_add_epi32(_mm_madd_epi16(low, _mm_set1_epi32(0x00640001)),
                         _mm_madd_epi16(high, _mm_set1_epi32(0x03E8000A)));
}

// Sixteen digit bytes (lowest index lowest) as two limbs in the 64-bit lanes: the
// groups joined pairwise.
inline __m128i limbs_of_digits(__m128i v) {
    v = groups_of_digits(v);
    return _mm_add_epi64(_mm_and_si128(v, _mm_set1_epi64x(0xFFFFFFFF)),
                         _mm_mul_epu32(_mm_srli_epi64(v, 32), _mm_set1_epi32(10000)));
}

// Eight base-10^4 groups y (16-bit lanes, each below 10^4) as their digits: the four
// digits of group i in bytes 4i .. 4i+3 of first (i = 0..3) and second (i = 4..7). The
// quotients y/10, y/100 and y/1000 are taken side by side, by multiplying with
// reciprocals that are exact below 10^4, and the digit pairs are
// d0 + 256 d1 = y + 246 q1 - 2560 q2 and d2 + 256 d3 = q2 + 246 q3.
inline void digits_of_groups(__m128i y, __m128i& first, __m128i& second) {
    const __m128i q1 = _mm_mulhi_epu16(y, _mm_set1_epi16(6554));
    const __m128i q2 = _mm_srli_epi16(_mm_mulhi_epu16(y, _mm_set1_epi16(5243)), 3);
    const __m128i q3 = _mm_srli_epi16(_mm_mulhi_epu16(y, _mm_set1_epi16(8389)), 7);
    const __m128i k246 = _mm_set1_epi16(246);
    const __m128i low = _mm_sub_epi16(_mm_add_epi16(y, _mm_mullo_epi16(q1, k246)),
                                      _mm_mullo_epi16(q2, _mm_set1_epi16(2560)));
    const __m128i high = _mm_add_epi16(q2, _mm_mullo_epi16(q3, k246));
    first = _mm_unpacklo_epi16(low, high);
    second = _mm_unpackhi_epi16(low, high);
}

// The limbs (each below 10^8) in the 64-bit lanes of x0 and x1 as sixteen digit bytes
// each, those of x0 in first and those of x1 in second. Each limb v becomes the 32-bit
// lanes [v % 10^4, v / 10^4], computed as v + q * (2^32 - 10^4) with
// q = v * 3518437209 >> 45 = v / 10^4, and the groups go to digits_of_groups.
inline void digits_of_limbs(__m128i x0, __m128i x1, __m128i& first, __m128i& second) {
    const __m128i reciprocal = _mm_set1_epi32(static_cast<int>(3518437209u));
    const __m128i merge = _mm_set1_epi32(static_cast<int>(0xFFFFD8F0u));
    x0 = _mm_add_epi64(x0, _mm_mul_epu32(_mm_srli_epi64(_mm_mul_epu32(x0, reciprocal), 45), merge));
    x1 = _mm_add_epi64(x1, _mm_mul_epu32(_mm_srli_epi64(_mm_mul_epu32(x1, reciprocal), 45), merge));
    digits_of_groups(_mm_packs_epi32(x0, x1), first, second);
}

// Two consecutive words (at any byte offset) as two limbs.
inline void to_limbs2(const uint8_t* p, uint32_t& lo, uint32_t& hi) {
    const __m128i v = limbs_of_digits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    lo = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
    hi = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(v, v)));
}

// Two limbs as sixteen digit bytes at p.
inline void from_limbs2(uint8_t* p, uint32_t lo, uint32_t hi) {
    const __m128i x = _mm_unpacklo_epi64(_mm_cvtsi32_si128(static_cast<int>(lo)),
                                         _mm_cvtsi32_si128(static_cast<int>(hi)));
    __m128i digits, unused;
    digits_of_limbs(x, _mm_setzero_si128(), digits, unused);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), digits);
}

// The limbs of words lo..hi of e into out[0 .. hi-lo], two words at a time; out[hi-lo+1]
// may be written too (with the limb of a zero word) when that word exists.
inline void read_limbs(const DecimalEntry& e, int lo, int hi, uint32_t* out) {
    int i = lo;
    for (; i < hi || (i == hi && i + 1 < kWords); i += 2) to_limbs2(e.digits + 8 * i, out[i - lo], out[i - lo + 1]);
    if (i == hi) out[i - lo] = to_limb(load(e, i));
}

// A number below 10^8 as eight digit bytes.
inline uint64_t from_limb(uint32_t v) {
    uint8_t bytes[16];
    from_limbs2(bytes, v, 0);
    uint64_t w;
    __builtin_memcpy(&w, bytes, 8);
    return w;
}

// t / d (returned) and t % d (remainder) for t below d * 2^32, so that the quotient
// fits 32 bits. The 32-bit build takes one divide instruction instead of a call into
// the compiler's 64-bit division routine.
inline uint32_t divide_small(uint64_t t, uint32_t d, uint32_t& remainder) {
#if defined(__i386__)
    uint32_t q, r;
    __asm__("divl %4"
            : "=a"(q), "=d"(r)
            : "a"(static_cast<uint32_t>(t)), "d"(static_cast<uint32_t>(t >> 32)), "r"(d));
    remainder = r;
    return q;
#else
    uint64_t q = t / d;
    remainder = static_cast<uint32_t>(t - q * d);
    return static_cast<uint32_t>(q);
#endif
}

// t / 10^8 (returned) and t % 10^8 (low) for t below 2^58 (every column sum of at most
// 28 limb products): by the reciprocal floor(2^58 / 10^8) times t / 2^26, one 32-bit
// multiplication, which gives the quotient or up to two less; the remainder, below
// 3 * 10^8, shows which. A divide instruction would take several times as long.
inline uint32_t split_limb(uint64_t t, uint32_t& low) {
    uint32_t q = static_cast<uint32_t>((uint64_t{static_cast<uint32_t>(t >> 26)} * 2882303761u) >> 32);
    uint32_t r = static_cast<uint32_t>(t) - q * kLimbBase;
    if (r >= kLimbBase) {
        r -= kLimbBase;
        ++q;
    }
    if (r >= kLimbBase) {
        r -= kLimbBase;
        ++q;
    }
    low = r;
    return q;
}

// Byte positions of the lowest and highest non-zero byte of a non-zero word, from
// 32-bit bit scans.
inline int lowest_byte(uint64_t w) {
    uint32_t lo = static_cast<uint32_t>(w);
    return lo ? __builtin_ctz(lo) >> 3 : 4 + (__builtin_ctz(static_cast<uint32_t>(w >> 32)) >> 3);
}
inline int highest_byte(uint64_t w) {
    uint32_t hi = static_cast<uint32_t>(w >> 32);
    return hi ? 7 - (__builtin_clz(hi) >> 3) : 3 - (__builtin_clz(static_cast<uint32_t>(w)) >> 3);
}

// GCC turns clearing and filling loops into memset calls, which the C library on the
// Windows side makes slow for a few dozen bytes; functions with such loops keep them.
#if defined(__GNUC__) && !defined(__clang__)
#define T60_DEC_KEEP_LOOPS __attribute__((optimize("no-tree-loop-distribute-patterns")))
#else
#define T60_DEC_KEEP_LOOPS
#endif

// Mask of the bytes at and above byte b (0..8) of a word.
inline uint64_t mask_from(int b) { return b >= 8 ? 0 : ~0ull << (8 * b); }

}  // namespace t60::decw

namespace t60 {

// Sets sign, low, high and kind of e from its digits, of which only words wlo..whi may
// be non-zero (the others are already 0); no non-zero digit makes it zero.
void dec_finish(DecimalEntry& e, int sign, int wlo, int whi);

// Places base-10^8 limbs 0..7 of a non-zero result (limb i = word i) into a and finishes
// it over the words that hold digits (decimal_entry.cpp).
void dec_place_limbs(DecimalEntry& a, const uint32_t* limb, int sign);

// Adds 1 at digit index p (0..63) with carries. Returns the highest word touched, or -1
// when the carry ran out of index 63 (decimal_round.cpp).
int dec_add_unit(DecimalEntry& e, int p);

// a := |a| * 10^k (|k| < 64) with the given sign, under the limits of a product
// (quotient false: a top digit above index 63 overflows, one below 0 gives zero) or of
// a quotient (quotient true: at 63 or above overflows, at 0 or below gives zero); digits
// shifted below index 0 are rounded off (decimal_round.cpp).
void dec_shift(DecimalEntry& a, int k, int sign, bool quotient);

}  // namespace t60
