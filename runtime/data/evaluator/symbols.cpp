// symbols.cpp - the symbol trees of the bind scopes: a treap per scope, ordered by name
// without regard to letter case.
#include "data/evaluator/symbols.h"
#include <atomic>
#include <cstring>
#include "data/evaluator/builtins.h"
#include "data/evaluator/parse_tree.h"
#include "kernel/allocator.h"
#include "values/typed_variables/typed_variables.h"

namespace t60 {

namespace {

// Generation numbers are drawn from one counter for the whole process, so that no two
// states of any two threads' scopes share a number.
std::atomic<uint32_t> g_generations{1};

// fetch_add returns the old value, so the first call gives 2. Relaxed order is enough because only
// uniqueness is needed.
uint32_t next_generation() { return g_generations.fetch_add(1, std::memory_order_relaxed) + 1; }

// Upper-cases ASCII letters only and leaves other bytes as they are, so names compare without
// regard to ASCII letter case.
inline unsigned char fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

inline bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Lifts the left child into root's place, keeping in-order order; because root is a reference, the
// caller's link now holds the new subtree root.
void rotate_right(Symbol*& root) {
    Symbol* l = root->left;
    root->left = l->right;
    l->right = root;
    root = l;
}

void rotate_left(Symbol*& root) {
    Symbol* r = root->right;
    root->right = r->left;
    r->left = root;
    root = r;
}

// The link that holds the symbol of that name in the tree, or the null link where it
// would go.
Symbol** find_link(Symbol** link, const char* name, size_t length) {
    // Binary search by compare_names. It returns either the link that holds the match or the null
    // link where the name would be inserted.
    while (*link) {
        int order = compare_names(name, length, (*link)->name, (*link)->name_length);
        if (order == 0) break;
        link = order < 0 ? &(*link)->left : &(*link)->right;
    }
    return link;
}

}  // namespace

// Reference and group codes read as strings. Codes up to kTypeLong are integers, codes above that
// through 17 are reals, and the rest are strings.
uint8_t variable_value_type(int type_code) {
    switch (type_code) {
    case kTypeRef: case kTypeGroup: case kTypeRef2:
        return kValueString;
    default:
        break;
    }
    if (type_code <= kTypeLong) return kValueInteger;
    if (type_code <= 17) return kValueReal;
    return kValueString;
}

uint8_t procedure_value_type(int return_type) {
    if (return_type == kTypeLong) return kValueInteger;
    if (return_type == kTypeReal) return kValueReal;
    return kValueString;
}

// Skips leading blanks and tabs. The name must start with a letter, '_' or '?', continues with
// letters, digits, '_' or ':', and may end with one type mark if room remains. For example, "
// Cus:Name$ x" gives "Cus:Name$" with length 9. Any other first character gives 0 and an empty
// out.
size_t bind_name(const char* text, size_t length, char (&out)[kMaxNameLength + 1]) {
    size_t i = 0;
    if (!text) length = 0;
    while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t n = 0;
    if (i < length) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (is_letter(c) || c == '_' || c == '?') {
            out[n++] = text[i++];
            while (i < length && n < kMaxNameLength) {
                c = static_cast<unsigned char>(text[i]);
                if (!(is_letter(c) || is_digit(c) || c == '_' || c == ':')) break;
                out[n++] = text[i++];
            }
            if (i < length && n < kMaxNameLength && (text[i] == '#' || text[i] == '$' || text[i] == '"'))
                out[n++] = text[i];
        }
    }
    out[n] = 0;
    return n;
}

// Compares folded bytes; when one name is a prefix of the other, the shorter sorts first, so "abc"
// against "ABCD" gives -1.
int compare_names(const char* a, size_t a_length, const char* b, size_t b_length) {
    size_t n = a_length < b_length ? a_length : b_length;
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = fold(static_cast<unsigned char>(a[i]));
        unsigned char y = fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a_length < b_length ? -1 : (a_length > b_length ? 1 : 0);
}

// The outermost scope lives inside the object, is outer-visible and has no outer scope. Setting
// the low bit keeps the xorshift state from being zero, since zero would stay zero for ever.
BindContext::BindContext()
    : outermost_{nullptr, 0, true, nullptr},
      current_(&outermost_),
      generation_(next_generation()),
      random_(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)) | 1u) {}

// unopened_ is cleared first so that pop() removes real scopes instead of consuming failed pushes.
// Then the outermost scope's symbols are freed, and finally the symbols that were deferred while
// busy.
BindContext::~BindContext() {
    unopened_ = 0;
    while (pop()) {
    }
    unbind_all();
    collect();
}

// Any edit gives the context a number that differs from every earlier one in the process.
void BindContext::changed() { generation_ = next_generation(); }

// A failed allocation is counted in unopened_, so the matching pop() returns true without removing
// a scope that was pushed successfully.
bool BindContext::push(bool outer_visible) {
    auto* scope = static_cast<Scope*>(allocate(sizeof(Scope)));
    if (!scope) {
        ++unopened_;
        return false;
    }
    *scope = Scope{nullptr, 0, outer_visible, current_};
    current_ = scope;
    ++depth_;
    changed();
    return true;
}

// Returns false only at the outermost scope when no failed pushes are pending.
bool BindContext::pop() {
    if (unopened_ > 0) {
        --unopened_;
        return true;
    }
    if (current_ == &outermost_) return false;
    Scope* scope = current_;
    release_tree(scope->root);
    current_ = scope->outer;
    release(scope);
    --depth_;
    changed();
    return true;
}

// Rejects empty names and names over kMaxNameLength; the stored length is a uint8_t, and the name
// is copied with a terminator.
Symbol* BindContext::make_symbol(const char* name, size_t length, SymbolKind kind) {
    if (length == 0 || length > kMaxNameLength) return nullptr;
    auto* symbol = static_cast<Symbol*>(allocate(sizeof(Symbol)));
    if (!symbol) return nullptr;
    std::memset(symbol, 0, sizeof *symbol);
    // xorshift: the priorities only have to look random to the order of the names.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    symbol->priority = random_;
    symbol->kind = kind;
    symbol->name_length = static_cast<uint8_t>(length);
    std::memcpy(symbol->name, name, length);
    symbol->name[length] = 0;
    return symbol;
}

// Inserts by name and restores the heap order on the way back up; a symbol of the same
// name is replaced in place (it keeps its position and priority).
bool BindContext::insert(Symbol* symbol) {
    // Inserts into the current scope only. Up to 64 links on the path are recorded for the
    // rotations that follow.
    Scope& scope = *current_;
    Symbol** path[64];
    int steps = 0;
    Symbol** link = &scope.root;
    while (*link) {
        int order = compare_names(symbol->name, symbol->name_length, (*link)->name, (*link)->name_length);
        if (order == 0) {
            Symbol* old = *link;
            symbol->left = old->left;
            symbol->right = old->right;
            symbol->priority = old->priority;
            *link = symbol;
            release_symbol(old);
            changed();
            return true;
        }
        // Links below depth 64 are not recorded, so a new symbol that deep is never rotated.
        if (steps < 64) path[steps++] = link;
        link = order < 0 ? &(*link)->left : &(*link)->right;
    }
    *link = symbol;
    ++scope.count;
    // Rotate the new symbol up while its priority is above its parent's. Deeper than the
    // path kept (which random priorities make all but impossible) it simply stays put.
    Symbol** child = link;
    // Keeps the tree a max-heap by priority: the child rises while its priority is larger than its
    // parent's. After a rotation the parent's link holds the child, so the walk continues from
    // there.
    while (steps > 0) {
        Symbol** parent = path[--steps];
        if ((*parent)->priority >= (*child)->priority) break;
        if ((*parent)->left == *child) rotate_right(*parent);
        else rotate_left(*parent);
        child = parent;
    }
    changed();
    return true;
}

// Takes ownership of clone and releases it on failure. ensure_builtins runs first because
// inserting the symbol would make the scope non-empty, and the built-ins would then never be
// entered.
bool BindContext::bind_variable(const char* name, size_t length, Ufo* clone, uint8_t value_type) {
    ensure_builtins();
    Symbol* symbol = clone ? make_symbol(name, length, SymbolKind::Variable) : nullptr;
    if (!symbol) {
        release_ufo(clone);
        return false;
    }
    symbol->variable = clone;
    symbol->value_type = value_type;
    return insert(symbol);
}

// Binds a clone made by AClone(1), with the value type taken from the clone's type code.
bool BindContext::bind_variable_of(const char* name, size_t length, Ufo* program_object) {
    if (!program_object || length == 0) return false;
    Ufo* clone = program_object->AClone(1);
    return clone && bind_variable(name, length, clone, variable_value_type(clone->Type()));
}

bool BindContext::bind_group(Ufo* group) {
    const GroupLayout* layout = group ? group_descriptor_of(group) : nullptr;
    if (!layout) return false;
    bind_fields(static_cast<char*>(group->Address()), layout, 0);
    return true;
}

// Nested groups a program declares are few levels deep; the limit only keeps a
// descriptor that refers to itself from recursing without end.
void BindContext::bind_fields(char* base, const GroupLayout* layout, int depth) {
    // Fields whose names give nothing are not bound, but their nested groups are still walked.
    // Arrays of groups (elements > 1) are not descended.
    if (!layout || depth > 16) return;
    for (uint32_t i = 0; i < layout->field_count; ++i) {
        const FieldLayout& field = layout->fields[i];
        char name[kMaxNameLength + 1];
        size_t length = field.name ? bind_name(field.name, std::strlen(field.name), name) : 0;
        if (length) {
            if (Ufo* object = group_field_ufo(base, layout, static_cast<int>(i))) {
                bind_variable(name, length, object, variable_value_type(object->Type()));
            }
        }
        if (field.type == kTypeGroup && field.elements <= 1) bind_fields(base + field.offset, field.group, depth + 1);
    }
}

bool BindContext::bind_procedure(const char* name, size_t length, void* address, int32_t argument_count,
                                 uint8_t value_type) {
    ensure_builtins();
    Symbol* symbol = make_symbol(name, length, SymbolKind::Procedure);
    if (!symbol) return false;
    symbol->procedure.address = address;
    symbol->procedure.argument_count = argument_count;
    symbol->value_type = value_type;
    return insert(symbol);
}

bool BindContext::bind_expression(const char* name, size_t length, ParseTree* tree, uint8_t value_type) {
    ensure_builtins();
    Symbol* symbol = tree ? make_symbol(name, length, SymbolKind::Expression) : nullptr;
    if (!symbol) {
        free_parse_tree(tree);
        return false;
    }
    symbol->expression = tree;
    symbol->value_type = value_type;
    return insert(symbol);
}

// If any visible scope holds a symbol, the built-ins are taken as already present. Otherwise each
// built-in goes into the current scope. An allocation failure stops the loop part way and keeps
// the ones already inserted.
bool BindContext::ensure_builtins() {
    for (const Scope* scope = current_; scope; scope = scope->outer) {
        if (scope->count) return true;
        if (!scope->outer_visible) break;
    }
    for (size_t i = 0; i < kBuiltinCount; ++i) {
        const Builtin& builtin = kBuiltins[i];
        Symbol* symbol = make_symbol(builtin.name, std::strlen(builtin.name), SymbolKind::Builtin);
        if (!symbol) return false;
        symbol->builtin = &builtin;
        symbol->value_type = builtin.value_type;
        insert(symbol);
    }
    return true;
}

// Removes only the innermost visible match, so an outer symbol of the same name becomes visible
// again. The child with the higher priority rises to keep the heap order, and link follows the
// symbol down.
bool BindContext::unbind(const char* name, size_t length) {
    for (Scope* scope = current_; scope; scope = scope->outer) {
        Symbol** link = find_link(&scope->root, name, length);
        if (*link) {
            // Rotate the symbol down until it has at most one child, then splice it out.
            while ((*link)->left && (*link)->right) {
                if ((*link)->left->priority > (*link)->right->priority) {
                    rotate_right(*link);
                    link = &(*link)->right;
                } else {
                    rotate_left(*link);
                    link = &(*link)->left;
                }
            }
            Symbol* symbol = *link;
            *link = symbol->left ? symbol->left : symbol->right;
            --scope->count;
            release_symbol(symbol);
            changed();
            return true;
        }
        if (!scope->outer_visible) break;
    }
    return false;
}

// Clears the current scope only; outer scopes keep their symbols.
void BindContext::unbind_all() {
    release_tree(current_->root);
    current_->root = nullptr;
    current_->count = 0;
    changed();
}

// Searches the innermost scope first and stops after a scope that does not see outward. The
// const_cast is needed only because find_link takes a writable link; lookup writes nothing.
Symbol* BindContext::lookup(const char* name, size_t length) const {
    for (const Scope* scope = current_; scope; scope = scope->outer) {
        Symbol* const* link = find_link(const_cast<Symbol**>(&scope->root), name, length);
        if (*link) return *link;
        if (!scope->outer_visible) break;
    }
    return nullptr;
}

// Deferred symbols are chained through right. busy is cleared so that release_symbol frees each
// one.
void BindContext::collect() {
    while (Symbol* symbol = removed_busy_) {
        removed_busy_ = symbol->right;
        symbol->busy = 0;
        release_symbol(symbol);
    }
}

// A busy symbol is parked on removed_busy_ until collect(). Otherwise the variable clone or parse
// tree the symbol owns is released before the symbol itself.
void BindContext::release_symbol(Symbol* symbol) {
    if (symbol->busy) {
        symbol->left = nullptr;
        symbol->right = removed_busy_;
        removed_busy_ = symbol;
        return;
    }
    if (symbol->kind == SymbolKind::Variable) {
        release_ufo(symbol->variable);
    } else if (symbol->kind == SymbolKind::Expression) {
        free_parse_tree(symbol->expression);
    }
    release(symbol);
}

// Iterative, so that no tree shape can exhaust the thread's stack: rotating the left
// child up until there is none turns the tree into a list along the right links.
void BindContext::release_tree(Symbol* root) {
    // The symbol freed first is always the leftmost one, so symbols are freed in name order. For
    // example, B with left child A is rotated to A over B; A is freed, then B.
    while (root) {
        if (root->left) {
            rotate_right(root);
            continue;
        }
        Symbol* next = root->right;
        release_symbol(root);
        root = next;
    }
}

}  // namespace t60
