// window_text.cpp - the forms of window records, and records in and out of text and
// images by them.
#include "window_text.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "window/resources/resource_image.h"

namespace wrc {
namespace {

using t60::ChainKind;
using t60::RecordLayout;

// --- forms: what a record kind shows as text, driven by the runtime's layout table

enum class Field : uint8_t { hex, number, string, resource_name, position, use, font, keys, status, units };

// One named word of a record's fixed part. The keyword is its name in the text, offset is the byte
// where its 32-bit word (or, for a position, four words) starts, and kind picks how it is printed,
// parsed and read.
struct FieldSpec {
    const char* keyword;
    uint32_t offset;
    Field kind;
    // Used only by the hex and units kinds, so that the attributes and units fields can share the
    // word at 0x05.
    uint32_t mask;      // the bits of a hex word that the field shows
};

// What a chain word of a record holds.
enum class Holds : uint8_t { controls, menu_entries, menu_bar, tool_bar };

// A word of the fixed part that holds the image offset of another record. For a menu or tool bar
// that is the single bar record; otherwise it is the first record of a chain linked through each
// record's bytes 1 to 4.
struct ChainSpec {
    uint32_t offset;
    Holds holds;
};

// Printer, Parser, Builder and Reader all walk the same Form. The same fields and chains are
// therefore printed, parsed, written to an image and read back from it, which is what keeps text
// and image in step.
struct Form {
    std::string keyword;
    uint8_t code;               // 0 for CONTROL, whose code is the record's own
    uint32_t size;
    bool top;                   // WINDOW and REPORT: a label, no field number
    bool chained;               // its next word links it to its siblings (not a bar)
    bool menu_entry;            // MENU: other type codes than 0x13 count as MENU
    std::vector<FieldSpec> fields;
    std::vector<ChainSpec> chains;

    // Top records keep their label in WindowRecord's label word; every other record keeps its use
    // label in the RecordHeader.
    uint32_t label() const { return top ? offsetof(t60::WindowRecord, label) : offsetof(t60::RecordHeader, use_label); }
};

constexpr uint32_t kAll = 0xFFFFFFFFu;

// Five consecutive words starting at at: three strings, one hex word and a key list, so the
// caller's at must leave 20 bytes free.
void add_common(Form& f, uint32_t at) {
    f.fields.push_back({"msg", at, Field::string, kAll});
    f.fields.push_back({"string2", at + 4, Field::string, kAll});
    f.fields.push_back({"string3", at + 8, Field::string, kAll});
    f.fields.push_back({"word", at + 12, Field::hex, kAll});
    f.fields.push_back({"alrt", at + 16, Field::keys, kAll});
}

// WINDOW and REPORT share the attributes, units, position, title and font. Only WINDOW adds the
// icon, the common words, attributes2, timer, text, status, and the menu bar and tool bar chains.
// Both end with the control chain at 0x1d.
Form top_form(bool window) {
    Form f{window ? "WINDOW" : "REPORT", window ? t60::kTypeWindow : t60::kTypeReport,
           window ? t60::kWindowFixedSize : t60::kReportFixedSize, true, true, false, {}, {}};
    // Attributes and units both read the word at 0x05: attributes shows every bit outside
    // kUnitBits, and units shows only those bits.
    f.fields = {{"attributes", 0x05, Field::hex, ~t60::kUnitBits},
                {"units", 0x05, Field::units, t60::kUnitBits},
                {"at", 0x0d, Field::position, kAll},
                {"title", 0x29, Field::string, kAll},
                {"font", 0x25, Field::font, kAll}};
    if (window) {
        f.fields.push_back({"icon", 0x3a, Field::resource_name, kAll});
        add_common(f, 0x3e);
        f.fields.push_back({"attributes2", 0x52, Field::hex, kAll});
        f.fields.push_back({"timer", 0x5a, Field::number, kAll});
        f.fields.push_back({"text", 0x66, Field::string, kAll});
        f.fields.push_back({"status", 0x6a, Field::status, kAll});
        f.chains = {{0x5e, Holds::menu_bar}, {0x62, Holds::tool_bar}};
    }
    // Pushed last, so that a window's menu bar and tool bar are printed, parsed and built before
    // its controls.
    f.chains.push_back({0x1d, Holds::controls});
    return f;
}

// Builds a form from one runtime layout. Menu bars and tool bars are not chained, because the
// window's bar word points straight at their one record. The USE words sit at 0x15 and 0x19 when
// the layout has one or two of them.
Form layout_form(const RecordLayout& l) {
    const bool bar = l.code == t60::kTypeMenuBar || l.code == t60::kTypeToolBar;
    Form f{l.type_name, l.code, l.size, false, !bar, l.code == t60::kTypeMenu, {}, {}};
    f.fields.push_back({"attributes", 0x05, Field::hex, kAll});
    if (l.use_words >= 1) f.fields.push_back({"use", 0x15, Field::use, kAll});
    if (l.use_words >= 2) f.fields.push_back({"use2", 0x19, Field::use, kAll});
    if (l.position) f.fields.push_back({"at", l.position, Field::position, kAll});
    // For code 0x03 the text is read as a resource name, so the parser accepts a four-byte stock
    // code starting with \xFF there.
    if (l.text) f.fields.push_back({"text", l.text, l.code == 0x03 ? Field::resource_name : Field::string, kAll});
    if (l.picture) f.fields.push_back({"picture", l.picture, Field::string, kAll});
    if (l.common) add_common(f, l.common);
    if (l.action) f.fields.push_back({"action", l.action, Field::number, kAll});
    // The layout's chain kind decides whether the children are read as menu entries or as
    // controls.
    if (l.children) f.chains.push_back({l.children, l.chain == ChainKind::menu_entries ? Holds::menu_entries : Holds::controls});
    return f;
}

// Every form, built once from the layout table.
struct Forms {
    Form window = top_form(true);
    Form report = top_form(false);
    // The fallback for a control code that has no layout: only attributes are named, so the rest
    // of its fixed part prints as bytes lines.
    Form control{"CONTROL", 0, sizeof(t60::RecordHeader), false, true, false, {{"attributes", 0x05, Field::hex, kAll}}, {}};
    std::vector<Form> kinds;

    Forms() {
        size_t count = 0;
        const RecordLayout* layouts = t60::record_layouts(&count);
        for (size_t i = 0; i < count; ++i) kinds.push_back(layout_form(layouts[i]));
    }
    // Returns the first form with this code, or null when no layout has it.
    const Form* by_code(uint8_t code) const {
        for (const Form& f : kinds)
            if (f.code == code) return &f;
        return nullptr;
    }
    // Looks at WINDOW, REPORT and CONTROL first, then the layouts; it returns null for an unknown
    // keyword, which the callers turn into an error.
    const Form* by_keyword(std::string_view keyword) const {
        for (const Form* f : {&window, &report, &control})
            if (f->keyword == keyword) return f;
        for (const Form& f : kinds)
            if (f.keyword == keyword) return &f;
        return nullptr;
    }
    // The form of a record of the given type met in a chain of the given content.
    const Form& in_chain(Holds holds, uint8_t type) const {
        switch (holds) {
        case Holds::menu_entries: return *by_code(t60::menu_entry_layout(type).code);
        case Holds::menu_bar: return *by_code(t60::kTypeMenuBar);
        case Holds::tool_bar: return *by_code(t60::kTypeToolBar);
        case Holds::controls: break;
        }
        return t60::control_layout(type) ? *by_code(type) : control;
    }
};

// Built on the first call and kept for the rest of the process; C++ makes that first
// initialisation happen once even across threads.
const Forms& forms() {
    static const Forms all;
    return all;
}

// Which bytes of a form's fixed part the named parts cover; the rest are reserved and
// shown as "bytes" when not zero.
std::vector<bool> covered(const Form& f) {
    // The bytes that are always covered are the type byte; the next link at 1 to 4 for chained
    // forms; the field number for records that are not top; and the label word. Every field covers
    // 4 bytes, except a position, which covers 16, and every chain word covers 4. Anything past
    // f.size is clipped.
    std::vector<bool> c(f.size, false);
    auto cover = [&](uint32_t at, uint32_t n) {
        for (uint32_t i = at; i < at + n && i < f.size; ++i) c[i] = true;
    };
    cover(0, 1);
    if (f.chained) cover(1, 4);
    if (!f.top) cover(offsetof(t60::RecordHeader, feq), 4);
    cover(f.label(), 4);
    for (const FieldSpec& s : f.fields) cover(s.offset, s.kind == Field::position ? 16 : 4);
    for (const ChainSpec& s : f.chains) cover(s.offset, 4);
    return c;
}

uint32_t get32(const std::vector<uint8_t>& bytes, uint32_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}
void put32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

struct TypeName {
    uint8_t code;
    const char* name;
};
// Pairs of USE type codes and the names the text gives them. A code missing here prints, and
// parses, as a plain number.
constexpr TypeName kUseTypes[] = {
    {1, "BYTE"},      {2, "SHORT"},     {3, "USHORT"},  {4, "DATE"},     {5, "TIME"},     {6, "LONG"},
    {7, "ULONG"},     {8, "SREAL"},     {9, "REAL"},    {10, "DECIMAL"}, {11, "PDECIMAL"}, {13, "BFLOAT4"},
    {14, "BFLOAT8"},  {18, "STRING"},   {19, "CSTRING"}, {20, "PSTRING"}, {21, "INDIRECT"}, {22, "GROUP"},
    {42, "BSTRING"},  {43, "ASTRING"},  {45, "VARIANT"},
};
// STRING, CSTRING and PSTRING use their extra word as the offset of a picture string.
bool is_string_use(uint8_t type) { return type >= 18 && type <= 20; }
// DECIMAL and PDECIMAL may take their places from the address list, written as "next".
bool is_decimal_use(uint8_t type) { return type == 10 || type == 11; }

// Indexed by the unit bits shifted right by 8; for example, 0x200 is "thousandths". Index 0 stands
// for the default dialog units and is never printed, because a zero unit value prints no line.
const char* kUnitNames[] = {nullptr, "mm", "thousandths", "points"};

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 64-byte buffer; vsnprintf cuts anything longer to 63 characters.
std::string format(const char* pattern, ...) {
    char buffer[64];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

std::string hex(uint32_t v) { return format("0x%X", v); }

// Escapes a quote and a backslash with a backslash, and writes every byte outside 0x20 to 0x7E as
// \xHH. For example, a newline becomes \x0A, which split_lines reads back as the same byte.
std::string quote(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += format("\\x%02X", c);
        }
    }
    return out + "\"";
}

// --- printing

class Printer {
public:
    // Prints one block per top-level record, with a blank line before each; a record of REPORT
    // type uses the REPORT form, and any other uses the WINDOW form.
    std::string module(const Module& m) {
        out_ = "module " + quote(m.key) + "\n";
        for (const Record& r : m.records) {
            out_ += "\n";
            record(r, r.type == t60::kTypeReport ? forms().report : forms().window, 0);
        }
        return out_;
    }

private:
    void line(int depth, const std::string& text) {
        out_.append(2 * depth, ' ');
        out_ += text;
        out_ += '\n';
    }

    // Prints a record's opening line, its fields, its reserved bytes, its chained children one
    // level deeper, and then "end". A CONTROL adds its hex code after the keyword.
    void record(const Record& r, const Form& f, int depth) {
        std::string open = f.keyword;
        if (f.code == 0) open += " " + hex(r.type);
        auto label = r.strings.find(f.label());
        if (f.top) {
            if (label != r.strings.end()) open += " " + quote(label->second);
        } else {
            const uint32_t feq = get32(r.fixed, offsetof(t60::RecordHeader, feq));
            // The field number is printed when it is non-zero or when a label follows, so that the
            // label always comes after a number. For example, field number 0 with label "X" prints
            // as 0 "X".
            if (feq || label != r.strings.end()) open += format(" %u", feq);
            if (label != r.strings.end()) open += " " + quote(label->second);
        }
        line(depth, open);
        // A MENU form whose record has another type code gets a type line, which the parser writes
        // back into the type byte.
        if (f.menu_entry && r.type != t60::kTypeMenu) line(depth + 1, "type " + hex(r.type));
        for (const FieldSpec& s : f.fields) field(r, s, depth + 1);
        reserved(r, f, depth + 1);
        for (const ChainSpec& c : f.chains) {
            auto chain = r.chains.find(c.offset);
            if (chain == r.chains.end()) continue;
            for (const Record& child : chain->second) record(child, forms().in_chain(c.holds, child.type), depth + 1);
        }
        line(depth, "end");
    }

    void field(const Record& r, const FieldSpec& s, int depth) {
        const std::string kw = s.keyword;
        switch (s.kind) {
        case Field::hex:
            // Only the masked bits are shown, and a word with none of them set prints nothing.
            if (uint32_t v = get32(r.fixed, s.offset) & s.mask) line(depth, kw + " " + hex(v));
            break;
        case Field::number:
            if (uint32_t v = get32(r.fixed, s.offset)) line(depth, kw + format(" %u", v));
            break;
        case Field::units:
            if (uint32_t v = get32(r.fixed, s.offset) & s.mask) line(depth, kw + " " + kUnitNames[v >> 8]);
            break;
        case Field::position: {
            std::string text = kw;
            bool any = false;
            for (uint32_t i = 0; i < 4; ++i) {
                // The four words are printed signed; kNotGiven prints as "default". The line is
                // left out only when all four words are zero.
                int32_t v = static_cast<int32_t>(get32(r.fixed, s.offset + 4 * i));
                any |= v != 0;
                text += v == t60::kNotGiven ? std::string(" default") : format(" %d", v);
            }
            if (any) line(depth, text);
            break;
        }
        case Field::string:
        case Field::resource_name:
            if (auto it = r.strings.find(s.offset); it != r.strings.end()) line(depth, kw + " " + quote(it->second));
            break;
        case Field::use:
            if (auto it = r.uses.find(s.offset); it != r.uses.end()) line(depth, kw + " " + use(it->second));
            break;
        case Field::font:
            if (auto it = r.fonts.find(s.offset); it != r.fonts.end()) {
                const Font& f = it->second;
                // Prints the typeface in quotes, or none; then the points; then the colour in hex
                // and the style. Each of the last two prints as "default" when it holds
                // kFontNotGiven.
                line(depth, kw + " " + (f.has_typeface ? quote(f.typeface) : std::string("none")) +
                                format(" %u ", f.points) +
                                (f.colour == t60::kFontNotGiven ? std::string("default") : hex(f.colour)) +
                                (f.style == t60::kFontNotGiven ? std::string(" default") : format(" %u", f.style)));
            }
            break;
        case Field::keys:
        case Field::status:
            if (auto it = r.lists.find(s.offset); it != r.lists.end()) {
                std::string text = kw;
                for (uint32_t v : it->second)
                    text += s.kind == Field::keys ? " " + hex(v) : format(" %d", static_cast<int32_t>(v));
                line(depth, text);
            }
            break;
        }
    }

    // Prints the type name, or the bare code, and the size. After them it adds a picture for
    // string types, "next" for a decimal that takes its places from the address list, or the extra
    // word when it is non-zero.
    static std::string use(const Use& u) {
        std::string text;
        for (const TypeName& t : kUseTypes)
            if (t.code == u.type) text = t.name;
        if (text.empty()) text = format("%u", u.type);
        text += format(" %u", u.size);
        if (is_string_use(u.type)) {
            if (u.has_picture) text += " picture " + quote(u.picture);
        } else if (is_decimal_use(u.type) && u.extra == t60::kExtraFromAddressList) {
            text += " next";
        } else if (u.extra) {
            text += format(" %u", u.extra);
        }
        return text;
    }

    // Each run of reserved bytes, from its first to its last byte that is not zero.
    void reserved(const Record& r, const Form& f, int depth) {
        std::vector<bool> c = covered(f);
        for (uint32_t i = 0; i < f.size;) {
            if (c[i]) {
                ++i;
                continue;
            }
            uint32_t end = i;
            while (end < f.size && !c[end]) ++end;
            uint32_t first = i, last = end;
            while (first < end && r.fixed[first] == 0) ++first;
            while (last > first && r.fixed[last - 1] == 0) --last;
            if (first < last) {
                std::string text = "bytes " + hex(first);
                for (uint32_t k = first; k < last; ++k) text += format(" %02X", r.fixed[k]);
                line(depth, text);
            }
            i = end;
        }
    }

    std::string out_;
};

// --- parsing

struct Token {
    // Lets "end", a keyword or a field name be told apart from a quoted string that spells the
    // same text.
    bool quoted;
    std::string text;
};

struct Line {
    int number;
    std::vector<Token> tokens;
};

[[noreturn]] void fail_at(int line, const std::string& message) {
    throw Failure(format("line %d: ", line) + message);
}

std::vector<Line> split_lines(std::string_view text) {
    std::vector<Line> lines;
    int number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view s = text.substr(at, end - at);
        at = end + 1;
        ++number;
        Line line{number, {}};
        size_t i = 0;
        while (i < s.size()) {
            char c = s[i];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++i;
            } else if (c == '#') {
                break;
            } else if (c == '"') {
                std::string value;
                ++i;
                for (;;) {
                    if (i >= s.size()) fail_at(number, "a string is not closed");
                    char d = s[i++];
                    if (d == '"') break;
                    if (d != '\\') {
                        value += d;
                        continue;
                    }
                    if (i >= s.size()) fail_at(number, "a string is not closed");
                    char e = s[i++];
                    if (e == '"' || e == '\\') {
                        value += e;
                    } else if (e == 'x' && i + 2 <= s.size() && std::isxdigit(static_cast<unsigned char>(s[i])) &&
                               std::isxdigit(static_cast<unsigned char>(s[i + 1]))) {
                        // \xHH can yield any byte, including 00; string() later refuses a NUL
                        // everywhere except in a stock code.
                        value += static_cast<char>(std::strtoul(std::string(s.substr(i, 2)).c_str(), nullptr, 16));
                        i += 2;
                    } else {
                        fail_at(number, "unknown escape in a string (use \\\", \\\\ or \\xHH)");
                    }
                }
                line.tokens.push_back({true, value});
            } else {
                size_t start = i;
                while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '"' && s[i] != '#') ++i;
                line.tokens.push_back({false, std::string(s.substr(start, i - start))});
            }
        }
        if (!line.tokens.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

// A child block opens with an unquoted word that starts with a capital letter; field names and
// "end" are lowercase.
bool is_kind_word(const Token& t) {
    return !t.quoted && !t.text.empty() && std::isupper(static_cast<unsigned char>(t.text[0]));
}

class Parser {
public:
    explicit Parser(std::string_view text) : lines_(split_lines(text)) {}

    // The text must start with exactly the tokens module "KEY". Each following block must open
    // with WINDOW or REPORT; any other form, or an unknown word, fails.
    Module module() {
        Module m;
        if (lines_.empty()) throw Failure("the text is empty: it begins with module \"KEY\"");
        const Line& first = lines_[0];
        if (first.tokens.size() != 2 || first.tokens[0].quoted || first.tokens[0].text != "module" ||
            !first.tokens[1].quoted)
            fail_at(first.number, "the text begins with module \"KEY\"");
        m.key = first.tokens[1].text;
        if (m.key.find('\0') != std::string::npos) fail_at(first.number, "a key cannot hold \\x00");
        for (at_ = 1; at_ < lines_.size();) {
            const Line& line = lines_[at_];
            // Every stored line has at least one token, because split_lines drops empty ones, so
            // tokens[0] exists.
            const Form* f = forms().by_keyword(line.tokens[0].text);
            if (line.tokens[0].quoted || (f != &forms().window && f != &forms().report))
                fail_at(line.number, "expected WINDOW or REPORT");
            m.records.push_back(block(*f));
        }
        return m;
    }

private:
    const Token& need(const Line& line, size_t i, const char* what) {
        if (i >= line.tokens.size()) fail_at(line.number, std::string("missing ") + what);
        return line.tokens[i];
    }

    // strtoll with base 0 reads 0x-prefixed hex, a leading 0 as octal, and decimal. The whole
    // token must be consumed, with no range error, and must lie within low and high. For example,
    // "12ab" and "0x1G" fail.
    int64_t number(const Line& line, size_t i, const char* what, int64_t low, int64_t high) {
        const Token& t = need(line, i, what);
        char* end = nullptr;
        errno = 0;
        long long v = t.quoted ? 0 : std::strtoll(t.text.c_str(), &end, 0);
        if (t.quoted || t.text.empty() || *end || errno || v < low || v > high)
            fail_at(line.number, std::string("expected ") + what + ", found " + (t.quoted ? quote(t.text) : t.text));
        return v;
    }
    uint32_t u32(const Line& line, size_t i, const char* what) {
        // Accepts -2147483648 up to 4294967295; a negative value wraps, so -1 is stored as
        // 0xFFFFFFFF.
        return static_cast<uint32_t>(number(line, i, what, INT32_MIN, UINT32_MAX));
    }
    std::string string(const Line& line, size_t i, const char* what, bool resource_name = false) {
        const Token& t = need(line, i, what);
        if (!t.quoted) fail_at(line.number, std::string("expected ") + what + " in quotes");
        // A resource name starting with the byte 0xFF is a stock code and must be exactly four
        // bytes, which may include NULs; for example, "\xFF\x01\x00\x00".
        const bool stock = resource_name && !t.text.empty() && static_cast<uint8_t>(t.text[0]) == 0xFF;
        if (stock && t.text.size() != 4) fail_at(line.number, "a stock code is four bytes, \\xFF and three more");
        if (!stock && t.text.find('\0') != std::string::npos) fail_at(line.number, "a string cannot hold \\x00");
        return t.text;
    }
    void end_of(const Line& line, size_t count) {
        // Any token past count is an error, and the message names the first extra one.
        if (line.tokens.size() > count) fail_at(line.number, "unexpected " + line.tokens[count].text + " at the end of the line");
    }

    // Which chain of a form holds a record of this kind (by its form); null when none.
    static const ChainSpec* chain_for(const Form& parent, const Form& child) {
        for (const ChainSpec& c : parent.chains) {
            const bool fits = c.holds == Holds::menu_bar   ? child.code == t60::kTypeMenuBar
                              : c.holds == Holds::tool_bar ? child.code == t60::kTypeToolBar
                              : c.holds == Holds::menu_entries
                                  ? child.code == t60::kTypeMenu || child.code == t60::kTypeItem
                                  : child.code == 0 || t60::control_layout(child.code) != nullptr;
            if (fits) return &c;
        }
        return nullptr;
    }

    // The block whose opening line is the current one.
    Record block(const Form& f) {
        const Line& open = lines_[at_++];
        Record r;
        r.type = f.code;
        r.fixed.assign(f.size, 0);
        size_t i = 1;
        // A CONTROL line carries its code as the second token. A code that has its own layout must
        // be written with that layout's keyword, so each code has only one spelling in the text.
        if (f.code == 0) {
            r.type = static_cast<uint8_t>(number(open, i++, "a control code", 0, 255));
            if (t60::control_layout(r.type))
                fail_at(open.number, "code " + hex(r.type) + " is written as " + t60::control_layout(r.type)->type_name);
        }
        if (f.top) {
            if (i < open.tokens.size()) r.strings[f.label()] = string(open, i++, "the label");
        } else if (i < open.tokens.size()) {
            put32(r.fixed, offsetof(t60::RecordHeader, feq), u32(open, i++, "the field number"));
            if (i < open.tokens.size()) r.strings[f.label()] = string(open, i++, "the use label");
        }
        end_of(open, i);
        // The type byte is written before the fields; a later type line may still change it.
        r.fixed[0] = r.type;

        // seen holds each field name given once. Bytes lines are not in it: they are checked byte
        // by byte through raw instead.
        std::vector<std::string> seen;
        std::vector<bool> raw(f.size, false);
        const std::vector<bool> named = covered(f);
        for (;;) {
            if (at_ >= lines_.size()) fail_at(open.number, "no end for this " + f.keyword);
            const Line& line = lines_[at_];
            const Token& head = line.tokens[0];
            if (!head.quoted && head.text == "end") {
                end_of(line, 1);
                ++at_;
                break;
            }
            if (is_kind_word(head)) {
                const Form* child = forms().by_keyword(head.text);
                const ChainSpec* chain = child ? chain_for(f, *child) : nullptr;
                if (!chain) fail_at(line.number, head.text + " cannot stand inside " + f.keyword);
                std::vector<Record>& records = r.chains[chain->offset];
                // A window's menu bar or tool bar chain holds exactly one record.
                if (!records.empty() && (chain->holds == Holds::menu_bar || chain->holds == Holds::tool_bar))
                    fail_at(line.number, "a window has one " + head.text);
                records.push_back(block(*child));
                continue;
            }
            // Only field lines are consumed here; a child block advances at_ past its own end.
            ++at_;
            if (head.quoted) fail_at(line.number, "expected a field name, found " + quote(head.text));
            if (head.text == "bytes") {
                bytes(line, r, named, raw);
                continue;
            }
            for (const std::string& s : seen)
                if (s == head.text) fail_at(line.number, head.text + " is given twice");
            seen.push_back(head.text);
            if (head.text == "type" && f.menu_entry) {
                const uint32_t type = u32(line, 1, "a type code");
                // The type line accepts any code up to 255 except kTypeItem, and it sets both
                // r.type and the fixed type byte.
                if (type > 255 || type == t60::kTypeItem) fail_at(line.number, "a MENU's type is a code other than 0x14");
                r.type = r.fixed[0] = static_cast<uint8_t>(type);
                end_of(line, 2);
                continue;
            }
            const FieldSpec* spec = nullptr;
            for (const FieldSpec& s : f.fields)
                if (head.text == s.keyword) spec = &s;
            if (!spec) fail_at(line.number, f.keyword + " has no field " + head.text);
            field(line, *spec, r);
        }
        return r;
    }

    // Takes an offset, then one two-digit hex token per byte, written to consecutive bytes. Each
    // byte must fall inside the fixed part and outside every named part, and may be given once in
    // the block. For example, "bytes 0x40 05 00 07" sets bytes 0x40 to 0x42.
    void bytes(const Line& line, Record& r, const std::vector<bool>& named, std::vector<bool>& raw) {
        const uint32_t first = u32(line, 1, "the offset of the bytes");
        if (line.tokens.size() < 3) fail_at(line.number, "no bytes given");
        for (size_t i = 2; i < line.tokens.size(); ++i) {
            const uint32_t at = first + static_cast<uint32_t>(i - 2);
            const Token& t = line.tokens[i];
            if (t.quoted || t.text.size() != 2 || !std::isxdigit(static_cast<unsigned char>(t.text[0])) ||
                !std::isxdigit(static_cast<unsigned char>(t.text[1])))
                fail_at(line.number, "bytes are two hexadecimal digits each, found " + t.text);
            // The bounds check comes first, because named and raw are indexed by at.
            if (at >= r.fixed.size()) fail_at(line.number, "byte " + hex(at) + " lies past the record's end");
            if (named[at]) fail_at(line.number, "byte " + hex(at) + " belongs to a named part of the record");
            if (raw[at]) fail_at(line.number, "byte " + hex(at) + " is given twice");
            raw[at] = true;
            r.fixed[at] = static_cast<uint8_t>(std::strtoul(t.text.c_str(), nullptr, 16));
        }
    }

    void field(const Line& line, const FieldSpec& s, Record& r) {
        // n counts the tokens a field takes, including its name, and end_of uses it to reject
        // leftovers.
        size_t n = 2;
        switch (s.kind) {
        case Field::hex: {
            const uint32_t v = u32(line, 1, "a number");
            // The value is ORed into the word, so attributes and units can be given in either
            // order. Bits inside kUnitBits are refused here and must come through the units line.
            if (v & ~s.mask) fail_at(line.number, std::string(s.keyword) + " cannot hold the unit bits; give units");
            put32(r.fixed, s.offset, get32(r.fixed, s.offset) | v);
            break;
        }
        case Field::number:
            put32(r.fixed, s.offset, u32(line, 1, "a number"));
            break;
        case Field::units: {
            const Token& t = need(line, 1, "a unit");
            uint32_t bits = 0;
            for (uint32_t k = 1; k < 4; ++k)
                if (!t.quoted && t.text == kUnitNames[k]) bits = k << 8;
            if (!bits) fail_at(line.number, "units are mm, thousandths or points (dialog units are the default)");
            put32(r.fixed, s.offset, get32(r.fixed, s.offset) | bits);
            break;
        }
        case Field::position:
            for (uint32_t k = 0; k < 4; ++k) {
                const Token& t = need(line, 1 + k, "four numbers (or default)");
                // Each of the four values is either "default", stored as kNotGiven, or a number
                // from INT32_MIN + 1 up.
                const int32_t v = !t.quoted && t.text == "default"
                                      ? t60::kNotGiven
                                      : static_cast<int32_t>(number(line, 1 + k, "a position", INT32_MIN + 1, INT32_MAX));
                put32(r.fixed, s.offset + 4 * k, static_cast<uint32_t>(v));
            }
            n = 5;
            break;
        case Field::string:
        case Field::resource_name:
            r.strings[s.offset] = string(line, 1, "a string", s.kind == Field::resource_name);
            break;
        case Field::use:
            r.uses[s.offset] = use(line, &n);
            break;
        case Field::font: {
            Font f;
            const Token& face = need(line, 1, "the typeface");
            f.has_typeface = face.quoted;
            if (face.quoted) f.typeface = string(line, 1, "the typeface");
            else if (face.text != "none") fail_at(line.number, "the typeface is a string or none");
            f.points = u32(line, 2, "the size in points");
            const Token& colour = need(line, 3, "the colour");
            // "default" stores kFontNotGiven; any other token must be a number.
            f.colour = !colour.quoted && colour.text == "default" ? t60::kFontNotGiven : u32(line, 3, "the colour");
            const Token& style = need(line, 4, "the style");
            f.style = !style.quoted && style.text == "default" ? t60::kFontNotGiven : u32(line, 4, "the style");
            r.fonts[s.offset] = f;
            n = 5;
            break;
        }
        case Field::keys:
        case Field::status: {
            std::vector<uint32_t>& list = r.lists[s.offset];
            // Keys and status lists take every remaining token, so n ends at the token count and
            // end_of has nothing to reject.
            for (n = 1; n < line.tokens.size(); ++n) list.push_back(u32(line, n, "a number"));
            if (list.empty()) fail_at(line.number, std::string(s.keyword) + " needs at least one value");
            break;
        }
        }
        end_of(line, n);
    }

    // Reads the type as a name from kUseTypes or as a code from 0 to 255, then the size. An
    // optional extra follows: picture "..." for string types, next for decimals, or a number
    // otherwise.
    Use use(const Line& line, size_t* n) {
        Use u;
        const Token& type = need(line, 1, "the variable's type");
        bool named = false;
        for (const TypeName& t : kUseTypes)
            if (!type.quoted && type.text == t.name) {
                u.type = t.code;
                named = true;
            }
        // A type token that is not a listed name must be a number; this also covers codes that
        // have a name, written in digits.
        if (!named) u.type = static_cast<uint8_t>(number(line, 1, "a type name or code", 0, 255));
        u.size = u32(line, 2, "the variable's size");
        *n = 3;
        if (line.tokens.size() <= 3) return u;
        const Token& extra = line.tokens[3];
        if (is_string_use(u.type)) {
            if (extra.quoted || extra.text != "picture") fail_at(line.number, "a string's extra is picture \"...\"");
            u.has_picture = true;
            u.picture = string(line, 4, "the picture");
            *n = 5;
        } else if (is_decimal_use(u.type) && !extra.quoted && extra.text == "next") {
            u.extra = t60::kExtraFromAddressList;
            *n = 4;
        } else {
            u.extra = u32(line, 3, "the extra word");
            *n = 4;
        }
        return u;
    }

    std::vector<Line> lines_;
    size_t at_ = 0;
};

// --- images

class Builder {
public:
    // The image starts with kImageStart + 4 zero bytes. The word at kImageStart points at the
    // first top record, and each top record's word at byte 1 points at the next. The output is the
    // key, a NUL, then the image from kImageStart on, while every stored offset still counts from
    // the image's very start.
    std::vector<uint8_t> resource(const Module& m) {
        uint32_t link = t60::kImageStart;
        for (const Record& r : m.records) {
            const uint32_t at = record(r, r.type == t60::kTypeReport ? forms().report : forms().window);
            set(link, at);
            // The next-record word of a chained record sits at its byte 1, so the following
            // record's offset is written there.
            link = at + 1;
        }
        std::vector<uint8_t> out(m.key.begin(), m.key.end());
        out.push_back(0);
        out.insert(out.end(), image_.begin() + t60::kImageStart, image_.end());
        return out;
    }

private:
    uint32_t append(const void* data, size_t size) {
        const size_t at = image_.size();
        // Offsets are stored in 32-bit words, and the image is kept below 0x7FFFFFFF bytes so that
        // every offset fits.
        if (at + size > 0x7FFFFFFF) throw Failure("the image grows beyond 2 GB");
        image_.insert(image_.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return static_cast<uint32_t>(at);
    }
    // Appends the text with its terminating NUL and returns the offset of its first byte.
    uint32_t string(const std::string& s) { return append(s.c_str(), s.size() + 1); }
    void set(uint32_t at, uint32_t v) { std::memcpy(image_.data() + at, &v, 4); }

    // A record's data (strings, descriptors, font, lists, bars) goes in front of it, the
    // records of its chains after it.
    uint32_t record(const Record& r, const Form& f) {
        std::vector<uint8_t> fixed = r.fixed;
        for (const auto& [word, text] : r.strings) put32(fixed, word, string(text));
        for (const auto& [word, u] : r.uses) {
            t60::UseDescriptor d{u.type, u.size, u.extra};
            // For a string type with a picture, the extra word becomes the offset of the picture
            // text.
            if (u.has_picture) d.extra = string(u.picture);
            put32(fixed, word, append(&d, sizeof d));
        }
        for (const auto& [word, font] : r.fonts) {
            const uint32_t at = static_cast<uint32_t>(image_.size());
            // The typeface string is appended directly after the font record, so its offset is at
            // plus the record's size; 0 means no typeface.
            t60::FontRecord record{font.has_typeface ? at + static_cast<uint32_t>(sizeof record) : 0, font.points,
                                   font.colour, font.style};
            append(&record, sizeof record);
            if (font.has_typeface) string(font.typeface);
            put32(fixed, word, at);
        }
        for (const auto& [word, values] : r.lists) {
            const uint32_t at = static_cast<uint32_t>(image_.size());
            for (size_t i = 0; i < values.size(); ++i) {
                // Each node is 8 bytes: the value, then the offset of the next node, or 0 for the
                // last one. Example: three values at 0x100 form the chain 0x100, 0x108, 0x110,
                // then 0.
                const uint32_t node[2] = {values[i], i + 1 < values.size() ? at + 8 * static_cast<uint32_t>(i + 1) : 0};
                append(node, sizeof node);
            }
            put32(fixed, word, at);
        }
        for (const ChainSpec& c : f.chains) {
            auto chain = r.chains.find(c.offset);
            if (chain != r.chains.end() && (c.holds == Holds::menu_bar || c.holds == Holds::tool_bar))
                put32(fixed, c.offset, record(chain->second.front(), forms().in_chain(c.holds, 0)));
        }
        const uint32_t at = append(fixed.data(), fixed.size());
        for (const ChainSpec& c : f.chains) {
            auto chain = r.chains.find(c.offset);
            if (chain == r.chains.end() || c.holds == Holds::menu_bar || c.holds == Holds::tool_bar) continue;
            // The first child's offset is written into the parent's chain word, which by now lies
            // inside the image at at + c.offset.
            uint32_t link = at + c.offset;
            for (const Record& child : chain->second) {
                const uint32_t child_at = record(child, forms().in_chain(c.holds, child.type));
                set(link, child_at);
                link = child_at + 1;
            }
        }
        return at;
    }

    std::vector<uint8_t> image_ = std::vector<uint8_t>(t60::kImageStart + 4, 0);
};

class Reader {
public:
    // The budget starts at the image size, and each record and each list node read uses one unit.
    // A chain or list that loops therefore fails instead of running forever.
    explicit Reader(const t60::ResourceImage& image) : image_(image), budget_(image.size()) {}

    Record record(uint32_t at, const Form& f) {
        // The post-decrement fails only when the budget is already zero, so exactly image.size()
        // reads are allowed.
        if (!image_.contains(at, f.size) || budget_-- == 0) fail(at, "a record lies outside the image");
        Record r;
        r.type = image_.base()[at];
        r.fixed.assign(image_.base() + at, image_.base() + at + f.size);
        // The next link is an image offset, which Builder rebuilds, so it is cleared in the copy
        // to keep the fixed part free of it.
        if (f.chained) put32(r.fixed, 1, 0);
        // Each take_ call moves a pointed-to value into the Record's maps and zeroes its word in
        // the fixed part. What stays in the fixed part are only literal bytes, matching what
        // Parser produces.
        take_string(r, f.label(), false);
        for (const FieldSpec& s : f.fields) {
            switch (s.kind) {
            case Field::string: take_string(r, s.offset, false); break;
            case Field::resource_name: take_string(r, s.offset, true); break;
            case Field::use: take_use(r, s.offset); break;
            case Field::font: take_font(r, s.offset); break;
            case Field::keys: case Field::status: take_list(r, s.offset); break;
            default: break;
            }
        }
        for (const ChainSpec& c : f.chains) {
            uint32_t next = get32(r.fixed, c.offset);
            if (!next) continue;
            // The chain word is cleared in the same way; the child records are kept in r.chains
            // under that offset.
            put32(r.fixed, c.offset, 0);
            std::vector<Record>& records = r.chains[c.offset];
            if (c.holds == Holds::menu_bar || c.holds == Holds::tool_bar) {
                records.push_back(record(next, forms().in_chain(c.holds, 0)));
                continue;
            }
            while (next) {
                uint8_t type = 0;
                if (!image_.read(next, &type)) fail(next, "a chain leads outside the image");
                records.push_back(record(next, forms().in_chain(c.holds, type)));
                // The next sibling's offset is read from byte 1 of the record just read, which
                // record() has already checked lies within the image.
                std::memcpy(&next, image_.base() + next + 1, 4);
            }
        }
        return r;
    }

private:
    [[noreturn]] static void fail(uint32_t at, const std::string& message) {
        throw Failure("offset " + hex(at) + ": " + message);
    }

    void take_string(Record& r, uint32_t word, bool resource_name) {
        const uint32_t at = get32(r.fixed, word);
        if (!at) return;
        std::string_view text;
        // Resource-name fields are read with the image's resource_name reader and every other
        // string with text; either one failing throws with the string's offset.
        if (!(resource_name ? image_.resource_name(at, &text) : image_.text(at, &text))) fail(at, "a string runs outside the image");
        r.strings[word] = std::string(text);
        put32(r.fixed, word, 0);
    }

    void take_use(Record& r, uint32_t word) {
        const uint32_t at = get32(r.fixed, word);
        if (!at) return;
        t60::UseDescriptor d;
        if (!image_.read(at, &d)) fail(at, "a USE descriptor lies outside the image");
        // use_has_picture decides whether the extra word is read as the offset of a picture string
        // or kept as a number.
        Use u{d.type, d.size, d.extra, t60::use_has_picture(d), {}};
        if (u.has_picture) {
            std::string_view picture;
            if (!image_.text(d.extra, &picture)) fail(d.extra, "a picture runs outside the image");
            u.picture = std::string(picture);
        }
        r.uses[word] = u;
        put32(r.fixed, word, 0);
    }

    void take_font(Record& r, uint32_t word) {
        const uint32_t at = get32(r.fixed, word);
        if (!at) return;
        t60::FontRecord record;
        if (!image_.read(at, &record)) fail(at, "a font record lies outside the image");
        // A typeface offset of 0 means the font names none; face then stays empty.
        Font f{record.typeface != 0, {}, record.points, record.colour, record.style};
        std::string_view face;
        if (f.has_typeface && !image_.text(record.typeface, &face)) fail(record.typeface, "a typeface runs outside the image");
        f.typeface = std::string(face);
        r.fonts[word] = f;
        put32(r.fixed, word, 0);
    }

    void take_list(Record& r, uint32_t word) {
        uint32_t at = get32(r.fixed, word);
        if (!at) return;
        std::vector<uint32_t>& list = r.lists[word];
        while (at) {
            t60::KeyNode node;
            if (!image_.read(at, &node) || budget_-- == 0) fail(at, "a list leads outside the image");
            list.push_back(node.key);
            at = node.next;
        }
        put32(r.fixed, word, 0);
    }

    const t60::ResourceImage& image_;
    uint32_t budget_;
};

}  // namespace

Module parse_text(std::string_view text) { return Parser(text).module(); }

std::string print_text(const Module& module) { return Printer().module(module); }

std::vector<uint8_t> build_resource(const Module& module) { return Builder().resource(module); }

// Splits the key off the data, then builds a dump base of base_size bytes from the rest with
// fill_dump_base. The top-level chain starts at the word at kImageStart and ends at an offset of
// 0. Each top record must be WINDOW or REPORT and must pass check_structure before Reader copies
// it.
Module read_resource(const uint8_t* data, size_t size) {
    std::string_view key;
    uint32_t base_size = 0;
    if (size > 0x7FFFFFFF || !t60::resource_key(data, static_cast<uint32_t>(size), &key, &base_size))
        throw Failure("the resource does not begin with a NUL-terminated key");
    Module m;
    m.key = std::string(key);
    std::vector<uint8_t> base(base_size);
    t60::fill_dump_base(base.data(), base_size, data, static_cast<uint32_t>(size));
    const t60::ResourceImage image(base.data(), base_size);
    uint32_t at = 0;
    if (!image.read(t60::kImageStart, &at)) throw Failure("the image has no first-record word");
    Reader reader(image);
    // The counter starts at base_size and drops by one per top-level record, so a top-level chain
    // that loops fails once it has visited more records than the image has bytes.
    for (uint32_t budget = base_size; at; --budget) {
        uint8_t type = 0;
        if (!budget || !image.read(at, &type)) throw Failure("offset " + hex(at) + ": the top-level chain leads outside the image or loops");
        if (type != t60::kTypeWindow && type != t60::kTypeReport)
            throw Failure("offset " + hex(at) + ": a top-level record of type " + hex(type) + " is neither WINDOW nor REPORT");
        if (t60::check_structure(image, at) != t60::ImageStatus::ok)
            throw Failure("offset " + hex(at) + ": the structure is damaged (a part lies outside the image or a chain loops)");
        m.records.push_back(reader.record(at, type == t60::kTypeReport ? forms().report : forms().window));
        // A top record's next-record offset is its bytes 1 to 4.
        std::memcpy(&at, base.data() + at + 1, 4);
    }
    return m;
}

// Takes the part after the first $, or the whole key when it has none, adds _RSC and uppercases
// the result. For example, "WindowTests$Sample" gives SAMPLE_RSC and "A$B$C" gives B$C_RSC.
std::string resource_name(std::string_view key) {
    const size_t dollar = key.find('$');
    std::string name(dollar == std::string_view::npos ? key : key.substr(dollar + 1));
    name += "_RSC";
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace wrc
