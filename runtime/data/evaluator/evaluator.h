// evaluator.h - EVALUATOR: the expression evaluator of a thread, with its bind scopes.
#pragma once
#include <cstddef>
#include "data/evaluator/parse_tree.h"
#include "data/evaluator/symbols.h"

namespace t60 {

struct ValueStack;

// What every evaluator offers. Each thread has one, made on its first use by the
// factory (the built-in evaluator when no factory is installed) and released with the
// thread. The operations are quiet: they report what went wrong in an EvalStatus, and
// the export layer turns that into the thread's error state. Value results go on the
// thread's value stack.
class EVALUATOR {
public:
    // The scopes and bindings; null when the evaluator has none (error 1014).
    virtual BindContext* Context() = 0;
    // Parses text[0, length): with whole set all of it, otherwise as far as an
    // expression reaches (*used: the offset where it stopped). The tree belongs to the
    // caller (FreeParsed); null with the status set when the text does not parse.
    virtual ParseTree* Parse(const char* text, size_t length, bool whole, size_t* used, EvalStatus& status) = 0;
    // Stack effect +1: the tree's value; a null tree gives the empty string, and so does
    // a failed evaluation (with the status set).
    virtual void Evaluate(ParseTree* tree, EvalStatus& status) = 0;
    virtual void FreeParsed(ParseTree* tree) = 0;
    // Stack effect +1: the value of a text (parsed whole), or the empty string with the
    // status set. By default Parse, Evaluate and FreeParsed. (Inline, like the whole
    // interface, so that a replacement built outside the library needs nothing of it.)
    virtual void EvaluateText(const char* text, size_t length, EvalStatus& status) {
        ParseTree* tree = Parse(text, length, true, nullptr, status);
        EvalStatus evaluated;
        Evaluate(tree, tree ? status : evaluated);
        if (tree) FreeParsed(tree);
    }
    // Writes the tree as SQL text, a filter or (order set) an ORDER BY item, into out
    // (size bytes, NUL-terminated, cut when longer). False when the tree has no SQL
    // form or its text does not fit the 32,000-byte buffer: out then holds
    // "<<<Evaluation Error>>>".
    virtual bool PrintSQL(const ParseTree* tree, bool order, char* out, size_t size) = 0;
    // Frees the evaluator and everything it holds.
    virtual void Release() = 0;

    // The calling thread's evaluator, made on first use (Windows build). Null when an
    // installed factory gives none; a thread without runtime data, or no memory for the
    // built-in evaluator, is a fatal internal fault.
    static EVALUATOR* CURRENT();
    // A replacement: when set, CURRENT makes each thread's evaluator with it.
    static EVALUATOR* (*factory)();

protected:
    ~EVALUATOR() = default;
};

// The built-in evaluator, working on the given value stack (the thread's own). Null
// when no memory could be had.
EVALUATOR* make_builtin_evaluator(ValueStack* stack);

}  // namespace t60
