// One delivery sweep: which queued events reach the body, which are dropped or wait,
// and what a pass's result does to the window.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "window/events/event_delivery.h"

namespace t60 {
namespace {

field* const kField1 = reinterpret_cast<field*>(0x1000);
field* const kField2 = reinterpret_cast<field*>(0x2000);

// A window that records what happens to it ("515" a pass for OpenWindow, "closing",
// "selected 257", "end open") and owns the current event as a window does.
class RecordingWindow : public DeliveryTarget {
public:
    ~RecordingWindow() override { delete current; }
    field* selected_field() const override { return selected; }
    bool timer_set() const override { return timer; }
    bool closing() const override { return is_closing; }
    void mark_closing() override {
        is_closing = true;
        trace.push_back("closing");
    }
    void end_open() override { trace.push_back("end open"); }
    int32_t run_pass(Event* event) override {
        delete current;
        current = event;
        trace.push_back(std::to_string(language_event(event->number)));
        if (body) return body(*event);
        return 0;
    }
    void complete_selection(Event& event) override {
        trace.push_back("selected " + std::to_string(language_event(event.number)));
    }
    bool abandoned() const override { return left; }

    field* selected = kField1;
    bool timer = false;
    bool is_closing = false;
    bool left = false;   // the body left its pass by a non-local jump
    Event* current = nullptr;
    std::function<int32_t(Event&)> body;
    std::vector<std::string> trace;
};

Event* make(uint32_t language, field* about = nullptr) { return new Event(event_code(language), nullptr, about); }

using Trace = std::vector<std::string>;

class DeliveryTest : public ::testing::Test {
protected:
    void TearDown() override { set_events_enabled(true); }
    EventQueue queue;
    RecordingWindow window;
    void queue_all(std::initializer_list<Event*> events) {
        for (Event* event : events) ASSERT_TRUE(queue.push(event));
    }
};

TEST_F(DeliveryTest, SelectedOnlyForTheSelectedFieldAndTimerOnlyWithATimer) {
    queue_all({make(257, kField2), make(523), make(257, kField1), make(1, kField1)});
    EXPECT_EQ(deliver_queued(queue, window), SweepEnd::drained);
    EXPECT_EQ(window.trace, (Trace{"257", "selected 257", "1"}));
    window.trace.clear();
    window.timer = true;
    queue_all({make(523)});
    deliver_queued(queue, window);
    EXPECT_EQ(window.trace, (Trace{"523"}));
}

// A pass left by a non-local jump ends the sweep at once: not even a CloseWindow's rule
// runs, and the rest stays queued.
TEST_F(DeliveryTest, AnAbandonedPassEndsTheSweepAtOnce) {
    window.body = [&](Event&) {
        window.left = true;
        return 0;
    };
    queue_all({make(513), make(1)});
    EXPECT_EQ(deliver_queued(queue, window), SweepEnd::abandoned);
    EXPECT_EQ(window.trace, (Trace{"513"}));
    EXPECT_EQ(queue.size(), 1u);
}

TEST_F(DeliveryTest, CloseWindowClosesUnlessThePassRefuses) {
    window.body = [](Event&) { return 1; };
    queue_all({make(513)});
    deliver_queued(queue, window);
    EXPECT_EQ(window.trace, (Trace{"513"}));
    window.body = nullptr;
    queue_all({make(513), make(1023)});
    deliver_queued(queue, window);
    EXPECT_EQ(window.trace, (Trace{"513", "513", "closing", "1023", "end open"}));
}

TEST_F(DeliveryTest, OpenFailedAndBuildEventsEndTheSweep) {
    struct Row { uint32_t stopper; SweepEnd end; };
    const Row rows[] = {{516, SweepEnd::failed}, {576, SweepEnd::stopped}, {577, SweepEnd::stopped},
                        {578, SweepEnd::stopped}};
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        EventQueue own;
        RecordingWindow target;
        ASSERT_TRUE(own.push(make(rows[i].stopper)));
        ASSERT_TRUE(own.push(make(1023)));
        EXPECT_EQ(deliver_queued(own, target), rows[i].end) << "row " << i;
        EXPECT_EQ(target.trace, Trace{std::to_string(rows[i].stopper)}) << "row " << i;
        EXPECT_EQ(own.size(), 1u) << "row " << i << ": the rest waits for the next sweep";
    }
}

TEST_F(DeliveryTest, WhileDisabledCloseEventsMarkClosingAndTheRestWait) {
    queue_all({make(1, kField1), make(513), make(1023)});
    set_events_enabled(false);
    deliver_queued(queue, window);
    EXPECT_EQ(window.trace, (Trace{"closing"}));
    EXPECT_EQ(queue.size(), 2u);
    set_events_enabled(true);
    deliver_queued(queue, window);
    EXPECT_EQ(window.trace, (Trace{"closing", "1", "1023", "end open"}));
}

// Events the body queues during a pass reach it in the same sweep, after what waited.
TEST_F(DeliveryTest, EventsQueuedByAPassFollowInTheSameSweep) {
    window.body = [this](Event& event) {
        if (language_event(event.number) == 515) queue.push(make(513));
        return 0;
    };
    queue_all({make(515), make(518)});
    deliver_queued(queue, window);
    EXPECT_EQ(window.trace, (Trace{"515", "518", "513", "closing", "end open"}));
}

}  // namespace
}  // namespace t60
