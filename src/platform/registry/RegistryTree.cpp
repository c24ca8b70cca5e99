/*
 * Keeps registry keys as a tree of RegKeyNode, each holding its values and subkeys in maps keyed
 * by folded names while keeping each name as first given for output. Copying, moving and
 * destroying walk the tree with explicit stacks, so the call stack does not grow with the tree's
 * depth. RegTree::Apply merges parsed sections into `root`, whose direct subkeys are the hives,
 * and Export writes keys back through ExportKey in map order.
 */
#include <utility>
#include <vector>

#include "platform/registry/RegistryStore.h"
#include "platform/registry/RegistryText.h"

// The registry's tree of keys and values, the same on every system; names are folded by
// FoldRegName, which is the system's (RegistryFold_qt.cpp, RegistryFold_win.cpp).
namespace platform {

namespace {

// Writes the sections of a key and of every key below it, in enumeration order, walking the
// tree with a stack of its own. `depth` is the key's number of levels below its hive.
void ExportKey(const RegKeyNode& key, const std::string& path, size_t depth, bool writeSection,
               std::string& out) {
    // Each entry owns its path, because a parent's entry is already popped when its children are
    // handled.
    struct Pending {
        const RegKeyNode* key;
        std::string path;
        size_t depth;
        bool writeSection;
    };
    std::vector<Pending> pending;
    pending.push_back({&key, path, depth, writeSection});
    while (!pending.empty()) {
        // Moved into a local because pushing the children below may reallocate the vector.
        Pending current = std::move(pending.back());
        pending.pop_back();
        // False only for a hive without values in a full export; its subkeys are still written.
        if (current.writeSection) {
            out += FormatSectionHeader(current.path);
            for (const auto& [folded, value] : current.key->values)
                out += FormatValueLine(value.name, value.data);
            out += "\n";
        }
        // A key at the limit still gets its section, but nothing below it is written.
        if (current.depth >= kMaxRegKeyDepth) continue;
        // Pushed last to first, so that they come off the stack in order.
        const auto& subkeys = current.key->subkeys;
        // For subkeys A and B, B is pushed first, so A and everything below it are written before
        // B.
        for (auto it = subkeys.rbegin(); it != subkeys.rend(); ++it) {
            pending.push_back(
                {&it->second, current.path + "\\" + it->second.name, current.depth + 1, true});
        }
    }
}

}  // namespace

// Copies level by level from a stack of (source, copy) pairs; `this` starts with no subkeys.
RegKeyNode::RegKeyNode(const RegKeyNode& other) : name(other.name), values(other.values) {
    std::vector<std::pair<const RegKeyNode*, RegKeyNode*>> pending{{&other, this}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        for (const auto& [folded, child] : from->subkeys) {
            // The source map is walked in key order, so each new key belongs at the end of the
            // copy's map; std::map nodes do not move on insertion, so `copy` stays valid on the
            // stack.
            RegKeyNode& copy =
                to->subkeys.emplace_hint(to->subkeys.end(), folded, child.name)->second;
            copy.values = child.values;
            pending.emplace_back(&child, &copy);
        }
    }
}

RegKeyNode& RegKeyNode::operator=(const RegKeyNode& other) {
    // Builds the copy first, so if copying throws, *this is left as it was.
    if (this != &other) *this = RegKeyNode(other);
    return *this;
}

RegKeyNode& RegKeyNode::operator=(RegKeyNode&& other) noexcept {
    if (this == &other) return *this;
    // The old subkeys go through the destructor's walk.
    RegKeyNode old(std::move(*this));
    name = std::move(other.name);
    values = std::move(other.values);
    subkeys = std::move(other.subkeys);
    return *this;
}

RegKeyNode::~RegKeyNode() {
    // Detaches every level's subkeys before their map is destroyed, so that each key is
    // destroyed without subkeys and no destructor runs inside another.
    if (subkeys.empty()) return;
    std::vector<std::map<std::string, RegKeyNode>> pending;
    // Takes the key's own map, leaving `subkeys` empty.
    pending.emplace_back().swap(subkeys);
    while (!pending.empty()) {
        std::map<std::string, RegKeyNode> level;
        level.swap(pending.back());
        pending.pop_back();
        for (auto& [folded, child] : level) {
            // For a chain A, B, C: the level {A} is destroyed after B's map is taken, then {B}
            // after C's, so each node dies without subkeys.
            if (!child.subkeys.empty()) pending.emplace_back().swap(child.subkeys);
        }
    }
}

RegKeyNode* RegKeyNode::Find(const std::string& subkeyName) {
    // Absent names give nullptr; the pointer stays valid until that key is erased.
    const auto it = subkeys.find(FoldRegName(subkeyName));
    return it == subkeys.end() ? nullptr : &it->second;
}

const RegKeyNode* RegKeyNode::Find(const std::string& subkeyName) const {
    const auto it = subkeys.find(FoldRegName(subkeyName));
    return it == subkeys.end() ? nullptr : &it->second;
}

RegKeyNode& RegKeyNode::FindOrAdd(const std::string& subkeyName) {
    // If the name folds to an existing key, that key keeps its first spelling; the name is set
    // only on insertion.
    auto [it, added] = subkeys.try_emplace(FoldRegName(subkeyName));
    if (added) it->second.name = subkeyName;
    return it->second;
}

// The first name is a hive; an empty path gives the root itself.
RegKeyNode* RegTree::Find(const std::vector<std::string>& path) {
    RegKeyNode* key = &root;
    for (const auto& name : path) {
        key = key->Find(name);
        if (key == nullptr) return nullptr;
    }
    return key;
}

const RegKeyNode* RegTree::Find(const std::vector<std::string>& path) const {
    const RegKeyNode* key = &root;
    for (const auto& name : path) {
        key = key->Find(name);
        if (key == nullptr) return nullptr;
    }
    return key;
}

void RegTree::Apply(const RegText& text) {
    // Sections apply in order, so a later one overrides an earlier one.
    for (const auto& section : text.sections) {
        std::vector<std::string> path = SplitKeyPath(section.path);
        if (section.deleteKey) {
            const std::string last = path.back();
            path.pop_back();
            // A hive is reset to an empty node with the same name instead of erased; a missing
            // parent deletes nothing.
            if (path.empty()) {
                if (RegKeyNode* hive = root.Find(last)) *hive = RegKeyNode(hive->name);
            } else if (RegKeyNode* parent = Find(path)) {
                parent->subkeys.erase(FoldRegName(last));
            }
            continue;
        }
        RegKeyNode* key = &root;
        // Creates any missing keys along the path.
        for (const auto& name : path) key = &key->FindOrAdd(name);
        for (const auto& value : section.values) {
            const std::string folded = FoldRegName(value.name);
            // Empty data deletes the value; otherwise the value is replaced, along with the
            // spelling of its name.
            if (value.data) {
                key->values[folded] = RegNamedValue{value.name, *value.data};
            } else {
                key->values.erase(folded);
            }
        }
    }
}

std::string RegTree::Export(const std::vector<std::string>& path) const {
    std::string out = RegFileHeader();
    // With an empty path, every hive is exported, and a hive without values writes no section of
    // its own.
    if (path.empty()) {
        for (const auto& [folded, hive] : root.subkeys) {
            ExportKey(hive, hive.name, 0, !hive.values.empty(), out);
        }
        return out;
    }
    const RegKeyNode* key = &root;
    std::string full;
    for (const auto& name : path) {
        key = key->Find(name);
        // A missing key yields only the file header.
        if (key == nullptr) return out;
        // The path is rebuilt from the stored names, not from the spelling the caller gave.
        full += (full.empty() ? "" : "\\") + key->name;
    }
    // The first name is the hive at depth 0, so the key's depth is one less than the path length.
    ExportKey(*key, full, path.size() - 1, true, out);
    return out;
}

}  // namespace platform
