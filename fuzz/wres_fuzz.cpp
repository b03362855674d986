// wres_fuzz.cpp - window resources of any content through the runtime's reader: no
// crash, no read outside the image (the sanitizers watch every copy being exactly the
// image's size), no endless walk, every record handed on lying inside the image; and
// whatever the reader accepts, the tool decompiles into text that compiles back into an
// image of the same text.
//
// Input: a resource as a module holds it (key, NUL, image). The corpus holds compiled
// windows (every record kind) and damaged ones.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "window/resources/resource_image.h"
#include "window_text.h"

using namespace t60;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Walks one structure and checks what it hands on.
void walk(const ResourceImage& image, uint32_t record) {
    uint32_t visited = 0;
    const ImageStatus status = walk_structure(image, record, [&](const StructureRecord& r) {
        ++visited;
        check(image.contains(r.offset, r.layout ? r.layout->size : sizeof(RecordHeader)));
        check(r.parent != 0);
    });
    // A walk takes at most one node per 8 bytes of image.
    check(visited <= image.size() / 8 + 1);
    std::vector<UseSlot> slots;
    check(use_slots(image, record, &slots) == status);
    for (const UseSlot& slot : slots) {
        check(image.contains(slot.record + slot.word, 4));
        if (slot.has_picture)
            check(slot.picture.data() >= reinterpret_cast<const char*>(image.base()) &&
                  slot.picture.data() + slot.picture.size() < reinterpret_cast<const char*>(image.base()) + image.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    std::string_view key;
    uint32_t base_size = 0;
    if (!resource_key(data, static_cast<uint32_t>(size), &key, &base_size)) return 0;
    // Exactly the image's size, so that the sanitizers catch any read past it.
    std::vector<uint8_t> base(base_size);
    fill_dump_base(base.data(), base_size, data, static_cast<uint32_t>(size));
    const ResourceImage image(base.data(), base_size);

    // The top-level chain as the search walks it, for a label that is there and for
    // one that is not.
    const uint32_t first = image.first_record();
    uint32_t found = 0;
    uint32_t label_offset = 0;
    std::string_view label;
    if (image.read(first + offsetof(WindowRecord, label), &label_offset) && image.contains(first, 5) &&
        image.text(label_offset, &label)) {
        const ImageStatus status = find_top_level(image, label, &found);
        check(status != ImageStatus::not_found);
        if (status == ImageStatus::ok) check(found == first);
    }
    const ImageStatus missing = find_top_level(image, "\x01no such label", &found);
    check(missing != ImageStatus::ok);

    // Every top-level record the chain reaches before it ends or fails.
    uint32_t at = first;
    for (uint32_t budget = base_size / 8 + 1; at && budget && image.contains(at, 5); --budget) {
        walk(image, at);
        std::memcpy(&at, base.data() + at + 1, 4);
    }

    // What the tool reads, it prints as text that compiles into the same text again.
    std::string text;
    try {
        text = wrc::print_text(wrc::read_resource(data, size));
    } catch (const wrc::Failure&) {
        return 0;
    }
    const std::vector<uint8_t> rebuilt = wrc::build_resource(wrc::parse_text(text));
    check(wrc::print_text(wrc::read_resource(rebuilt.data(), rebuilt.size())) == text);
    return 0;
}
