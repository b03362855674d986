// sample_window.h - the sample module's window (one control of each kind) with its USE
// variables.
#pragma once
#include <cstdint>
#include <cstring>
#include "window/window_fixture.h"

namespace t60test {

constexpr const char* kSampleKey = "WindowTests$Sample";
constexpr const char* kSampleLabel = "P1$SAMPLE";

// The sample window's USE variables, in record order (menu items and tool bar first).
struct SampleVariables {
    int32_t check_item = 0;
    int32_t tool_time = 0;
    int32_t count = 1234;
    char name[12];
    unsigned char choice[10] = "\x03Two";
    uint8_t flag = 1;
    uint8_t amount[5] = {};
    char note_text[100];
    char* note = note_text;
    uint8_t list[4] = {};
    int32_t list_places = 2;
    int16_t list2 = 0;
    char combo[4] = " 42";
    double vbx = 0;
    char group[12];
    int32_t date = 0;
    uint16_t progress = 40;
    uint32_t sheet = 1;

    SampleVariables() {
        std::memcpy(name, "       12.50", sizeof name);
        std::memset(note_text, ' ', sizeof note_text);
        std::memcpy(note_text, "Line one", 8);
        std::memset(group, ' ', sizeof group);
        std::memcpy(group, "Grouped", 7);
    }
};

class SampleWindow : public OpenWindow {
public:
    explicit SampleWindow(SampleVariables& v)
        : OpenWindow(kSampleKey, kSampleLabel, &v.check_item, &v.tool_time, &v.count, v.name, v.choice, &v.flag,
                     v.amount, &v.note, v.list, &v.list_places, &v.list2, v.combo, &v.vbx, v.group,
                     &v.date, &v.progress, &v.sheet) {}
};

}  // namespace t60test
