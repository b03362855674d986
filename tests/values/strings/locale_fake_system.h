// locale_fake_system.h - a stand-in for the system's character set in locale tests:
// Latin-1 letters (0xC0-0xDE upper, 0xE0-0xFE lower, without 0xD7/0xF7), an order in
// which each letter sorts right after the other case of itself ("aAbB..."), and an OEM
// set that swaps the halves 0x80-0xBF and 0xC0-0xFF of the ANSI set (a mapping that is
// its own inverse).
#pragma once
#include "values/strings/locale_tables.h"

namespace t60::testing {

class FakeSystemLocale final : public SystemLocale {
public:
    static int key(unsigned char c) {
        if (c >= 'a' && c <= 'z') return 1000 + (c - 'a') * 2;
        if (c >= 'A' && c <= 'Z') return 1000 + (c - 'A') * 2 + 1;
        return c;
    }
    int compare(unsigned char a, unsigned char b) const override { return key(a) - key(b); }
    bool is_upper(unsigned char c) const override {
        return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    }
    bool is_lower(unsigned char c) const override {
        return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
    }
    unsigned char upper_of(unsigned char c) const override {
        return is_lower(c) ? static_cast<unsigned char>(c - 0x20) : c;
    }
    unsigned char lower_of(unsigned char c) const override {
        return is_upper(c) ? static_cast<unsigned char>(c + 0x20) : c;
    }
    unsigned char oem_to_ansi(unsigned char c) const override { return c >= 0x80 ? c ^ 0x40 : c; }
    unsigned char ansi_to_oem(unsigned char c) const override { return c >= 0x80 ? c ^ 0x40 : c; }
};

}  // namespace t60::testing
