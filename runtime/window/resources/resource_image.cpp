// resource_image.cpp - the checked walks over window resource images.
#include "window/resources/resource_image.h"

namespace t60 {

// The key ends at the first NUL inside the resource; a null data pointer or a resource with no NUL
// fails. base_size drops the key and its NUL and adds the two leading bytes of the base. For
// example, a 20-byte resource with a 6-character key has its NUL at 6 and gives 20 - 6 - 1 + 2 =
// 15.
bool resource_key(const uint8_t* data, uint32_t size, std::string_view* key, uint32_t* base_size) {
    const void* nul = data ? std::memchr(data, 0, size) : nullptr;
    if (!nul) return false;
    uint32_t length = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - data);
    *key = std::string_view(reinterpret_cast<const char*>(data), length);
    *base_size = size - length - 1 + kImageStart;
    return true;
}

// base_size must be the value resource_key gave for the same data and size. The source offset is
// counted back from the resource's end, so exactly base_size - 2 bytes are copied. With the
// numbers above it is 20 - (15 - 2) = 7, the byte right after the key's NUL, and those bytes land
// at base offset 2.
void fill_dump_base(uint8_t* base, uint32_t base_size, const uint8_t* data, uint32_t size) {
    base[0] = 0;
    base[1] = 0;
    std::memcpy(base + kImageStart, data + (size - (base_size - kImageStart)), base_size - kImageStart);
}

bool ResourceImage::text(uint32_t offset, std::string_view* out) const {
    // Asking for one byte puts offset in [2, size), so memchr below searches a non-empty range
    // that ends where the image ends.
    if (!contains(offset, 1)) return false;
    const void* nul = std::memchr(base_ + offset, 0, size_ - offset);
    if (!nul) return false;
    *out = std::string_view(reinterpret_cast<const char*>(base_ + offset),
                            static_cast<const uint8_t*>(nul) - (base_ + offset));
    return true;
}

bool ResourceImage::resource_name(uint32_t offset, std::string_view* out) const {
    // A 0xFF lead byte means a stock code, whose four bytes may hold a NUL, so its length is fixed
    // rather than found. Any other lead byte goes to text, as does an unreadable offset, which
    // text then rejects too.
    if (contains(offset, 1) && base_[offset] == 0xFF) {
        if (!contains(offset, 4)) return false;
        *out = std::string_view(reinterpret_cast<const char*>(base_ + offset), 4);
        return true;
    }
    return text(offset, out);
}

namespace {

// The part of a top-level record that the search reads: up to and including the label.
constexpr uint32_t kLabelPart = offsetof(WindowRecord, label) + 4;

// One chain still being walked: the next record to take from it and what it holds.
struct ChainFrame {
    // Offset of the record to take next, kNone once the chain is used up.
    uint32_t next;
    // Reported as the parent of every record taken from this chain.
    uint32_t parent;
    // Chooses the layout look-up: menu_entry_layout for menu entries, control_layout otherwise.
    ChainKind kind;
};

// Walks one structure. Every record or list node taken costs one unit of the budget,
// which is the number of 8-byte nodes the image could hold: a well-formed image never
// needs more, so running out means a loop.
class StructureWalker {
public:
    // For example, an 800-byte image gets 800 / 8 + 1 = 101 units. Image and visit are held by
    // reference, so both must outlive the walker.
    StructureWalker(const ResourceImage& image, const std::function<void(const StructureRecord&)>& visit)
        : image_(image), visit_(visit), budget_(image.size() / sizeof(KeyNode) + 1) {}

    // The type byte picks the report or the window path; any other type is corrupt. A window must
    // be readable as a whole 117-byte record. window() itself makes no visit call. The && chain
    // fixes the visit order (menu bar, tool bar, controls) and stops at the first failure.
    bool window(uint32_t at) {
        uint8_t type = 0;
        if (!image_.read(at, &type)) return false;
        if (type == kTypeReport) return report(at);
        WindowRecord w;
        if (type != kTypeWindow || !image_.read(at, &w) || !spend()) return false;
        std::string_view icon;
        if (!image_.optional_text(w.label) || !image_.optional_text(w.title) || !font(w.font) ||
            (w.icon && !image_.resource_name(w.icon, &icon)) || !common(w.common) ||
            !image_.optional_text(w.text) || !status(w.status))
            return false;
        return bar(w.menu_bar, kTypeMenuBar, at) && bar(w.tool_bar, kTypeToolBar, at) &&
               chain({w.first_control, at, ChainKind::controls});
    }

private:
    // A report shares the window's layout up to 0x3a and nothing after it is read.
    bool report(uint32_t at) {
        // Only 0x3a bytes need to lie inside the image. w starts zeroed, so every field past the
        // copy holds 0; only label, title, font and first control are used, and all lie below
        // 0x3a.
        if (!image_.contains(at, kReportFixedSize) || !spend()) return false;
        WindowRecord w{};
        std::memcpy(&w, image_.base() + at, kReportFixedSize);
        return image_.optional_text(w.label) && image_.optional_text(w.title) && font(w.font) &&
               chain({w.first_control, at, ChainKind::controls});
    }

    bool spend() {
        // Once the budget is 0, every further record or node fails, which is what ends a walk
        // round a loop of next words.
        if (budget_ == 0) return false;
        --budget_;
        return true;
    }

    bool font(uint32_t at) {
        FontRecord f;
        // Only the 16-byte record and its typeface string are checked; points, colour and style
        // are not.
        return at == kNone || (image_.read(at, &f) && image_.optional_text(f.typeface));
    }

    template <class Node>
    bool list(uint32_t at) {
        // node lives outside the loop so the increment can read the next word of the node just
        // read. Only each node's bounds are checked, not its contents.
        Node node;
        for (; at != kNone; at = node.next)
            if (!spend() || !image_.read(at, &node)) return false;
        return true;
    }
    bool status(uint32_t at) { return list<StatusNode>(at); }

    // The block's word field is not checked; only its three strings and its key list are.
    bool common(const CommonBlock& c) {
        return image_.optional_text(c.message) && image_.optional_text(c.string2) &&
               image_.optional_text(c.string3) && list<KeyNode>(c.keys);
    }

    // A picture kind (18-20 with a non-zero extra) must have a readable picture string.
    // use_has_picture already excludes extra 0, which text would reject.
    bool use(uint32_t at) {
        UseDescriptor u;
        if (at == kNone) return true;
        if (!image_.read(at, &u)) return false;
        std::string_view picture;
        return !use_has_picture(u) || image_.text(u.extra, &picture);
    }

    // No bounds check here. It is called only after record() has shown the fixed part lies inside
    // the image, and parts_fit keeps every word inside that fixed part.
    uint32_t word(uint32_t record, uint32_t offset) const {
        uint32_t value = 0;
        std::memcpy(&value, image_.base() + record + offset, 4);
        return value;
    }

    // A record of a chain: its fixed part and everything its words refer to.
    bool record(uint32_t at, const RecordHeader& h, const RecordLayout* l) {
        // Checked even for a record with no layout, because the header is all that is read of such
        // a record.
        if (!image_.optional_text(h.use_label)) return false;
        if (!l) return true;
        // The whole fixed part must fit before word() takes anything from it.
        if (!image_.contains(at, l->size)) return false;
        // USE words follow one another from 0x15: a LIST with two has them at 0x15 and 0x19.
        for (uint32_t i = 0; i < l->use_words; ++i)
            if (!use(word(at, sizeof(RecordHeader) + 4 * i))) return false;
        std::string_view name;
        // A zero text word means no text. For IMAGE (0x03) the word names a file or a stock
        // resource, so the four-byte 0xFF form is accepted.
        if (l->text && word(at, l->text) &&
            !(l->code == 0x03 ? image_.resource_name(word(at, l->text), &name) : image_.text(word(at, l->text), &name)))
            return false;
        if (l->picture && !image_.optional_text(word(at, l->picture))) return false;
        // Copied out because the block sits unaligned inside a packed record.
        if (l->common) {
            CommonBlock c;
            std::memcpy(&c, image_.base() + at + l->common, sizeof c);
            if (!common(c)) return false;
        }
        return true;
    }

    // The type byte must match the expected kind, so a tool-bar word that points at a menu bar is
    // corrupt. The bar is visited before its chain, whose records get the bar's offset as parent.
    bool bar(uint32_t at, uint8_t type, uint32_t window) {
        if (at == kNone) return true;
        BarRecord b;
        if (!spend() || !image_.read(at, &b) || b.header.type != type) return false;
        const RecordLayout& l = bar_layout(type);
        if (!record(at, b.header, &l)) return false;
        visit_({at, window, type, type == kTypeMenuBar ? RecordPlace::menu_bar : RecordPlace::tool_bar, &l});
        return chain({b.first, at, l.chain});
    }

    // Depth first, with the pending chains on a stack of their own so that nesting
    // costs no call depth.
    bool chain(ChainFrame first) {
        // The children frame is pushed after the sibling frame, so it is popped first. This gives
        // depth-first order: for example, a GROUP g with children a, b and sibling s is visited g,
        // a, b, s. A sibling frame is pushed even when h.next is kNone and is dropped when popped.
        std::vector<ChainFrame> pending{first};
        while (!pending.empty()) {
            ChainFrame frame = pending.back();
            pending.pop_back();
            if (frame.next == kNone) continue;
            RecordHeader h;
            if (!spend() || !image_.read(frame.next, &h)) return false;
            const bool menus = frame.kind == ChainKind::menu_entries;
            // Menu chains always yield a layout (ITEM or MENU). Control chains yield null for
            // codes that make no control; such a record is checked and visited by its header
            // alone, and its next word is still followed.
            const RecordLayout* l = menus ? &menu_entry_layout(h.type) : control_layout(h.type);
            if (!record(frame.next, h, l)) return false;
            visit_({frame.next, frame.parent, h.type, menus ? RecordPlace::menu_entry : RecordPlace::control, l});
            pending.push_back({h.next, frame.parent, frame.kind});
            // The children word is read only after record() has checked that the fixed part
            // holding it lies inside the image.
            if (l && l->children) pending.push_back({word(frame.next, l->children), frame.next, l->chain});
        }
        return true;
    }

    const ResourceImage& image_;
    const std::function<void(const StructureRecord&)>& visit_;
    // One budget covers the whole walk, key and status lists included.
    uint32_t budget_;
};

}  // namespace

// Each step copies only the first 0x25 bytes, so a report record shorter than a window is still
// read, and the type byte is not looked at. For example, a 370-byte image allows 370 / 37 + 1 = 11
// steps before the chain counts as looping.
ImageStatus find_top_level(const ResourceImage& image, std::string_view label, uint32_t* record) {
    uint32_t at = 0;
    if (!image.read(kImageStart, &at)) return ImageStatus::corrupt;
    // Top-level records do not overlap, so no chain holds more than this many.
    for (uint32_t budget = image.size() / kLabelPart + 1; at != kNone; --budget) {
        WindowRecord w;
        if (budget == 0 || !image.contains(at, kLabelPart)) return ImageStatus::corrupt;
        std::memcpy(&w, image.base() + at, kLabelPart);
        std::string_view text;
        // A record with no label is passed over, not matched.
        if (w.label != kNone) {
            if (!image.text(w.label, &text)) return ImageStatus::corrupt;
            if (text == label) {
                *record = at;
                return ImageStatus::ok;
            }
        }
        at = w.next;
    }
    return ImageStatus::not_found;
}

ImageStatus walk_structure(const ResourceImage& image, uint32_t record,
                           const std::function<void(const StructureRecord&)>& visit) {
    // Each call builds a fresh walker and so gets a fresh budget.
    return StructureWalker(image, visit).window(record) ? ImageStatus::ok : ImageStatus::corrupt;
}

ImageStatus use_slots(const ResourceImage& image, uint32_t record, std::vector<UseSlot>* slots) {
    // Cleared first, so after a corrupt result it holds the slots of the records visited before
    // the failure.
    slots->clear();
    return walk_structure(image, record, [&](const StructureRecord& r) {
        if (!r.layout) return;
        for (uint32_t i = 0; i < r.layout->use_words; ++i) {
            const uint32_t word_offset = sizeof(RecordHeader) + 4 * i;
            uint32_t at = 0;
            // No checks are needed here: visit runs only after record() has checked the fixed
            // part, each descriptor and each picture, so the ignored read and text calls succeed.
            std::memcpy(&at, image.base() + r.offset + word_offset, 4);
            // A zero word gives no slot, so slots holds only the variables actually present.
            if (at == kNone) continue;
            UseDescriptor use{};
            image.read(at, &use);
            UseSlot slot{r.offset, word_offset, use.type, use.size, use.extra, use_has_picture(use), {}};
            if (slot.has_picture) image.text(slot.extra, &slot.picture);
            slots->push_back(slot);
        }
    });
}

}  // namespace t60
