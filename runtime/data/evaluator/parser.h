// parser.h - the lexer and the ten-level grammar of the evaluator's expressions.
#pragma once
#include <cstddef>
#include <cstdint>
#include "data/evaluator/parse_tree.h"

namespace t60 {

class BindContext;

// Limits that keep any text from ending the program. Nesting (parentheses, calls,
// subscripts and the operators between them) is limited by the parser's own depth of
// recursion; the tree's height bounds the evaluator's recursion; pending bounds the
// value-stack entries an evaluation holds at once, so that the 32-entry stack has room
// for them and for what the program had pushed before. Both recursions stay within a
// started thread's 20000-byte stack (the tests measure it).
constexpr int kMaxParseDepth = 48;
constexpr int kMaxHeight = 32;
constexpr int kMaxPending = 28;
// A numeric literal longer than this is refused rather than converted.
constexpr size_t kMaxNumberLength = 400;
// The longest text an evaluation makes (by "&", ALL, LEFT, RIGHT or CENTER): a typed
// ALL('x', 2000000000) fails (1010) instead of taking the process's memory and time.
// Longer variables are read as they are.
constexpr uint32_t kMaxTextLength = 1u << 20;

// Parses text[0, length) into the tree (its arena must be empty). With whole set the
// expression must take the whole text; otherwise it ends before the first token that
// cannot continue it, and *used receives that token's offset. Names are resolved in
// the context, whose built-ins are entered first when nothing is visible. Returns the
// root, or null with the status set; on failure the arena may hold partial nodes.
Node* parse_expression(BindContext& context, ParseTree& tree, const char* text, size_t length, bool whole,
                       size_t* used, EvalStatus& status);

}  // namespace t60
