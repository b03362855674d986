// text_bytes.cpp - the long moves and fills behind text_bytes.h.
//
// Under the Windows C runtime memmove and memset start slowly even for a few hundred
// bytes, and the texts of a compiled program are mostly that short: up to 512 bytes
// they are moved here 16 bytes at a time with SSE2 (checked once; every processor that
// runs this has it). Elsewhere the C library's routines are the fast ones.
#include "values/strings/text_bytes.h"

namespace t60::bytes {

#if defined(_WIN32) && defined(__i386__)
namespace {

const bool g_sse2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") != 0;
}();

constexpr std::size_t kWideLimit = 512;

// Whole 16-byte blocks, then one last block that overlaps the one before it. Every
// block is loaded before it is stored, and blocks go forward, so a destination below
// the source is safe as well.
__attribute__((target("sse2"), optimize("no-tree-loop-distribute-patterns")))
void move_wide(unsigned char* to, const unsigned char* from, std::size_t n) {
    typedef char Block __attribute__((vector_size(16)));
    Block last;
    __builtin_memcpy(&last, from + n - 16, 16);
    unsigned char* last_to = to + n - 16;
    while (n > 16) {
        Block block;
        __builtin_memcpy(&block, from, 16);
        __builtin_memcpy(to, &block, 16);
        to += 16;
        from += 16;
        n -= 16;
    }
    __builtin_memcpy(last_to, &last, 16);
}

__attribute__((target("sse2"), optimize("no-tree-loop-distribute-patterns")))
void fill_wide(unsigned char* to, unsigned char c, std::size_t n) {
    typedef unsigned char Block __attribute__((vector_size(16)));
    Block value = {c, c, c, c, c, c, c, c, c, c, c, c, c, c, c, c};
    unsigned char* last = to + n - 16;
    while (n > 16) {
        __builtin_memcpy(to, &value, 16);
        to += 16;
        n -= 16;
    }
    __builtin_memcpy(last, &value, 16);
}

}  // namespace

void move_long(void* dst, const void* src, std::size_t n) {
    auto* d = static_cast<unsigned char*>(dst);
    auto* s = static_cast<const unsigned char*>(src);
    // The last block is loaded first: the destination must not lie inside the source's
    // later part, nor the source inside the destination's earlier part.
    bool apart = d + n <= s || s + n <= d;
    if (n <= kWideLimit && g_sse2 && apart) move_wide(d, s, n);
    else std::memmove(d, s, n);
}

void fill_long(void* dst, unsigned char c, std::size_t n) {
    if (n <= kWideLimit && g_sse2) fill_wide(static_cast<unsigned char*>(dst), c, n);
    else std::memset(dst, c, n);
}
#else
void move_long(void* dst, const void* src, std::size_t n) { std::memmove(dst, src, n); }
void fill_long(void* dst, unsigned char c, std::size_t n) { std::memset(dst, c, n); }
#endif

}  // namespace t60::bytes
