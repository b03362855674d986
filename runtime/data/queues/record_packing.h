// record_packing.h - the stored form of large queue records: text normalisation and
// run-length encoding.
//
// Records of kPackedFrom bytes or more are stored packed. The packed form is a sequence
// of items, each a count header followed by its bytes:
//   run item      header with bit 0x80 clear, then the one byte repeated count times;
//   literal item  header with bit 0x80 set, then count bytes as they are.
// Count header (flag = 0x80 or 0):
//   count <= 63      1 byte:  flag | count
//   count <= 8191    2 bytes: flag | 0x40 | count >> 8 (5 bits), count & 0xFF
//   count <= 65535   3 bytes: flag | 0x7F, count as 16 bits little-endian
//   larger           5 bytes: flag | 0x70, count as 32 bits little-endian
// A run is 4 or more equal bytes, or 3 or more at the very end of the record. The packed
// form must fit in (record size - 14) bytes; a record that does not is stored as a plain
// copy, so a stored form exactly as long as the record is a plain copy.
#pragma once
#include <cstdint>

#include "values/typed_variables/typed_variables.h"

namespace t60::queues {

constexpr uint32_t kPackedFrom = 128;
constexpr uint32_t kPackedSlack = 14;

// A text field whose unused bytes are normalised before packing: a CSTRING or PSTRING
// element of more than 15 bytes that no other field overlays.
struct PaddedText {
    uint32_t offset;
    uint32_t size;
    bool counted;   // PSTRING (the length byte first); otherwise CSTRING
};

// The per-field map of a record, made once per queue.
struct RecordMap {
    PaddedText* texts = nullptr;
    uint32_t count = 0;
};

// Builds the map of the descriptor for records of record_size bytes. False when it
// cannot be built (no descriptor, a field outside the record, no memory): such records
// are stored as plain copies.
bool build_record_map(const GroupLayout* descriptor, uint32_t record_size, RecordMap& map);
void release_record_map(RecordMap& map);

// Fills the bytes after each mapped text with copies of the text part's last byte (the
// NUL of a CSTRING, the last counted character of a PSTRING, or its length byte when it
// counts none). The rule stays inside each field: a CSTRING without a NUL is left
// alone, and a PSTRING whose length byte counts past its field has no unused bytes.
void normalise_record(const RecordMap& map, char* record);

// Encodes size bytes into out (room for size - kPackedSlack bytes). Returns the encoded
// length, or 0 when it does not fit (store a plain copy).
uint32_t pack_record(const unsigned char* record, uint32_t size, unsigned char* out);

// Decodes a stored form of stored_size bytes into out, writing at most limit bytes (a
// prefix of the record when limit is below its size); never reads past the stored form.
// Returns the number of bytes written.
uint32_t unpack_record(const unsigned char* stored, uint32_t stored_size, unsigned char* out, uint32_t limit);

}  // namespace t60::queues
