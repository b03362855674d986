// event_queue.cpp - the per-window event queue and its merging rules.
#include "window/events/event_queue.h"
#include <atomic>
#include "kernel/allocator.h"

namespace t60 {

namespace {
std::atomic<bool> g_events_enabled{true};

bool is_build(uint32_t code) {
    return code == event_code(kEvBuildFile) || code == event_code(kEvBuildKey);
}
}  // namespace

bool events_enabled() { return g_events_enabled.load(std::memory_order_acquire); }
void set_events_enabled(bool on) { g_events_enabled.store(on, std::memory_order_release); }

bool merges(uint32_t code) {
    switch (language_event(code)) {
    case kEvTimer: case kEvMoved: case kEvSized: case kEvNewSelection:
    case kEvBuildFile: case kEvBuildKey:
        return true;
    default:
        return false;
    }
}

void (*EventQueue::out_of_memory)() = nullptr;

EventQueue::~EventQueue() {
    clear();
    release(slots_);
}

void EventQueue::clear() {
    for (uint32_t i = 0; i < used_; ++i) {
        delete at(i);
        at(i) = nullptr;
    }
    head_ = used_ = emptied_ = 0;
}

// Scans from the newest entry to the oldest. For a tail placement the newest match is
// replaced in its slot and the scan ends (true: the event is queued); for a head
// placement every match is emptied, since the new event goes before them all.
bool EventQueue::merge(Event* event, Place place) {
    const bool build = is_build(event->number);
    const bool per_control = event->number == event_code(kEvNewSelection);
    for (uint32_t i = used_; i-- > 0;) {
        Event*& slot = at(i);
        if (!slot) continue;
        if (build && slot->number == event_code(kEvBuildDone)) break;
        if (slot->number != event->number) continue;
        if (per_control && slot->about != event->about) continue;
        delete slot;
        if (place == Place::tail) {
            slot = event;
            return true;
        }
        slot = nullptr;
        ++emptied_;
    }
    return false;
}

// Makes one free slot: first by closing up emptied slots, else by doubling up to the
// limit. False when the queue is at its limit or memory ran out.
bool EventQueue::make_room() {
    if (used_ < capacity_) return true;
    uint32_t size = capacity_;
    if (emptied_ == 0) {
        if (capacity_ >= kMaxEventQueue) return false;
        size = capacity_ ? capacity_ * 2 : kFirstCapacity;
    }
    auto grown = static_cast<Event**>(allocate_zeroed(size, sizeof(Event*)));
    if (!grown) {
        if (out_of_memory) out_of_memory();
        return false;
    }
    uint32_t kept = 0;
    for (uint32_t i = 0; i < used_; ++i) {
        if (at(i)) grown[kept++] = at(i);
    }
    release(slots_);
    slots_ = grown;
    capacity_ = size;
    head_ = 0;
    used_ = kept;
    emptied_ = 0;
    return true;
}

bool EventQueue::push(Event* event, Place place) {
    if (!event) return false;
    if (!events_enabled() && !is_close_event(event->number)) {
        delete event;
        return false;
    }
    if (merges(event->number) && merge(event, place)) return true;
    if (!make_room()) {
        delete event;
        return false;
    }
    if (place == Place::tail) {
        at(used_) = event;
    } else {
        head_ = (head_ - 1) & (capacity_ - 1);
        slots_[head_] = event;
    }
    ++used_;
    return true;
}

void EventQueue::drop_emptied_head() {
    while (used_ > 0 && !slots_[head_]) {
        head_ = (head_ + 1) & (capacity_ - 1);
        --used_;
        --emptied_;
    }
}

Event* EventQueue::peek() {
    drop_emptied_head();
    return used_ ? slots_[head_] : nullptr;
}

Event* EventQueue::pop() {
    Event* event = peek();
    if (!event) return nullptr;
    slots_[head_] = nullptr;
    head_ = (head_ + 1) & (capacity_ - 1);
    --used_;
    return event;
}

}  // namespace t60
