// decimal_words.h - word-at-a-time digit helpers shared by the decimal engine's files.
//
// An entry's 64 digit bytes are read as eight little-endian 64-bit words: word w holds
// the digits of indexes 8w .. 8w+7, the lowest index in the lowest byte, so comparing
// two words as integers compares their digits from the top down. For multiplication and
// division a word becomes one base-10^8 limb (limb w has the weight 10^(8w-32)), which
// keeps the conversions to three multiplications each way and lets a limb product and
// eight-term column sums fit in 64 bits; two words make a 16-digit chunk below 2^54.
#pragma once
#include <cstdint>
#include "values/decimal/decimal_entry.h"

// T60_DEC_NARROW makes any build use the algorithms of the 32-bit Windows build, which
// is compiled for processors without SSE2; the native tests build the engine so too.
#if defined(__SSE2__) && !defined(T60_DEC_NARROW)
#define T60_DEC_SSE2 1
#include <emmintrin.h>
#else
#define T60_DEC_SSE2 0
#endif

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the decimal engine reads digit bytes as little-endian words"
#endif

// The 64-bit build (x86-64: SSE2 and 128-bit integers are always there) multiplies
// and divides operands of up to 32 digits by other means than the general code below,
// which the 32-bit Windows build uses throughout; T60_DEC_WIDE selects them.
#if defined(__x86_64__) && T60_DEC_SSE2 && defined(__SIZEOF_INT128__)
#define T60_DEC_WIDE 1
#else
#define T60_DEC_WIDE 0
#endif

namespace t60::decw {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kBias = 0xF6F6F6F6F6F6F6F6ull;   // 246 = 256 - 10 in every byte
constexpr uint32_t kLimbBase = 100000000u;          // 10^8
constexpr int kWords = 8;

inline uint64_t load(const DecimalEntry& e, int w) {
    uint64_t v;
    __builtin_memcpy(&v, e.digits + 8 * w, 8);
    return v;
}

inline void store(DecimalEntry& e, int w, uint64_t v) { __builtin_memcpy(e.digits + 8 * w, &v, 8); }

inline void clear_words(DecimalEntry& e) {
    for (int w = 0; w < kWords; ++w) store(e, w, 0);
}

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

// Digit-wise a - b - borrow_in; borrow holds the borrow into and out of the word. A byte
// that borrowed holds its digit difference plus 256 and gets 246 taken off.
inline uint64_t sub(uint64_t a, uint64_t b, unsigned& borrow) {
    uint64_t t = b + borrow;
    uint64_t s = a - t;
    uint64_t out = a < t;
    uint64_t borrowed = (((a ^ t ^ s) >> 8) & kOnes) | (out << 56);
    borrow = static_cast<unsigned>(out);
    return s - borrowed * 246;
}

// Eight digit bytes (lowest index lowest) as a number below 10^8.
inline uint32_t to_limb(uint64_t w) {
    w = (w & 0x00FF00FF00FF00FFull) + ((w >> 8) & 0x00FF00FF00FF00FFull) * 10;
    w = (w & 0x0000FFFF0000FFFFull) + ((w >> 16) & 0x0000FFFF0000FFFFull) * 100;
    return static_cast<uint32_t>((w & 0xFFFFFFFFull) + (w >> 32) * 10000);
}

// A number below 10^8 as eight digit bytes: split into two 4-digit halves in 32-bit
// lanes, then each lane into 2-digit halves, then into digits, the divisions done by
// multiplying with a reciprocal inside every lane at once.
inline uint64_t from_limb(uint32_t v) {
    uint32_t hi = v / 10000;
    uint64_t w = (v - hi * 10000) | (static_cast<uint64_t>(hi) << 32);
    uint64_t q = ((w * 5243) >> 19) & 0x0000007F0000007Full;   // lane / 100 (lane < 43699)
    w = (w - q * 100) | (q << 16);
    q = ((w * 103) >> 10) & 0x000F000F000F000Full;             // lane / 10 (lane < 179)
    return (w - q * 10) | (q << 8);
}

// Word w of e, or 0 for a w outside the entry.
inline uint64_t word_at(const DecimalEntry& e, int w) {
    return static_cast<unsigned>(w) < static_cast<unsigned>(kWords) ? load(e, w) : 0;
}

#if T60_DEC_SSE2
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

#endif

// Two consecutive words (at any byte offset) as two limbs.
inline void to_limbs2(const uint8_t* p, uint32_t& lo, uint32_t& hi) {
#if T60_DEC_SSE2
    __m128i v = limbs_of_digits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    lo = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
    hi = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(v, v)));
#else
    uint64_t a, b;
    __builtin_memcpy(&a, p, 8);
    __builtin_memcpy(&b, p + 8, 8);
    lo = to_limb(a);
    hi = to_limb(b);
#endif
}

#if T60_DEC_WIDE
// Two words (lo the lower) as a number below 10^16: to_limbs2 with the two limbs joined
// in the register.
inline uint64_t to_value16(uint64_t lo, uint64_t hi) {
    __m128i v = limbs_of_digits(_mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo)));
    v = _mm_add_epi64(v, _mm_mul_epu32(_mm_srli_si128(v, 8), _mm_set1_epi32(static_cast<int>(kLimbBase))));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(v));
}

// Words w and w+1 of e in one register. An entry is written by 16- or 32-byte stores
// at 16-byte offsets (a copy, or the conversions below), and a load that straddles two
// of them must wait until both have completed; so an odd pair is read as two words, kept apart from each other so
// that the compiler does not join them into one straddling load.
inline __m128i load_pair(const DecimalEntry& e, int w) {
    if ((w & 1) == 0) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(e.digits + 8 * w));
    uint64_t hi = load(e, w + 1);
    __asm__("" : "+r"(hi));
    return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(load(e, w)));
}

// Words w .. w+3 of e (all inside the entry) as two numbers below 10^16, lo from words
// w, w+1 and hi from w+2, w+3. After the first step the two halves share a register:
// four 4-digit lanes per half are packed into one register and joined pairwise.
inline void to_values32(const DecimalEntry& e, int w, uint64_t& lo, uint64_t& hi) {
    const __m128i a = groups_of_digits(load_pair(e, w)), b = groups_of_digits(load_pair(e, w + 2));
    // 16-bit lanes below 10^4, joined as y0 + 10^4*y1 into 32-bit lanes below 10^8.
    __m128i v = _mm_madd_epi16(_mm_packs_epi32(a, b), _mm_set1_epi32(0x27100001));
    v = _mm_add_epi64(_mm_and_si128(v, _mm_set1_epi64x(0xFFFFFFFF)),
                      _mm_mul_epu32(_mm_srli_epi64(v, 32), _mm_set1_epi32(static_cast<int>(kLimbBase))));
    lo = static_cast<uint64_t>(_mm_cvtsi128_si64(v));
    hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
}

// c0 and c1 (each below 10^16) as sixteen digit bytes each; each chunk is split into
// two limbs here.
inline void digits_of_chunks(uint64_t c0, uint64_t c1, __m128i& d0, __m128i& d1) {
    const uint64_t h0 = c0 / kLimbBase, h1 = c1 / kLimbBase;
    digits_of_limbs(_mm_set_epi64x(static_cast<long long>(h0), static_cast<long long>(c0 - h0 * kLimbBase)),
                    _mm_set_epi64x(static_cast<long long>(h1), static_cast<long long>(c1 - h1 * kLimbBase)), d0,
                    d1);
}

// Sets sign, low, high and kind of e from mask, whose bit i is set when digit i is not
// 0 (mask is not 0).
inline void finish_from_mask(DecimalEntry& e, int sign, uint64_t mask) {
    int bottom = __builtin_ctzll(mask), top = 63 - __builtin_clzll(mask);
    e.kind = (top == bottom && e.digits[top] == 1) ? static_cast<int8_t>(top - kDecUnits) : kDecGeneral;
    e.sign = static_cast<int8_t>(sign);
    e.low = static_cast<uint8_t>(bottom < kDecUnits ? bottom : kDecUnits);
    e.high = static_cast<uint8_t>(top > kDecUnits ? top : kDecUnits);
}

// Bit i set for each non-zero byte i of x.
inline uint64_t nonzero_bytes(__m128i x) {
    return static_cast<uint64_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())) & 0xFFFF);
}
#endif

// Two limbs as sixteen digit bytes at p.
inline void from_limbs2(uint8_t* p, uint32_t lo, uint32_t hi) {
#if T60_DEC_SSE2
    __m128i x = _mm_unpacklo_epi64(_mm_cvtsi32_si128(static_cast<int>(lo)),
                                   _mm_cvtsi32_si128(static_cast<int>(hi)));
    __m128i digits, unused;
    digits_of_limbs(x, _mm_setzero_si128(), digits, unused);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), digits);
#else
    uint64_t a = from_limb(lo), b = from_limb(hi);
    __builtin_memcpy(p, &a, 8);
    __builtin_memcpy(p + 8, &b, 8);
#endif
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

// t / 10^8 and t % 10^8 (low) for t below 10^8 * 2^32; with the divisor known, the
// 64-bit build multiplies by its reciprocal.
inline uint32_t split_limb(uint64_t t, uint32_t& low) { return divide_small(t, kLimbBase, low); }

// Byte positions of the lowest and highest non-zero byte of a non-zero word; split into
// halves on 32-bit targets, which have no 64-bit bit-scan.
inline int lowest_byte(uint64_t w) {
#if defined(__x86_64__)
    return __builtin_ctzll(w) >> 3;
#else
    uint32_t lo = static_cast<uint32_t>(w);
    return lo ? __builtin_ctz(lo) >> 3 : 4 + (__builtin_ctz(static_cast<uint32_t>(w >> 32)) >> 3);
#endif
}
inline int highest_byte(uint64_t w) {
#if defined(__x86_64__)
    return 7 - (__builtin_clzll(w) >> 3);
#else
    uint32_t hi = static_cast<uint32_t>(w >> 32);
    return hi ? 7 - (__builtin_clz(hi) >> 3) : 3 - (__builtin_clz(static_cast<uint32_t>(w)) >> 3);
#endif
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

}  // namespace t60
