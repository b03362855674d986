// event_delivery.h - one delivery sweep of a window's queue: which queued events reach
// the loop body, which are dropped or held back, and what a pass's result does.
#pragma once
#include <cstdint>
#include "window/events/event_queue.h"

namespace t60 {

// What a sweep needs of the window it delivers for (the window object implements it).
class DeliveryTarget {
public:
    virtual ~DeliveryTarget() = default;
    virtual field* selected_field() const = 0;
    virtual bool timer_set() const = 0;
    virtual bool closing() const = 0;
    virtual void mark_closing() = 0;
    // The queue is empty and the window is closing: clear the open flag (the pump ends).
    virtual void end_open() = 0;
    // Makes the event the window's current event (the previous one is destroyed), runs
    // one pass of the loop body for it, and returns the pass's result.
    virtual int32_t run_pass(Event* event) = 0;
    // A delivered Selected: the focus change it stands for completes.
    virtual void complete_selection(Event& event) = 0;
    // The last pass was abandoned (its body left by a non-local jump): the sweep ends at
    // once, touching nothing more.
    virtual bool abandoned() const { return false; }
};

enum class SweepEnd {
    drained,    // the queue was swept to its end
    stopped,    // a BuildFile, BuildKey or BuildDone was delivered
    failed,     // OpenFailed was delivered
    abandoned,  // the last pass was abandoned
};

// Delivers the waiting events of `queue` in order, passing over emptied slots:
// - a Selected for a control that is no longer the selected field is dropped;
// - while events are disabled, CloseWindow and CloseDown mark the window closing and
//   are dropped, and every other event stays queued;
// - a Timer is delivered only while the window has a timer (else dropped);
// - after a pass: CloseWindow or CloseDown with result 0 mark the window closing;
//   OpenFailed ends the sweep with failure; Selected completes the focus change; the
//   build events end the sweep.
// When the queue is then empty and the window is closing, its open flag is cleared.
SweepEnd deliver_queued(EventQueue& queue, DeliveryTarget& target);

}  // namespace t60
