// environment_file.cpp - the program's environment file: parsing and the settings.
#include "values/strings/environment_file.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

namespace t60 {

namespace {

// Only the ASCII letters a-z are folded, and every other byte (including those above 127) passes
// unchanged, so keys match regardless of case only in their ASCII letters.
char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The newline is not listed because lines are already split on it; the carriage return is listed
// so that lines of a CRLF file trim like any other.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::size_t EnvironmentSettings::KeyHash::operator()(std::string_view key) const {
    // These are the FNV-1a offset basis and prime, run over the upper-cased bytes, so two keys
    // that differ only in case hash alike, as KeyEqual requires.
    std::size_t hash = 2166136261u;
    for (char c : key) hash = (hash ^ static_cast<unsigned char>(upper_ascii(c))) * 16777619u;
    return hash;
}

bool EnvironmentSettings::KeyEqual::operator()(std::string_view a, std::string_view b) const {
    // This must fold exactly as KeyHash does, or keys found equal here could land in different
    // buckets.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
    return true;
}

std::vector<std::pair<std::string, std::string>> parse_environment_text(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> entries;
    // Where each key stands in entries, so that a repeated key is found at once: a
    // file of many message keys is read in time linear in its size.
    std::unordered_map<std::string, std::size_t> positions;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // On the last line, with no newline, find gives npos: substr takes the rest, and the whole
        // text is removed so the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = trimmed(line);
        // The comment test comes after trimming, so an indented ";" or "#" also marks a comment.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        // The first "=" splits the line, so the value may hold more: "TSLX = a=b" gives key TSLX
        // and value "a=b".
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string key(trimmed(line.substr(0, eq)));
        for (char& c : key) c = upper_ascii(c);
        // The key is upper-cased before the test, so "tslFoo" passes; "TSL" alone is accepted too.
        if (key.size() < 3 || key.compare(0, 3, "TSL") != 0) continue;
        std::string value(trimmed(line.substr(eq + 1)));
        // A repeated key keeps its first position, and only the value is overwritten, so entries
        // stay in the order of first appearance.
        auto [at, added] = positions.try_emplace(key, entries.size());
        if (added) entries.emplace_back(std::move(key), std::move(value));
        else entries[at->second].second = std::move(value);
    }
    return entries;
}

std::string environment_path_for(std::string_view path) {
    // The extension is looked for only after the last separator: for "C:\dir.v2\prog" the dot lies
    // before the name, so ".ENV" is appended to the whole path; "prog.exe" gives "prog.ENV".
    std::size_t name = path.find_last_of("\\/:");
    name = name == std::string_view::npos ? 0 : name + 1;
    std::size_t dot = path.rfind('.');
    std::string result(path.substr(0, dot != std::string_view::npos && dot >= name ? dot : path.size()));
    result += ".ENV";
    return result;
}

struct EnvironmentSettings::Node {
    Node* next;
    char* key;  // upper-cased
    char* value;
};

EnvironmentSettings::~EnvironmentSettings() {
    while (Node* node = head_) {
        head_ = node->next;
        std::free(node->key);
        std::free(node->value);
        delete node;
    }
}

void EnvironmentSettings::set(std::string_view key, std::string_view value) {
    char* k = static_cast<char*>(std::malloc(key.size() + 1));
    char* v = static_cast<char*>(std::malloc(value.size() + 1));
    // Both copies are allocated before the node; if any allocation fails, both are freed (freeing
    // null does nothing) and the setting is dropped without a report.
    Node* node = k && v ? new (std::nothrow) Node : nullptr;
    if (node == nullptr) {
        std::free(k);
        std::free(v);
        return;
    }
    for (std::size_t i = 0; i < key.size(); ++i) k[i] = upper_ascii(key[i]);
    k[key.size()] = 0;
    std::memcpy(v, value.data(), value.size());
    v[value.size()] = 0;
    node->key = k;
    node->value = v;
    // The lock is taken only after the copies are made, so it is held just for the list and index
    // updates.
    TableLockGuard guard(lock_);
    node->next = head_;
    head_ = node;
    try {
        // When the key is already present, operator[] keeps the older key view, which still points
        // into an older node; this is valid because nodes are freed only by the destructor.
        index_[std::string_view(k, key.size())] = v;
    } catch (const std::bad_alloc&) {
        // Without memory for the index the setting is dropped, as when its node could
        // not be made; the node stays in the list and is freed with the others.
    }
}

const char* EnvironmentSettings::find(std::string_view key) const {
    TableLockGuard guard(lock_);
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : found->second;
}

EnvironmentSettings& process_environment() {
    // The settings are created on the heap and never deleted, so handed-out values stay readable
    // even during static destruction.
    static EnvironmentSettings* settings = new EnvironmentSettings(new_table_lock());
    return *settings;
}

const char* environment_value(const char* key) {
    if (key == nullptr) return nullptr;
    return process_environment().find(key);
}

bool long_file_names_on() {
    const char* value = environment_value("TSLLFN");
    // Short-circuit evaluation stops at the first mismatch, so value[1] and value[2] are read only
    // after the earlier bytes matched "O" and "N"; "ONX" fails on value[2].
    return value && upper_ascii(value[0]) == 'O' && upper_ascii(value[1]) == 'N' && value[2] == 0;
}

}  // namespace t60
