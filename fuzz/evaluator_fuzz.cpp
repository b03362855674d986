// evaluator_fuzz.cpp - any text through the evaluator: both parses, EVALUATE, the
// evaluation of a parsed tree and SQL printing. Nothing may crash, read outside the
// text (handed over in a heap block of its exact size), leave the stack unbalanced
// (exactly one value more after each evaluation) or report a position outside the
// text.
//
// Input: byte 0 the number of values pushed before the evaluations (0-15, so that the
// room left on the value stack varies); the rest is the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/evaluator/evaluator.h"
#include "values/decimal/decimal_stack.h"
#include "values/stack/value_stack.h"
#include "values/typed_variables/typed_variables.h"

using namespace t60;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

ValueStack g_stack;
DecimalStack g_decimals;

// Variables of several kinds, a bound expression and a procedure, under names the
// corpus uses.
int32_t g_count = 7;
double g_rate = 2.5;
char g_name[10] = {'S', 'm', 'i', 't', 'h', ' ', ' ', ' ', ' ', ' '};
unsigned char g_amount[4] = {0x00, 0x12, 0x34, 0x50};
int32_t g_list[3] = {1, 2, 3};

// TWICE(x): pops its argument, doubles it.
int32_t twice() { return 2 * pop_long(g_stack); }

void bind(BindContext& context, const char* name, Ufo* object) {
    context.bind_variable_of(name, std::strlen(name), object);
    release_ufo(object);
}

void bind_all(EVALUATOR& evaluator) {
    BindContext& context = *evaluator.Context();
    bind(context, "Count", make_ufo(kTypeLong, &g_count, 4, 0, 0));
    bind(context, "Rate", make_ufo(kTypeReal, &g_rate, 8, 0, 0));
    bind(context, "Cus:Name", make_ufo(kTypeString, g_name, sizeof g_name, 0, 0));
    bind(context, "Amount", make_ufo(kTypeDecimal, g_amount, 4, 2, 0));
    bind(context, "List", make_array_ufo(make_ufo(kTypeLong, g_list, 4, 0, 0), 3, 0));
    context.bind_procedure("Twice", 5, reinterpret_cast<void*>(twice), 1, kValueInteger);
    EvalStatus status;
    const char text[] = "Count * Rate + LEN(Cus:Name)";
    if (ParseTree* tree = evaluator.Parse(text, sizeof text - 1, true, nullptr, status)) {
        context.bind_expression("Total", 5, tree, kValueReal);
    }
}

void check_position(const EvalStatus& status, size_t length) {
    if (status.code) check(status.code == 1010 && status.position >= 0 && static_cast<size_t>(status.position) <= length);
}

// Evaluates the tree: one value more on the stack, then gone again.
void evaluate(EVALUATOR& evaluator, ParseTree* tree, size_t length) {
    uint32_t before = g_stack.depth;
    EvalStatus status;
    evaluator.Evaluate(tree, status);
    check(g_stack.depth == before + 1);
    check_position(status, length);
    release_entry(pop_slot(g_stack));
}

void print(EVALUATOR& evaluator, ParseTree* tree, bool order) {
    char out[64];
    std::memset(out, 'x', sizeof out);
    evaluator.PrintSQL(tree, order, out, sizeof out);
    check(std::memchr(out, 0, sizeof out) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    init_value_stack(g_stack, nullptr);
    g_decimals.init(nullptr);
    g_ufo_platform = {};
    g_ufo_platform.values = []() -> ValueStack& { return g_stack; };
    g_ufo_platform.decimals = []() -> DecimalStack& { return g_decimals; };
    g_ufo_platform.runtime_error = [](int, const char*) { std::abort(); };
    EVALUATOR* evaluator = make_builtin_evaluator(&g_stack);
    check(evaluator != nullptr);
    bind_all(*evaluator);

    const size_t length = size - 1;
    char* text = static_cast<char*>(std::malloc(length ? length : 1));
    std::memcpy(text, data + 1, length);
    uint32_t pushed = data[0] & 15;
    for (uint32_t i = 0; i < pushed; ++i) push_long(g_stack, static_cast<int32_t>(i));

    uint32_t before = g_stack.depth;
    EvalStatus status;
    evaluator->EvaluateText(text, length, status);
    check(g_stack.depth == before + 1);
    check_position(status, length);
    release_entry(pop_slot(g_stack));

    ParseTree* whole = evaluator->Parse(text, length, true, nullptr, status);
    check(whole != nullptr || status.code == 1010);
    check_position(status, length);
    if (whole) {
        evaluate(*evaluator, whole, length);
        print(*evaluator, whole, false);
        print(*evaluator, whole, true);
        evaluator->FreeParsed(whole);
    }

    size_t used = length + 1;
    ParseTree* prefix = evaluator->Parse(text, length, false, &used, status);
    check(used <= length);
    check_position(status, length);
    if (prefix) {
        evaluate(*evaluator, prefix, length);
        evaluator->FreeParsed(prefix);
    }

    check(g_stack.depth == pushed);
    check(g_decimals.depth == 0);
    clear_value_stack(g_stack);
    evaluator->Release();
    std::free(text);
    return 0;
}
