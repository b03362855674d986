// control_creator.cpp - the creator: a window's controls from its records, and controls
// made at run time.
#include "window/control_creator.h"
#include <unordered_map>
#include <vector>
#include "t60runx.h"
#include "values/typed_variables/typed_variables.h"
#include "window/control.h"
#include "window/screen.h"
#include "window/window_open.h"

namespace t60 {
namespace {

const char* record_string(const ResourceImage& image, uint32_t record, uint8_t word_offset) {
    uint32_t word = 0;
    std::string_view text;
    if (!word_offset || !image.read(record + word_offset, &word) || !word || !image.text(word, &text))
        return nullptr;
    return text.data();
}

// The parts of a control record that its object keeps, read through the checked image.
bool read_spec(const ResourceImage& image, uint32_t record, const RecordLayout& layout, ControlSpec* spec) {
    RecordHeader header;
    if (!image.read(record, &header)) return false;
    spec->type = header.type;
    spec->feq = static_cast<int32_t>(header.feq);
    spec->attributes = header.attributes;
    PositionBlock position = {kNotGiven, kNotGiven, kNotGiven, kNotGiven};
    if (layout.position && !image.read(record + layout.position, &position)) return false;
    spec->x = position.x;
    spec->y = position.y;
    spec->width = position.width;
    spec->height = position.height;
    spec->text = record_string(image, record, layout.text);
    spec->picture = record_string(image, record, layout.picture);
    spec->use_label = record_string(image, record, offsetof(RecordHeader, use_label));
    uint8_t flag = 0;
    if (header.type == kTypeButton && image.read(record + offsetof(ButtonRecord, flag), &flag))
        spec->default_button = flag == 1;
    spec->record = image.base() + record;
    return true;
}

std::vector<field*>& children_of(screen& window, field* parent) {
    return parent ? parent->children : window.children;
}

control* make_and_create(screen& window, field* parent, const ControlSpec& spec) {
    control* made = make_control(window, parent, spec);
    if (!made) return nullptr;
    children_of(window, parent).push_back(made);
    made->create(0, 0);
    return made;
}

// Controls that paint a background go below the others, the first of them lowest.
void lower_backdrops(screen& window) {
    std::vector<control*> backdrops;
    window.each_control([](control& c, void* list) {
        if (c.IsBackdrop() && c.hwnd) static_cast<std::vector<control*>*>(list)->push_back(&c);
    }, &backdrops);
    for (auto it = backdrops.rbegin(); it != backdrops.rend(); ++it)
        SetWindowPos((*it)->hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The tool bar's band: down to the lowest of its controls, and a margin of two pixels
// that keeps them off the first row of the window's own controls.
int32_t tool_bar_band(screen& window) {
    int32_t bottom = 0;
    for (field* f : window.children) {
        auto* c = dynamic_cast<control*>(f);
        if (c && (c->flags & control::kInToolBar) && c->pixels.bottom > bottom) bottom = c->pixels.bottom;
    }
    return bottom ? bottom + 2 : 0;
}

// The window's client area grows by `pixels` at the bottom, so that the record's
// client area stays whole below the band. A maximised or minimised window keeps its
// place; its restored size grows.
void grow_client(screen& window, int32_t pixels) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (!window.hwnd || !GetWindowPlacement(window.hwnd, &placement)) return;
    if (placement.showCmd == SW_SHOWMAXIMIZED || placement.showCmd == SW_SHOWMINIMIZED) {
        placement.rcNormalPosition.bottom += pixels;
        placement.flags = 0;
        SetWindowPlacement(window.hwnd, &placement);
        return;
    }
    RECT outer;
    GetWindowRect(window.hwnd, &outer);
    SetWindowPos(window.hwnd, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + pixels,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Each bound USE variable goes to the record whose descriptor named it; a record with
// two (a list's) keeps the first, its USE variable.
struct BoundUse {
    uint32_t record;
    Ufo* object;
};

}  // namespace

void create_controls(screen& window, const WindowStructure& structure) {
    const ResourceImage image = structure.image();
    std::vector<Ufo*> objects;
    std::vector<UseSlot> slots;
    if (!bind_use_variables(window, structure, &objects)) return;
    if (use_slots(image, structure.record, &slots) != ImageStatus::ok || slots.size() != objects.size()) {
        for (Ufo* object : objects) release_ufo(object);
        Tsl$rterr(502, nullptr);
        return;
    }
    std::vector<BoundUse> uses;
    for (size_t i = 0; i < slots.size(); ++i) uses.push_back({slots[i].record, objects[i]});
    size_t next_use = 0;
    std::unordered_map<uint32_t, field*> made;
    uint32_t tool_bar = 0;
    bool band_set = false;
    window.tool_bar_band = 0;
    ImageStatus status = walk_structure(image, window.record, [&](const StructureRecord& r) {
        Ufo* use = nullptr;
        while (next_use < uses.size() && uses[next_use].record == r.offset) {
            BoundUse& bound = uses[next_use++];
            if (!use) use = bound.object;
            else release_ufo(bound.object);
            bound.object = nullptr;
        }
        if (r.place == RecordPlace::tool_bar) tool_bar = r.offset;
        field* parent = nullptr;
        bool placed = r.place == RecordPlace::control && r.layout && r.layout->window_class;
        const bool in_tool_bar = placed && tool_bar && r.parent == tool_bar;
        if (placed && !in_tool_bar && !band_set) {
            // The tool bar's chain comes before the window's controls: its band is known.
            window.tool_bar_band = tool_bar_band(window);
            band_set = true;
        }
        if (placed && !in_tool_bar && r.parent != window.record) {
            auto found = made.find(r.parent);
            placed = found != made.end();
            if (placed) parent = found->second;
        }
        ControlSpec spec;
        if (!placed || !read_spec(image, r.offset, *r.layout, &spec)) {
            if (use) release_ufo(use);
            return;
        }
        spec.use = use;
        spec.in_tool_bar = in_tool_bar;
        if (control* c = make_and_create(window, parent, spec)) made[r.offset] = c;
        else if (use) release_ufo(use);
    });
    for (; next_use < uses.size(); ++next_use)
        if (uses[next_use].object) release_ufo(uses[next_use].object);
    if (!band_set) window.tool_bar_band = tool_bar_band(window);
    if (window.tool_bar_band) grow_client(window, window.tool_bar_band);
    if (status == ImageStatus::corrupt) Tsl$rterr(502, nullptr);
    lower_backdrops(window);
}

control* create_control_at_run_time(screen& window, const uint8_t* record_address) {
    if (!window.open || !window.base || !record_address || record_address < window.base) return nullptr;
    uint64_t distance = static_cast<uint64_t>(record_address - window.base);
    if (distance >= window.base_size) return nullptr;
    ResourceImage image(window.base, window.base_size);
    uint32_t record = static_cast<uint32_t>(distance);
    uint8_t type = 0;
    if (!image.read(record, &type)) return nullptr;
    const RecordLayout* layout = control_layout(type);
    ControlSpec spec;
    if (!layout || !layout->window_class || !image.contains(record, layout->size) ||
        !read_spec(image, record, *layout, &spec))
        return nullptr;
    if (spec.type == kTypeTab) return nullptr;   // a page belongs to a sheet's record
    struct Numbers {
        int32_t wanted, highest;
        bool taken;
    } numbers = {spec.feq, 0, false};
    window.each_control([](control& c, void* context) {
        auto* n = static_cast<Numbers*>(context);
        if (c.feq > n->highest) n->highest = c.feq;
        if (c.feq == n->wanted) n->taken = true;
    }, &numbers);
    if (numbers.taken || spec.feq <= 0) spec.feq = numbers.highest + 1;
    spec.from_record = false;
    return make_and_create(window, nullptr, spec);
}

}  // namespace t60
