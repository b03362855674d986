// evaluator.cpp - the built-in evaluator.
#include "data/evaluator/evaluator.h"
#include "kernel/allocator.h"

namespace t60 {

EVALUATOR* (*EVALUATOR::factory)() = nullptr;

namespace {

class BuiltinEvaluator final : public EVALUATOR {
public:
    explicit BuiltinEvaluator(void (*release_object)(Ufo*)) : context_(release_object) {}
    BindContext* Context() override { return &context_; }
    void Release() override {
        this->~BuiltinEvaluator();
        release(this);
    }

private:
    ~BuiltinEvaluator() = default;
    BindContext context_;
};

}  // namespace

EVALUATOR* make_builtin_evaluator(ValueStack* stack, void (*release_object)(Ufo*)) {
    return create<BuiltinEvaluator>(release_object);
}

}  // namespace t60
