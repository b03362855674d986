// sql.cpp - SQL text of parse trees.
#include "data/evaluator/sql.h"
#include <cstdio>
#include <cstring>
#include "data/evaluator/builtins.h"
#include "data/evaluator/parser.h"
#include "data/evaluator/symbols.h"
#include "kernel/allocator.h"
#include "values/stack/stack_fault.h"
#include "values/strings/patterns.h"

namespace t60 {

namespace {

// Maps each binary operator to its SQL spelling with surrounding spaces. Pow yields null, and so
// does any value outside the switch; chain() then fails the whole print.
const char* spelling(BinaryOp op) {
    switch (op) {
    case BinaryOp::Or: return " OR ";
    case BinaryOp::Xor: return " XOR ";
    case BinaryOp::And: return " AND ";
    case BinaryOp::Eq: return " = ";
    case BinaryOp::Ne: return " <> ";
    case BinaryOp::Lt: return " < ";
    case BinaryOp::Le: return " <= ";
    case BinaryOp::Gt: return " > ";
    case BinaryOp::Ge: return " >= ";
    case BinaryOp::Concat: return " || ";
    case BinaryOp::Add: return " + ";
    case BinaryOp::Sub: return " - ";
    case BinaryOp::Mul: return " * ";
    case BinaryOp::Div: return " / ";
    case BinaryOp::Mod: return " % ";
    case BinaryOp::Pow: return nullptr;
    }
    return nullptr;
}

// True only for a zero-length text literal; comparison() uses it to turn "= ''" into IS NULL.
bool is_empty_text(const Node* n) { return n->op == NodeOp::Text && n->value.s.length == 0; }

// Writes SQL into a buffer of kSqlBufferSize bytes. Once failed_ is set, every later put and value
// call does nothing, so the first failure sticks and print_sql throws the text away. depth_ counts
// the value calls currently nested.
class Printer {
public:
    Printer(const BindContext& context, char* buffer) : context_(context), buffer_(buffer) {}

    bool failed() const { return failed_; }
    size_t used() const { return used_; }

    // The >= keeps one byte of the buffer unused, so at most kSqlBufferSize - 1 bytes are written.
    // For example, with used_ at 31990, a put of 10 bytes fails because 32000 >= 32000. The buffer
    // itself is never NUL-terminated; copy_out adds the terminator.
    void put(const char* text, size_t n) {
        if (failed_ || used_ + n >= kSqlBufferSize) {
            failed_ = true;
            return;
        }
        std::memcpy(buffer_ + used_, text, n);
        used_ += n;
    }
    void put(const char* text) { put(text, std::strlen(text)); }

    // A node where SQL wants a condition.
    void condition(const Node* n) {
        // Truth-class results and raw SQL are already conditions. NULL(x) prints its own IS NULL,
        // and the LIKE forms print themselves. Any other node is compared with zero or the empty
        // string; a numeric AMT, for example, becomes "AMT <> 0".
        if (n->result == kClassTruth || n->op == NodeOp::RawSql) return value(n, true);
        if (n->op == NodeOp::Builtin) {
            if (builtin_id(n) == BuiltinId::Null) return value(n, true);
            // like() prints nothing when it returns false, so falling through to value() leaves no
            // partial text.
            if (like(n)) return;
        }
        value(n, false);
        put(n->result == kClassString ? " <> ''" : " <> 0");
    }

    // A node as a value (as_condition: the node is itself a condition).
    void value(const Node* n, bool as_condition) {
        if (failed_) return;
        // Bounds this recursion by the tree-height limit. An Expression node descends into another
        // tree's root, so a chain of bound expressions, or one that names itself, fails here
        // instead of recursing without end.
        if (++depth_ > kMaxHeight) {
            failed_ = true;
            return;
        }
        switch (n->op) {
        case NodeOp::Long: {
            char text[16];
            // The value is cast to int, so "%d" needs at most 11 characters plus the terminator,
            // which fits the 16-byte array.
            std::snprintf(text, sizeof text, "%d", static_cast<int>(n->value.l));
            put(text);
            break;
        }
        case NodeOp::Real: {
            char text[64];
            format_real(n->value.r, text, sizeof text);
            size_t length = std::strlen(text);
            // A formatted real that ends in '.', such as "12.", is printed as "12".
            if (length && text[length - 1] == '.') --length;
            put(text, length);
            break;
        }
        case NodeOp::Text: quoted(n->value.s.text, n->value.s.length); break;
        case NodeOp::RawSql: put(n->value.s.text, n->value.s.length); break;
        case NodeOp::Chain: chain(n); break;
        // The operand sits at level 3, so anything at level 3 or lower is wrapped: "NOT (A OR B)".
        // A comparison at level 4 stays bare, giving "NOT A = 1".
        case NodeOp::Not:
            put("NOT ");
            operand(n->value.list.first, 3, true);
            break;
        // A sign node's operand sits at level 9, so only plain values (own level 10) print bare; a
        // chain whose level is at most 9 prints as, for example, "-(A + B)".
        case NodeOp::Number:
            if (n->negate) put("-");
            operand(n->value.list.first, 9, false);
            break;
        case NodeOp::Variable: column(n); break;
        // The expression's own tree is printed in parentheses, as a condition or as a value,
        // whichever the caller asked for.
        case NodeOp::Expression: {
            Symbol* symbol = context_.lookup(n->value.ref.name, n->value.ref.length);
            if (!symbol || symbol->kind != SymbolKind::Expression) {
                failed_ = true;
                break;
            }
            put("(");
            const Node* root = symbol->expression->root;
            if (as_condition) condition(root);
            else value(root, false);
            put(")");
            break;
        }
        case NodeOp::Builtin: builtin(n, as_condition); break;
        default: failed_ = true; break;
        }
        --depth_;
    }

private:
    // Doubles each single quote inside the literal, so it's becomes 'it''s'.
    void quoted(const char* text, size_t n) {
        put("'");
        for (size_t i = 0; i < n; ++i) {
            put(&text[i], 1);
            if (text[i] == '\'') put("'");
        }
        put("'");
    }

    // The column of a bound variable: its name after the last ":" (the prefix), without
    // its type mark.
    void column(const Node* n) {
        // A variable with arguments (a subscript) has no column form.
        if (n->value.ref.arguments) {
            failed_ = true;
            return;
        }
        const char* name = n->value.ref.name;
        size_t length = n->value.ref.length;
        // Drops one trailing type mark and then keeps only the text after the last ':'. For
        // example, "PRE:NAME$" gives "NAME". A name that ends in ':' leaves nothing, and the print
        // fails.
        if (length && (name[length - 1] == '#' || name[length - 1] == '$' || name[length - 1] == '"')) --length;
        size_t start = 0;
        for (size_t i = 0; i < length; ++i) {
            if (name[i] == ':') start = i + 1;
        }
        if (start == length) {
            failed_ = true;
            return;
        }
        put(name + start, length - start);
    }

    // An operand inside a node of the given level, in parentheses when it binds less
    // tightly (or as tightly, since the chain's own order is left to right).
    void operand(const Node* n, int level, bool as_condition) {
        // A chain takes the level of its first join. Not is level 3, and everything else is 10,
        // which no caller level reaches, so plain values are never parenthesized.
        int own = 10;
        if (n->op == NodeOp::Chain) own = operator_level(static_cast<BinaryOp>(n->value.list.first->next->join));
        else if (n->op == NodeOp::Not) own = 3;
        bool parens = own <= level;
        if (parens) put("(");
        if (as_condition) condition(n);
        else value(n, false);
        if (parens) put(")");
    }

    // Comparisons go to comparison(). Operands of the logical levels (at most 2) are printed as
    // conditions, so a numeric operand of AND becomes "X <> 0". The first operand is checked at
    // level - 1, so a same-level chain on the left prints bare while one on the right keeps its
    // parentheses. For example, (A - B) - C gives "A - B - C", but A - (B - C) gives "A - (B -
    // C)".
    void chain(const Node* n) {
        const Node* first = n->value.list.first;
        BinaryOp op = static_cast<BinaryOp>(first->next->join);
        int level = operator_level(op);
        bool logical = level <= 2;
        if (level == 4) return comparison(n);
        operand(first, level - 1, logical);   // the first operand needs no parentheses at its own level
        for (const Node* o = first->next; o; o = o->next) {
            const char* word = spelling(static_cast<BinaryOp>(o->join));
            if (!word) {
                failed_ = true;
                return;
            }
            put(word);
            operand(o, level, logical);
        }
    }

    // a op b; a comparison with the empty string is a test for NULL; SUB(x, 1, n) = 's'
    // is a LIKE. Chained comparisons have no SQL form.
    void comparison(const Node* n) {
        const Node* a = n->value.list.first;
        const Node* b = a->next;
        BinaryOp op = static_cast<BinaryOp>(b->join);
        // A chained comparison such as A < B < C has a third operand and fails.
        if (b->next) {
            failed_ = true;
            return;
        }
        // Either side may be the empty text; the other side is printed, so A = '' gives "A IS
        // NULL" and A <> '' gives "A IS NOT NULL".
        if ((op == BinaryOp::Eq || op == BinaryOp::Ne) && (is_empty_text(a) || is_empty_text(b))) {
            operand(is_empty_text(a) ? b : a, 4, false);
            put(op == BinaryOp::Eq ? " IS NULL" : " IS NOT NULL");
            return;
        }
        // starts_with prints the LIKE itself only when every condition holds; otherwise it prints
        // nothing and the plain comparison follows.
        if (op == BinaryOp::Eq && b->op == NodeOp::Text && starts_with(a, b)) return;
        operand(a, 4, false);
        put(spelling(op));
        operand(b, 4, false);
    }

    // Needs SUB with exactly three arguments, a literal start of 1, and a literal count equal to
    // the text's length, and the text must hold no % or _. For example, SUB(NAME, 1, 3) = 'ABC'
    // gives "NAME LIKE 'ABC%'".
    bool starts_with(const Node* sub, const Node* text) {
        if (sub->op != NodeOp::Builtin || sub->count != 3 || builtin_id(sub) != BuiltinId::Sub) return false;
        const Node* from = sub->value.ref.arguments->next;
        const Node* count = from->next;
        if (from->op != NodeOp::Long || from->value.l != 1 || count->op != NodeOp::Long ||
            static_cast<uint32_t>(count->value.l) != text->value.s.length || !plain(text->value.s.text, text->value.s.length)) {
            return false;
        }
        operand(sub->value.ref.arguments, 4, false);
        put(" LIKE '");
        put_like_text(text->value.s.text, text->value.s.length);
        put("%'");
        return true;
    }

    // BuiltinId::Sql stands for "unresolved or not a built-in". It matches no case in builtin() or
    // like(), so such a call fails the print.
    BuiltinId builtin_id(const Node* n) {
        Symbol* symbol = context_.lookup(n->value.ref.name, n->value.ref.length);
        if (!symbol || symbol->kind != SymbolKind::Builtin) return BuiltinId::Sql;   // none that prints
        return symbol->builtin->id;
    }

    // Text that a LIKE pattern can hold as it is: no "%" or "_" (they would be patterns).
    static bool plain(const char* text, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if (text[i] == '%' || text[i] == '_') return false;
        }
        return true;
    }

    // Doubles quotes like quoted() but adds no enclosing quote marks; callers add those and the %
    // wildcards.
    void put_like_text(const char* text, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            put(&text[i], 1);
            if (text[i] == '\'') put("'");
        }
    }

    // The built-ins that are conditions in SQL: INSTRING and MATCH as LIKE, SOUNDEX.
    bool like(const Node* n) {
        // INSTRING's first argument is the searched-for literal and its second is the value
        // searched, so INSTRING('AB', NAME) gives "NAME LIKE '%AB%'". Any further arguments must
        // be the literal 1.
        BuiltinId id = builtin_id(n);
        const Node* first = n->value.ref.arguments;
        if (id == BuiltinId::Instring) {
            const Node* second = first ? first->next : nullptr;
            if (!second || first->op != NodeOp::Text || !plain(first->value.s.text, first->value.s.length)) return false;
            for (const Node* a = second->next; a; a = a->next) {
                if (a->op != NodeOp::Long || a->value.l != 1) return false;
            }
            operand(second, 4, false);
            put(" LIKE '%");
            put_like_text(first->value.s.text, first->value.s.length);
            put("%'");
            return true;
        }
        if (id == BuiltinId::Match) {
            const Node* pattern = first ? first->next : nullptr;
            const Node* mode = pattern ? pattern->next : nullptr;
            if (!pattern || pattern->op != NodeOp::Text || (mode && mode->op != NodeOp::Long)) return false;
            // With no mode argument, the wildcard mode applies. The no-case bit is taken off
            // before the mode is compared.
            int32_t m = mode ? mode->value.l : kMatchWild;
            bool no_case = (m & kMatchNoCase) != 0;
            m &= ~kMatchNoCase;
            if (m == kMatchSoundex) {
                put("SOUNDEX(");
                case_of(first, no_case);
                put(") = SOUNDEX(");
                case_of(pattern, no_case);
                put(")");
                return true;
            }
            // Only a plain pattern is accepted, since a literal % or _ would act as a wildcard.
            // '*' becomes '%' and '?' becomes '_'. For example, MATCH(NAME, 'A*') gives "NAME LIKE
            // 'A%'", and with no-case it gives "UPPER(NAME) LIKE UPPER('A%')".
            if (m != kMatchWild || !plain(pattern->value.s.text, pattern->value.s.length)) return false;
            case_of(first, no_case);
            put(" LIKE ");
            if (no_case) put("UPPER(");
            put("'");
            for (uint32_t i = 0; i < pattern->value.s.length; ++i) {
                char c = pattern->value.s.text[i];
                if (c == '*') put("%");
                else if (c == '?') put("_");
                else put_like_text(&c, 1);
            }
            put("'");
            if (no_case) put(")");
            return true;
        }
        return false;
    }

    void case_of(const Node* n, bool upper) {
        if (upper) put("UPPER(");
        value(n, false);
        if (upper) put(")");
    }

    // UPPER and LOWER wrap their argument, and NULL(x) prints as "x IS NULL". Other built-ins
    // print only as conditions through like(); anything else fails.
    void builtin(const Node* n, bool as_condition) {
        BuiltinId id = builtin_id(n);
        const Node* first = n->value.ref.arguments;
        switch (id) {
        case BuiltinId::Upper: case BuiltinId::Lower:
            put(id == BuiltinId::Upper ? "UPPER(" : "LOWER(");
            value(first, false);
            put(")");
            return;
        case BuiltinId::Null:
            operand(first, 4, false);
            put(" IS NULL");
            return;
        default:
            if (as_condition && like(n)) return;
            failed_ = true;
            return;
        }
    }

    const BindContext& context_;
    char* buffer_;
    size_t used_ = 0;
    int depth_ = 0;
    bool failed_ = false;
};

// Cuts the text to size - 1 bytes and always terminates it with NUL; a null out or a zero size
// writes nothing.
void copy_out(const char* text, size_t n, char* out, size_t size) {
    if (!out || size == 0) return;
    if (n > size - 1) n = size - 1;
    std::memcpy(out, text, n);
    out[n] = 0;
}

}  // namespace

// Prints into a scratch buffer and copies it to out only on success. Allocation failure, a null
// tree or root, and a failed print all leave kSqlError in out and return false.
bool print_sql(const BindContext& context, const ParseTree* tree, bool order, char* out, size_t size) {
    auto* buffer = static_cast<char*>(allocate(kSqlBufferSize));
    bool printed = false;
    if (buffer && tree && tree->root) {
        Printer printer(context, buffer);
        const Node* root = tree->root;
        if (order) {
            // A leading minus becomes " DESC" after its operand. A sign node without negate is
            // unwrapped too, and its operand is printed alone.
            bool descending = root->op == NodeOp::Number && root->negate;
            if (root->op == NodeOp::Number) root = root->value.list.first;
            printer.value(root, false);
            if (descending) printer.put(" DESC");
        } else {
            printer.condition(root);
        }
        if (!printer.failed()) {
            copy_out(buffer, printer.used(), out, size);
            printed = true;
        }
    }
    if (!printed) copy_out(kSqlError, sizeof kSqlError - 1, out, size);
    release(buffer);
    return printed;
}

}  // namespace t60
