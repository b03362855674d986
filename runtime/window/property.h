// property.h - properties of windows, controls and the SYSTEM object: the class
// operations every target answers, the decoding of number and index, and the choice of
// the target.
#pragma once
#include <windows.h>
#include <cstdint>
#include <map>
#include <string>
#include "window/property_table.h"

namespace t60 {

class Ufo;
class screen;

// A value written to a property: the popped text (trailing blanks clipped), and for the
// reference forms (Tsl$SetPropV, Tsl$SetPropQ, Tsl$SetPropF) the object referred to,
// borrowed for the call.
struct PropertyValue {
    std::string text;
    Ufo* object = nullptr;

    // The text as a whole number: leading blanks skipped, 0 when it does not start as
    // a number.
    int32_t number() const;
    // On/off: a number is on when it is not 0; any other text when it is not empty.
    bool on() const;
};

// The object a property is read from or written to. The get operations push the value
// on the calling thread's value stack, or push nothing when the object does not know
// the property (the caller then pushes the null value). The set operations return
// whether the object knew the property.
//
// Values the program sets that have no place in the Win32 window (a control's Msg or
// Tip, a window's font groups) are kept in `kept` by number and read back from there:
// keep() stores one, and recall() pushes it when one was stored.
class property {
public:
    virtual ~property() = default;

    virtual void GetProperty(int number);
    virtual void GetIndexProperty(int number, int element);
    virtual bool SetProperty(int number, const PropertyValue& value);
    virtual bool SetIndexProperty(int number, int element, const PropertyValue& value);
    // Performs an action property (the group kind); false when the object has none.
    virtual bool DoProperty(int number, int element);

    // The same operations by name; an unknown name reads as nothing and writes nothing.
    void GetNamedProperty(const char* name);
    bool SetNamedProperty(const char* name, const PropertyValue& value);
    bool DoNamedProperty(const char* name);

protected:
    // Keys of `kept`: the number, and for an array element number | element << 16.
    static uint32_t kept_key(int number, int element) {
        return static_cast<uint32_t>(number) | static_cast<uint32_t>(element + 1) << 16;
    }
    void keep(uint32_t key, const std::string& text) { kept_[key] = text; }
    bool recall(uint32_t key) const;
    const std::string* kept(uint32_t key) const {
        auto it = kept_.find(key);
        return it == kept_.end() ? nullptr : &it->second;
    }

private:
    std::map<uint32_t, std::string> kept_;
};

// What a number and an index address: the number after decoding, and the element of an
// array property (-1 when the number is not an array's or no index was given).
struct PropertyAddress {
    int number;
    int element;
};

// Decoding: an index (non-zero) on a number from 0x7000 selects element index - 1. An
// array (from 0x7D00) keeps its number and passes the element on; Font,5 is
// FontCharSet; LibHook with index 18 or more is 0x7A4F + index; any other number
// becomes number + element (At,3 is Width, Font,2 FontSize, Range,2 RangeHigh). Numbers
// below 0x7000 ignore the index.
PropertyAddress decode_property(int number, int index);

// The process's SYSTEM object, made on first use.
property& system_object();

// The target of a property function: window -1 the SYSTEM object, 0 the thread's target
// window, otherwise the window object given; feq 0 the window, otherwise its control
// with that feq. A window that is not open raises runtime error 536 (null after it when
// a FatalErrorHook lets the program go on); an unknown feq gives null.
property* property_target(int feq, int window);

// Reads a decoded property of a target and pushes the value; the null value when the
// target is null or pushes nothing.
void read_property(property* target, PropertyAddress address);
// Writes it; nothing when the target is null.
void write_property(property* target, PropertyAddress address, const PropertyValue& value);

// Pushes for the get operations: a text, a whole number, and on/off (1 or the empty
// string, so that the truth value of the text is the flag).
void push_property_text(const std::string& text);
void push_property_text(const char* text);
void push_property_number(long value);
void push_property_flag(bool on);

// Shared by the window and control properties (property_control.cpp). Fonts: the name,
// the size in points, the style (the weight, with 0x1000 italic, 0x2000 underline,
// 0x4000 strikeout) and the character set. read_font_property pushes one of them (false
// for another number); changed_font makes a copy of a font with one of them changed
// (owned by the caller; null for another number).
bool read_font_property(HFONT font, int number);
HFONT changed_font(HFONT font, int number, const PropertyValue& value);
// A colour as the program gives it: a COLORREF, a system colour (0x80000000 + its
// index); false for -1 (none: the default) and for no text.
bool colour_of(const std::string* text, COLORREF* colour);
// The thread number of the thread that opened the window.
int window_thread_number(const screen& window);

}  // namespace t60
