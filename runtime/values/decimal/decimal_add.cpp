// decimal_add.cpp - addition, subtraction and comparison of decimal entries.
//
// Both work on sixteen digits per SSE2 register, over two blocks when the operands'
// digits lie within two neighbouring ones (any two fields of up to 16 digits on either
// side of the point, and most other values), or over all four. The digit sums (or
// differences) are formed side by side; which digits then take a carry (or a borrow)
// from below is worked out on masks, one bit a digit, by one integer addition (see
// carries_in), so that a carry runs through any number of nines without a loop. The
// larger magnitude is found on masks too: of the masks of the digits where a is greater
// and where b is, the larger number holds the highest differing digit.
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_words.h"

namespace t60 {

using namespace decw;

namespace {

inline uint32_t mask_of(__m128i condition) { return static_cast<uint32_t>(_mm_movemask_epi8(condition)); }

// The carries into each digit, as a mask, from the digits that produce a carry by
// themselves (generate) and those that pass one on (propagate: a sum of exactly 9, or a
// difference of exactly 0); out is set when a carry leaves the top digit. In the binary
// sum generate + (generate | propagate), a bit carries out exactly when its digit does,
// so each bit's carry in is its sum bit with the two addends' bits taken away, which is
// the sum bit xor propagate.
template <typename Mask>
inline Mask carries_in(Mask generate, Mask propagate, bool& out) {
    Mask sum;
    out = __builtin_add_overflow(generate, static_cast<Mask>(generate | propagate), &sum);
    return sum ^ propagate;
}

// The bits of m (16 bits) as bytes: 0xFF where bit j is set, 0 elsewhere.
inline __m128i bytes_of_bits(uint32_t m) {
    __m128i x = _mm_cvtsi32_si128(static_cast<int>(m));
    x = _mm_unpacklo_epi8(x, x);      // m0 m0 m1 m1
    x = _mm_unpacklo_epi16(x, x);     // m0 x4, m1 x4
    x = _mm_shuffle_epi32(x, 0x50);   // m0 x8, m1 x8
    const __m128i bit = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    return _mm_cmpeq_epi8(_mm_and_si128(x, bit), bit);
}

template <typename Mask>
inline uint32_t bits_of_block(Mask m, int i) { return static_cast<uint32_t>(m >> (16 * i)) & 0xFFFF; }

// a := a + b, b's sign taken as sb (neither is 0), over blocks s .. s+N-1, which hold
// every digit of both; Mask has a bit for each of their digits.
template <int N, typename Mask>
__attribute__((noinline)) void add_blocks(DecimalEntry& a, const DecimalEntry& b, int s, int sb) {
    const __m128i nine = _mm_set1_epi8(9), ten = _mm_set1_epi8(10), zero = _mm_setzero_si128();
    __m128i d[N];
    Mask generate = 0, propagate = 0;
    int sign = sb;
    bool carry = false;
    if (a.sign == sb) {
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i) {
            d[i] = _mm_add_epi8(block(a, s + i), block(b, s + i));   // 0..18
            generate |= static_cast<Mask>(mask_of(_mm_cmpgt_epi8(d[i], nine))) << (16 * i);
            propagate |= static_cast<Mask>(mask_of(_mm_cmpeq_epi8(d[i], nine))) << (16 * i);
        }
        const Mask in = carries_in(generate, propagate, carry);
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i) {
            const __m128i t = _mm_sub_epi8(d[i], bytes_of_bits(bits_of_block(in, i)));
            d[i] = _mm_sub_epi8(t, _mm_and_si128(_mm_cmpgt_epi8(t, nine), ten));
        }
    } else {
        Mask greater = 0, less = 0;
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i) {
            const __m128i x = block(a, s + i), y = block(b, s + i);
            d[i] = _mm_sub_epi8(x, y);   // -9..9
            greater |= static_cast<Mask>(mask_of(_mm_cmpgt_epi8(x, y))) << (16 * i);
            less |= static_cast<Mask>(mask_of(_mm_cmpgt_epi8(y, x))) << (16 * i);
        }
        if (greater == less) {   // both 0: equal magnitudes
            dec_set_zero(a);
            return;
        }
        const bool flip = less > greater;   // |b| > |a|: the difference is b - a
        sign = flip ? sb : a.sign;
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i) {
            if (flip) d[i] = _mm_sub_epi8(zero, d[i]);
            generate |= static_cast<Mask>(mask_of(_mm_cmpgt_epi8(zero, d[i]))) << (16 * i);
            propagate |= static_cast<Mask>(mask_of(_mm_cmpeq_epi8(d[i], zero))) << (16 * i);
        }
        const Mask in = carries_in(generate, propagate, carry);   // no borrow leaves the top
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i) {
            const __m128i t = _mm_add_epi8(d[i], bytes_of_bits(bits_of_block(in, i)));   // minus the borrows
            d[i] = _mm_add_epi8(t, _mm_and_si128(_mm_cmpgt_epi8(zero, t), ten));
        }
    }
    Mask nonzero = 0;
#pragma GCC unroll 4
    for (int i = 0; i < N; ++i) {
        set_block(a, s + i, d[i]);
        nonzero |= static_cast<Mask>(nonzero_bytes(d[i])) << (16 * i);
    }
    // The masks of all 64 digits: the blocks' digits start at index 16s.
    uint32_t lower, upper;
    if (N == 4) {
        lower = static_cast<uint32_t>(nonzero);
        upper = static_cast<uint32_t>(static_cast<uint64_t>(nonzero) >> 32);
    } else {
        const uint32_t m = static_cast<uint32_t>(nonzero);
        lower = s == 0 ? m : s == 1 ? m << 16 : 0;
        upper = s == 0 ? 0 : s == 1 ? m >> 16 : m;
    }
    if (carry) {
        // A sum of 10^32 or more: the entry has no 33rd integer position.
        if (s + N == kBlocks) {
            dec_set_zero(a, kDecOverflow);
            return;
        }
        set_block(a, s + N, _mm_cvtsi32_si128(1));   // the block above was 0 in both
        upper |= 1u << (16 * (s + N) - 32);
    }
    finish_from_masks(a, sign, lower, upper);
}

}  // namespace

void dec_add(DecimalEntry& a, const DecimalEntry& b, bool subtract) {
    const int sb = subtract ? -b.sign : b.sign;
    if (sb == 0) return;
    if (a.sign == 0) {
        a = b;
        a.sign = static_cast<int8_t>(sb);
        return;
    }
    const int lo = (a.low < b.low ? a.low : b.low) >> 4;
    const int hi = (a.high > b.high ? a.high : b.high) >> 4;
    if (hi - lo <= 1) add_blocks<2, uint32_t>(a, b, lo < 2 ? lo : 2, sb);
    else add_blocks<4, uint64_t>(a, b, 0, sb);
}

int dec_compare(const DecimalEntry& a, const DecimalEntry& b) {
    if (a.sign != b.sign) return a.sign < b.sign ? -1 : 1;
    if (a.sign == 0) return 0;
    uint64_t greater = 0, less = 0;
#pragma GCC unroll 4
    for (int i = 0; i < kBlocks; ++i) {
        const __m128i x = block(a, i), y = block(b, i);
        greater |= static_cast<uint64_t>(mask_of(_mm_cmpgt_epi8(x, y))) << (16 * i);
        less |= static_cast<uint64_t>(mask_of(_mm_cmpgt_epi8(y, x))) << (16 * i);
    }
    const int m = (greater > less) - (greater < less);
    return a.sign > 0 ? m : -m;
}

}  // namespace t60
