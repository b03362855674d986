// locale_fuzz.cpp - any environment file's locale settings, and comparisons under the
// tables they give: no crash, tables that keep their invariants, and comparisons that
// order consistently with every comparison loop.
//
// Input: byte 0 chooses the comparison loop and where the two compared texts start;
// the rest is the environment file's text, whose tail doubles as the compared texts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "values/strings/collation.h"
#include "values/strings/environment_file.h"
#include "values/strings/locale_fake_system.h"
#include "values/strings/locale_tables.h"

using namespace t60;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

const testing::FakeSystemLocale kSystem;

// Weights a permutation that weight_chars inverts; case partners mutual, with a class
// bit exactly where there is a partner; case maps that agree with them.
void check_tables(const LocaleTables& t) {
    bool seen[256] = {};
    for (int b = 0; b < 256; ++b) {
        check(!seen[t.weights[b]]);
        seen[t.weights[b]] = true;
        check(t.weight_chars[t.weights[b]] == b);
        const unsigned char p = t.partners[b];
        const bool cased = (t.classes[b] & (kClassUpper | kClassLower)) != 0;
        check(cased == (p != 0));
        if (p) {
            check(t.partners[p] == b);
            check((t.classes[b] & kClassUpper) != (t.classes[p] & kClassUpper));
        }
        check(t.to_upper[b] == ((t.classes[b] & kClassLower) ? p : b));
        check(t.to_lower[b] == ((t.classes[b] & kClassUpper) ? p : b));
    }
    for (int m = 0; m < 12; ++m) {
        check(std::memchr(t.short_months[m], 0, sizeof t.short_months[m]) != nullptr);
        check(std::memchr(t.long_months[m], 0, sizeof t.long_months[m]) != nullptr);
    }
}

int sign(int v) { return (v > 0) - (v < 0); }

void check_order(const LocaleTables& t, const std::string& a, const std::string& b) {
    const int ab = sign(compare_text(t, a.data(), a.size(), b.data(), b.size()));
    check(ab == -sign(compare_text(t, b.data(), b.size(), a.data(), a.size())));
    check(compare_text(t, a.data(), a.size(), a.data(), a.size()) == 0);
    // Trailing blanks never matter.
    const std::string padded = a + "    ";
    check(compare_text(t, padded.data(), padded.size(), a.data(), a.size()) == 0);
    check(sign(compare_text(t, padded.data(), padded.size(), b.data(), b.size())) == ab);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const CompareLoop loops[] = {CompareLoop::plain, CompareLoop::sse2, CompareLoop::avx2};
    const int choice = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    LocaleTables tables = default_locale_tables();
    for (const auto& [key, value] : parse_environment_text(text))
        apply_locale_setting(tables, key, value, kSystem);
    check_tables(tables);

    // Two texts from the file's tail, long enough to reach the vector loops.
    const size_t start = text.size() * size_t(choice >> 2) / 64;
    const std::string a = text.substr(start < text.size() ? start : text.size());
    std::string b = a;
    if (!b.empty()) b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ (choice | 1));
    const std::string both[] = {a, b, a.substr(0, a.size() / 2), text};
    const int first = sign(compare_text(tables, a.data(), a.size(), b.data(), b.size()));
    for (CompareLoop loop : loops) {
        if (!choose_compare_loop(loop)) continue;
        // Every loop orders alike.
        check(sign(compare_text(tables, a.data(), a.size(), b.data(), b.size())) == first);
        for (const std::string& x : both)
            for (const std::string& y : both) check_order(tables, x, y);
    }
    choose_compare_loop(CompareLoop::best);
    return 0;
}
