// record_packing.cpp - normalising and run-length encoding large queue records.
#include "data/queues/record_packing.h"

#include <cstring>

#include "kernel/allocator.h"

namespace t60::queues {

namespace {

// walk starts at depth 0 and fails once depth exceeds this, so group fields may nest 32 levels
// below the record's own descriptor.
constexpr int kMaxNesting = 32;   // a descriptor that contains itself is refused

// Bytes a field spans: element size times element count, where 0 or 1 elements count as one; done
// in 64 bits so size times count cannot wrap (size 20, 5 elements gives 100).
uint64_t field_extent(const FieldLayout& f) {
    return uint64_t{f.size} * (f.elements > 1 ? f.elements : 1);
}

// True when another field of the same group shares a byte with field i, using half-open ranges; a
// field of zero extent never overlaps. Example: a field at 0 of 10 bytes and one at 8 of 4 bytes
// give 0 < 12 and 8 < 10, so both are overlaid.
bool overlaid(const GroupLayout& g, uint32_t i) {
    const FieldLayout& f = g.fields[i];
    uint64_t a0 = f.offset, a1 = a0 + field_extent(f);
    for (uint32_t j = 0; j < g.field_count; ++j) {
        if (j == i) continue;
        const FieldLayout& o = g.fields[j];
        uint64_t b0 = o.offset, b1 = b0 + field_extent(o);
        if (a0 < b1 && b0 < a1 && a1 > a0 && b1 > b0) return true;
    }
    return false;
}

// Walks the descriptor: counts the mapped texts (out null) or writes them. False for a
// field outside the record or nesting beyond kMaxNesting.
bool walk(const GroupLayout* g, uint64_t base, uint32_t record_size, bool covered, int depth,
          PaddedText* out, uint32_t& n) {
    if (!g || depth > kMaxNesting) return false;
    if (g->field_count && !g->fields) return false;
    for (uint32_t i = 0; i < g->field_count; ++i) {
        const FieldLayout& f = g->fields[i];
        const uint32_t count = f.elements > 1 ? f.elements : 1;
        // The whole field, every element included, is checked against the record before any
        // element is visited, so out is never written for a field that leaves the record.
        if (base + f.offset + field_extent(f) > record_size) return false;
        // Everything inside an overlaid field, nested groups included, is hidden too: filling its
        // padding would change the bytes another field reads.
        const bool hidden = covered || overlaid(*g, i);
        for (uint32_t e = 0; e < count; ++e) {
            uint64_t at = base + f.offset + uint64_t{e} * f.size;
            if (f.type == kTypeGroup) {
                // A group field without a nested descriptor is skipped, not refused.
                if (f.group && !walk(f.group, at, record_size, hidden, depth + 1, out, n)) return false;
            } else if ((f.type == kTypeCstring || f.type == kTypePstring) && f.size > 15 && !hidden) {
                // In the counting pass out is null and n only counts; in the writing pass n
                // indexes out, so both passes must make the same choices in the same order.
                if (out) out[n] = {static_cast<uint32_t>(at), f.size, f.type == kTypePstring};
                ++n;
            }
        }
    }
    return true;
}

// Example: count 100 gives two bytes, flag|0x40 and 100; count 9000 (0x2328) gives three,
// flag|0x7F, 0x28, 0x23.
unsigned char* put_header(unsigned char* p, uint32_t count, unsigned char flag) {
    if (count <= 63) {
        *p++ = static_cast<unsigned char>(flag | count);
    } else if (count <= 8191) {
        *p++ = static_cast<unsigned char>(flag | 0x40 | (count >> 8));
        *p++ = static_cast<unsigned char>(count & 0xFF);
    } else if (count <= 65535) {
        *p++ = static_cast<unsigned char>(flag | 0x7F);
        *p++ = static_cast<unsigned char>(count & 0xFF);
        *p++ = static_cast<unsigned char>(count >> 8);
    } else {
        *p++ = static_cast<unsigned char>(flag | 0x70);
        for (int k = 0; k < 4; ++k) *p++ = static_cast<unsigned char>(count >> (8 * k));
    }
    return p;
}

// Must match put_header's branches exactly, since pack_record checks room with it before writing.
uint32_t header_size(uint32_t count) { return count <= 63 ? 1 : count <= 8191 ? 2 : count <= 65535 ? 3 : 5; }

}  // namespace

// The first walk counts the texts so that the block is sized exactly; the second fills it and sets
// map.count. A descriptor with no qualifying text gives an empty map and true.
bool build_record_map(const GroupLayout* descriptor, uint32_t record_size, RecordMap& map) {
    map = RecordMap{};
    uint32_t n = 0;
    if (!walk(descriptor, 0, record_size, false, 0, nullptr, n)) return false;
    if (n == 0) return true;
    map.texts = static_cast<PaddedText*>(allocate(n * sizeof(PaddedText)));
    if (!map.texts) return false;
    walk(descriptor, 0, record_size, false, 0, map.texts, map.count);
    return true;
}

void release_record_map(RecordMap& map) {
    std::free(map.texts);
    // Reset so that a second release, or a later normalise, sees an empty map.
    map = RecordMap{};
}

// Example: a 20-byte CSTRING "AB" has its NUL at 2, and bytes 3 to 19 become 0; a 20-byte PSTRING
// with length byte 5 has bytes 6 to 19 set to its fifth character.
void normalise_record(const RecordMap& map, char* record) {
    for (uint32_t k = 0; k < map.count; ++k) {
        const PaddedText& t = map.texts[k];
        char* field = record + t.offset;
        uint32_t last;   // index of the text part's last byte
        if (t.counted) {
            last = static_cast<unsigned char>(field[0]);
            // A length byte of 19 in a 20-byte field leaves nothing to fill (memset of 0 bytes);
            // 20 or more is skipped.
            if (last >= t.size) continue;
        } else {
            auto* nul = static_cast<char*>(std::memchr(field, 0, t.size));
            if (!nul) continue;
            last = static_cast<uint32_t>(nul - field);
        }
        std::memset(field + last + 1, field[last], t.size - last - 1);
    }
}

uint32_t pack_record(const unsigned char* record, uint32_t size, unsigned char* out) {
    // Room is size minus 14, so a record of 14 bytes or fewer never packs.
    if (size <= kPackedSlack) return 0;
    const uint32_t room = size - kPackedSlack;
    unsigned char* p = out;
    const unsigned char* end = out + room;
    // Bytes from literal up to i are not yet written; runs too short to encode stay among them.
    uint32_t literal = 0;   // start of the pending literal bytes
    uint32_t i = 0;
    auto flush_literal = [&](uint32_t upto) {
        uint32_t count = upto - literal;
        if (!count) return true;
        // A pending literal becomes one item of any length, its header and bytes checked together
        // against the room left.
        if (static_cast<uint32_t>(end - p) < header_size(count) + count) return false;
        p = put_header(p, count, 0x80);
        std::memcpy(p, record + literal, count);
        p += count;
        return true;
    };
    while (i < size) {
        uint32_t r = 1;
        while (i + r < size && record[i + r] == record[i]) ++r;
        // Example: "ABBB" as a whole record packs its last three bytes as a run, while three equal
        // bytes mid-record stay literal.
        if (r >= 4 || (r >= 3 && i + r == size)) {
            if (!flush_literal(i)) return 0;
            if (static_cast<uint32_t>(end - p) < header_size(r) + 1) return 0;
            p = put_header(p, r, 0);
            *p++ = record[i];
            literal = i + r;
        }
        // Skipping the whole repeat, even a short one, means no byte is examined twice.
        i += r;
    }
    if (!flush_literal(size)) return 0;
    return static_cast<uint32_t>(p - out);
}

uint32_t unpack_record(const unsigned char* stored, uint32_t stored_size, unsigned char* out, uint32_t limit) {
    const unsigned char* p = stored;
    const unsigned char* end = stored + stored_size;
    uint32_t written = 0;
    while (p < end && written < limit) {
        // The top bit tells literal from run; the remaining 7 bits pick the header's length.
        const unsigned char flag = *p & 0x80;
        const unsigned char b = *p++ & 0x7F;
        uint32_t count;
        if (!(b & 0x40)) {
            count = b;
        } else if (b == 0x7F) {
            if (end - p < 2) break;
            count = p[0] | (uint32_t{p[1]} << 8);
            p += 2;
        } else if (b == 0x70) {
            if (end - p < 4) break;
            count = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
            p += 4;
        } else {
            if (p == end) break;
            count = (uint32_t{b & 0x1Fu} << 8) | *p++;
        }
        // Each item is cut to the bytes still allowed by limit.
        const uint32_t room = limit - written;
        if (flag) {
            uint32_t available = static_cast<uint32_t>(end - p);
            uint32_t n = count < available ? count : available;
            if (n > room) n = room;
            std::memcpy(out + written, p, n);
            written += n;
            // A literal cut short by the end of the stored form keeps what was there and ends
            // decoding.
            if (count > available) break;
            p += count;
        } else {
            if (p == end) break;
            uint32_t n = count < room ? count : room;
            // The run's byte is consumed even when room truncates the run.
            std::memset(out + written, *p++, n);
            written += n;
        }
    }
    return written;
}

}  // namespace t60::queues
