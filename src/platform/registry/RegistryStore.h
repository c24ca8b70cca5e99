#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/RegistryText.h"

// The registry's keys and values, kept in one .reg file.
namespace platform {

// Names of keys and values compare without regard to case; the map key is the folded name,
// so a key's subkeys and values come in case-insensitive alphabetical order.
std::string FoldRegName(const std::string& name);

struct RegNamedValue {
    std::string name;  // as written
    RegValueData data;
};

// A key and everything below it. Copying and destroying walk the tree with a stack of their
// own, never by recursion, so that no depth of keys can overflow the call stack.
struct RegKeyNode {
    std::string name;  // as written
    std::map<std::string, RegNamedValue> values;
    std::map<std::string, RegKeyNode> subkeys;

    RegKeyNode() = default;
    explicit RegKeyNode(std::string keyName) : name(std::move(keyName)) {}
    RegKeyNode(const RegKeyNode& other);
    RegKeyNode(RegKeyNode&& other) noexcept = default;
    RegKeyNode& operator=(const RegKeyNode& other);
    RegKeyNode& operator=(RegKeyNode&& other) noexcept;
    ~RegKeyNode();

    RegKeyNode* Find(const std::string& subkeyName);
    const RegKeyNode* Find(const std::string& subkeyName) const;
    RegKeyNode& FindOrAdd(const std::string& subkeyName);
};

// The whole registry: the hives are the root's subkeys.
struct RegTree {
    RegKeyNode root;

    // The key at a path of names (hive first); nullptr when a level is missing.
    RegKeyNode* Find(const std::vector<std::string>& path);
    const RegKeyNode* Find(const std::vector<std::string>& path) const;
    // Applies a parsed .reg text as regedit imports it: keys and values are added or replaced,
    // [-key] removes a key tree, "name"=- removes a value.
    void Apply(const RegText& text);
    // The .reg text of the tree below a key (the whole registry for an empty path). Keys more
    // than kMaxRegKeyDepth levels below their hive, which no reader would take back, are left
    // out; the store never holds any.
    std::string Export(const std::vector<std::string>& path) const;
};

// Why a registry operation failed to read or write the store.
enum class StoreStatus { Ok, Unparsable, WriteFailed };

// The file of the store: $JANTREL_REGISTRY, else $XDG_CONFIG_HOME/hollerstam/registry.reg
// (~/.config when XDG_CONFIG_HOME is unset).
std::string RegistryFilePath();

// The last problem with the store's file, as "path:line: message" for a file that cannot be
// read and "path cannot be written: reason" or "path.lock: reason" for a change that could not
// be made; empty when none.
std::string RegistryProblem();

// Reads the current file; a missing file is an empty registry. An unparsable file is reported
// (once per problem, on stderr) and gives Unparsable. The file is parsed again only when it
// is another file than the one read last (device, inode, size or modification time differ),
// so every read sees the current contents without parsing them each time.
StoreStatus LoadRegistry(std::shared_ptr<const RegTree>& tree);

// Changes the store: under an exclusive lock on the lock file beside the store's resolved path
// (links followed, so that every writer of one file takes one lock; a holder that keeps it
// longer than 10 s makes the change fail), reads the current file,
// lets change() edit it, and writes it back atomically when change() returns true. Nothing
// is written when the file cannot be parsed.
StoreStatus ChangeRegistry(const std::function<bool(RegTree&)>& change);

}  // namespace platform
