// evaluator.cpp - the built-in evaluator.
#include "data/evaluator/evaluator.h"
#include "data/evaluator/eval.h"
#include "data/evaluator/parser.h"
#include "data/evaluator/sql.h"
#include "kernel/allocator.h"
#include "values/stack/value_stack.h"

namespace t60 {

EVALUATOR* (*EVALUATOR::factory)() = nullptr;

namespace {

class BuiltinEvaluator final : public EVALUATOR {
public:
    explicit BuiltinEvaluator(ValueStack* stack) : stack_(*stack), machine_(context_, stack_) {}

    BindContext* Context() override { return &context_; }

    ParseTree* Parse(const char* text, size_t length, bool whole, size_t* used, EvalStatus& status) override {
        ParseTree* tree = new_parse_tree();
        if (!tree) {
            status = EvalStatus{1010, 0};
            if (used) *used = 0;
            return nullptr;
        }
        if (!parse_expression(context_, *tree, text, length, whole, used, status)) {
            free_parse_tree(tree);
            return nullptr;
        }
        return tree;
    }

    void Evaluate(ParseTree* tree, EvalStatus& status) override {
        if (!tree) {
            status = EvalStatus{};
            push_slot(stack_);
            return;
        }
        machine_.run(*tree, status);
    }

    void FreeParsed(ParseTree* tree) override { free_parse_tree(tree); }

    // Every EVALUATE is parsed into the one tree the evaluator keeps, so that its text
    // costs no allocation once the tree's arena is big enough. An EVALUATE made while
    // that tree is in use (by a bound procedure) takes a tree of its own.
    void EvaluateText(const char* text, size_t length, EvalStatus& status) override {
        if (scratch_busy_) return EVALUATOR::EvaluateText(text, length, status);
        scratch_busy_ = true;
        scratch_.arena.reset();
        if (parse_expression(context_, scratch_, text, length, true, nullptr, status)) {
            machine_.run(scratch_, status);
        } else {
            push_slot(stack_);
        }
        scratch_.root = nullptr;
        scratch_busy_ = false;
    }

    bool PrintSQL(const ParseTree* tree, bool order, char* out, size_t size) override {
        return print_sql(context_, tree, order, out, size);
    }

    void Release() override {
        this->~BuiltinEvaluator();
        release(this);
    }

private:
    ~BuiltinEvaluator() = default;
    ValueStack& stack_;
    BindContext context_;
    Machine machine_;
    ParseTree scratch_;
    bool scratch_busy_ = false;
};

}  // namespace

EVALUATOR* make_builtin_evaluator(ValueStack* stack) { return create<BuiltinEvaluator>(stack); }

}  // namespace t60
