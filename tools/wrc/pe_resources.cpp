// pe_resources.cpp - walks a PE file's resource directory (type, name, language) to the
// data of its "DABDUMP" resources. Every read is checked against the file.
#include "pe_resources.h"

#include <cstring>
#include "window_text.h"

namespace wrc {
namespace {

// Holds a reference to the caller's byte vector rather than a copy, so the vector must outlive the
// File and every PeModule built on it.
class File {
public:
    explicit File(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    template <class T>
    T get(uint64_t at) const {
        T value;
        // The test is split in two so that at + sizeof(T) is never computed and cannot overflow;
        // for example, a 4-byte read at offset 8 of a 10-byte file fails because 4 > 10 - 8.
        if (at > bytes_.size() || sizeof(T) > bytes_.size() - at) throw Failure("the module file is cut short");
        std::memcpy(&value, bytes_.data() + at, sizeof(T));
        return value;
    }
    const uint8_t* at(uint64_t offset, uint64_t size) const {
        if (offset > bytes_.size() || size > bytes_.size() - offset) throw Failure("the module file is cut short");
        return bytes_.data() + offset;
    }

private:
    const std::vector<uint8_t>& bytes_;
};

// One section header: address and size are where it sits in memory, while raw and raw_size are
// where its bytes lie in the file and how many there are.
struct Section {
    uint32_t address;
    uint32_t size;
    uint32_t raw;
    uint32_t raw_size;
};

class PeModule {
public:
    // Reads the PE headers in order. The offset at 0x3c leads to the "PE\0\0" signature. Next
    // comes the COFF header, with the section count at +6 and the optional header's size at +20.
    // The optional header itself starts at +24, and its magic tells a 32-bit layout from a 64-bit
    // one.
    explicit PeModule(const std::vector<uint8_t>& bytes) : file_(bytes) {
        if (file_.get<uint16_t>(0) != 0x5A4D) throw Failure("not a module: no MZ header");
        const uint32_t pe = file_.get<uint32_t>(0x3c);
        if (file_.get<uint32_t>(pe) != 0x00004550) throw Failure("not a module: no PE header");
        const uint16_t sections = file_.get<uint16_t>(pe + 6);
        const uint16_t optional_size = file_.get<uint16_t>(pe + 20);
        const uint64_t optional = pe + 24;
        const uint16_t magic = file_.get<uint16_t>(optional);
        if (magic != 0x10b && magic != 0x20b) throw Failure("not a module: unknown optional header");
        // The data directories begin 96 bytes into a 0x10b optional header and 112 bytes into a
        // 0x20b one; the word just before them holds the directory count.
        const uint64_t directories = optional + (magic == 0x10b ? 96 : 112);
        const uint32_t count = file_.get<uint32_t>(directories - 4);
        // The resource directory is entry 2, and each entry is 8 bytes: an address, then a size. A
        // module with 2 or fewer entries keeps resources_ at 0, so window_resources returns an
        // empty list.
        if (count > 2) {
            resources_ = file_.get<uint32_t>(directories + 2 * 8);
            resources_size_ = file_.get<uint32_t>(directories + 2 * 8 + 4);
        }
        for (uint16_t i = 0; i < sections; ++i) {
            // Section headers follow the optional header, 40 bytes each. The address is read from
            // +12, the memory size from +8, the raw offset from +20 and the raw size from +16.
            const uint64_t s = optional + optional_size + 40ull * i;
            sections_.push_back({file_.get<uint32_t>(s + 12), file_.get<uint32_t>(s + 8), file_.get<uint32_t>(s + 20),
                                 file_.get<uint32_t>(s + 16)});
        }
    }

    // Walks the three directory levels. At the root it keeps only subdirectory types whose name
    // reads "DABDUMP". Under each such type it takes every name that is a subdirectory. From that
    // name's language directory it takes only the first entry, and only when that entry is a data
    // entry. A name whose first language is itself a directory is skipped.
    std::vector<ModuleResource> window_resources() const {
        std::vector<ModuleResource> out;
        if (!resources_) return out;
        for (const Entry& type : entries(0))
            if (type.named && name(type.name) == "DABDUMP" && type.directory) {
                for (const Entry& resource : entries(type.target)) {
                    if (!resource.directory) continue;
                    std::vector<Entry> languages = entries(resource.target);
                    if (languages.empty() || languages[0].directory) continue;
                    // The data entry is 16 bytes, and only its first two words are read: the
                    // data's address, then its size.
                    const uint64_t data = file_offset(resources_, languages[0].target, 16);
                    const uint32_t rva = file_.get<uint32_t>(data);
                    const uint32_t size = file_.get<uint32_t>(data + 4);
                    // The data's own address is mapped through the sections too, and all size
                    // bytes must fit in one section's raw data.
                    const uint8_t* bytes = file_.at(file_offset(rva, 0, size), size);
                    // A name given by id is spelled "#" plus the id in decimal; for example, id 7
                    // becomes "#7".
                    out.push_back({resource.named ? name(resource.name) : "#" + std::to_string(resource.name),
                                   std::vector<uint8_t>(bytes, bytes + size)});
                }
            }
        return out;
    }

private:
    // One 8-byte directory entry. Its high bits are split off into named and directory, and the
    // low 31 bits give name and target.
    struct Entry {
        bool named;
        uint32_t name;              // an id, or the offset of the name in the directory
        bool directory;
        uint32_t target;            // offset in the directory
    };

    // File offset of an address (plus an offset into it), with length bytes after it
    // inside one section's raw data.
    uint64_t file_offset(uint32_t address, uint32_t offset, uint32_t length) const {
        // Directory offsets are relative to the resource address, so the sum is taken in 64 bits
        // before it is matched against the sections.
        const uint64_t a = uint64_t(address) + offset;
        for (const Section& s : sections_) {
            // An address belongs to a section up to the larger of its memory and raw sizes, but
            // the bytes must still lie in raw data. Example: a section at 0x1000 with memory size
            // 0x2000 and raw size 0x800 owns 0x1900, yet a read there throws.
            const uint32_t span = s.size > s.raw_size ? s.size : s.raw_size;
            if (a >= s.address && a < uint64_t(s.address) + span) {
                // Leaving the loop, rather than trying later sections, makes an address that falls
                // in a section but runs past its raw data throw at once.
                if (a - s.address + length > s.raw_size) break;
                return s.raw + (a - s.address);
            }
        }
        throw Failure("a resource lies outside the module's sections");
    }

    std::vector<Entry> entries(uint32_t directory) const {
        // A directory offset at or past the directory's declared size is refused before anything
        // is read. The 16-byte header holds the counts of named and id entries at +12 and +14.
        if (directory >= resources_size_) throw Failure("the resource directory is damaged");
        const uint64_t at = file_offset(resources_, directory, 16);
        // Named and id entries share one array right after the header, so both counts are summed;
        // each entry is 8 bytes.
        const uint32_t count = uint32_t(file_.get<uint16_t>(at + 12)) + file_.get<uint16_t>(at + 14);
        std::vector<Entry> out;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t e = file_offset(resources_, directory + 16 + 8 * i, 8);
            const uint32_t name = file_.get<uint32_t>(e);
            const uint32_t target = file_.get<uint32_t>(e + 4);
            out.push_back({(name & 0x80000000u) != 0, name & 0x7FFFFFFFu, (target & 0x80000000u) != 0,
                           target & 0x7FFFFFFFu});
        }
        return out;
    }

    // A directory name: a u16 count of UTF-16 units; only the Latin-1 part is kept.
    std::string name(uint32_t offset) const {
        // The length is read first; the whole text (2 bytes per unit) is then checked to lie in
        // one section before any unit is read.
        const uint64_t at = file_offset(resources_, offset, 2);
        const uint16_t length = file_.get<uint16_t>(at);
        const uint64_t text = file_offset(resources_, offset + 2, 2u * length);
        std::string out;
        for (uint16_t i = 0; i < length; ++i) {
            const uint16_t unit = file_.get<uint16_t>(text + 2u * i);
            out += unit < 0x100 ? static_cast<char>(unit) : '?';
        }
        return out;
    }

    File file_;
    uint32_t resources_ = 0;
    uint32_t resources_size_ = 0;
    std::vector<Section> sections_;
};

}  // namespace

// Any failure in the headers, sections or directory surfaces here as a Failure thrown from File or
// PeModule.
std::vector<ModuleResource> window_resources_of_module(const std::vector<uint8_t>& file) {
    return PeModule(file).window_resources();
}

}  // namespace wrc
