// resource_image.h - reading window resource images with every offset checked first.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>
#include "window/resources/window_records.h"

namespace t60 {

// What a look-up in an image found. corrupt: an offset, record, list or string runs
// outside the image, a string has no NUL inside it, or a chain or list loops; the
// runtime reports it as it reports a missing structure (runtime error 502).
enum class ImageStatus : uint8_t { ok, not_found, corrupt };

// The key at the start of a resource: false when no NUL ends it inside the resource.
// base_size receives the size of the dump base made from the resource.
bool resource_key(const uint8_t* data, uint32_t size, std::string_view* key, uint32_t* base_size);
// Fills a dump base of base_size bytes from the resource: bytes 0 and 1 zero, then
// everything after the key's NUL.
void fill_dump_base(uint8_t* base, uint32_t base_size, const uint8_t* data, uint32_t size);

// A dump base seen as an image: reads succeed only inside [kImageStart, size).
class ResourceImage {
public:
    ResourceImage(const uint8_t* base, uint32_t size) : base_(base), size_(size) {}
    const uint8_t* base() const { return base_; }
    uint32_t size() const { return size_; }

    bool contains(uint32_t offset, uint32_t length) const {
        return offset >= kImageStart && offset <= size_ && length <= size_ - offset;
    }
    template <class T>
    bool read(uint32_t offset, T* out) const {
        if (!contains(offset, sizeof(T))) return false;
        std::memcpy(out, base_ + offset, sizeof(T));
        return true;
    }
    // The NUL-terminated text at offset, without its NUL. False for offset 0, an offset
    // outside the image, or a text that the image ends before its NUL.
    bool text(uint32_t offset, std::string_view* out) const;
    // A string word's value: 0 (none) or a readable text.
    bool optional_text(uint32_t offset) const {
        std::string_view ignored;
        return offset == kNone || text(offset, &ignored);
    }
    // A resource-name string (an icon, an image file): a text, or, when it starts with
    // 0xFF, the four bytes of a stock-resource code (which may hold a 0 byte).
    bool resource_name(uint32_t offset, std::string_view* out) const;

    // The first top-level record (the word at kImageStart), 0 when unreadable.
    uint32_t first_record() const {
        uint32_t first = 0;
        return read(kImageStart, &first) ? first : 0;
    }

private:
    const uint8_t* base_;
    uint32_t size_;
};

// The top-level record (window or report) labelled `label`, walking the chain from the
// first record: ok with its offset, not_found at the end of the chain, corrupt when a
// record's label part lies outside the image or the chain loops.
ImageStatus find_top_level(const ResourceImage& image, std::string_view label, uint32_t* record);

// Where a record of a structure sits.
enum class RecordPlace : uint8_t { menu_bar, menu_entry, tool_bar, control };

struct StructureRecord {
    uint32_t offset;
    uint32_t parent;                // the window, bar, menu or container whose chain holds it
    uint8_t type;
    RecordPlace place;
    const RecordLayout* layout;     // null for a control code that makes no control
};

// Walks the window or report at `record` in the order the window is built: the menu bar
// and its entries, the tool bar and its controls, then the controls; each record before
// the records of its own chain, those before its next sibling. A record is visited only
// after its fixed part and everything it refers to has been checked: its strings, USE
// descriptors and their pictures, font, key lists and status zones. Returns corrupt as
// soon as something fails (records visited so far stay visited), so a caller that must
// not act on half a structure runs check_structure first. A report's fields from 0x3a
// on are neither checked nor followed.
ImageStatus walk_structure(const ResourceImage& image, uint32_t record,
                           const std::function<void(const StructureRecord&)>& visit);
inline ImageStatus check_structure(const ResourceImage& image, uint32_t record) {
    return walk_structure(image, record, [](const StructureRecord&) {});
}

// One USE variable of a structure, in binding order: record order as walked above, and
// within a list or combo record the word at 0x15 before the one at 0x19.
// The descriptor's fields are copied out of the packed record.
struct UseSlot {
    uint32_t record;
    uint32_t word;                  // record offset of the descriptor word
    uint8_t type;
    uint32_t size;
    uint32_t extra;
    bool has_picture;               // a string kind whose extra word names a picture
    std::string_view picture;
};
// Whether a descriptor's extra word is the offset of a picture string.
inline bool use_has_picture(const UseDescriptor& use) {
    return use.type >= 18 && use.type <= 20 && use.extra != 0;
}
ImageStatus use_slots(const ResourceImage& image, uint32_t record, std::vector<UseSlot>* slots);

}  // namespace t60
