// sql.h - filter and order expressions written as SQL text, for SQL file drivers.
#pragma once
#include <cstddef>
#include "data/evaluator/parse_tree.h"

namespace t60 {

class BindContext;

// The text is built in a buffer of this many bytes; longer text fails.
constexpr size_t kSqlBufferSize = 32000;
// What a failed print leaves in the output.
constexpr const char kSqlError[] = "<<<Evaluation Error>>>";

// Writes the tree (names resolved in the context) as SQL into out (size bytes,
// NUL-terminated, cut when longer): a filter, or with order set one ORDER BY item (a
// leading "-" gives "DESC"). The spellings:
//   - a bound variable: its name without its prefix ("PRE:" parts) and type mark;
//   - a number as written, a string in single quotes (quotes doubled);
//   - AND, OR, XOR, NOT; "=", "<>", "<", "<=", ">", ">="; "+", "-", "*", "/", "%";
//     "&" as "||"; a comparison with the empty string as IS NULL / IS NOT NULL;
//   - a bound expression: its own text's SQL, in parentheses; SQL(...): its text;
//   - UPPER(x), LOWER(x); NULL(x) as x IS NULL; as a condition INSTRING(s, x ...) as
//     x LIKE '%s%', SUB(x, 1, n) = s (n the length of s) as x LIKE 's%', MATCH(x, p)
//     with "*" and "?" as x LIKE with "%" and "_", MATCH(x, p, soundex) as
//     SOUNDEX(x) = SOUNDEX(p) (a no-case mode compares UPPER of both);
//   - a value used as a condition: x <> 0, or x <> '' for a text.
// Anything else (the power operator, procedures, the other built-ins, texts with "%" or
// "_" in a LIKE pattern, a null tree) has no SQL form: false, and out holds
// "<<<Evaluation Error>>>".
bool print_sql(const BindContext& context, const ParseTree* tree, bool order, char* out, size_t size);

}  // namespace t60
