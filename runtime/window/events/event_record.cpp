// event_record.cpp - the diagnostic names of the language's events.
#include "window/events/event_record.h"

namespace t60 {

namespace {
// Field events 1-30, in number order.
const char* const kFieldEventNames[] = {
    "EVENT:Accepted", "EVENT:NewSelection", "EVENT:ScrollUp", "EVENT:ScrollDown",
    "EVENT:PageUp", "EVENT:PageDown", "EVENT:ScrollTop", "EVENT:ScrollBottom",
    "EVENT:Locate", "EVENT:MouseUp", "EVENT:MouseIn", "EVENT:MouseOut",
    "EVENT:MouseMove", "EVENT:VBXevent", "EVENT:AlertKey", "EVENT:PreAlert",
    "EVENT:Dragging", "EVENT:Drag", "EVENT:Drop", "EVENT:ScrollDrag",
    "EVENT:TabChanging", "EVENT:Expanding", "EVENT:Contracting", "EVENT:Expanded",
    "EVENT:Contracted", "EVENT:Rejected", "EVENT:DroppingDown", "EVENT:DroppedDown",
    "EVENT:ScrollTrack", "EVENT:ColumnResize",
};

// Pairs a language event number with its diagnostic name, for the numbers outside the dense field
// range that a plain array covers.
struct NamedEvent {
    uint32_t number;
    const char* name;
};
// The numbers here are sparse, with gaps such as 519, so they are found by scan rather than by
// index; with a repeated number the first entry would win.
const NamedEvent kOtherEventNames[] = {
    {257, "EVENT:Selected"}, {258, "EVENT:Selecting"},
    {513, "EVENT:CloseWindow"}, {514, "EVENT:CloseDown"}, {515, "EVENT:OpenWindow"},
    {516, "EVENT:OpenFailed"}, {517, "EVENT:LoseFocus"}, {518, "EVENT:GainFocus"},
    {520, "EVENT:Suspend"}, {521, "EVENT:Resume"}, {522, "EVENT:Notify"},
    {523, "EVENT:Timer"}, {524, "EVENT:DDErequest"}, {525, "EVENT:DDEadvise"},
    {526, "EVENT:DDEdata"}, {527, "EVENT:DDEexecute"}, {528, "EVENT:DDEpoke"},
    {529, "EVENT:DDEclosed"}, {544, "EVENT:Move"}, {545, "EVENT:Size"},
    {546, "EVENT:Restore"}, {547, "EVENT:Maximize"}, {548, "EVENT:Iconize"},
    {549, "EVENT:Completed"}, {560, "EVENT:Moved"}, {561, "EVENT:Sized"},
    {562, "EVENT:Restored"}, {563, "EVENT:Maximized"}, {564, "EVENT:Iconized"},
    {565, "EVENT:Docked"}, {566, "EVENT:UnDocked"}, {576, "EVENT:BuildFile"},
    {577, "EVENT:BuildKey"}, {578, "EVENT:BuildDone"},
};
}  // namespace

// Gives the diagnostic name for a language event number, or null when the number has none.
const char* event_name(uint32_t language_number) {
    // Field events are indexed directly, one below their number; for example, 2 gives
    // kFieldEventNames[1], "EVENT:NewSelection".
    if (language_number >= 1 && language_number <= 30) return kFieldEventNames[language_number - 1];
    for (const NamedEvent& named : kOtherEventNames) {
        if (named.number == language_number) return named.name;
    }
    // Reached for 0, 31, 519 or any other unlisted number, so callers must check for null.
    return nullptr;
}

}  // namespace t60
