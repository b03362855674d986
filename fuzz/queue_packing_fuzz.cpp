// queue_packing_fuzz.cpp - the stored form of large queue records: any record packs and
// unpacks to itself (or is refused for a plain copy), the packed form fits its room, and
// decoding any bytes as a stored form writes nothing past the record (every buffer is a
// heap block of its exact size).
//
// Input: byte 0 selects the case. Even: the rest is a record (at least 128 bytes are
// made by repeating it), packed and unpacked. Odd: bytes 1-2 are a record size
// (little-endian), the rest a stored form to decode into it, whole and as a prefix.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/queues/record_packing.h"

using namespace t60::queues;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void round_trip(const uint8_t* data, size_t size) {
    std::vector<unsigned char> record;
    if (size == 0) return;
    while (record.size() < kPackedFrom) record.insert(record.end(), data, data + size);
    const auto n = static_cast<uint32_t>(record.size());
    auto* packed = static_cast<unsigned char*>(std::malloc(n - kPackedSlack));
    const uint32_t length = pack_record(record.data(), n, packed);
    check(length <= n - kPackedSlack);
    if (length) {
        auto* out = static_cast<unsigned char*>(std::malloc(n));
        check(unpack_record(packed, length, out, n) == n);
        check(std::memcmp(out, record.data(), n) == 0);
        std::free(out);
    }
    std::free(packed);
}

void decode_any(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const uint32_t record_size = data[0] | (uint32_t{data[1]} << 8);
    const auto stored_size = static_cast<uint32_t>(size - 2);
    auto* stored = static_cast<unsigned char*>(std::malloc(stored_size ? stored_size : 1));
    std::memcpy(stored, data + 2, stored_size);
    auto* out = static_cast<unsigned char*>(std::malloc(record_size ? record_size : 1));
    check(unpack_record(stored, stored_size, out, record_size) <= record_size);
    const uint32_t prefix = record_size / 3;
    check(unpack_record(stored, stored_size, out, prefix) <= prefix);
    std::free(out);
    std::free(stored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] % 2 == 0) round_trip(data + 1, size - 1);
    else decode_any(data + 1, size - 1);
    return 0;
}
