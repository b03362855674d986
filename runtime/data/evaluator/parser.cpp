// parser.cpp - tokens and the grammar: precedence climbing over the binary levels, with
// the two prefix levels (NOT, the sign) and the primaries.
#include "data/evaluator/parser.h"
#include <climits>
#include <cstdlib>
#include <cstring>
#include "data/evaluator/builtins.h"
#include "data/evaluator/symbols.h"

namespace t60 {

namespace {

// Op covers every binary operator, including the keywords AND, OR and XOR. Not covers both the
// keyword NOT and a lone "~".
enum class Tok : uint8_t {
    End, Error, Number, String, Picture, Name, Op, Not, LParen, RParen, LBracket, RBracket,
    Comma, Colon,
};

// The one token of lookahead. Its start points into the parser's own writable copy of the text,
// which lex_string rewrites in place.
struct Token {
    Tok kind;
    BinaryOp op;          // Op (Add and Sub are also the prefix signs)
    bool is_long;         // Number: a LONG (value l), else a REAL (value r)
    int32_t position;
    char* start;          // Name, String (its unescaped text), Picture
    uint32_t length;
    int32_t l;
    double r;
};

inline bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
// Letters and "_" start a name (and "?" does too, in next()). Digits and ":" may only follow, so a
// name can hold colons.
inline bool is_name_char(unsigned char c) { return is_letter(c) || is_digit(c) || c == '_' || c == ':'; }
// A blank is a space, or any character from tab through carriage return (tab, line feed, vertical
// tab, form feed, return).
inline bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Gives the value 0 to 15 of a hex digit, or -1. lex_number uses it to scan over every hex digit,
// and set_radix uses it to reject digits too big for the radix.
int hex_value(unsigned char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Compares a whole token with an uppercase word. Only lowercase letters of the token are raised by
// 32, and the lengths must agree, so "and" and "And" match AND but "ANDY" does not.
bool keyword(const char* p, size_t n, const char* word) {
    if (std::strlen(word) != n) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        if ((c >= 'a' && c <= 'z' ? c - 32 : c) != static_cast<unsigned char>(word[i])) return false;
    }
    return true;
}

// Only a string value type gives the string class; every other type counts as a number.
ResultClass class_of_value_type(uint8_t value_type) {
    return value_type == kValueString ? kClassString : kClassNumber;
}

// Levels 1 to 4 (OR/XOR, AND, NOT, comparisons) give truths, level 5 ("&") gives strings, and 6 to
// 8 give numbers.
ResultClass class_of_level(int level) {
    if (level <= 4) return kClassTruth;
    return level == 5 ? kClassString : kClassNumber;
}

// Returns the larger of the two, clamped to 255 so that it fits the node's byte fields. For
// example, bigger(3, 300) is 255.
uint8_t bigger(uint8_t a, int b) { return b > a ? static_cast<uint8_t>(b > 255 ? 255 : b) : a; }

// Parses by recursive descent over the tree's copy of the text, one token ahead. The first failure
// is the one reported; every later step just unwinds.
class Parser {
public:
    Parser(BindContext& context, ParseTree& tree, char* text, size_t length)
        : context_(context), tree_(tree), text_(text), length_(length) {}

    // When whole is set, the expression must reach the end of the text. In every case, used
    // receives where parsing stopped. Example: parsing "1+2 x" in part succeeds with used = 4, the
    // offset of "x".
    Node* parse(bool whole, size_t* used, EvalStatus& status) {
        next();
        Node* root = failed_ ? nullptr : expr(1);
        if (root && whole && token_.kind != Tok::End) fail(token_.position);
        if (failed_) {
            status.code = 1010;
            status.position = error_position_;
            if (used) *used = static_cast<size_t>(error_position_);
            return nullptr;
        }
        // After a success, token_ is the first token not consumed, and its position is past any
        // blanks that precede it.
        if (used) *used = static_cast<size_t>(token_.position);
        return root;
    }

private:
    // --- tokens

    void next() {
        while (pos_ < length_ && is_space(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        // The position and start are set before the lexers run, because they read the token's
        // start from them.
        Token& t = token_;
        t.position = static_cast<int32_t>(pos_);
        t.start = text_ + pos_;
        t.length = 0;
        // At the end, the End token's position is the text's length, which is the offset
        // EvalStatus reports for the end.
        if (pos_ >= length_) {
            t.kind = Tok::End;
            return;
        }
        unsigned char c = static_cast<unsigned char>(text_[pos_]);
        // d looks one character ahead and is 0 past the end, so the two-character operators never
        // read beyond the length.
        unsigned char d = pos_ + 1 < length_ ? static_cast<unsigned char>(text_[pos_ + 1]) : 0;
        if (is_letter(c) || c == '_' || c == '?') return lex_name();
        // ".5" is lexed as a number, but a lone "." falls to the default case and becomes an Error
        // token.
        if (is_digit(c) || (c == '.' && is_digit(d))) return lex_number();
        if (c == '\'') return lex_string();
        if (c == '@') return lex_picture();
        size_t width = 1;
        t.kind = Tok::Op;
        switch (c) {
        case '+': t.op = BinaryOp::Add; break;
        case '-': t.op = BinaryOp::Sub; break;
        case '*': t.op = BinaryOp::Mul; break;
        case '/': t.op = BinaryOp::Div; break;
        case '%': t.op = BinaryOp::Mod; break;
        case '^': t.op = BinaryOp::Pow; break;
        case '&': t.op = BinaryOp::Concat; break;
        // "=<" and "=>" are accepted as Le and Ge, alongside "<=" and ">=".
        case '=':
            t.op = BinaryOp::Eq;
            if (d == '<') t.op = BinaryOp::Le, width = 2;
            else if (d == '>') t.op = BinaryOp::Ge, width = 2;
            break;
        case '<':
            t.op = BinaryOp::Lt;
            if (d == '>') t.op = BinaryOp::Ne, width = 2;
            else if (d == '=') t.op = BinaryOp::Le, width = 2;
            break;
        case '>':
            t.op = BinaryOp::Gt;
            if (d == '=') t.op = BinaryOp::Ge, width = 2;
            break;
        // "~" negates what follows it: "~=" is not equal, "~<" is not less (Ge) and "~>" is not
        // greater (Le). Standing alone, "~" is the NOT prefix.
        case '~':
            if (d == '=') t.op = BinaryOp::Ne, width = 2;
            else if (d == '<') t.op = BinaryOp::Ge, width = 2;
            else if (d == '>') t.op = BinaryOp::Le, width = 2;
            else t.kind = Tok::Not;
            break;
        case '(': t.kind = Tok::LParen; break;
        case ')': t.kind = Tok::RParen; break;
        case '[': t.kind = Tok::LBracket; break;
        case ']': t.kind = Tok::RBracket; break;
        case ',': t.kind = Tok::Comma; break;
        case ':': t.kind = Tok::Colon; break;
        // An unknown character becomes an Error token, and primary() then fails at its position.
        default: t.kind = Tok::Error; break;
        }
        pos_ += width;
    }

    void lex_name() {
        Token& t = token_;
        size_t start = pos_;
        ++pos_;
        while (pos_ < length_ && is_name_char(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        bool marked = false;
        // One trailing "#", "$" or '"' belongs to the name. A marked name is never taken as a
        // keyword, so "AND$" is a name.
        if (pos_ < length_ && (text_[pos_] == '#' || text_[pos_] == '$' || text_[pos_] == '"')) {
            ++pos_;
            marked = true;
        }
        t.length = static_cast<uint32_t>(pos_ - start);
        t.kind = Tok::Name;
        if (marked) return;
        if (keyword(t.start, t.length, "AND")) t.kind = Tok::Op, t.op = BinaryOp::And;
        else if (keyword(t.start, t.length, "OR")) t.kind = Tok::Op, t.op = BinaryOp::Or;
        else if (keyword(t.start, t.length, "XOR")) t.kind = Tok::Op, t.op = BinaryOp::Xor;
        else if (keyword(t.start, t.length, "NOT")) t.kind = Tok::Not;
    }

    // A number: hexadecimal digits ended by H; decimal digits with an optional fraction
    // and exponent; or decimal digits ended by B (binary) or O (octal). A suffix counts
    // only when no letter or digit follows it.
    void lex_number() {
        Token& t = token_;
        t.kind = Tok::Number;
        size_t start = pos_;
        size_t p = pos_;
        while (p < length_ && hex_value(static_cast<unsigned char>(text_[p])) >= 0) ++p;
        // The H counts only when no name character or "." follows it, so "12hx" is not read as hex
        // and falls through to decimal.
        if (p < length_ && (text_[p] == 'h' || text_[p] == 'H') && !suffix_continues(p + 1) &&
            is_digit(static_cast<unsigned char>(text_[start]))) {
            pos_ = p + 1;
            return set_radix(start, p, 16);
        }
        p = start;
        while (p < length_ && is_digit(static_cast<unsigned char>(text_[p]))) ++p;
        size_t digits_end = p;
        bool real = false;
        if (p < length_ && text_[p] == '.') {
            real = true;
            ++p;
            while (p < length_ && is_digit(static_cast<unsigned char>(text_[p]))) ++p;
        }
        // An "e" with no digits after it (past an optional sign) is left unconsumed, so "2e" lexes
        // as 2 followed by the name "e".
        if (p < length_ && (text_[p] == 'e' || text_[p] == 'E')) {
            size_t q = p + 1;
            if (q < length_ && (text_[q] == '+' || text_[q] == '-')) ++q;
            if (q < length_ && is_digit(static_cast<unsigned char>(text_[q]))) {
                real = true;
                p = q;
                while (p < length_ && is_digit(static_cast<unsigned char>(text_[p]))) ++p;
            }
        }
        // A B or O suffix is looked for only after plain integer digits. For example, "101b" is 5,
        // while "101bx" is not binary.
        if (!real && p < length_ && !suffix_continues(p + 1)) {
            char suffix = text_[p];
            if (suffix == 'b' || suffix == 'B' || suffix == 'o' || suffix == 'O') {
                pos_ = p + 1;
                return set_radix(start, digits_end, suffix == 'b' || suffix == 'B' ? 2 : 8);
            }
        }
        pos_ = p;
        // Over-long numbers become an Error token. This check also keeps the copy into the buffer
        // below within its size.
        if (p - start > kMaxNumberLength) {
            t.kind = Tok::Error;
            return;
        }
        if (!real) {
            // Ten digits or fewer that fit a LONG make a LONG; longer or larger ones a
            // REAL (2999999999 has ten digits but does not fit).
            uint64_t value = 0;
            // Accumulation stops once the value passes INT_MAX, so the 64-bit sum cannot overflow
            // however many digits there are.
            for (size_t i = start; i < digits_end; ++i) {
                if (value <= INT_MAX) value = value * 10 + static_cast<unsigned>(text_[i] - '0');
            }
            // Leading zeros count toward the ten digits, so "00000000001" (eleven digits) becomes
            // a REAL 1.0.
            if (digits_end - start <= 10 && value <= INT_MAX) {
                t.is_long = true;
                t.l = static_cast<int32_t>(value);
                return;
            }
        }
        // The token is copied out and terminated, because the text goes on past the token and
        // strtod would otherwise read into it.
        char buffer[kMaxNumberLength + 1];
        std::memcpy(buffer, text_ + start, p - start);
        buffer[p - start] = 0;
        t.is_long = false;
        t.r = std::strtod(buffer, nullptr);
    }

    bool suffix_continues(size_t p) const {
        return p < length_ && (is_name_char(static_cast<unsigned char>(text_[p])) || text_[p] == '.');
    }

    // The digits [start, end) in the radix: a value of 32 bits or less is a LONG (its
    // bit pattern, so FFFFFFFFh is -1); a wider one a REAL. Octal goes by its digits, as
    // decimal does: 12 or more, or 11 from 4 up, make a REAL even when leading zeros
    // keep the value small.
    void set_radix(size_t start, size_t end, int radix) {
        // Example: "FFFFFFFFh" gives 0xFFFFFFFF, which fits 32 bits and becomes the LONG -1.
        // "100000000h" passes 32 bits and becomes the REAL 4294967296.
        Token& t = token_;
        uint64_t value = 0;
        double real = 0.0;
        // Eleven octal digits from 4 up reach 4*8^10 = 4294967296, which needs more than 32 bits.
        // The test looks only at the digit count and the first digit.
        bool wide = radix == 8 && (end - start >= 12 || (end - start == 11 && text_[start] >= '4'));
        for (size_t i = start; i < end; ++i) {
            int v = hex_value(static_cast<unsigned char>(text_[i]));
            // A digit too big for the radix, such as 2 in binary or 8 in octal, turns the whole
            // token into an Error.
            if (v >= radix) {
                t.kind = Tok::Error;
                return;
            }
            // real is accumulated alongside, so a wide value keeps its magnitude once the integer
            // sum is abandoned.
            real = real * radix + v;
            if (!wide) {
                value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(v);
                // The integer sum stops at the first step past 32 bits, which keeps long runs of
                // hex digits from overflowing it.
                if (value > 0xFFFFFFFFu) wide = true;
            }
        }
        if (wide) {
            t.is_long = false;
            t.r = real;
        } else {
            t.is_long = true;
            t.l = static_cast<int32_t>(static_cast<uint32_t>(value));
        }
    }

    // 'text', two quotes standing for one. The text is unescaped in place: it only
    // shrinks, within the token's own bytes.
    void lex_string() {
        // out writes behind p, and a doubled quote advances p by two but out by one. For example,
        // 'it''s' becomes it's, with a length of 4.
        Token& t = token_;
        t.kind = Tok::String;
        size_t p = pos_ + 1;
        char* out = text_ + p;
        t.start = out;
        for (;;) {
            // A string with no closing quote makes an Error token and moves the position to the
            // end of the text.
            if (p >= length_) {
                t.kind = Tok::Error;   // no closing quote
                pos_ = length_;
                return;
            }
            if (text_[p] == '\'') {
                if (p + 1 < length_ && text_[p + 1] == '\'') {
                    *out++ = '\'';
                    p += 2;
                    continue;
                }
                ++p;
                break;
            }
            *out++ = text_[p++];
        }
        t.length = static_cast<uint32_t>(out - t.start);
        pos_ = p;
    }

    // "@" and the picture up to a blank, a comma or a closing bracket; a "~...~" part
    // (a currency or literal text) is taken whole.
    void lex_picture() {
        // The token starts at the "@" (start was set in next()), so the length includes it. An
        // unbalanced "~" runs the picture to the end of the text.
        Token& t = token_;
        t.kind = Tok::Picture;
        size_t p = pos_ + 1;
        bool quoted = false;
        while (p < length_) {
            char c = text_[p];
            if (c == '~') quoted = !quoted;
            else if (!quoted && (is_space(static_cast<unsigned char>(c)) || c == ',' || c == ')' || c == ']')) break;
            ++p;
        }
        t.length = static_cast<uint32_t>(p - pos_);
        pos_ = p;
    }

    // SQL(...): the text up to the matching ")" (parentheses counted, those inside
    // single quotes not). The current token is the "("; afterwards the ")" is consumed.
    bool raw_sql(Node* node) {
        // Starts just after the "(". A doubled quote toggles quoted twice, so the depth count
        // stays right across escaped quotes.
        size_t p = static_cast<size_t>(token_.position) + 1;
        size_t start = p;
        int depth = 1;
        bool quoted = false;
        for (; p < length_; ++p) {
            char c = text_[p];
            if (c == '\'') quoted = !quoted;
            else if (!quoted && c == '(') ++depth;
            else if (!quoted && c == ')' && --depth == 0) break;
        }
        // With no matching ")", the failure is reported at the text's end.
        if (p >= length_) return fail(static_cast<int32_t>(length_));
        // The SQL text is kept raw, quotes included, and points into the tree's copy.
        node->value.s.text = text_ + start;
        node->value.s.length = static_cast<uint32_t>(p - start);
        pos_ = p + 1;
        next();
        return true;
    }

    // --- nodes

    bool fail(int32_t position) {
        // Only the first failure's position is kept. Later calls just return false while callers
        // unwind.
        if (!failed_) {
            failed_ = true;
            error_position_ = position;
        }
        return false;
    }

    // Zeroing the node starts next, join, negate, count and pending at 0. If no memory can be had,
    // the failure is reported as 1010 at the node's position.
    Node* make(NodeOp op, int32_t position, ResultClass result) {
        auto* node = static_cast<Node*>(tree_.arena.take(sizeof(Node)));
        if (!node) {
            fail(position);
            return nullptr;
        }
        std::memset(node, 0, sizeof *node);
        node->op = op;
        node->position = position;
        node->result = result;
        node->height = 1;
        return node;
    }

    // Checks the limits once a node is complete.
    Node* done(Node* node) {
        // The limits are checked only once a node's height and pending are final. Each node is
        // checked as it completes, bottom up.
        if (node->height > kMaxHeight || node->pending > kMaxPending) {
            fail(node->position);
            return nullptr;
        }
        return node;
    }

    // Pending entries of a list evaluated last to first, each leaving one entry.
    static int list_pending(Node* first, int count) {
        // The items later in the list are evaluated first, and their results stay held. Example:
        // count 3 with pendings 2, 1, 1 gives 2+2, 1+1 and 0+1, so most is max(3, 4, 2, 1) = 4.
        int most = count;
        int k = count - 1;   // the first in the list is evaluated last
        for (Node* n = first; n; n = n->next, --k) most = most > k + n->pending ? most : k + n->pending;
        return most;
    }

    static int list_height(Node* first) {
        int most = 0;
        for (Node* n = first; n; n = n->next) most = most > n->height ? most : n->height;
        return most;
    }

    // --- grammar

    Node* expr(int min_level) {
        // depth_ bounds the nesting of expr, which recursion through parentheses, arguments and
        // operators would otherwise leave unlimited.
        if (++depth_ > kMaxParseDepth) {
            fail(token_.position);
            return nullptr;
        }
        Node* left = operand(min_level);
        // This is precedence climbing. The right side is parsed one level higher, so operators of
        // the same level stay left-associative. For example, "1-2-3" and "2^3^2" group as (1-2)-3
        // and (2^3)^2.
        while (left && token_.kind == Tok::Op && operator_level(token_.op) >= min_level) {
            BinaryOp op = token_.op;
            int32_t position = token_.position;
            next();
            Node* right = expr(operator_level(op) + 1);
            if (!right) return nullptr;
            left = join(left, op, right, position);
        }
        --depth_;
        return left;
    }

    // Operators of one level are folded into a single Chain. For "a+b-c", the first join makes
    // Chain[a, +b]. The second join sees that the second operand's join (+) has the level of "-",
    // so it appends -c, giving a count of 3.
    Node* join(Node* left, BinaryOp op, Node* right, int32_t position) {
        int level = operator_level(op);
        Node* chain = left;
        // A parenthesised chain of the same level is extended too, so "(a+b)-c" becomes one chain.
        // A chain holding 255 operands becomes the first operand of a new one.
        if (!(left->op == NodeOp::Chain && operator_level(static_cast<BinaryOp>(left->value.list.first->next->join)) == level &&
              left->count < 255)) {
            chain = make(NodeOp::Chain, position, class_of_level(level));
            if (!chain) return nullptr;
            chain->value.list.first = left;
            chain->count = 1;
            chain->height = static_cast<uint8_t>(left->height + 1);
            // A new chain holds at least two entries: the running result and the next operand.
            chain->pending = bigger(2, left->pending);
            last_of_chain_ = left;
        } else {
            last_of_chain_ = left->value.list.first;
            while (last_of_chain_->next) last_of_chain_ = last_of_chain_->next;
        }
        // The operator is stored on its right operand. The first operand's join stays the 0 that
        // make() set.
        right->join = static_cast<uint8_t>(op);
        last_of_chain_->next = right;
        ++chain->count;
        chain->height = bigger(chain->height, right->height + 1);
        // The right operand is evaluated while the running result is still held, hence the +1.
        chain->pending = bigger(chain->pending, right->pending + 1);
        return done(chain);
    }

    Node* operand(int min_level) {
        if (token_.kind == Tok::Not) {
            int32_t position = token_.position;
            // NOT is allowed only where level 3 or looser may begin: at the start, or after OR,
            // XOR or AND. "a = NOT b" fails, because the right side of "=" is parsed at level 5.
            if (min_level > 3) {
                fail(position);
                return nullptr;
            }
            bool odd = false;
            while (token_.kind == Tok::Not) {
                odd = !odd;
                next();
            }
            // NOT's operand is parsed at level 4. So "NOT a = b" negates the comparison, while
            // "NOT a AND b" is (NOT a) AND b.
            Node* inner = expr(4);
            if (!inner || !odd) return inner;   // NOT NOT x is x
            Node* node = make(NodeOp::Not, position, kClassTruth);
            if (!node) return nullptr;
            node->value.list.first = inner;
            node->height = static_cast<uint8_t>(inner->height + 1);
            node->pending = inner->pending;
            return done(node);
        }
        // Signs bind tighter than any binary operator because they take only a primary. "-2^2"
        // becomes the literal -2, squared, which is 4.
        if (token_.kind == Tok::Op && (token_.op == BinaryOp::Add || token_.op == BinaryOp::Sub)) {
            int32_t position = token_.position;
            bool negate = false;
            while (token_.kind == Tok::Op && (token_.op == BinaryOp::Add || token_.op == BinaryOp::Sub)) {
                if (token_.op == BinaryOp::Sub) negate = !negate;
                next();
            }
            Node* inner = primary();
            if (!inner) return nullptr;
            // Signs on a literal are folded into it. A "+" on a literal only moves its position to
            // the sign.
            if (inner->op == NodeOp::Long || inner->op == NodeOp::Real) {
                if (negate) negate_literal(inner);
                inner->position = position;
                return inner;
            }
            // Any other operand gets a Number node, even under a lone "+", and negate is set only
            // for an odd count of "-".
            Node* node = make(NodeOp::Number, position, kClassNumber);
            if (!node) return nullptr;
            node->value.list.first = inner;
            node->negate = negate;
            node->height = static_cast<uint8_t>(inner->height + 1);
            node->pending = inner->pending;
            return done(node);
        }
        return primary();
    }

    static void negate_literal(Node* literal) {
        if (literal->op == NodeOp::Long) {
            // Negating in unsigned arithmetic wraps, so INT_MIN (from 80000000h) stays INT_MIN and
            // never overflows.
            literal->value.l = static_cast<int32_t>(0u - static_cast<uint32_t>(literal->value.l));
        } else if (literal->value.r == 2147483648.0) {
            literal->op = NodeOp::Long;   // the lowest LONG, written out
            literal->value.l = INT_MIN;
        } else {
            literal->value.r = -literal->value.r;
        }
    }

    Node* primary() {
        // The token is copied because next() overwrites token_.
        Token t = token_;
        switch (t.kind) {
        case Tok::Number: {
            Node* node = make(t.is_long ? NodeOp::Long : NodeOp::Real, t.position, kClassNumber);
            if (!node) return nullptr;
            if (t.is_long) node->value.l = t.l;
            else node->value.r = t.r;
            next();
            return node;
        }
        case Tok::String:
        case Tok::Picture: {
            Node* node = make(NodeOp::Text, t.position, kClassString);
            if (!node) return nullptr;
            node->value.s.text = t.start;
            node->value.s.length = t.length;
            // A text literal holds one stack entry, while number literals keep a pending of 0.
            node->pending = 1;
            next();
            return node;
        }
        case Tok::LParen: {
            next();
            // Parentheses make no node of their own; the inner expression is returned as it is.
            Node* inner = expr(1);
            if (!inner) return nullptr;
            if (token_.kind != Tok::RParen) {
                fail(token_.position);
                return nullptr;
            }
            next();
            return inner;
        }
        case Tok::Name:
            return name();
        default:
            fail(t.position);
            return nullptr;
        }
    }

    Node* name() {
        Token t = token_;
        Symbol* symbol = context_.lookup(t.start, t.length);
        // Unknown names and names over kMaxNameLength fail at the name's position. The lookup sees
        // any trailing marker as part of the name.
        if (!symbol || t.length > kMaxNameLength) {
            fail(t.position);
            return nullptr;
        }
        next();
        NodeOp op;
        switch (symbol->kind) {
        case SymbolKind::Variable: op = NodeOp::Variable; break;
        case SymbolKind::Expression: op = NodeOp::Expression; break;
        case SymbolKind::Procedure: op = NodeOp::Procedure; break;
        // Every symbol kind other than the three above is treated as a built-in.
        default: op = NodeOp::Builtin; break;
        }
        bool call = op == NodeOp::Procedure || op == NodeOp::Builtin;
        // Procedures and built-ins need parentheses even when they take no arguments.
        if (call && token_.kind != Tok::LParen) {   // TODAY without "()"
            fail(t.position);
            return nullptr;
        }
        // The "(" is still the current token, which raw_sql expects.
        if (op == NodeOp::Builtin && symbol->builtin->id == BuiltinId::Sql) {
            Node* node = make(NodeOp::RawSql, t.position, kClassTruth);
            if (!node || !raw_sql(node)) return nullptr;
            return node;
        }
        ResultClass result = class_of_value_type(symbol->value_type);
        if (op == NodeOp::Expression) result = static_cast<ResultClass>(symbol->expression->root->result);
        // CHOOSE is always classed as a string, whatever its value type.
        if (op == NodeOp::Builtin && symbol->builtin->id == BuiltinId::Choose) result = kClassString;
        Node* node = make(op, t.position, result);
        if (!node) return nullptr;
        node->value.ref.name = t.start;
        node->value.ref.length = static_cast<uint8_t>(t.length);
        node->value.ref.symbol = symbol;
        node->value.ref.generation = context_.generation();
        switch (op) {
        case NodeOp::Expression:
            // A bound expression is not parsed again. Its node takes the height (plus one) and
            // pending of the bound tree's root.
            node->height = bigger(1, symbol->expression->root->height + 1);
            node->pending = symbol->expression->root->pending;
            return done(node);
        case NodeOp::Variable:
            node->pending = 1;
            // Subscripts may be written with "[" or "(". A variable without subscripts keeps the
            // pending of 1 set just above.
            if (token_.kind == Tok::LBracket || token_.kind == Tok::LParen) {
                if (!subscripts(node)) return nullptr;
            }
            return done(node);
        case NodeOp::Procedure: {
            int count = symbol->procedure.argument_count;
            if (!arguments(node, 0, count)) return nullptr;
            // A call holds at least every declared argument plus its result, even when fewer
            // arguments were given.
            node->pending = bigger(static_cast<uint8_t>(count + 1), list_pending(node->value.ref.arguments, node->count));
            return done(node);
        }
        default: {
            const Builtin& builtin = *symbol->builtin;
            if (!arguments(node, builtin.min_args, builtin.max_args)) return nullptr;
            node->pending = bigger(1, builtin_pending(builtin, node->value.ref.arguments, node->count));
            return done(node);
        }
        }
    }

    // The entries a built-in's call holds at once. Its arguments are evaluated from the
    // last to the first; each text argument stays on the stack (those left out are
    // pushed empty), a number does not. CHOOSE holds only the value it picks, INRANGE
    // at most its three arguments.
    static int builtin_pending(const Builtin& builtin, Node* first, int given) {
        // CHOOSE and NULL hold no more than their largest argument needs.
        if (builtin.id == BuiltinId::Choose || builtin.id == BuiltinId::Null) {
            int most = 0;
            for (Node* n = first; n; n = n->next) most = most > n->pending ? most : n->pending;
            return most;
        }
        const size_t kinds = std::strlen(builtin.kinds);
        // A built-in with no fixed maximum (max_args == kMaxArguments) counts only the arguments
        // given. Otherwise every declared slot counts, since left-out text arguments are pushed
        // empty.
        const int total = builtin.max_args == kMaxArguments ? given : builtin.max_args;
        auto is_text = [&](int i) {
            // An argument past the end of kinds takes the kind two places from its end. For
            // example, with kinds "ntv" the fourth and later arguments are read as 't'.
            char kind = static_cast<size_t>(i) < kinds ? builtin.kinds[i] : builtin.kinds[kinds - 2];
            return kind == 't' || kind == 'v' || (kind == 'o' && i < given);
        };
        int held = 0, most = 0;
        // Walks from the last slot to the first. Example: two text arguments with pending 1 give
        // most 1 and then 2, held ends at 2, and the result is max(2, 2+1) = 3.
        for (int i = total - 1; i >= 0; --i) {
            if (i < given) {
                Node* n = first;
                for (int k = 0; k < i; ++k) n = n->next;
                most = most > held + n->pending ? most : held + n->pending;
            }
            if (is_text(i)) ++held;
        }
        // The work of the call itself: a result pushed after the arguments are gone, or
        // a text pushed for the system (PATH).
        return most > held + 1 ? most : held + 1;
    }

    // "(" or "[", the arguments separated by commas, ")" or "]". A subscript's list may
    // hold "first:last" slices.
    bool list(Node* node, Tok close, bool slices, int min_count, int max_count) {
        // Consumes the opening "(" or "[". The items are linked from value.ref.arguments, so this
        // is used only for name nodes.
        next();
        Node* last = nullptr;
        int count = 0;
        if (token_.kind != close) {
            for (;;) {
                int32_t position = token_.position;
                // The check comes before the item is parsed, so an extra argument fails at its own
                // position.
                if (count >= max_count) return fail(position);
                Node* item = expr(1);
                if (!item) return false;
                if (last) last->next = item;
                else node->value.ref.arguments = item;
                last = item;
                ++count;
                // A slice's end is linked straight after its start, marked kSliceEnd, and counted
                // as an item of its own.
                if (slices && token_.kind == Tok::Colon) {
                    next();
                    Node* end = expr(1);
                    if (!end) return false;
                    end->join = kSliceEnd;
                    last->next = end;
                    last = end;
                    ++count;
                }
                if (token_.kind == Tok::Comma) {
                    next();
                    continue;
                }
                break;
            }
        }
        // A missing closing bracket, or too few items, fails at the current token.
        if (token_.kind != close || count < min_count) return fail(token_.position);
        next();
        node->count = static_cast<uint8_t>(count);
        // The height is one above the tallest item; the callers set pending themselves.
        node->height = static_cast<uint8_t>(list_height(node->value.ref.arguments) + 1);
        return true;
    }

    bool arguments(Node* node, int min_count, int max_count) {
        return list(node, Tok::RParen, false, min_count, max_count);
    }

    bool subscripts(Node* node) {
        // The closing bracket must match the opening one: "a[1]" or "a(1)".
        Tok close = token_.kind == Tok::LBracket ? Tok::RBracket : Tok::RParen;
        if (!list(node, close, true, 1, 8)) return false;
        int most = 1;
        // Each subscript is evaluated on its own, so the node holds only the largest of their
        // pendings, and at least 1.
        for (Node* n = node->value.ref.arguments; n; n = n->next) most = most > n->pending ? most : n->pending;
        node->pending = static_cast<uint8_t>(most);
        return true;
    }

    BindContext& context_;
    ParseTree& tree_;
    char* text_;
    size_t length_;
    size_t pos_ = 0;
    Token token_{};
    int depth_ = 0;
    bool failed_ = false;
    int32_t error_position_ = 0;
    // Set by join() to the chain's last operand, so that the right operand can be linked after it.
    Node* last_of_chain_ = nullptr;
};

}  // namespace

// Copies the text into the tree's arena with a terminator. Node texts then point into memory the
// tree owns, and strings can be unescaped in place without touching the caller's buffer.
Node* parse_expression(BindContext& context, ParseTree& tree, const char* text, size_t length, bool whole,
                       size_t* used, EvalStatus& status) {
    status = EvalStatus{};
    // The built-in symbols must exist before name() looks anything up.
    context.ensure_builtins();
    auto* copy = static_cast<char*>(tree.arena.take(length + 1));
    if (!copy) {
        status.code = 1010;
        status.position = 0;
        if (used) *used = 0;
        return nullptr;
    }
    // An empty text copies nothing and lexes straight to End, which primary() rejects as 1010 at
    // position 0.
    if (length) std::memcpy(copy, text, length);
    copy[length] = 0;
    tree.text = copy;
    tree.length = static_cast<uint32_t>(length);
    Parser parser(context, tree, copy, length);
    // The root is also stored in the tree, and it is null when parsing failed.
    tree.root = parser.parse(whole, used, status);
    return tree.root;
}

}  // namespace t60
