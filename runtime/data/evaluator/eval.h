// eval.h - evaluation of parse trees on the value stack.
#pragma once
#include <cstdint>
#include "data/evaluator/parse_tree.h"

namespace t60 {

class BindContext;
struct Builtin;
struct ValueStack;

// Evaluates trees against the bindings of one context, on one value stack (the
// thread's own). Numbers are computed as LONG and REAL values; texts live on the stack,
// as compiled code holds them. Integer arithmetic wraps at 32 bits; division and
// modulus by zero give 0 (the decimal rule), and the lowest LONG divided by -1 is
// itself. An evaluation may call into itself (a bound variable whose value is a
// computed expression): the depth is counted across such calls.
class Machine {
public:
    Machine(BindContext& context, ValueStack& stack) : context_(context), stack_(stack) {}

    // Stack effect +1: the tree's value (an empty tree gives the empty string). On
    // failure the stack is cut back to where it was and the empty string pushed, and
    // the status gives 1010 with the position.
    void run(const ParseTree& tree, EvalStatus& status);

    struct Value;

private:
    Value eval(const Node* node);
    Value chain(const Node* node);
    Value variable(const Node* node);
    Value expression(const Node* node);
    Value procedure(const Node* node);
    Value builtin(const Node* node);
    Value call_builtin(const Node* node, const Builtin& b);
    Value choose(const Node* node);
    Value inrange(const Node* node);
    Value null_test(const Node* node);
    Value apply(uint8_t join, Value& left, Value& right);

    void number(Value& v);
    void text(Value& v);
    bool truth(Value& v);
    int32_t whole(Value& v);
    double real(Value& v);

    bool fail(const Node* node);
    bool room(const Node* node, uint32_t entries);

    BindContext& context_;
    ValueStack& stack_;
    int depth_ = 0;
    bool failed_ = false;
    int32_t error_position_ = 0;
    int32_t join_position_ = 0;   // the operand being joined by apply()
};

}  // namespace t60
