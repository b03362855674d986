// queue_keys.cpp - making queue keys and comparing records by them.
#include "data/queues/queue_keys.h"

#include <cstring>

#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_memory.h"
#include "values/strings/atoms.h"
#include "values/strings/char_class.h"
#include "values/strings/collation.h"
#include "values/typed_variables/bfloat.h"

namespace t60::queues {

// Builds KeySpecs from a field-number list, a field-name string or a compare procedure, and turns
// one into a RecordComparator that compares records part by part. Signed field numbers carry
// direction, negative meaning descending; build resolves each to offset, size, type and a
// comparison chosen by type, tracks the furthest byte any part reads, and picks a 32-bit prefix
// kind for the first part. Field keys are the same when their signed numbers match in order;
// procedure keys only when they hold the same procedure.
bool KeySpec::same(const KeySpec& other) const {
    if (procedure || other.procedure) return procedure == other.procedure;
    return count == other.count && std::memcmp(fields, other.fields, count * sizeof(int32_t)) == 0;
}

// A 0 ends the list and a null list gives an empty key; {2,-3,0} gives field 2 ascending then
// field 3 descending. Every number is checked against the field count, but only the first
// kMaxKeyParts are kept.
int key_from_list(const GroupLayout* layout, const int32_t* list, KeySpec& key) {
    // Reset first, so on kKeyUnknownField the key holds the parts read before the bad number.
    key = KeySpec{};
    const int64_t fields = layout ? layout->field_count : 0;
    for (; list && *list; ++list) {
        const int64_t n = *list;
        if ((n < 0 ? -n : n) > fields) return kKeyUnknownField;
        if (key.count < kMaxKeyParts) key.fields[key.count++] = *list;
    }
    return 0;
}

namespace {

// The field name without the record's prefix ("Q:NAME" -> "NAME").
const char* unprefixed(const char* name, const char* end) {
    // Scans back from the end, so the last colon counts: "A:B:C" gives "C"; a name without one is
    // returned whole.
    for (const char* p = end; p > name; --p) {
        if (p[-1] == ':') return p;
    }
    return name;
}

bool same_text(const char* a, const char* a_end, const char* b, const char* b_end) {
    // Lengths must match; characters then compare through the locale's upper-case table, so "name"
    // equals "NAME".
    if (a_end - a != b_end - b) return false;
    const LocaleTables& tables = process_locale();
    for (; a < a_end; ++a, ++b) {
        if (upper_char(tables, static_cast<unsigned char>(*a)) != upper_char(tables, static_cast<unsigned char>(*b)))
            return false;
    }
    return true;
}

// The 1-based number of the field with the name, or 0.
int32_t field_number(const GroupLayout* layout, const char* name, const char* end) {
    if (!layout) return 0;
    for (uint32_t i = 0; i < layout->field_count; ++i) {
        const char* f = layout->fields[i].name;
        // Unnamed fields are skipped and never match.
        if (!f || !*f) continue;
        const char* f_end = f + std::strlen(f);
        // Full names are tried first, then both without prefix, so "NAME" and "X:NAME" both find a
        // field named "Q:NAME"; the first matching field wins.
        if (same_text(name, end, f, f_end) ||
            same_text(unprefixed(name, end), end, unprefixed(f, f_end), f_end)) {
            return static_cast<int32_t>(i + 1);
        }
    }
    return 0;
}

}  // namespace

int key_from_text(const GroupLayout* layout, const char* text, uint32_t length, KeySpec& key) {
    key = KeySpec{};
    // Text past kMaxKeyText is ignored.
    if (length > kMaxKeyText) length = kMaxKeyText;
    const char* p = text;
    const char* end = text + length;
    bool descending = false;
    while (p < end) {
        char c = *p;
        // Commas and blanks only separate, so runs of them add nothing.
        if (c == ',' || c == ' ') {
            ++p;
        } else if (c == '+' || c == '-') {
            // A sign sets the direction of the next name only and survives separators: "- Name,
            // Age" gives Name descending, Age ascending.
            descending = c == '-';
            ++p;
        } else {
            const char* name = p;
            while (p < end && *p != ',' && *p != ' ') ++p;
            int32_t n = field_number(layout, name, p);
            // An unknown name stops the scan with the parts before it already stored.
            if (!n) return kKeyUnknownField;
            // Names past kMaxKeyParts are still looked up, so an unknown one fails the key, but
            // they are not kept.
            if (key.count < kMaxKeyParts) key.fields[key.count++] = descending ? -n : n;
            descending = false;
        }
    }
    return 0;
}

int key_from_procedure(CompareProcedure procedure, KeySpec& key) {
    key = KeySpec{};
    key.procedure = procedure;
    return 0;
}

namespace {

template <class T>
int compare_integer(const char* a, const char* b, const KeyPart&) {
    // Copied out with memcpy because fields sit at any offset within the record.
    T x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int compare_sreal(const char* a, const char* b, const KeyPart&) {
    float x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    return real_distinct(x, y);
}

int compare_real(const char* a, const char* b, const KeyPart&) {
    double x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    return real_distinct(x, y);
}

int compare_bfloat(const char* a, const char* b, const KeyPart& part) {
    // The part's type gives the width: 4 bytes for kTypeBfloat4, 8 otherwise.
    const int size = part.type == kTypeBfloat4 ? 4 : 8;
    return real_distinct(load_bfloat(a, size), load_bfloat(b, size));
}

int compare_decimal(const char* a, const char* b, const KeyPart& part) {
    DecimalEntry x, y;
    // Both sides load with the field's declared size and places, so the stored digits compare as
    // numbers.
    const auto size = static_cast<int32_t>(part.size);
    if (part.type == kTypePdecimal) {
        dec_load_pdecimal(x, a, size, part.places);
        dec_load_pdecimal(y, b, size, part.places);
    } else {
        dec_load_decimal(x, a, size, part.places);
        dec_load_decimal(y, b, size, part.places);
    }
    return dec_compare(x, y);
}

int compare_string(const char* a, const char* b, const KeyPart& part) {
    // The whole fixed-size field is compared, trailing blanks included.
    return compare_text(process_locale(), a, part.size, b, part.size);
}

std::size_t cstring_length(const char* s, uint32_t size) {
    const void* nul = std::memchr(s, 0, size);
    // Stops at the first NUL, or at the field's end when none lies within it.
    return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - s) : size;
}

int compare_cstring(const char* a, const char* b, const KeyPart& part) {
    return compare_text(process_locale(), a, cstring_length(a, part.size), b, cstring_length(b, part.size));
}

// The length byte, limited to the field, as a PSTRING variable reads it.
std::size_t pstring_length(const char* s, uint32_t size) {
    if (size == 0) return 0;
    std::size_t n = static_cast<unsigned char>(s[0]);
    // Limited to size - 1 so the text never reaches past the field: a 10-byte field with length
    // byte 200 gives 9.
    return n > size - 1 ? size - 1 : n;
}

int compare_pstring(const char* a, const char* b, const KeyPart& part) {
    // A zero-size field has no length byte to read, so all such fields compare equal.
    if (part.size == 0) return 0;
    return compare_text(process_locale(), a + 1, pstring_length(a, part.size), b + 1, pstring_length(b, part.size));
}

int compare_astring(const char* a, const char* b, const KeyPart&) {
    AString x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    // Equal handles are equal without collating; a null handle compares as empty text.
    if (x == y) return 0;
    return compare_text(process_locale(), x ? x : "", atom_length(x), y ? y : "", atom_length(y));
}

int compare_reference(const char* a, const char* b, const KeyPart&) {
    TextReference x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    // A reference without text compares as empty, whatever its length word holds.
    return compare_text(process_locale(), x.text ? x.text : "", x.text ? x.length : 0, y.text ? y.text : "",
                        y.text ? y.length : 0);
}

// The kinds without a direct comparison here (the OLE kinds): through their objects.
int compare_objects(const char* a, const char* b, const KeyPart& part) {
    Ufo* x = make_ufo(part.type, const_cast<char*>(a), part.size, part.places, 0);
    Ufo* y = make_ufo(part.type, const_cast<char*>(b), part.size, part.places, 0);
    // When either object cannot be made, the raw bytes of the field decide.
    int c = x && y ? x->Distincts(*y) : std::memcmp(a, b, part.size);
    release_ufo(x);
    release_ufo(y);
    return c;
}

PartCompare compare_for(int32_t type) {
    switch (type) {
    case kTypeByte: return compare_integer<uint8_t>;
    case kTypeShort: return compare_integer<int16_t>;
    case kTypeUshort: return compare_integer<uint16_t>;
    // DATE and TIME share LONG's signed 32-bit comparison.
    case kTypeDate: case kTypeTime: case kTypeLong: return compare_integer<int32_t>;
    case kTypeUlong: return compare_integer<uint32_t>;
    case kTypeSreal: return compare_sreal;
    case kTypeReal: return compare_real;
    case kTypeBfloat4: case kTypeBfloat8: return compare_bfloat;
    case kTypeDecimal: case kTypePdecimal: return compare_decimal;
    // A GROUP part compares as text over its bytes.
    case kTypeString: case kTypeString2: case kTypeGroup: return compare_string;
    case kTypeCstring: return compare_cstring;
    case kTypePstring: return compare_pstring;
    case kTypeAstring: return compare_astring;
    case kTypeRef: case kTypeRef2: return compare_reference;
    default: return compare_objects;
    }
}

}  // namespace

namespace {

enum PrefixKind { kNoPrefix, kPrefixText, kPrefixCstring, kPrefixPstring, kPrefixByte, kPrefixShort,
                  kPrefixUshort, kPrefixLong, kPrefixUlong };

int prefix_kind(int32_t type) {
    switch (type) {
    case kTypeString: case kTypeString2: case kTypeGroup:
        // The text prefix kinds are only chosen when the locale has no digraphs; otherwise the
        // first part gets none.
        return process_locale().has_digraphs ? kNoPrefix : kPrefixText;
    case kTypeCstring: return process_locale().has_digraphs ? kNoPrefix : kPrefixCstring;
    case kTypePstring: return process_locale().has_digraphs ? kNoPrefix : kPrefixPstring;
    case kTypeByte: return kPrefixByte;
    case kTypeShort: return kPrefixShort;
    case kTypeUshort: return kPrefixUshort;
    case kTypeDate: case kTypeTime: case kTypeLong: return kPrefixLong;
    case kTypeUlong: return kPrefixUlong;
    default: return kNoPrefix;
    }
}

// The weights of the first four characters of a text, read as blank-padded.
uint32_t text_prefix(const char* text, std::size_t length) {
    const LocaleTables& tables = process_locale();
    uint32_t value = 0;
    // Four weights packed with the first character highest: "AB" gives the weights of A, B, blank,
    // blank.
    for (std::size_t i = 0; i < 4; ++i) {
        const unsigned char c = i < length ? static_cast<unsigned char>(text[i]) : ' ';
        value = value << 8 | tables.weights[c];
    }
    return value;
}

}  // namespace

uint32_t RecordComparator::prefix(const char* record) const {
    // 0 for keys whose first part has no prefix kind, procedure keys and empty keys included.
    if (!prefix_kind_) return 0;
    const KeyPart& part = parts_[0];
    const char* field = record + part.offset;
    uint32_t value = 0;
    switch (prefix_kind_) {
    case kPrefixText: value = text_prefix(field, part.size); break;
    case kPrefixCstring: value = text_prefix(field, cstring_length(field, part.size)); break;
    case kPrefixPstring: value = part.size ? text_prefix(field + 1, pstring_length(field, part.size)) : text_prefix("", 0); break;
    case kPrefixByte: value = static_cast<unsigned char>(*field); break;
    // Flipping the sign bit maps signed order onto unsigned: -1 gives 0x7FFFFFFF, 0 gives
    // 0x80000000, 1 gives 0x80000001.
    case kPrefixShort: { int16_t v; std::memcpy(&v, field, 2); value = static_cast<uint32_t>(int32_t{v}) ^ 0x80000000u; break; }
    case kPrefixUshort: { uint16_t v; std::memcpy(&v, field, 2); value = v; break; }
    case kPrefixLong: { int32_t v; std::memcpy(&v, field, 4); value = static_cast<uint32_t>(v) ^ 0x80000000u; break; }
    case kPrefixUlong: std::memcpy(&value, field, 4); break;
    }
    // Inverting every bit reverses the order for a descending first part.
    return part.descending ? ~value : value;
}

bool RecordComparator::build(const GroupLayout* layout, const KeySpec& key, uint32_t record_size) {
    // Every member is reset, so a comparator can be rebuilt for another key.
    layout_ = layout;
    procedure_ = key.procedure;
    count_ = 0;
    extent_ = 0;
    prefix_kind_ = kNoPrefix;
    // A procedure key, or a record without layout, keeps no parts and succeeds.
    if (procedure_ || !layout) return true;
    for (uint32_t k = 0; k < key.count; ++k) {
        const int32_t n = key.fields[k];
        // Relies on each number's magnitude lying within 1..field_count, as key_from_list and
        // key_from_text keep.
        const FieldLayout& f = layout->fields[(n < 0 ? -n : n) - 1];
        KeyPart& part = parts_[count_++];
        part.offset = f.offset;
        part.size = f.size;
        part.type = f.type;
        part.places = f.places;
        part.descending = n < 0;
        part.compare = compare_for(f.type);
        uint32_t size = f.size;
        // The text and decimal kinds keep their declared field size; any other kind with a
        // positive type_size uses that size instead.
        if (f.type != kTypeString && f.type != kTypeString2 && f.type != kTypeGroup && f.type != kTypeCstring &&
            f.type != kTypePstring && f.type != kTypeDecimal && f.type != kTypePdecimal) {
            const int fixed = type_size(f.type);
            if (fixed > 0) size = static_cast<uint32_t>(fixed);
        }
        // Summed in 64 bits so a large offset cannot wrap; a part reaching past the record fails
        // the build.
        if (uint64_t{f.offset} + size > record_size) return false;
        // extent_ ends at the furthest-reaching part: parts covering 0..4 and 10..30 give 30.
        if (f.offset + size > extent_) extent_ = f.offset + size;
    }
    // Only the first part decides the prefix kind.
    if (count_) prefix_kind_ = prefix_kind(parts_[0].type);
    return true;
}

}  // namespace t60::queues
