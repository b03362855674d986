// event_record.h - language events inside the runtime: their numbers and names, and the
// record that carries one event from where it is made to the loop body that handles it.
#pragma once
#include <cstdint>

namespace t60 {

class screen;
class field;

// Inside the runtime an event number is kEventNumberBase + the language's number; the
// language functions see and give the language number.
constexpr uint32_t kEventNumberBase = 0xA000;

// The language numbers the runtime itself makes or acts on. 1-30 are field events,
// 257 and 258 focus events of a control, 513 and above window events; other numbers are
// a program's own and travel through the same queue.
enum EventId : uint32_t {
    kEvAccepted = 1,
    kEvNewSelection = 2,
    kEvAlertKey = 15,
    kEvRejected = 26,
    kEvSelected = 257,
    kEvSelecting = 258,
    kEvCloseWindow = 513,
    kEvCloseDown = 514,
    kEvOpenWindow = 515,
    kEvOpenFailed = 516,
    kEvLoseFocus = 517,
    kEvGainFocus = 518,
    kEvTimer = 523,
    kEvCompleted = 549,
    kEvMoved = 560,
    kEvSized = 561,
    kEvBuildFile = 576,
    kEvBuildKey = 577,
    kEvBuildDone = 578,
};

constexpr uint32_t event_code(uint32_t language_number) { return kEventNumberBase + language_number; }
constexpr uint32_t language_event(uint32_t code) { return code - kEventNumberBase; }
constexpr bool is_close_event(uint32_t code) {
    return code == event_code(kEvCloseWindow) || code == event_code(kEvCloseDown);
}

// The diagnostic name of a language event number ("EVENT:Accepted"); null for a number
// that has none (519, and a program's own numbers).
const char* event_name(uint32_t language_number);

// What makes an event of one kind behave as it does: run when the loop body is entered
// for it (begin) and after the body's pass with the pass's result (complete, the
// default action). The kind tells the rejected events, which carry a reject code, from
// the others.
enum class EventKind : uint8_t { plain = 0, rejected = 3 };

// One queued event. The queue owns it until it is delivered; then the window owns it as
// its current event until the next delivery. Destroyed through its virtual destructor
// (the class's destroy operation).
class Event {
public:
    Event(uint32_t code, screen* window, field* about) : number(code), window(window), about(about) {}
    virtual ~Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    virtual EventKind kind() const { return EventKind::plain; }
    virtual void begin() {}
    virtual void complete(int32_t pass_result) { (void)pass_result; }
    // The reject code of a rejected-kind event, 0 for any other.
    virtual uint32_t reject_code() const { return 0; }

    // Copies the data words of the event this one is made from.
    void copy_words(const Event& from) {
        words[0] = from.words[0];
        words[1] = from.words[1];
    }

    uint32_t number;                 // kEventNumberBase + language number
    screen* window;                  // the target window
    field* about;                    // the control the event names, or null
    field* selected = nullptr;       // the window's selected field when it was made
    uint32_t words[2] = {0, 0};      // event data
    uint32_t key_code = 0;           // the thread's last key when it was made
    uint8_t key_char = 0;
    uint8_t key_state = 0;
    uint8_t delivery[2] = {0, 0};    // the delivery's bookkeeping
};

// An entry's value that its picture or check refused (Rejected, 26).
class RejectedEvent : public Event {
public:
    RejectedEvent(screen* window, field* about, uint32_t code)
        : Event(event_code(kEvRejected), window, about), code_(code) {}
    EventKind kind() const override { return EventKind::rejected; }
    uint32_t reject_code() const override { return code_; }

private:
    uint32_t code_;
};

}  // namespace t60
