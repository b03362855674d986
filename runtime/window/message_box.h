// message_box.h - the runtime's message box: a dialog built from an in-memory template,
// run modally, whose buttons map back to values.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace t60 {

// One button: its control identifier in the dialog and the value the box returns when
// it is pressed. Identifiers are the system's (IDOK ... IDNO) for the numeric button
// sets, so that the box answers as the system's would; caption buttons count from
// kFirstCaptionButton and return their position, 1 for the first.
struct MessageButton {
    std::string caption;
    int id;
    int value;
};
constexpr int kFirstCaptionButton = 100;
// The icon control's identifier and the text's (the system's message box uses the same).
constexpr int kMessageIconId = 0x14;
constexpr int kMessageTextId = 0xFFFF;

// Dialog flags of the style word of Tsl$MessageBox.
constexpr int kMessageSystemModal = 2;      // shown above every window (DS_SYSMODAL)
constexpr int kMessageAlternative = 4;      // buttons stacked at the right of the text

struct MessageBoxRequest {
    std::string text;                       // CR LF between lines
    std::string caption;
    HICON icon = nullptr;                   // none when null
    std::vector<MessageButton> buttons;     // at least one
    int default_value = 0;                  // the button with this value is the default;
                                            // none such: the first
    int flags = 0;                          // kMessageSystemModal | kMessageAlternative
    HWND owner = nullptr;
};

// The buttons of a numeric set: 0 OK, 1 OK Cancel, 2 Abort Retry Ignore, 3 Yes No
// Cancel, 4 Yes No, 5 Retry Cancel (the system's MB_ button types); other numbers: OK.
std::vector<MessageButton> numeric_buttons(int set);
// The buttons of a caption list separated by "|" (empty captions included).
std::vector<MessageButton> caption_buttons(const std::string& list);

// Runs the box on the calling thread and returns the value of the button pressed, 0 when
// it was closed without one or could not be shown. Touches neither the error state nor
// the runtime lock: callers decide about both.
int run_message_box(const MessageBoxRequest& request);

// The owner for a box of this thread: its current window, else the active window.
HWND message_box_owner();

// A process-wide replacement of Tsl$MessageBox: when installed, called with the style
// instead of showing anything, and its result returned.
using MessageBoxReplacement = int(__cdecl*)(int style);
void set_message_box_replacement(MessageBoxReplacement replacement);

}  // namespace t60
