// char_class.cpp - case conversion of texts by the locale tables.
#include "values/strings/char_class.h"

namespace t60 {

namespace {

void map_text(const unsigned char* map, char* text, std::size_t len) {
    unsigned char* p = reinterpret_cast<unsigned char*>(text);
    for (std::size_t i = 0; i < len; ++i) p[i] = map[p[i]];
}

}  // namespace

void upper_text(const LocaleTables& t, char* text, std::size_t len) { map_text(t.to_upper, text, len); }
void lower_text(const LocaleTables& t, char* text, std::size_t len) { map_text(t.to_lower, text, len); }

}  // namespace t60
