// screen.h - the window object: what Tsl$pwopen and its siblings make, and the open
// request it keeps until the window is opened.
#pragma once
#include <cstdint>
#include <cstdarg>
#include <string>
#include <vector>

namespace t60 {

// What a window open asks for: the module key and the structure's label (or, instead of
// a label, the offset of a record in the current dump base), and the program's USE
// variable addresses in record order, read through a cursor as the records bind them.
class PendingOpen {
public:
    // addresses: the caller's list up to, not including, its 0 terminator. A label
    // below 0x10000 is not text but a record offset.
    PendingOpen(const char* key, const char* label, va_list addresses);

    const std::string& key() const { return key_; }
    const std::string& label() const { return label_; }
    uint32_t direct_record() const { return direct_record_; }
    size_t address_count() const { return addresses_.size(); }

    // The next address of the list, null when it is exhausted.
    void* next_address() { return cursor_ < addresses_.size() ? addresses_[cursor_++] : nullptr; }
    // Binding starts again from the first address (each open binds afresh).
    void rewind() { cursor_ = 0; }

private:
    std::string key_;
    std::string label_;
    uint32_t direct_record_ = 0;
    std::vector<void*> addresses_;
    size_t cursor_ = 0;
};

// The kinds of window object, one per open operation.
enum class WindowKind : uint8_t {
    window,         // Tsl$pwopen
    mdi_child,      // Tsl$pmopen
    application,    // Tsl$paopen: the APPLICATION frame
    report,         // Tsl$propen
};

// A window object from its making until it is freed. The window system's state of an
// open window joins it as the window system grows; what it has now is what opening
// needs: its kind and the open request.
class screen {
public:
    screen(WindowKind kind, PendingOpen request) : kind_(kind), request_(std::move(request)) {}
    virtual ~screen() = default;
    screen(const screen&) = delete;
    screen& operator=(const screen&) = delete;

    WindowKind kind() const { return kind_; }
    bool is_report() const { return kind_ == WindowKind::report; }
    PendingOpen& request() { return request_; }

private:
    WindowKind kind_;
    PendingOpen request_;
};

}  // namespace t60
