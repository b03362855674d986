// symbols.h - bound names: the case-free symbol tree of each scope and the chain of
// scopes that BIND, UNBIND, PUSHBIND and POPBIND work on.
#pragma once
#include <cstddef>
#include <cstdint>

namespace t60 {

class Ufo;
struct ParseTree;
struct Builtin;
struct GroupLayout;

enum class SymbolKind : uint8_t { Variable, Procedure, Expression, Builtin };

// The value type of a symbol: what reading it gives.
enum ValueType : uint8_t { kValueInteger = 1, kValueReal = 2, kValueString = 4 };

// Names are at most this long (BIND cuts longer ones).
constexpr size_t kMaxNameLength = 99;
// A call takes at most this many arguments (the "any number" of CHOOSE and INLIST).
constexpr int kMaxArguments = 25;

// One binding. The name is held in the symbol (copied, NUL-terminated); what the symbol
// refers to is owned by it: the variable's clone, the parsed expression. A procedure's
// address and a built-in's descriptor are not owned.
struct Symbol {
    Symbol* left;
    Symbol* right;
    uint32_t priority;        // heap order of the tree (a treap): random, so that names
                              // bound in sorted order still give a shallow tree
    SymbolKind kind;
    uint8_t value_type;       // ValueType
    uint8_t busy;             // set while its expression is being evaluated
    uint8_t name_length;
    union {
        Ufo* variable;
        struct {
            void* address;
            int32_t argument_count;
        } procedure;
        ParseTree* expression;
        const Builtin* builtin;
    };
    char name[kMaxNameLength + 1];
};

// The value type of a bound variable from its type code: integer kinds (up to LONG,
// code 6) read as integers, the floating and decimal kinds (7 to 14) as reals, and text
// kinds as strings. String references (15, 31) and groups (16) are text kinds, so they
// read as strings although their codes lie among the numeric ones.
uint8_t variable_value_type(int type_code);

// The value type of a bound procedure from its return type code: 6 integer, 9 real,
// anything else string.
uint8_t procedure_value_type(int return_type);

// The name that BIND gives a text: leading blanks skipped, cut to 99 characters, ended
// after the leading label (a first letter, "_" or "?", then letters, digits, "_" and
// ":") and one optional type mark "#", "$" or a double quote. Writes it NUL-terminated
// to out and returns its length (0: the text holds no name).
size_t bind_name(const char* text, size_t length, char (&out)[kMaxNameLength + 1]);

// Names compare without regard to letter case (ASCII letters): negative, 0, positive.
int compare_names(const char* a, size_t a_length, const char* b, size_t b_length);

// The scopes of one thread. The current scope's table is searched first; a name not
// there is searched in the scope below, unless the current scope was opened with its
// outer scopes hidden (PUSHBIND(0)), and so on outwards. The outermost scope exists
// from the start and is never popped.
//
// Every change of what a name may resolve to (a binding made or removed, a scope
// opened or closed) takes a new generation number, unique in the process, so that a
// parsed tree can tell whether the symbols it looked up are still the ones it would
// find now, whichever thread's scopes it meets.
class BindContext {
public:
    BindContext();
    ~BindContext();
    BindContext(const BindContext&) = delete;
    BindContext& operator=(const BindContext&) = delete;

    // PUSHBIND: a new, empty current scope; outer_visible false hides the outer scopes
    // from it. False when no memory could be had: the bindings then go on into the
    // current scope, and the matching pop only counts the failed push off, so that
    // every later POPBIND still closes the scope its PUSHBIND opened.
    bool push(bool outer_visible);
    // POPBIND: releases every binding of the current scope and returns to the scope
    // below. False when no scope is open (nothing changes).
    bool pop();
    // Opened scopes above the outermost one.
    int depth() const { return depth_; }

    // BIND in the current scope, replacing a binding of the same name there (the
    // built-ins are entered first when nothing is visible). The name is taken as it is
    // (see bind_name). False when the name is empty or no memory could
    // be had; the object handed over (clone, tree) is then released.
    bool bind_variable(const char* name, size_t length, Ufo* clone, uint8_t value_type);
    // BIND(name, variable): binds the name to an object of the variable's own kind over
    // the same memory (the program keeps its object), so that every evaluation reads
    // the variable's current value.
    bool bind_variable_of(const char* name, size_t length, Ufo* program_object);
    // BIND(group): every named field of the group, and of its nested groups, under its
    // own name (as BIND gives names). False when the object is no group.
    bool bind_group(Ufo* group);
    bool bind_procedure(const char* name, size_t length, void* address, int32_t argument_count,
                        uint8_t value_type);

    bool bind_expression(const char* name, size_t length, ParseTree* tree, uint8_t value_type);

    // UNBIND: removes the first binding of the name that lookup finds. False when there
    // is none.
    bool unbind(const char* name, size_t length);
    // Removes every binding of the current scope.
    void unbind_all();

    // The first binding of the name by the lookup rule, or null.
    Symbol* lookup(const char* name, size_t length) const;

    // Enters the built-in functions into the current scope when no symbol at all is
    // visible from it (BIND and parsing do this first). False when no memory could be
    // had for all of them.
    bool ensure_builtins();

    uint32_t generation() const { return generation_; }

    // A binding removed while its expression is being evaluated (by a bound procedure
    // that the expression calls) is kept until the evaluation has ended, when the
    // evaluator calls collect().
    void collect();

private:
    struct Scope {
        Symbol* root;
        uint32_t count;
        bool outer_visible;
        Scope* outer;
    };

    Symbol* make_symbol(const char* name, size_t length, SymbolKind kind);
    bool insert(Symbol* symbol);
    void release_symbol(Symbol* symbol);
    void release_tree(Symbol* root);
    void changed();
    void bind_fields(char* base, const GroupLayout* layout, int depth);

    Scope outermost_;
    Scope* current_;
    int depth_ = 0;
    int unopened_ = 0;        // pushes that found no memory and are still to be popped
    Symbol* removed_busy_ = nullptr;   // linked through their right links
    uint32_t generation_;
    uint32_t random_;
};

}  // namespace t60
