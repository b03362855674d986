// queue_keys.h - queue keys: their three forms, and the comparison of two records by
// a key, built once per key.
#pragma once
#include <cstdint>

#include "values/typed_variables/typed_variables.h"

namespace t60::queues {

constexpr uint32_t kMaxKeyParts = 16;
constexpr uint32_t kMaxKeyText = 255;

// A program's comparison procedure: two records of the queue's layout, each passed as
// compiled code passes a GROUP (its address, then its class descriptor); a negative,
// zero or positive result.
using CompareProcedure = int32_t (*)(void* left, const GroupLayout* left_layout, void* right,
                                     const GroupLayout* right_layout);

// A key as a call names it: a comparison procedure, or up to 16 field numbers (1-based
// positions in the record's descriptor, negative for a descending component). Two keys
// name the same order when they are equal (same components and directions, or the same
// procedure).
struct KeySpec {
    CompareProcedure procedure = nullptr;
    uint32_t count = 0;
    int32_t fields[kMaxKeyParts] = {};
    bool same(const KeySpec& other) const;
};

// Status of the key makers: 0, or 75 for a field number beyond the descriptor or a name
// it does not have.
constexpr int kKeyUnknownField = 75;

// A key list ending with 0; components after the 16th are ignored.
int key_from_list(const GroupLayout* layout, const int32_t* list, KeySpec& key);
// A key string: field names separated by commas and/or blanks, each optionally after "+"
// (ascending, the default) or "-" (descending). Names match the descriptor's without
// regard to case, with or without the record's prefix ("Q:NAME" or "NAME"). Only the first
// 255 characters count.
int key_from_text(const GroupLayout* layout, const char* text, uint32_t length, KeySpec& key);
int key_from_procedure(CompareProcedure procedure, KeySpec& key);

// The comparison of two records by a key. Each field component compares as the typed
// variables of its type compare (Ufo::Distincts): text by the locale's collation with
// blank padding, integer kinds as signed 32-bit numbers, decimals by value, floating
// kinds by the REAL comparison; an array field by its first element.
struct KeyPart;
using PartCompare = int (*)(const char* a, const char* b, const KeyPart& part);
struct KeyPart {
    uint32_t offset;
    uint32_t size;
    int32_t type;
    int32_t places;
    bool descending;
    PartCompare compare;
};

class RecordComparator {
public:
    // Builds the comparison of records of the layout by the key (field numbers already
    // checked by the key makers). False when a key field lies outside the record.
    bool build(const GroupLayout* layout, const KeySpec& key, uint32_t record_size);
    int compare(const char* a, const char* b) const {
        if (procedure_) {
            return procedure_(const_cast<char*>(a), layout_, const_cast<char*>(b), layout_);
        }
        for (uint32_t k = 0; k < count_; ++k) {
            int c = parts_[k].compare(a + parts_[k].offset, b + parts_[k].offset, parts_[k]);
            if (c) return parts_[k].descending ? (c < 0 ? 1 : -1) : c;
        }
        return 0;
    }
    // How many leading bytes of a record the comparison reads (the whole record for a
    // procedure).
    uint32_t extent(uint32_t record_size) const { return procedure_ ? record_size : extent_; }

    // The key prefix of a record: a value whose unsigned order is the order of the first
    // component wherever two prefixes differ, so that compare() need only be asked when
    // they are equal. Integer kinds give their value (sign bit flipped); texts the
    // collation weights of their first four characters, blank-padded. A descending
    // component gives the complement. Keys whose first component has no such value (a
    // procedure, decimals, floating kinds, texts under a locale with digraphs) give 0
    // for every record.
    bool prefixed() const { return prefix_kind_ != 0; }
    uint32_t prefix(const char* record) const;
    // compare(a, b) for two records whose prefixes are known.
    int compare(const char* a, uint32_t a_prefix, const char* b, uint32_t b_prefix) const {
        if (a_prefix != b_prefix) return a_prefix < b_prefix ? -1 : 1;
        return compare(a, b);
    }

private:
    int prefix_kind_ = 0;
    const GroupLayout* layout_ = nullptr;
    CompareProcedure procedure_ = nullptr;
    uint32_t count_ = 0;
    uint32_t extent_ = 0;
    KeyPart parts_[kMaxKeyParts] = {};
};

}  // namespace t60::queues
