// event_delivery.cpp - one delivery sweep of a window's queue.
#include "window/events/event_delivery.h"

namespace t60 {

namespace {
// While events are disabled only the close events are taken; the rest wait.
void hold_back(EventQueue& queue, DeliveryTarget& target) {
    queue.sweep([&](Event* event) {
        if (!is_close_event(event->number)) return false;
        target.mark_closing();
        delete event;
        return true;
    });
}

}  // namespace

SweepEnd deliver_queued(EventQueue& queue, DeliveryTarget& target) {
    SweepEnd end = SweepEnd::drained;
    // Each pass may queue further events (the body posts); they are delivered in the
    // same sweep, in order.
    for (;;) {
        if (!events_enabled()) {
            hold_back(queue, target);
            break;
        }
        Event* event = queue.pop();
        if (!event) break;
        const uint32_t number = language_event(event->number);
        if ((number == kEvSelected && event->about != target.selected_field()) ||
            (number == kEvTimer && !target.timer_set())) {
            delete event;
            continue;
        }
        int32_t result = target.run_pass(event);   // the window owns it now
        if (target.abandoned()) return SweepEnd::abandoned;
        if (is_close_event(event->number)) {
            if (result == 0) target.mark_closing();
        } else if (number == kEvOpenFailed) {
            end = SweepEnd::failed;
            break;
        } else if (number == kEvSelected) {
            target.complete_selection(*event);
        } else if (number == kEvBuildFile || number == kEvBuildKey || number == kEvBuildDone) {
            end = SweepEnd::stopped;
            break;
        }
    }
    if (queue.empty() && target.closing()) target.end_open();
    return end;
}

}  // namespace t60
