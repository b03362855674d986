// parse_tree.h - the parse tree of an expression: nodes in an arena that also holds a
// copy of the expression's text.
#pragma once
#include <cstddef>
#include <cstdint>

namespace t60 {

struct Symbol;

// Result classes of a node, as the SQL printer and CHOOSE see them.
enum ResultClass : uint8_t { kClassTruth = 0, kClassNumber = 2, kClassString = 4 };

// Binary operators; the grammar level of each is in operator_level().
enum class BinaryOp : uint8_t {
    Or, Xor, And,
    Eq, Ne, Lt, Le, Gt, Ge,
    Concat,
    Add, Sub, Mul, Div, Mod,
    Pow,
};

// Grammar levels, loosest first: 1 OR XOR, 2 AND, 3 prefix NOT, 4 comparisons, 5 "&",
// 6 "+" "-", 7 "*" "/" "%", 8 "^", 9 prefix sign, 10 primaries.
int operator_level(BinaryOp op);

enum class NodeOp : uint8_t {
    Long,         // literal: value.l
    Real,         // literal: value.r
    Text,         // literal string or picture: value.s
    Chain,        // operands value.list (first ... next), each after the first joined by
                  // its own join operator; all joins of a chain are of one level
    Not,          // truth of value.list.first, negated
    Number,       // prefix sign: value.list.first as a number, negated when negate is set
    Variable,     // bound variable value.ref, subscripts in value.ref.arguments
    Expression,   // bound expression value.ref
    Procedure,    // call of a bound procedure value.ref with value.ref.arguments
    Builtin,      // call of a built-in function value.ref with value.ref.arguments
    RawSql,       // SQL(...) taken as it is: value.s
};

// A subscript argument that ends a slice ([first:last]) has the join kSliceEnd.
constexpr uint8_t kSliceEnd = 0xFF;

// One node. Every node carries its token's offset in the text, its result class, the
// depth of evaluation below it (height, counting itself) and the value-stack entries
// its evaluation may hold at once (pending, its own result included), both checked
// against the limits when the tree is built.
struct Node {
    NodeOp op;
    uint8_t result;        // ResultClass
    uint8_t join;          // BinaryOp joining this operand to the one before it, or
                           // kSliceEnd for the last of a slice's subscripts
    uint8_t negate;        // Number: the sign flips an odd number of times
    uint8_t height;
    uint8_t pending;
    uint8_t count;         // operands of a chain, arguments of a call, subscripts
    int32_t position;
    Node* next;            // the next operand, argument or subscript of a list
    union {
        int32_t l;
        double r;
        struct {
            const char* text;
            uint32_t length;
        } s;
        struct {
            Node* first;
        } list;
        struct {
            const char* name;    // in the tree's copy of the text
            uint8_t length;
            Symbol* symbol;      // what the name resolved to when generation was current
            uint32_t generation;
            Node* arguments;
        } ref;
    } value;
};

// The memory of a tree: chunks of at least kChunkSize bytes, the first of which is
// kept across reset() (the evaluator parses every EVALUATE into one it keeps).
class Arena {
public:
    static constexpr size_t kChunkSize = 2048;
    Arena() = default;
    ~Arena() { clear(); }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // size bytes aligned for any node, or null when no memory could be had.
    void* take(size_t size);
    // Forgets everything taken; the first chunk is kept for reuse.
    void reset();
    // Frees every chunk.
    void clear();

private:
    struct Chunk {
        Chunk* next;
        size_t size;
        size_t used;
    };
    Chunk* first_ = nullptr;
    Chunk* current_ = nullptr;
};

// A parsed expression. The text is the tree's own copy: node texts point into it.
struct ParseTree {
    Node* root = nullptr;
    const char* text = nullptr;
    uint32_t length = 0;
    Arena arena;
};

// The outcome of parsing or evaluating: 0, or 1010 with the offset (0-based, within
// the text; the text's length for its end) of the token where it stopped.
struct EvalStatus {
    int code = 0;
    int32_t position = 0;
};

// A tree of its own (for ParseCString and BIND of an expression), or null when no
// memory could be had; and its release (null is allowed).
ParseTree* new_parse_tree();
void free_parse_tree(ParseTree* tree);

}  // namespace t60
