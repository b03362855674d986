// patterns.cpp - pattern matching by a set-of-states simulation (no backtracking, so no
// pattern can make it slow or deep), soundex, QUOTE and UNQUOTE.
#include "values/strings/patterns.h"
#include <cstring>
#include "kernel/allocator.h"
#include "values/strings/char_class.h"
#include "values/strings/collation.h"
#include "values/strings/strings.h"

namespace t60 {

namespace {

// Item repetition after compiling: one means exactly once, star any number of times including
// none, optional none or once; "+" never appears here because add_item splits it.
enum class Repeat : uint8_t { one, star, optional };

// One item of a compiled pattern: the set of characters it accepts and how often.
struct Item {
    // A 256-bit set, one bit per byte value: byte c lives in word c >> 5 at bit c & 31, so byte 65
    // is bit 1 of word 2.
    uint32_t accepts[8];
    Repeat repeat;
    bool accepts_char(unsigned char c) const { return (accepts[c >> 5] >> (c & 31)) & 1u; }
    void add(unsigned char c) { accepts[c >> 5] |= 1u << (c & 31); }
};

// The earliest start of a match that is in each state, -1 when none is.
struct States {
    // Only the smallest start is kept per state: two runs in the same state behave alike from then
    // on, so the later-starting one can never give a more leftward match.
    int32_t start[kMaxPatternItems + 1];
};

// States 0..count: state i waits for item i; state count accepts. The program and its
// state sets live on the heap: together they are too big for a thread's stack of
// 20000 bytes.
struct Program {
    Item items[kMaxPatternItems + 1];
    int count = 0;
    bool anchored_start = false;
    bool anchored_end = false;
    States now, then;
};

// Maps pattern and text bytes through the same function, so with no_case both sides compare by
// upper_char of the tables and otherwise unchanged.
class Folder {
public:
    Folder(const LocaleTables& tables, bool no_case) : tables_(tables), no_case_(no_case) {}
    unsigned char operator()(unsigned char c) const { return no_case_ ? upper_char(tables_, c) : c; }

private:
    const LocaleTables& tables_;
    bool no_case_;
};

// Adds an item; "+" becomes the item once and then the item any number of times.
bool add_item(Program& program, const Item& item, char repeat) {
    // "+" takes two slots, so "a+" becomes the item 'a' once followed by 'a' starred; the limit
    // check counts both before anything is written.
    int needed = repeat == '+' ? 2 : 1;
    if (program.count + needed > kMaxPatternItems) return false;
    Item& added = program.items[program.count++];
    added = item;
    added.repeat = repeat == '*' ? Repeat::star : repeat == '?' ? Repeat::optional : Repeat::one;
    if (repeat == '+') {
        program.items[program.count] = item;
        program.items[program.count++].repeat = Repeat::star;
    }
    return true;
}

bool compile_regex(Program& program, const char* p, size_t n, const Folder& fold) {
    size_t i = 0;
    // Anchors are taken off the ends first, so the item loop only sees the body; a "$" preceded by
    // a backslash stays a literal character.
    if (i < n && p[i] == '^') {
        program.anchored_start = true;
        ++i;
    }
    if (n > i && p[n - 1] == '$' && (n < 2 || p[n - 2] != '\\')) {
        program.anchored_end = true;
        --n;
    }
    while (i < n) {
        Item item{};
        unsigned char c = static_cast<unsigned char>(p[i++]);
        if (c == '.') {
            std::memset(item.accepts, 0xFF, sizeof item.accepts);
        } else if (c == '[') {
            bool negate = i < n && p[i] == '^';
            if (negate) ++i;
            bool first = true;
            // A "]" directly after "[" or "[^" is a member, not the end of the class.
            while (i < n && (first || p[i] != ']')) {
                first = false;
                unsigned char from = static_cast<unsigned char>(p[i++]);
                if (from == '\\' && i < n) from = static_cast<unsigned char>(p[i++]);
                unsigned char to = from;
                // A range needs a character after the "-" that is not "]"; "[a-]" instead takes
                // "-" as a member on the next pass.
                if (i + 1 < n && p[i] == '-' && p[i + 1] != ']') {
                    to = static_cast<unsigned char>(p[i + 1]);
                    i += 2;
                    if (to == '\\' && i < n) to = static_cast<unsigned char>(p[i++]);
                }
                // Each member is folded before it is added, so with no case "[a-c]" holds the
                // upper-case forms that folded text will show; when from is greater than to the
                // range adds nothing.
                for (unsigned v = from; v <= to; ++v) item.add(fold(static_cast<unsigned char>(v)));
            }
            if (i >= n) return false;   // no closing "]"
            ++i;
            // Negation is done after folding, on the whole 256-bit set.
            if (negate) {
                for (uint32_t& word : item.accepts) word = ~word;
            }
        } else {
            if (c == '\\' && i < n) c = static_cast<unsigned char>(p[i++]);
            item.add(fold(c));
        }
        char repeat = 0;
        if (i < n && (p[i] == '*' || p[i] == '+' || p[i] == '?')) repeat = p[i++];
        if (!add_item(program, item, repeat)) return false;
    }
    return true;
}

// Wildcard patterns always span the whole text and have no escape: "*" is any byte starred, "?"
// any byte once, every other byte a literal.
bool compile_wild(Program& program, const char* p, size_t n, const Folder& fold) {
    program.anchored_start = program.anchored_end = true;
    for (size_t i = 0; i < n; ++i) {
        Item item{};
        char repeat = 0;
        if (p[i] == '*' || p[i] == '?') {
            std::memset(item.accepts, 0xFF, sizeof item.accepts);
            if (p[i] == '*') repeat = '*';
        } else {
            item.add(fold(static_cast<unsigned char>(p[i])));
        }
        if (!add_item(program, item, repeat)) return false;
    }
    return true;
}

// Follows the steps that take no character: past an item that may be left out.
void close(const Program& program, States& s) {
    // Items are visited in ascending order, so one pass carries a start across a whole chain of
    // skippable items, e.g. "a?b?c" reaches the "c" state from the "a" state.
    for (int i = 0; i < program.count; ++i) {
        if (s.start[i] < 0 || program.items[i].repeat == Repeat::one) continue;
        if (s.start[i + 1] < 0 || s.start[i] < s.start[i + 1]) s.start[i + 1] = s.start[i];
    }
}

// The leftmost start of a match of the program in the text (anchored at the start and
// end when the program says so), or -1.
int32_t leftmost_match(Program& program, const unsigned char* text, size_t length, const Folder& fold) {
    States& now = program.now;
    States& then = program.then;
    for (int i = 0; i <= program.count; ++i) now.start[i] = -1;
    int32_t best = -1;
    for (size_t p = 0;; ++p) {
        // A new attempt starts at p only while no match is known, only at 0 when anchored, and not
        // when state 0 already holds an earlier start, which wins.
        if (best < 0 && (p == 0 || !program.anchored_start) && now.start[0] < 0) {
            now.start[0] = static_cast<int32_t>(p);
        }
        close(program, now);
        int32_t accepted = now.start[program.count];
        // With an end anchor a reached final state counts only once the whole text is consumed.
        if (accepted >= 0 && (!program.anchored_end || p == length) && (best < 0 || accepted < best)) {
            best = accepted;
        }
        if (p == length) break;
        bool alive = false;
        for (int i = 0; i <= program.count; ++i) then.start[i] = -1;
        unsigned char c = fold(text[p]);
        for (int i = 0; i < program.count; ++i) {
            int32_t s = now.start[i];
            // Runs starting at or after the best known start cannot give a more leftward match, so
            // they are dropped.
            if (s < 0 || (best >= 0 && s >= best) || !program.items[i].accepts_char(c)) continue;
            // A starred item loops on itself; one and optional items move to the next state.
            int to = program.items[i].repeat == Repeat::star ? i : i + 1;
            if (then.start[to] < 0 || s < then.start[to]) then.start[to] = s;
            alive = true;
        }
        std::memcpy(now.start, then.start, sizeof(int32_t) * static_cast<size_t>(program.count + 1));
        // With no run left the search ends if a match is known or no new start can be seeded;
        // otherwise unanchored searching goes on seeding at later positions.
        if (!alive && (best >= 0 || program.anchored_start)) break;
    }
    return best;
}

// The allocator may fail, leaving program null; callers check it. Program needs no destructor, so
// the block is simply handed back.
struct ProgramBlock {
    Program* program = static_cast<Program*>(allocate(sizeof(Program)));
    ProgramBlock() {
        if (program) new (program) Program();
    }
    ~ProgramBlock() { release(program); }
};

unsigned char soundex_digit(unsigned char c) {
    // Index is the letter's offset from 'A'; the value 0 (not '0') marks a non-letter for callers.
    static const char kDigits[27] = "01230120022455012623010202";
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(kDigits[c - 'A']) : 0;
}

}  // namespace

bool match_text(const LocaleTables& tables, const char* text, size_t length, const char* pattern,
                size_t pattern_length, int32_t mode) {
    length = clipped_length(text, length);
    pattern_length = clipped_length(pattern, pattern_length);
    Folder fold(tables, (mode & kMatchNoCase) != 0);
    switch (mode & ~kMatchNoCase) {
    // Two soundex codes are equal strings, including two empty codes for texts without letters.
    case kMatchSoundex: {
        char a[5], b[5];
        soundex(text, length, a);
        soundex(pattern, pattern_length, b);
        return std::strcmp(a, b) == 0;
    }
    case kMatchSimple: {
        // With case, equality follows compare_text; without, the clipped lengths must agree before
        // the texts are compared by upper-case weights.
        if (!(mode & kMatchNoCase)) return compare_text(tables, text, length, pattern, pattern_length) == 0;
        if (length != pattern_length) return false;
        return compare_weights_upper(tables, reinterpret_cast<const unsigned char*>(text),
                                     reinterpret_cast<const unsigned char*>(pattern), length) == 0;
    }
    case kMatchRegular:
    case kMatchWild: {
        ProgramBlock block;
        if (!block.program) return false;
        bool regular = (mode & ~kMatchNoCase) == kMatchRegular;
        bool compiled = regular ? compile_regex(*block.program, pattern, pattern_length, fold)
                                : compile_wild(*block.program, pattern, pattern_length, fold);
        if (!compiled) return false;
        // MATCH always tests the whole text, so both anchors are forced whatever the pattern said;
        // a result of 0 then means a match from the first byte to the end.
        block.program->anchored_start = block.program->anchored_end = true;
        return leftmost_match(*block.program, reinterpret_cast<const unsigned char*>(text), length, fold) == 0;
    }
    default:
        return false;
    }
}

int32_t regex_position(const LocaleTables& tables, const char* text, size_t length, const char* pattern,
                       size_t pattern_length, int32_t mode) {
    pattern_length = clipped_length(pattern, pattern_length);
    Folder fold(tables, (mode & kMatchNoCase) != 0);
    ProgramBlock block;
    // An invalid, too long or unallocatable pattern gives 0, the same as no match; the text's
    // length is used as given.
    if (!block.program || !compile_regex(*block.program, pattern, pattern_length, fold)) return 0;
    // leftmost_match gives -1 for no match, so the 1-based result is 0 then.
    return leftmost_match(*block.program, reinterpret_cast<const unsigned char*>(text), length, fold) + 1;
}

void soundex(const char* text, size_t length, char (&out)[5]) {
    size_t i = 0;
    while (i < length && !soundex_digit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == length) {
        out[0] = 0;
        return;
    }
    // The code's first character is the first letter found, in upper case, even when its digit is
    // '0'.
    unsigned char first = static_cast<unsigned char>(text[i]);
    out[0] = static_cast<char>(first >= 'a' && first <= 'z' ? first - 32 : first);
    int n = 1;
    unsigned char last = soundex_digit(first);
    for (++i; i < length && n < 4; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned char d = soundex_digit(c);
        if (!d) continue;                        // not a letter
        // H and W are skipped without updating last, so equal codes on either side of them
        // collapse into one digit.
        if (c == 'H' || c == 'h' || c == 'W' || c == 'w') continue;   // do not separate
        // A '0' letter is not written but resets last, so equal codes separated by a vowel-like
        // letter are both kept.
        if (d != '0' && d != last) out[n++] = static_cast<char>(d);
        last = d;
    }
    while (n < 4) out[n++] = '0';
    out[4] = 0;
}

int pop_match(ValueStack& stack, int32_t mode) {
    need_entries(stack, 2);
    // The top is the text and the entry below it the pattern; both are released after matching, so
    // the net effect is two entries fewer.
    StackEntry& text = pop_slot(stack);
    StackEntry& pattern = pop_slot(stack);
    make_plain_string(text);
    make_plain_string(pattern);
    bool matched = match_text(process_locale(), text.text(), text.length, pattern.text(), pattern.length, mode);
    release_entry(text);
    release_entry(pattern);
    return matched ? 1 : 0;
}

int pop_strpos(ValueStack& stack, int32_t mode) {
    need_entries(stack, 2);
    StackEntry& text = pop_slot(stack);
    StackEntry& pattern = pop_slot(stack);
    make_plain_string(text);
    make_plain_string(pattern);
    int32_t position =
        regex_position(process_locale(), text.text(), text.length, pattern.text(), pattern.length, mode);
    release_entry(text);
    release_entry(pattern);
    return position;
}

namespace {

// A single quote is always escaped; "<" and "{" only with a non-zero flag.
bool escaped(char c, int32_t flag) { return c == '\'' || (flag && (c == '<' || c == '{')); }

// Replaces the top by n bytes that fill() writes from the old text.
template <class Fill>
void replace_top(ValueStack& stack, size_t n, Fill fill) {
    StackEntry& top = peek(stack, 0);
    make_plain_string(top);
    char* block = n ? static_cast<char*>(allocate(n)) : nullptr;
    if (n && !block) return;
    // fill reads the old top's text, so it runs before that entry is popped and released; an empty
    // result pushes an empty slot.
    fill(block);
    release_entry(pop_slot(stack));
    if (block) push_owned(stack, block, static_cast<uint32_t>(n));
    else push_slot(stack);
}

}  // namespace

void quote_top(ValueStack& stack, int32_t flag) {
    StackEntry& top = peek(stack, 0);
    make_plain_string(top);
    size_t n = top.length;
    // n is the new length: one extra byte per escaped character, e.g. "it's" (4) gives 5, "it''s".
    for (uint32_t i = 0; i < top.length; ++i) n += escaped(top.text()[i], flag);
    if (n == top.length) return;
    replace_top(stack, n, [&](char* out) {
        for (uint32_t i = 0; i < top.length; ++i) {
            char c = top.text()[i];
            *out++ = c;
            if (escaped(c, flag)) *out++ = c;
        }
    });
}

void unquote_top(ValueStack& stack) {
    StackEntry& top = peek(stack, 0);
    make_plain_string(top);
    size_t n = 0;
    // n counts output bytes: a doubled escape character counts once, so "a''b" (4) gives 3;
    // unquoting always uses flag 1, so "<<" and "{{" collapse too.
    for (uint32_t i = 0; i < top.length; ++i, ++n) {
        if (escaped(top.text()[i], 1) && i + 1 < top.length && top.text()[i + 1] == top.text()[i]) ++i;
    }
    if (n == top.length) return;
    replace_top(stack, n, [&](char* out) {
        for (uint32_t i = 0; i < top.length; ++i) {
            char c = top.text()[i];
            *out++ = c;
            // Skipping the second byte of a pair means "'''" becomes "''", not "'".
            if (escaped(c, 1) && i + 1 < top.length && top.text()[i + 1] == c) ++i;
        }
    });
}

}  // namespace t60
