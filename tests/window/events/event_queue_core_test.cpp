// The event names, the per-window queue (order, growth, the 4096 limit, emptied slots,
// running out of memory) and its merging rules.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "kernel/allocator.h"
#include "window/events/event_queue.h"

namespace t60 {
namespace {

// Fields are only compared by address here.
field* const kField1 = reinterpret_cast<field*>(0x1000);
field* const kField2 = reinterpret_cast<field*>(0x2000);

// An event that counts the live instances, so that a lost or doubled destroy shows, and
// carries a tag in its first word to tell which of two equal events survived.
int g_live = 0;
class CountedEvent : public Event {
public:
    CountedEvent(uint32_t language, field* about, uint32_t tag)
        : Event(event_code(language), nullptr, about) {
        words[0] = tag;
        ++g_live;
    }
    ~CountedEvent() override { --g_live; }
};

Event* make(uint32_t language, uint32_t tag, field* about = nullptr) {
    return new CountedEvent(language, about, tag);
}

// What the queue delivers, as "number/tag" texts in order.
std::vector<std::string> drain(EventQueue& queue) {
    std::vector<std::string> out;
    while (Event* event = queue.pop()) {
        out.push_back(std::to_string(language_event(event->number)) + "/" + std::to_string(event->words[0]));
        delete event;
    }
    return out;
}

class EventQueueTest : public ::testing::Test {
protected:
    void SetUp() override { g_live = 0; set_events_enabled(true); }
    void TearDown() override {
        set_events_enabled(true);
        EventQueue::out_of_memory = nullptr;
        fail_nth_allocation(0);
        EXPECT_EQ(g_live, 0) << "an event was leaked or destroyed twice";
    }
};

TEST(EventNames, TableOfNamesWithGapsAndProgramNumbers) {
    struct Row { uint32_t number; const char* name; };
    const Row rows[] = {
        {1, "EVENT:Accepted"}, {2, "EVENT:NewSelection"}, {26, "EVENT:Rejected"},
        {30, "EVENT:ColumnResize"}, {31, nullptr}, {0, nullptr}, {256, nullptr},
        {257, "EVENT:Selected"}, {258, "EVENT:Selecting"}, {513, "EVENT:CloseWindow"},
        {518, "EVENT:GainFocus"}, {519, nullptr}, {520, "EVENT:Suspend"},
        {549, "EVENT:Completed"}, {561, "EVENT:Sized"}, {566, "EVENT:UnDocked"},
        {576, "EVENT:BuildFile"}, {578, "EVENT:BuildDone"}, {1023, nullptr},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const char* actual = event_name(rows[i].number);
        std::string expected = rows[i].name ? rows[i].name : "(none)";
        EXPECT_EQ(actual ? std::string(actual) : "(none)", expected) << "row " << i << ": event " << rows[i].number;
    }
}

// Each row queues events (language number, tag, control; a negative number is an urgent
// head insertion) and lists what the queue then delivers.
TEST_F(EventQueueTest, MergingRules) {
    struct Push { int number; uint32_t tag; field* about; };
    struct Row { const char* what; std::vector<Push> pushes; std::vector<std::string> delivered; };
    const std::vector<Row> rows = {
        {"two Sized reach the body as one, the newer", {{561, 1, nullptr}, {561, 2, nullptr}}, {"561/2"}},
        {"the newer Sized takes the older one's place", {{561, 1, nullptr}, {1, 2, kField1}, {561, 3, nullptr}},
         {"561/3", "1/2"}},
        {"Timer and Moved merge each with their own", {{523, 1, nullptr}, {560, 2, nullptr}, {523, 3, nullptr}, {560, 4, nullptr}},
         {"523/3", "560/4"}},
        {"NewSelection for two controls stays two", {{2, 1, kField1}, {2, 2, kField2}}, {"2/1", "2/2"}},
        {"NewSelection for one control merges", {{2, 1, kField1}, {2, 2, kField2}, {2, 3, kField1}}, {"2/3", "2/2"}},
        {"Accepted never merges", {{1, 1, kField1}, {1, 2, kField1}}, {"1/1", "1/2"}},
        {"a program's own events never merge", {{1023, 1, nullptr}, {1023, 2, nullptr}}, {"1023/1", "1023/2"}},
        {"BuildFile merges up to a BuildDone", {{576, 1, nullptr}, {578, 2, nullptr}, {576, 3, nullptr}, {576, 4, nullptr}},
         {"576/1", "578/2", "576/4"}},
        {"BuildKey does not merge with BuildFile", {{576, 1, nullptr}, {577, 2, nullptr}, {577, 3, nullptr}},
         {"576/1", "577/3"}},
        {"an urgent event goes first", {{1, 1, kField1}, {1023, 2, nullptr}, {-518, 3, nullptr}},
         {"518/3", "1/1", "1023/2"}},
        {"an urgent Sized empties every older Sized", {{561, 1, nullptr}, {1, 2, kField1}, {561, 3, nullptr}, {-561, 4, nullptr}},
         {"561/4", "1/2"}},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        EventQueue queue;
        for (const Push& p : rows[i].pushes) {
            bool urgent = p.number < 0;
            uint32_t number = static_cast<uint32_t>(urgent ? -p.number : p.number);
            EXPECT_TRUE(queue.push(make(number, p.tag, p.about), urgent ? EventQueue::Place::head : EventQueue::Place::tail))
                << "row " << i;
        }
        EXPECT_EQ(queue.size(), rows[i].delivered.size()) << "row " << i << ": " << rows[i].what;
        EXPECT_EQ(drain(queue), rows[i].delivered) << "row " << i << ": " << rows[i].what;
    }
}

// Pops and pushes in turn so that the head wraps round the array before it grows: order
// survives both.
TEST_F(EventQueueTest, KeepsOrderAcrossWrapAndGrowth) {
    EventQueue queue;
    uint32_t next_in = 0, next_out = 0;
    for (int round = 0; round < 200; ++round) {
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(queue.push(make(1023, next_in++)));
        Event* event = queue.pop();
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->words[0], next_out++);
        delete event;
    }
    while (Event* event = queue.pop()) {
        EXPECT_EQ(event->words[0], next_out++);
        delete event;
    }
    EXPECT_EQ(next_out, next_in);
    EXPECT_EQ(queue.capacity(), 512u);
}

TEST_F(EventQueueTest, DropsBeyond4096AndDestroysWhatItDrops) {
    EventQueue queue;
    uint32_t accepted = 0;
    for (uint32_t i = 0; i < 5000; ++i) accepted += queue.push(make(1023, i)) ? 1 : 0;
    EXPECT_EQ(accepted, EventQueue::kMaxEventQueue);
    EXPECT_EQ(g_live, 4096);
    EXPECT_EQ(queue.capacity(), 4096u);
    std::vector<std::string> delivered = drain(queue);
    ASSERT_EQ(delivered.size(), 4096u);
    EXPECT_EQ(delivered.front(), "1023/0");
    EXPECT_EQ(delivered.back(), "1023/4095");
}

// Emptied slots are skipped on delivery, and a full queue closes them up before it
// refuses anything: an urgent Sized that empties the older Sized of a full queue still
// gets in, and so do new events after a sweep emptied slots in the middle.
TEST_F(EventQueueTest, EmptiedSlotsAreSkippedAndReused) {
    EventQueue queue;
    ASSERT_TRUE(queue.push(make(1023, 0)));
    ASSERT_TRUE(queue.push(make(561, 1)));
    for (uint32_t i = 2; i < EventQueue::kMaxEventQueue; ++i) ASSERT_TRUE(queue.push(make(1023, i)));
    ASSERT_FALSE(queue.push(make(1023, 9999)));
    ASSERT_TRUE(queue.push(make(561, 7), EventQueue::Place::head));
    EXPECT_EQ(queue.size(), EventQueue::kMaxEventQueue);

    queue.sweep([](Event* event) {
        if (event->words[0] < 1000 || event->words[0] >= 1100) return false;
        delete event;
        return true;
    });
    EXPECT_EQ(queue.size(), EventQueue::kMaxEventQueue - 100);
    for (uint32_t i = 0; i < 100; ++i) ASSERT_TRUE(queue.push(make(1023, 200000 + i))) << i;
    EXPECT_FALSE(queue.push(make(1023, 9999)));
    EXPECT_EQ(queue.capacity(), EventQueue::kMaxEventQueue);

    std::vector<std::string> delivered = drain(queue);
    ASSERT_EQ(delivered.size(), EventQueue::kMaxEventQueue);
    EXPECT_EQ(delivered[0], "561/7");
    EXPECT_EQ(delivered[1], "1023/0");
    EXPECT_EQ(delivered[2], "1023/2");    // the old Sized's slot was passed over
    EXPECT_EQ(delivered[999], "1023/999");
    EXPECT_EQ(delivered[1000], "1023/1100");   // 1000-1099 were swept out
    EXPECT_EQ(delivered.back(), "1023/200099");
}

TEST_F(EventQueueTest, DisabledEventsQueueOnlyCloseWindowAndCloseDown) {
    EventQueue queue;
    set_events_enabled(false);
    EXPECT_FALSE(queue.push(make(1, 1, kField1)));
    EXPECT_FALSE(queue.push(make(561, 2)));
    EXPECT_TRUE(queue.push(make(513, 3)));
    EXPECT_TRUE(queue.push(make(514, 4)));
    set_events_enabled(true);
    EXPECT_TRUE(queue.push(make(1023, 5)));
    EXPECT_EQ(drain(queue), (std::vector<std::string>{"513/3", "514/4", "1023/5"}));
}

TEST_F(EventQueueTest, GrowingWithoutMemoryCallsTheHandlerAndDropsTheEvent) {
    static int handler_calls;
    handler_calls = 0;
    EventQueue::out_of_memory = [] { ++handler_calls; };
    EventQueue queue;
    for (uint32_t i = 0; i < EventQueue::kFirstCapacity; ++i) ASSERT_TRUE(queue.push(make(1023, i)));
    fail_nth_allocation(1);
    EXPECT_FALSE(queue.push(make(1023, 99)));
    EXPECT_EQ(handler_calls, 1);
    EXPECT_EQ(queue.size(), EventQueue::kFirstCapacity);
    // The queue is intact and grows once memory is there again.
    EXPECT_TRUE(queue.push(make(1023, 100)));
    std::vector<std::string> delivered = drain(queue);
    ASSERT_EQ(delivered.size(), EventQueue::kFirstCapacity + 1);
    EXPECT_EQ(delivered.back(), "1023/100");
}

TEST_F(EventQueueTest, SweepTakesEventsOutAndClearDestroysTheRest) {
    EventQueue queue;
    for (uint32_t i = 0; i < 6; ++i) ASSERT_TRUE(queue.push(make(1023, i)));
    std::vector<uint32_t> taken;
    queue.sweep([&](Event* event) {
        if (event->words[0] % 2) return false;
        taken.push_back(event->words[0]);
        delete event;
        return true;
    });
    EXPECT_EQ(taken, (std::vector<uint32_t>{0, 2, 4}));
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue.peek()->words[0], 1u);
    queue.clear();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.pop(), nullptr);
}

TEST(RejectedEvent, CarriesItsCodeAndKind) {
    RejectedEvent rejected(nullptr, kField1, 0x2C);
    Event& event = rejected;
    EXPECT_EQ(event.kind(), EventKind::rejected);
    EXPECT_EQ(event.reject_code(), 0x2Cu);
    EXPECT_EQ(language_event(event.number), 26u);
    Event plain(event_code(1), nullptr, kField1);
    EXPECT_EQ(plain.kind(), EventKind::plain);
    EXPECT_EQ(plain.reject_code(), 0u);
}

}  // namespace
}  // namespace t60
