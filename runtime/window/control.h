// control.h - control objects: `field` (anything a window numbers by feq) and
// `control` (a field with a Win32 window of its own), and how one is created.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>
#include "values/pictures/picture.h"
#include "values/strings/atoms.h"
#include "window/property.h"
#include "window/window_classes.h"

namespace t60 {

class Ufo;
class screen;

// Control type codes of window records, as the creator dispatches on them.
enum ControlType : uint8_t {
    kTypeStrString = 0x01, kTypeStringConst = 0x02, kTypeImage = 0x03, kTypeRegion = 0x04,
    kTypeLine = 0x05, kTypeBox = 0x06, kTypeEllipse = 0x07, kTypeEntry = 0x08,
    kTypeButton = 0x09, kTypePrompt = 0x0a, kTypeOption = 0x0b, kTypeCheck = 0x0c,
    kTypeGroupBox = 0x0d, kTypeList = 0x0e, kTypeCombo = 0x0f, kTypeSpin = 0x10,
    kTypeText = 0x11, kTypeRadio = 0x15, kTypeDropList = 0x21, kTypeDropCombo = 0x22,
    kTypeProgress = 0x23, kTypeSheet = 0x25, kTypeTab = 0x26, kTypePanel = 0x27, kTypeRichText = 0x28,
};

// The Win32 identifier of a control: its feq + 0x4000.
constexpr int kControlIdBase = 0x4000;

// Control attribute bits (record offset 0x05) that the window layer reads.
enum ControlAttributes : uint32_t {
    kControlHidden = 0x00010000,     // HIDE: created invisible
    kControlDisabled = 0x00020000,   // DISABLE
    kControlSkip = 0x00040000,       // SKIP: left out of the tab order
};

// What the creator hands to a control's constructor, read from its record: the
// header, the position in the window's units (kNotGiven where the record gives none),
// the texts (in the dump base, which outlives the window) and the bound USE variable.
struct ControlSpec {
    uint8_t type = 0;
    int32_t feq = 0;
    uint32_t attributes = 0;
    int32_t x, y, width, height;
    const char* text = nullptr;       // the control's own text ("&OK", "Destination:")
    const char* picture = nullptr;    // the picture its USE variable is shown through
    const char* use_label = nullptr;  // "?LOC:TARGETPATH"
    Ufo* use = nullptr;               // owned by the control from here on
    bool default_button = false;
    bool from_record = true;          // false: made at run time (created hidden)
    bool in_tool_bar = false;         // one of the window's tool-bar controls
    const uint8_t* record = nullptr;
};

// Anything a window numbers by feq. A field belongs to its window, or to the
// container (GROUP, OPTION, SHEET, TAB) whose sub-chain made it; the owner deletes it.
class field : public property {
public:
    field(screen& window, field* parent, const ControlSpec& spec);
    ~field() override;
    field(const field&) = delete;
    field& operator=(const field&) = delete;

    virtual const char* TypeName() const = 0;
    // Real fields are those reported by FIELD() and named by events: the numbered ones.
    virtual bool IsField() const { return feq > 0; }
    virtual bool visible() const { return !(attributes & kControlHidden); }
    virtual bool enabled() const { return !(attributes & kControlDisabled); }
    // Whether the fields this one holds are shown (a TAB that is not selected hides its
    // own; a hidden container hides everything inside it).
    virtual bool shows_children() const { return visible() && (!parent || parent->shows_children()); }

    uint8_t type;
    int32_t feq;
    uint32_t attributes;
    screen* window;
    field* parent;
    AString use_label;
    std::vector<field*> children;   // owned, in record order
};

class control : public field {
public:
    // Flags of a control object.
    enum Flags : uint32_t {
        kDefaultWidth = 1,    // the record gave no width: the kind's default is used
        kDefaultHeight = 2,
        kMarkedHidden = 4,    // made at run time, hidden until shown
        kNoTabStop = 8,
        kInToolBar = 16,      // placed in the tool bar's band, not below it
    };

    control(screen& window, field* parent, const ControlSpec& spec);
    ~control() override;

    // Pixels between the client area's top and the top of the area the control's
    // position counts from: the tool bar's band, for all but the tool bar's controls.
    int32_t band_offset() const;

    virtual classinfo& Class() const = 0;
    // The kind's own style and extended style (control::create adds the rest).
    virtual DWORD KindStyle() const { return 0; }
    virtual DWORD KindExStyle() const { return 0; }
    virtual bool TakesFocus() const { return false; }
    // The kind's size in pixels when the record gives none, from its text and font.
    virtual int SetDefaultWidth();
    virtual int SetDefaultHeight();
    // Shows the USE variable (through the control's picture) or the control's text.
    virtual void Display();
    // Takes the value shown back into the USE variable.
    virtual void Update();
    // The kind's own handling of a message of its Win32 window; true when handled.
    virtual bool route(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
    // A notification (WM_COMMAND or WM_NOTIFY) that the window passes on.
    virtual bool notify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
    // Called once the Win32 window exists (fonts, limits, items, first display).
    virtual void created();
    // A kind that decides its own place (a TAB takes its sheet's page area) fills it in
    // pixels of the window's client area and returns true.
    virtual bool Place(RECT&) { return false; }
    // A last word on the place computed from the record (in pixels of the parent).
    virtual void AdjustPlace(RECT&) {}
    // Kinds that paint a background under other controls (sheets, tabs, panels, group
    // frames) are kept below the controls that lie on them.
    virtual bool IsBackdrop() const { return false; }
    // The height CreateWindowEx is given for a control shown `height` pixels high (a
    // drop-down combo box is created with its list's height added).
    virtual int CreationHeight(int height) const { return height; }
    // Shows or hides the control (and what it owns) with its container.
    virtual void show(bool on);

    // Properties (property_control.cpp): each read from and written to the Win32
    // control where it has a place there; the rest are kept by the object.
    void GetProperty(int number) override;
    void GetIndexProperty(int number, int element) override;
    bool SetProperty(int number, const PropertyValue& value) override;
    bool SetIndexProperty(int number, int element, const PropertyValue& value) override;
    // Update: the shown value into the USE variable.
    bool DoProperty(int number, int element) override;
    // The colours the program gave (FontColor, Color) for a WM_CTLCOLOR... message of
    // the control, whose defaults are the face's (`on_face`) or the window's: true with
    // the brush in `result` when it gave any.
    bool paint_colours(HDC dc, bool on_face, LRESULT& result);
    void set_text(const std::string& caption);
    void set_hidden(bool hide);
    // Moves the control to a place in pixels of the window's client area; the record
    // units follow.
    void move_to(const RECT& place);

    // control::create: the style rules, the position in pixels, CreateWindowEx. A
    // failure shows the "System Error" box and ends the process.
    void create(DWORD style, DWORD ex_style);

    void attach(HWND window) { hwnd = window; }
    void detach() { hwnd = nullptr; }

    // The USE value as the control shows it: through the picture, trailing blanks off
    // (and leading ones too when the picture is a number's).
    std::string use_text() const;
    // Numbers (numeric and scientific pictures) are shown aligned to the right.
    bool right_aligned() const;
    // The text to show: the control's own text, or for kinds with a USE variable that.
    HFONT font() const;
    SIZE text_extent(const char* text) const;

    HWND hwnd = nullptr;
    int32_t x, y, width, height;   // as in the record
    RECT pixels = {};              // where it was created, in its parent's client area
    const char* text;               // in the dump base, or own_text once the program set it
    std::string own_text;
    HFONT own_font = nullptr;       // owned; set through the font properties
    HBRUSH own_brush = nullptr;     // owned; of the Color property
    const char* picture_text;
    PicDesc picture;
    Ufo* use;
    uint32_t flags = 0;
    bool default_button;
    bool from_record;
};

// Makes the control object of a kind (null for a type code outside the table).
control* make_control(screen& window, field* parent, const ControlSpec& spec);
// The type name of a type code (null when the creator makes no control of it).
const char* control_type_name(uint8_t type);

// Deletes a field and everything it owns (its Win32 window goes with it).
void delete_field(field* object);

}  // namespace t60
