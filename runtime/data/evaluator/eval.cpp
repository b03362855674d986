// eval.cpp - evaluation of parse trees: operators, bound names and built-in calls.
#include "data/evaluator/eval.h"
#include <climits>
#include <cmath>
#include <cstring>
#include "data/evaluator/builtins.h"
#include "data/evaluator/parser.h"
#include "data/evaluator/symbols.h"
#include "values/dates/dates.h"
#include "values/decimal/decimal_arith.h"
#include "values/decimal/decimal_convert.h"
#include "values/math/math.h"
#include "values/pictures/picture.h"
#include "values/stack/value_stack.h"
#include "values/strings/patterns.h"
#include "values/strings/string_entries.h"
#include "values/typed_variables/typed_variables.h"

namespace t60 {

// A value being computed: a LONG, a REAL, a truth value (a LONG 0 or 1 that becomes the
// empty text or "1" as compiled code pushes a condition), or a text, which is the top
// of the value stack.
struct Machine::Value {
    enum Kind : uint8_t { Long, Real, Truth, Text } kind;
    int32_t l;
    double r;
};

using Value = Machine::Value;

namespace {

inline Value long_value(int32_t l) { return Value{Value::Long, l, 0.0}; }
inline Value real_value(double r) { return Value{Value::Real, 0, r}; }
inline Value truth_value(bool t) { return Value{Value::Truth, t ? 1 : 0, 0.0}; }
inline Value text_value() { return Value{Value::Text, 0, 0.0}; }

inline int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// A REAL as a LONG: truncated toward zero, the integer part taken modulo 2^32 (the
// decimal stack's rule); a NaN gives 0.
int32_t long_of_real(double r) {
    if (!(r == r)) return 0;
    double t = std::trunc(r);
    if (t >= -2147483648.0 && t <= 2147483647.0) return static_cast<int32_t>(t);
    if (std::isinf(t)) return 0;
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(m));
}

// A decimal as a number: a LONG when it is whole and fits, else a REAL.
Value value_of_decimal(const DecimalEntry& e) {
    if (e.sign == 0) return long_value(0);
    if (e.low == kDecUnits && e.high <= kDecUnits + 9) {
        uint64_t magnitude = 0;
        for (int i = e.high; i >= kDecUnits; --i) magnitude = magnitude * 10 + e.digits[i];
        if (e.sign > 0 && magnitude <= INT_MAX) return long_value(static_cast<int32_t>(magnitude));
        if (e.sign < 0 && magnitude <= 2147483648u) return long_value(wrap(-static_cast<int64_t>(magnitude)));
    }
    return real_value(dec_to_real(e));
}

void decimal_of(const Value& v, DecimalEntry& e) {
    if (v.kind == Value::Real) dec_from_real(e, v.r);
    else dec_from_long(e, v.l);
}

int sign_of(int v) { return (v > 0) - (v < 0); }

// The comparison of two numbers, or kUnordered when either is a NaN.
constexpr int kUnordered = 2;
int compare_numbers(const Value& a, const Value& b) {
    if (a.kind != Value::Real && b.kind != Value::Real) return a.l < b.l ? -1 : (a.l > b.l ? 1 : 0);
    double x = a.kind == Value::Real ? a.r : a.l;
    double y = b.kind == Value::Real ? b.r : b.l;
    if (x < y) return -1;
    if (x > y) return 1;
    return x == y ? 0 : kUnordered;
}

bool comparison_holds(BinaryOp op, int order) {
    if (order == kUnordered) return op == BinaryOp::Ne;
    switch (op) {
    case BinaryOp::Eq: return order == 0;
    case BinaryOp::Ne: return order != 0;
    case BinaryOp::Lt: return order < 0;
    case BinaryOp::Le: return order <= 0;
    case BinaryOp::Gt: return order > 0;
    default: return order >= 0;
    }
}

Value arithmetic(BinaryOp op, const Value& a, const Value& b) {
    if (a.kind != Value::Real && b.kind != Value::Real) {
        int64_t x = a.l, y = b.l;
        switch (op) {
        case BinaryOp::Add: return long_value(wrap(x + y));
        case BinaryOp::Sub: return long_value(wrap(x - y));
        case BinaryOp::Mul: return long_value(wrap(x * y));
        case BinaryOp::Div: return long_value(y == 0 ? 0 : wrap(x / y));
        case BinaryOp::Mod: return long_value(y == 0 ? 0 : wrap(x % y));
        default: {   // Pow: on the decimal stack's rules, as compiled code raises a LONG
            DecimalEntry e;
            dec_from_long(e, a.l);
            dec_power(e, b.l);
            return value_of_decimal(e);
        }
        }
    }
    double x = a.kind == Value::Real ? a.r : a.l;
    double y = b.kind == Value::Real ? b.r : b.l;
    switch (op) {
    case BinaryOp::Add: return real_value(x + y);
    case BinaryOp::Sub: return real_value(x - y);
    case BinaryOp::Mul: return real_value(x * y);
    case BinaryOp::Div: return real_value(y == 0.0 ? 0.0 : x / y);
    case BinaryOp::Mod: return real_value(y == 0.0 ? 0.0 : std::fmod(x, y));
    default: return real_value(std::pow(x, y));
    }
}


// A subscript may select an element of an array, or a character or slice of a string
// variable; other objects have no parts to select (their Select would end the program).
bool selects_characters(Ufo* object) {
    switch (object->Type()) {
    case kTypeString: case kTypeString2: case kTypeCstring: case kTypePstring: case kTypeGroup:
        return true;
    default:
        return false;
    }
}

// The handlers of the nodes are kept out of eval(), so that each level of recursion
// costs the small frame of eval() and the frame of the one handler it needs: the
// deepest text the limits allow must fit a started thread's stack with room to spare.
#define T60_OWN_FRAME __attribute__((noinline))

struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

}  // namespace

bool Machine::fail(const Node* node) {
    if (!failed_) {
        failed_ = true;
        error_position_ = node->position;
    }
    return false;
}

// Whether the stack has room for the entries the node's evaluation may hold.
bool Machine::room(const Node* node, uint32_t entries) {
    if (stack_.depth + entries <= kStackCapacity) return true;
    return fail(node);
}

void Machine::run(const ParseTree& tree, EvalStatus& status) {
    const uint32_t base = stack_.depth;
    const bool outermost = depth_ == 0;
    // A run inside another (EVALUATE from a bound procedure, a computed variable) keeps
    // its failure to itself.
    const bool outer_failed = failed_;
    const int32_t outer_position = error_position_;
    failed_ = false;
    status = EvalStatus{};
    const Node* root = tree.root;
    if (!root) {
        push_slot(stack_);
        return;
    }
    if (depth_ + root->height <= kMaxHeight && room(root, root->pending)) {
        Value v = eval(root);
        if (!failed_) text(v);
    } else {
        fail(root);
    }
    if (failed_) {
        while (stack_.depth > base) release_entry(pop_slot(stack_));
        push_slot(stack_);
        status.code = 1010;
        status.position = error_position_;
    } else {
        // A bound procedure that popped or pushed more than its share must not leave the
        // evaluation unbalanced: exactly one value is left.
        while (stack_.depth > base + 1) {
            rotate(stack_, 1);
            release_entry(pop_slot(stack_));
        }
        while (stack_.depth <= base) push_slot(stack_);
    }
    failed_ = outer_failed;
    error_position_ = outer_position;
    if (outermost) context_.collect();
}

// --- conversions

namespace {
// The popped top as a number, read as a decimal (the decimal entry stays out of the
// frames of the recursion).
T60_OWN_FRAME Value number_of_text(ValueStack& stack) {
    DecimalEntry e;
    pop_decimal(stack, e);
    return value_of_decimal(e);
}
}  // namespace

void Machine::number(Value& v) {
    if (v.kind == Value::Text) v = number_of_text(stack_);
    else if (v.kind == Value::Truth) v.kind = Value::Long;
}

void Machine::text(Value& v) {
    switch (v.kind) {
    case Value::Long: push_long(stack_, v.l); break;
    case Value::Real: push_real(stack_, v.r); break;
    case Value::Truth:
        if (v.l) push_long(stack_, 1);
        else push_slot(stack_);
        break;
    case Value::Text: return;
    }
    v.kind = Value::Text;
}

bool Machine::truth(Value& v) {
    switch (v.kind) {
    case Value::Text: return pop_truth(stack_);
    case Value::Real: return v.r != 0.0;
    default: return v.l != 0;
    }
}

int32_t Machine::whole(Value& v) {
    number(v);
    return v.kind == Value::Real ? long_of_real(v.r) : v.l;
}

double Machine::real(Value& v) {
    number(v);
    return v.kind == Value::Real ? v.r : v.l;
}

// --- nodes

Value Machine::eval(const Node* node) {
    DepthGuard guard(depth_);
    if (depth_ > kMaxHeight) {
        fail(node);
        return long_value(0);
    }
    switch (node->op) {
    case NodeOp::Long: return long_value(node->value.l);
    case NodeOp::Real: return real_value(node->value.r);
    case NodeOp::Text:
        push_copy(stack_, node->value.s.text, node->value.s.length);
        return text_value();
    case NodeOp::Chain: return chain(node);
    case NodeOp::Not: {
        Value v = eval(node->value.list.first);
        if (failed_) return v;
        return truth_value(!truth(v));
    }
    case NodeOp::Number: {
        Value v = eval(node->value.list.first);
        if (failed_) return v;
        number(v);
        if (node->negate) {
            if (v.kind == Value::Real) v.r = -v.r;
            else v.l = wrap(-int64_t{v.l});
        }
        return v;
    }
    case NodeOp::Variable: return variable(node);
    case NodeOp::Expression: return expression(node);
    case NodeOp::Procedure: return procedure(node);
    case NodeOp::Builtin: return builtin(node);
    case NodeOp::RawSql: break;   // only for SQL printing: it has no value here
    }
    fail(node);
    return long_value(0);
}

T60_OWN_FRAME Value Machine::chain(const Node* node) {
    const Node* operand = node->value.list.first;
    Value acc = eval(operand);
    for (operand = operand->next; operand && !failed_; operand = operand->next) {
        BinaryOp op = static_cast<BinaryOp>(operand->join);
        int level = operator_level(op);
        if (level <= 2) {
            bool left = truth(acc);
            Value right = eval(operand);
            if (failed_) break;
            bool r = truth(right);
            acc = truth_value(op == BinaryOp::And ? left && r : op == BinaryOp::Or ? left || r : left != r);
        } else if (level >= 6) {
            number(acc);
            Value right = eval(operand);
            if (failed_) break;
            number(right);
            acc = arithmetic(op, acc, right);
        } else {
            Value right = eval(operand);
            if (failed_) break;
            join_position_ = operand->position;
            acc = apply(operand->join, acc, right);
        }
    }
    return acc;
}

// A comparison or a concatenation: texts when either side is a text (the number
// written as compiled code pushes it), numbers otherwise.
T60_OWN_FRAME Value Machine::apply(uint8_t join, Value& left, Value& right) {
    BinaryOp op = static_cast<BinaryOp>(join);
    if (op == BinaryOp::Concat) {
        if (left.kind != Value::Text) {
            text(left);
            if (right.kind == Value::Text) rotate(stack_, 1);
        }
        text(right);
        if (uint64_t{entry_length(peek(stack_, 0))} + entry_length(peek(stack_, 1)) > kMaxTextLength) {
            error_position_ = join_position_;
            failed_ = true;
            return long_value(0);
        }
        concat_top(stack_);
        return text_value();
    }
    int order;
    if (left.kind != Value::Text && right.kind != Value::Text) {
        number(left);
        number(right);
        order = compare_numbers(left, right);
    } else if (left.kind == Value::Text) {
        text(right);
        order = sign_of(pop_compare(stack_));
    } else {
        text(left);   // above the right side: the order is reversed
        order = -sign_of(pop_compare(stack_));
    }
    return truth_value(comparison_holds(op, order));
}

// The symbol a name node refers to now: the one it found when parsed while nothing has
// changed since, else the name looked up again (a binding of another kind, or none,
// fails the evaluation).
static Symbol* current_symbol(const BindContext& context, const Node* node, SymbolKind kind) {
    auto& ref = const_cast<Node*>(node)->value.ref;
    if (ref.generation != context.generation()) {
        ref.symbol = context.lookup(ref.name, ref.length);
        ref.generation = context.generation();
    }
    Symbol* symbol = ref.symbol;
    if (symbol && symbol->kind == kind && (kind != SymbolKind::Builtin || symbol->builtin->id != BuiltinId::Sql))
        return symbol;
    return nullptr;
}

T60_OWN_FRAME Value Machine::variable(const Node* node) {
    Symbol* symbol = current_symbol(context_, node, SymbolKind::Variable);
    if (!symbol) {
        fail(node);
        return long_value(0);
    }
    Ufo* object = symbol->variable;
    Ufo* selected = nullptr;
    uint8_t value_type = symbol->value_type;
    for (const Node* item = node->value.ref.arguments; item; item = item->next) {
        Value index = eval(item);
        if (failed_) break;
        int32_t first = whole(index);
        Ufo* part = nullptr;
        if (item->next && item->next->join == kSliceEnd) {
            item = item->next;
            Value end = eval(item);
            if (failed_) break;
            int32_t last = whole(end);
            if (selects_characters(object) && first >= 1 && last >= first)
                part = object->Select(static_cast<unsigned>(first), static_cast<unsigned>(last));
        } else if (object->Max() > 0) {
            if (first >= 1 && static_cast<unsigned>(first) <= object->Max())
                part = object->Designate(static_cast<unsigned>(first));
        } else if (selects_characters(object) && first >= 1) {
            part = object->Select(static_cast<unsigned>(first));
        }
        if (!part) {
            fail(item);
            break;
        }
        release_ufo(selected);
        object = selected = part;
        value_type = variable_value_type(object->Type());
    }
    Value v = long_value(0);
    if (!failed_) {
        switch (value_type) {
        case kValueInteger: v = long_value(static_cast<int32_t>(object->Long())); break;
        case kValueReal: v = real_value(object->Real()); break;
        default:
            object->Push();
            v = text_value();
            break;
        }
    }
    release_ufo(selected);
    return v;
}

T60_OWN_FRAME Value Machine::expression(const Node* node) {
    Symbol* symbol = current_symbol(context_, node, SymbolKind::Expression);
    // A bound expression that uses its own name, directly or through others, would never
    // end: it fails where the name is used again.
    if (!symbol || symbol->busy) {
        fail(node);
        return long_value(0);
    }
    const Node* root = symbol->expression->root;
    if (depth_ + root->height > kMaxHeight || !room(node, root->pending)) {
        fail(node);
        return long_value(0);
    }
    symbol->busy = 1;
    Value v = eval(root);
    symbol->busy = 0;
    // A failure inside the bound expression is reported where its name is used: the
    // position is one in the text being evaluated.
    if (failed_) error_position_ = node->position;
    return v;
}

namespace {

// Argument i (from 0) of a call. Calls take at most 25 arguments, so walking the list
// costs little, and no array of them weighs on the stack at every level of nesting.
const Node* nth(const Node* node, int i) {
    const Node* a = node->value.ref.arguments;
    while (a && i-- > 0) a = a->next;
    return a;
}

using LongProcedure = int32_t (*)();
using RealProcedure = double (*)();
using TextProcedure = void (*)();

}  // namespace

T60_OWN_FRAME Value Machine::procedure(const Node* node) {
    Symbol* symbol = current_symbol(context_, node, SymbolKind::Procedure);
    if (!symbol) {
        fail(node);
        return long_value(0);
    }
    int count = symbol->procedure.argument_count;
    if (!room(node, static_cast<uint32_t>(count) + 1)) return long_value(0);
    const int given = node->count;
    const uint32_t base = stack_.depth;
    for (int i = count - 1; i >= 0 && !failed_; --i) {
        if (i >= given) {
            push_slot(stack_);
            continue;
        }
        Value v = eval(nth(node, i));
        if (!failed_) text(v);
    }
    if (failed_) return long_value(0);
    void* address = symbol->procedure.address;
    Value v;
    switch (symbol->value_type) {
    case kValueInteger: v = long_value(reinterpret_cast<LongProcedure>(address)()); break;
    case kValueReal: v = real_value(reinterpret_cast<RealProcedure>(address)()); break;
    default:
        reinterpret_cast<TextProcedure>(address)();
        v = text_value();
        break;
    }
    // The procedure pops its arguments; its text result, if any, is then the top. One
    // that took fewer or more leaves the stack as it has to be for what follows.
    const uint32_t expected = base + (v.kind == Value::Text ? 1 : 0);
    while (stack_.depth > expected) {
        if (v.kind == Value::Text) rotate(stack_, 1);
        release_entry(pop_slot(stack_));
    }
    while (stack_.depth < expected) push_slot(stack_);
    return v;
}

T60_OWN_FRAME Value Machine::choose(const Node* node) {
    const Node* selector = nth(node, 0);
    Value v = eval(selector);
    if (failed_) return v;
    int values = node->count - 1;
    if (values == 0) return truth_value(truth(v));
    int pick;
    if (selector->result == kClassTruth && values == 2) {
        pick = truth(v) ? 1 : 2;
    } else {
        pick = whole(v);
        if (pick < 1 || pick > values) pick = values;
    }
    return eval(nth(node, pick));
}

// INRANGE(value, low, high): numbers compare as numbers; when any of the three is a
// text all three compare as texts.
T60_OWN_FRAME Value Machine::inrange(const Node* node) {
    bool texts = false;
    for (int i = 0; i < 3; ++i) texts = texts || nth(node, i)->result == kClassString;
    Value v[3];
    for (int i = 2; i >= 0; --i) {
        v[i] = eval(nth(node, i));
        if (failed_) return long_value(0);
        if (texts) text(v[i]);
        else number(v[i]);
    }
    bool inside;
    if (texts) {   // the stack holds high, low, value (top)
        inside = compare_entries(peek(stack_, 0), peek(stack_, 1)) >= 0 &&
                 compare_entries(peek(stack_, 0), peek(stack_, 2)) <= 0;
        for (int i = 0; i < 3; ++i) release_entry(pop_slot(stack_));
    } else {
        int low = compare_numbers(v[0], v[1]);
        int high = compare_numbers(v[0], v[2]);
        inside = low != kUnordered && high != kUnordered && low >= 0 && high <= 0;
    }
    return long_value(inside ? 1 : 0);
}

// NULL(x): a bound variable by its own null test; any other value when it is blank
// (a text) or zero.
T60_OWN_FRAME Value Machine::null_test(const Node* node) {
    const Node* argument = node->value.ref.arguments;
    if (argument->op == NodeOp::Variable && !argument->value.ref.arguments) {
        Symbol* symbol = current_symbol(context_, argument, SymbolKind::Variable);
        if (!symbol) {
            fail(argument);
            return long_value(0);
        }
        return long_value(symbol->variable->Null() ? 1 : 0);
    }
    Value v = eval(argument);
    if (failed_) return v;
    return long_value(truth(v) ? 0 : 1);
}

namespace {

// The built-ins whose work is a runtime function of the stack or a number; numbers[i]
// holds argument i when it is a number (0 when it was left out). No built-in takes a
// number after its fourth argument.
constexpr int kMaxNumberArguments = 4;
Value call(BuiltinId id, ValueStack& stack, Value* numbers, int given);

}  // namespace

Value Machine::builtin(const Node* node) {
    Symbol* symbol = current_symbol(context_, node, SymbolKind::Builtin);
    if (!symbol) {
        fail(node);
        return long_value(0);
    }
    const Builtin& b = *symbol->builtin;
    switch (b.id) {
    case BuiltinId::Choose: return choose(node);
    case BuiltinId::Inrange: return inrange(node);
    case BuiltinId::Null: return null_test(node);
    default: return call_builtin(node, b);
    }
}

T60_OWN_FRAME Value Machine::call_builtin(const Node* node, const Builtin& b) {
    const int given = node->count;
    const int total = b.max_args == kMaxArguments ? given : b.max_args;
    Value numbers[kMaxNumberArguments] = {};
    const size_t kinds = std::strlen(b.kinds);
    for (int i = total - 1; i >= 0 && !failed_; --i) {
        char kind = static_cast<size_t>(i) < kinds ? b.kinds[i] : b.kinds[kinds - 2];
        if (i >= given) {
            if (kind == 't') push_slot(stack_);
            continue;
        }
        Value v = eval(nth(node, i));
        if (failed_) break;
        if (kind == 'n') {
            number(v);
            if (i < kMaxNumberArguments) numbers[i] = v;
        } else {
            text(v);
        }
    }
    if (failed_) return long_value(0);
    // Texts made to a size: the size typed must not take the process's memory.
    switch (b.id) {
    case BuiltinId::All: case BuiltinId::Left: case BuiltinId::Right: case BuiltinId::Center:
        if (given > 1 && whole(numbers[1]) > static_cast<int32_t>(kMaxTextLength)) {
            fail(nth(node, 1));
            return long_value(0);
        }
        break;
    default:
        break;
    }
    Value v = call(b.id, stack_, numbers, given);
    if (b.value_type == kValueReal && v.kind == Value::Long) v = real_value(v.l);
    return v;
}

namespace {

int32_t whole_of(const Value& v) { return v.kind == Value::Real ? long_of_real(v.r) : v.l; }
double real_of(const Value& v) { return v.kind == Value::Real ? v.r : v.l; }

Value math(MathFunction f, const Value& x) { return real_value(math_function(f, real_of(x))); }

int32_t today() { return g_eval_system.today ? g_eval_system.today() : 0; }

T60_OWN_FRAME Value call(BuiltinId id, ValueStack& stack, Value* n, int given) {
    switch (id) {
    case BuiltinId::Abs:
        if (n[0].kind == Value::Real) return real_value(std::fabs(n[0].r));
        return real_value(std::fabs(static_cast<double>(n[0].l)));
    case BuiltinId::Acos: return math(MathFunction::acos, n[0]);
    case BuiltinId::Asin: return math(MathFunction::asin, n[0]);
    case BuiltinId::Atan: return math(MathFunction::atan, n[0]);
    case BuiltinId::Cos: return math(MathFunction::cos, n[0]);
    case BuiltinId::Sin: return math(MathFunction::sin, n[0]);
    case BuiltinId::Tan: return math(MathFunction::tan, n[0]);
    case BuiltinId::Sqrt: return math(MathFunction::sqrt, n[0]);
    case BuiltinId::Log10: return math(MathFunction::log10, n[0]);
    case BuiltinId::Loge: return math(MathFunction::loge, n[0]);
    case BuiltinId::Round: return real_value(round_real(real_of(n[0]), real_of(n[1])));
    case BuiltinId::Int: {
        DecimalEntry e;
        decimal_of(n[0], e);
        dec_int(e);
        return long_value(dec_to_long(e));
    }
    case BuiltinId::Random: return long_value(random_between(whole_of(n[0]), whole_of(n[1])));
    case BuiltinId::Band: return long_value(whole_of(n[0]) & whole_of(n[1]));
    case BuiltinId::Bor: return long_value(whole_of(n[0]) | whole_of(n[1]));
    case BuiltinId::Bxor: return long_value(whole_of(n[0]) ^ whole_of(n[1]));
    case BuiltinId::Bshift: {
        uint32_t v = static_cast<uint32_t>(whole_of(n[0]));
        int32_t by = whole_of(n[1]);
        if (by >= 32 || by <= -32) return long_value(0);
        return long_value(static_cast<int32_t>(by >= 0 ? v << by : v >> -by));
    }
    case BuiltinId::Chr: {
        char c = static_cast<char>(whole_of(n[0]));
        push_copy(stack, &c, 1);
        return text_value();
    }
    case BuiltinId::Date:
        return long_value(date_build(whole_of(n[0]), whole_of(n[1]), whole_of(n[2]), kDefaultWindow,
                                     date_current_year()));
    case BuiltinId::Day: return long_value(day_of(whole_of(n[0])));
    case BuiltinId::Month: return long_value(month_of(whole_of(n[0])));
    case BuiltinId::Year: return long_value(year_of(whole_of(n[0])));
    case BuiltinId::Today: return long_value(today());
    case BuiltinId::Clock: return long_value(g_eval_system.clock ? g_eval_system.clock() : 0);
    case BuiltinId::Memory: return long_value(g_eval_system.memory ? g_eval_system.memory(whole_of(n[0])) : 0);
    case BuiltinId::Age: {
        int32_t base = given > 1 ? whole_of(n[1]) : -1;
        if (base == -1) base = today();
        char text[kAgeTextSize];
        size_t length = age_text(whole_of(n[0]), base, text);
        push_copy(stack, text, static_cast<uint32_t>(length));
        return text_value();
    }
    case BuiltinId::All:
        repeat_entry(peek(stack, 0), given > 1 ? whole_of(n[1]) : 255);
        return text_value();
    case BuiltinId::Left: align_entry(peek(stack, 0), Alignment::left, given > 1 ? whole_of(n[1]) : -1); return text_value();
    case BuiltinId::Right: align_entry(peek(stack, 0), Alignment::right, given > 1 ? whole_of(n[1]) : -1); return text_value();
    case BuiltinId::Center: align_entry(peek(stack, 0), Alignment::center, given > 1 ? whole_of(n[1]) : -1); return text_value();
    case BuiltinId::Clip: clip_entry(peek(stack, 0)); return text_value();
    case BuiltinId::Upper: upper_entry(peek(stack, 0)); return text_value();
    case BuiltinId::Lower: lower_entry(peek(stack, 0)); return text_value();
    case BuiltinId::Sub: sub_entry(peek(stack, 0), whole_of(n[1]), whole_of(n[2])); return text_value();
    case BuiltinId::Len: return long_value(static_cast<int32_t>(pop_length(stack)));
    case BuiltinId::Numeric: return long_value(pop_numeric(stack) ? 1 : 0);
    case BuiltinId::Val: return long_value(pop_first_byte(stack));
    case BuiltinId::Instring:
        return long_value(pop_instring(stack, given > 2 ? whole_of(n[2]) : 1, given > 3 ? whole_of(n[3]) : 1));
    case BuiltinId::Inlist: return long_value(pop_inlist(stack, given - 1));
    case BuiltinId::Match: return long_value(pop_match(stack, given > 2 ? whole_of(n[2]) : kMatchWild));
    case BuiltinId::Strpos: return long_value(pop_strpos(stack, given > 2 ? whole_of(n[2]) : 0));
    case BuiltinId::Quote: quote_top(stack, given > 1 ? whole_of(n[1]) : 0); return text_value();
    case BuiltinId::Unquote: unquote_top(stack); return text_value();
    case BuiltinId::Format: format_top_by_stack_picture(stack); return text_value();
    case BuiltinId::Deformat:
        if (given > 1) deformat_top_by_stack_picture(stack);
        else deformat_top(stack, nullptr);
        return text_value();
    case BuiltinId::Getini:
        if (g_eval_system.getini) {
            g_eval_system.getini(stack);
        } else {   // no INI files: the default
            release_entry(pop_slot(stack));
            release_entry(pop_slot(stack));
            rotate(stack, 1);
            release_entry(pop_slot(stack));
        }
        return text_value();
    case BuiltinId::Shortpath:
        if (g_eval_system.shortpath) g_eval_system.shortpath(stack);
        return text_value();
    case BuiltinId::Longpath:
        if (g_eval_system.longpath) g_eval_system.longpath(stack);
        return text_value();
    case BuiltinId::Path:
        push_slot(stack);
        if (g_eval_system.longpath) g_eval_system.longpath(stack);
        return text_value();
    default:
        return long_value(0);
    }
}

}  // namespace

}  // namespace t60
