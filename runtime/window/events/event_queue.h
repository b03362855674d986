// event_queue.h - the per-window queue of events waiting for the loop body, with the
// merging rules that keep bursts of repeated events (timer ticks, moves, sizes,
// selections, builds) from piling up, and the process-wide switch that holds events back.
#pragma once
#include <cstdint>
#include "window/events/event_record.h"

namespace t60 {

// The events enabled switch: while it is off only CloseWindow and CloseDown are queued.
// Process-wide; read and written from any thread.
bool events_enabled();
void set_events_enabled(bool on);

// True for the events that replace an older event of the same number (and, for
// NewSelection, of the same control) rather than queue behind it.
bool merges(uint32_t code);

// The queue of one window. Only the window's own thread touches it; other threads post.
//
// Invariants: `slots_` holds `capacity_` entries, `capacity_` is 0 or a power of two no
// larger than kMaxEventQueue. The queued entries are slots_[(head_ + i) & (capacity_ - 1)]
// for i in [0, used_), oldest first; each holds an owned event or null, a slot that a
// merge emptied (`emptied_` counts those). Every slot outside that range is null. So the
// events waiting are used_ - emptied_, and delivery order is slot order from head_.
class EventQueue {
public:
    static constexpr uint32_t kMaxEventQueue = 4096;
    static constexpr uint32_t kFirstCapacity = 16;

    // Called when the queue cannot grow for want of memory (the runtime installs its
    // out-of-memory handler); if it returns, the new event is dropped.
    static void (*out_of_memory)();

    EventQueue() = default;
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    enum class Place { tail, head };

    // Takes ownership of `event` and queues it: merged into the slot of an older match
    // (Place::tail), or at the head after emptying every older match (Place::head, for
    // urgent events). Returns false when the event was refused and destroyed: events
    // disabled (except CloseWindow and CloseDown), or the queue full at kMaxEventQueue or
    // out of memory.
    bool push(Event* event, Place place = Place::tail);

    // The oldest waiting event, now owned by the caller; null when none. Emptied slots
    // are passed over.
    Event* pop();
    // The oldest waiting event without taking it; null when none.
    Event* peek();

    uint32_t size() const { return used_ - emptied_; }
    bool empty() const { return size() == 0; }
    uint32_t capacity() const { return capacity_; }

    // Destroys every waiting event.
    void clear();

    // Visits the waiting events oldest first; a visitor returning true takes the event
    // out of the queue (its slot is emptied; the visitor owns the event).
    template <class Visit>
    void sweep(Visit visit) {
        for (uint32_t i = 0; i < used_; ++i) {
            Event*& slot = at(i);
            if (slot && visit(slot)) {
                slot = nullptr;
                ++emptied_;
            }
        }
        drop_emptied_head();
    }

private:
    Event*& at(uint32_t i) { return slots_[(head_ + i) & (capacity_ - 1)]; }
    bool merge(Event* event, Place place);
    bool make_room();
    void drop_emptied_head();

    Event** slots_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t head_ = 0;
    uint32_t used_ = 0;
    uint32_t emptied_ = 0;
};

}  // namespace t60
