// window_text.h - window resources as readable text: the model, the text compiler and
// the image decompiler of the project's window-record tool.
//
// The text describes one module's resource: its key, then its top-level records in
// chain order. A record is a block: a line that names its kind (upper case), field
// lines (lower case), the blocks of the records it holds, and "end". For example:
//
//   module "VoxFetch$VoxFe001"
//
//   WINDOW "P1$WINDOW"
//     at default default 409 64
//     title "Download Dictations"
//     font "MS Sans Serif" 8 default 400
//     icon "KITE.ICO"
//     attributes2 0x2060
//     PROMPT 1 "?LOC:TARGETPATH:PROMPT"
//       at 8 24 default default
//       text "Destination:"
//     end
//     ENTRY 2 "?LOC:TARGETPATH"
//       use STRING 200
//       at 52 24 305 10
//       picture "s200"
//     end
//   end
//
// Kinds: WINDOW "label" and REPORT "label" at the top; inside them MENUBAR (MENU and ITEM
// entries, a MENU holding entries), TOOLBAR (controls), and the controls, named by their
// type names (STRSTRING, STRING, IMAGE, REGION, LINE, BOX, ELLIPSE, ENTRY, BUTTON, PROMPT,
// OPTION, CHECK, GROUP, LIST, COMBO, SPIN, TEXT, VBX, RADIO, OLE, DROPLIST, DROPCOMBO,
// PROGRESS, SHEET, TAB, PANEL, RTF); OPTION, GROUP, SHEET and TAB hold controls. Any other
// control code is "CONTROL code" (its header only). Records below the top take their
// field number and use label on the opening line: "BUTTON 6 "?OKBUTTON"", "ITEM" for a
// separator without either.
//
// Fields (each at most once, omitted when zero or absent):
//   attributes N, attributes2 N, word N    attribute and other words
//   units mm|thousandths|points            the unit bits 0x300 of a top-level record
//   at X Y W H                             position and size; "default" = not given
//   title, text, picture, msg, string2, string3 "..."   strings (\" \\ \xHH escapes);
//                                          an icon or an IMAGE's text may be a stock code
//                                          "\xFF\x02\x03\x7F"
//   font "face"|none POINTS COLOUR STYLE   colour and style may be "default"
//   icon "..."                             the window's icon
//   alrt K ...                             the ALRT key list
//   status W ...                           STATUS zone widths (-1 = the rest of the bar)
//   timer N, action N                      TIMER (1/100 s), an ITEM's standard action
//   use TYPE SIZE [EXTRA]                  USE descriptor (use2: a list's second one);
//                                          TYPE a name (STRING, DECIMAL, LONG, INDIRECT
//                                          for code 21, GROUP for 22 ...) or a number;
//                                          EXTRA: picture "..." for string kinds, places
//                                          or "next" for DECIMAL and PDECIMAL, a number
//   type N                                 a MENU entry's type code when it is not 0x13
//   bytes OFFSET HH ...                    reserved bytes of the record that are not zero
//
// The decompiler prints every resource in this form, with fields in a fixed order and
// two blanks of indentation per level; the compiler reads any order, indentation,
// blank lines and "#" comments. Text in that printed form compiles to an image that
// decompiles to the same text.
#pragma once
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wrc {

struct Use {
    uint8_t type = 0;
    uint32_t size = 0;
    uint32_t extra = 0;             // for a string kind with a picture: written by the image
    bool has_picture = false;
    std::string picture;
};

struct Font {
    bool has_typeface = false;
    std::string typeface;
    uint32_t points = 0;
    uint32_t colour = 0;
    uint32_t style = 0;
};

// One record. Its fixed part holds every value that is a number; the words that refer to
// other data (strings, descriptors, lists, records) are 0 there and their targets are
// kept by word offset.
struct Record {
    uint8_t type = 0;
    std::vector<uint8_t> fixed;
    std::map<uint32_t, std::string> strings;
    std::map<uint32_t, Use> uses;
    std::map<uint32_t, Font> fonts;
    std::map<uint32_t, std::vector<uint32_t>> lists;   // key lists and status zones
    std::map<uint32_t, std::vector<Record>> chains;    // a bar is a chain of one record
};

struct Module {
    std::string key;
    std::vector<Record> records;
};

// Thrown by all of the below; the message names the line or the image offset.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Module parse_text(std::string_view text);
std::string print_text(const Module& module);

// The resource as a module holds it: the key, its NUL, then the image.
std::vector<uint8_t> build_resource(const Module& module);
Module read_resource(const uint8_t* data, size_t size);

// The resource name of a key: the part after the first "$" (all of it without one),
// "_RSC" appended, upper-cased.
std::string resource_name(std::string_view key);

}  // namespace wrc
