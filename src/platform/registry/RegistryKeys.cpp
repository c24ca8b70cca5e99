/*
 * Carries out the key and value operations on the tree that RegistryStore keeps, with no system
 * registry involved. A handle is a number mapped to the path of stored key names from its hive
 * down. Every call resolves that path again against a fresh state of the store, so a handle whose
 * key has since been deleted gives kErrorKeyDeleted. Reads go through ReadKey on a tree from
 * LoadRegistry. Changes go through ChangeKey inside ChangeRegistry, which writes the store only
 * when the change reports one. Names are looked up by their FoldRegName form, and enumeration
 * follows the order of the nodes' maps.
 */
#include "platform/registry/RegistryKeys.h"

#include <iterator>
#include <map>
#include <optional>

#include "platform/registry/RegistryForTesting.h"
#include "platform/registry/RegistryNames.h"
#include "platform/registry/RegistryStore.h"

namespace platform {

using regnames::IsName;
using regnames::SplitSubKey;

namespace {

using KeyPath = std::vector<std::string>;

// The table of open handles, shared by every function here and living for the whole process.
struct Handles {
    std::map<RegKeyHandle, KeyPath> open;
    // Numbers only increase, so a closed handle's number is not handed out again.
    RegKeyHandle next = 0x100;
};

Handles& OpenHandles() {
    static Handles handles;
    return handles;
}

// Treats every number from kHkeyClassesRoot through kHkeyCurrentConfig as a hive, so closing one
// succeeds without touching the table.
bool IsHive(RegKeyHandle hKey) {
    return hKey >= kHkeyClassesRoot && hKey <= kHkeyCurrentConfig;
}

// A hive's path is its name alone; an open handle's path adds one stored name per level. Any other
// number gives nullopt, which callers turn into kErrorInvalidHandle.
std::optional<KeyPath> PathOf(RegKeyHandle hKey) {
    switch (hKey) {
        case kHkeyClassesRoot:
            return KeyPath{"HKEY_CLASSES_ROOT"};
        case kHkeyCurrentUser:
            return KeyPath{"HKEY_CURRENT_USER"};
        case kHkeyLocalMachine:
            return KeyPath{"HKEY_LOCAL_MACHINE"};
        case kHkeyUsers:
            return KeyPath{"HKEY_USERS"};
        case kHkeyCurrentConfig:
            return KeyPath{"HKEY_CURRENT_CONFIG"};
        default:
            break;
    }
    const auto& open = OpenHandles().open;
    if (const auto it = open.find(hKey); it != open.end()) return it->second;
    return std::nullopt;
}

// An unparsable store reports kErrorBaddb; every other failed status reports access denied.
int32_t StoreError(StoreStatus status) {
    return status == StoreStatus::Unparsable ? kErrorBaddb : kErrorAccessDenied;
}

// The key of an open handle in a tree being changed; hives always exist.
RegKeyNode* Resolve(RegTree& tree, const KeyPath& path) {
    // FindOrAdd on the hive means a handle to a hive always resolves in a changing tree, even when
    // the store has no node for it yet.
    RegKeyNode* key = &tree.root.FindOrAdd(path.front());
    for (size_t i = 1; i < path.size() && key != nullptr; ++i) key = key->Find(path[i]);
    return key;
}

// The key of an open handle in a tree read from the store; a hive without keys is empty.
const RegKeyNode* Resolve(const RegTree& tree, const KeyPath& path) {
    static const RegKeyNode emptyHive;
    const RegKeyNode* key = tree.root.Find(path.front());
    // A hive that has no node resolves to one shared empty node, so reads on it succeed and find
    // nothing; a missing deeper key gives nullptr.
    if (key == nullptr) return path.size() == 1 ? &emptyHive : nullptr;
    for (size_t i = 1; i < path.size() && key != nullptr; ++i) key = key->Find(path[i]);
    return key;
}

RegKeyHandle NewHandle(KeyPath path) {
    Handles& handles = OpenHandles();
    const RegKeyHandle handle = handles.next++;
    handles.open.emplace(handle, std::move(path));
    return handle;
}

// A stored value as the ANSI functions hand it out: text types converted to UTF-8.
RegValue AnsiValue(const RegValueData& stored) {
    if (!IsTextType(stored.type)) return {stored.type, stored.bytes};
    // An odd byte count is cut to the even count below it (7 bytes become 6) before the UTF-16
    // bytes are converted.
    const std::string_view utf16(stored.bytes.data(), stored.bytes.size() / 2 * 2);
    return {stored.type, Utf16BytesToUtf8(utf16)};
}

// Runs a read on the current store; the key of hKey is handed to read().
template <typename Read>
int32_t ReadKey(RegKeyHandle hKey, Read read) {
    const auto path = PathOf(hKey);
    if (!path) return kErrorInvalidHandle;
    std::shared_ptr<const RegTree> tree;
    // Each read loads the store anew; the shared_ptr keeps that state alive while read() runs.
    if (const StoreStatus status = LoadRegistry(tree); status != StoreStatus::Ok) {
        return StoreError(status);
    }
    const RegKeyNode* key = Resolve(*tree, *path);
    if (key == nullptr) return kErrorKeyDeleted;
    return read(*key);
}

// Runs a change on the store under its lock; change() returns a result code and sets
// `changed` when the store must be written.
template <typename Change>
int32_t ChangeKey(RegKeyHandle hKey, Change change) {
    const auto path = PathOf(hKey);
    if (!path) return kErrorInvalidHandle;
    int32_t result = kErrorSuccess;
    const StoreStatus status = ChangeRegistry([&](RegTree& tree) {
        RegKeyNode* key = Resolve(tree, *path);
        if (key == nullptr) {
            result = kErrorKeyDeleted;
            return false;
        }
        bool changed = false;
        result = change(*key, changed);
        // A failed change, or one that altered nothing, returns false so the store is not written.
        return result == kErrorSuccess && changed;
    });
    // A failure of the store itself takes precedence over the result of change().
    if (status != StoreStatus::Ok) return StoreError(status);
    return result;
}

}  // namespace

namespace regkeys {

int32_t OpenKey(RegKeyHandle parent, const std::string& subKey, RegKeyHandle& opened) {
    opened = 0;
    if (!IsName(subKey)) return kErrorInvalidParameter;
    const auto levels = SplitSubKey(subKey);
    // A subkey path that will not split counts as not found here, while CreateKey treats it as an
    // invalid parameter.
    if (!levels) return kErrorFileNotFound;
    // An unknown parent gives an empty path here, but ReadKey returns kErrorInvalidHandle before
    // that path is used.
    KeyPath path = PathOf(parent).value_or(KeyPath{});
    const int32_t rc = ReadKey(parent, [&](const RegKeyNode& key) {
        const RegKeyNode* node = &key;
        for (const auto& level : *levels) {
            node = node->Find(level);
            if (node == nullptr) return kErrorFileNotFound;
            // The path records the stored node's own name, not the caller's spelling.
            path.push_back(node->name);
        }
        return kErrorSuccess;
    });
    if (rc == kErrorSuccess) opened = NewHandle(std::move(path));
    return rc;
}

int32_t CreateKey(RegKeyHandle parent, const std::string& subKey, RegKeyHandle& opened,
                  bool& created) {
    opened = 0;
    created = false;
    if (!IsName(subKey)) return kErrorInvalidParameter;
    const auto levels = SplitSubKey(subKey);
    if (!levels) return kErrorInvalidParameter;
    // Every level is checked before the store's lock is taken.
    for (const auto& level : *levels) {
        if (!regnames::IsNewKeyName(level)) return kErrorInvalidParameter;
    }
    KeyPath path = PathOf(parent).value_or(KeyPath{});
    bool added = false;
    const int32_t rc = ChangeKey(parent, [&](RegKeyNode& key, bool& changed) {
        RegKeyNode* node = &key;
        for (const auto& level : *levels) {
            if (RegKeyNode* existing = node->Find(level)) {
                node = existing;
            } else {
                // Only missing levels are made; existing ones keep their names, and added reports
                // whether any level was new.
                node = &node->FindOrAdd(level);
                added = true;
            }
            path.push_back(node->name);
            // Depth counts levels below the hive. From a hive, "a\b" gives path sizes 2 and 3,
            // which are depths 1 and 2. A failure here returns non-success, so nodes already added
            // are never written.
            if (path.size() - 1 > kMaxRegKeyDepth) return kErrorInvalidParameter;
        }
        // Opening a key that already exists writes nothing to the store.
        changed = added;
        return kErrorSuccess;
    });
    if (rc != kErrorSuccess) return rc;
    // The handle is made only after the store has accepted the change.
    opened = NewHandle(std::move(path));
    created = added;
    return kErrorSuccess;
}

int32_t CloseKey(RegKeyHandle key) {
    if (IsHive(key)) return kErrorSuccess;
    return OpenHandles().open.erase(key) == 1 ? kErrorSuccess : kErrorInvalidHandle;
}

int32_t QueryValue(RegKeyHandle key, const std::string& name, RegValue& value) {
    if (!IsName(name)) return kErrorInvalidParameter;
    return ReadKey(key, [&](const RegKeyNode& node) {
        // Values are keyed by folded name, so the lookup folds the caller's name the same way.
        const auto it = node.values.find(FoldRegName(name));
        if (it == node.values.end()) return kErrorFileNotFound;
        value = AnsiValue(it->second.data);
        return kErrorSuccess;
    });
}

int32_t SetValue(RegKeyHandle key, const std::string& name, uint32_t type, std::string_view data) {
    if (!regnames::IsValueName(name) || !regnames::IsValueData(type, data)) {
        return kErrorInvalidParameter;
    }
    // Text is turned into UTF-16 bytes before the lock is taken, because that is the form in which
    // it is stored and compared.
    const RegValueData value{type, IsTextType(type) ? Utf8ToUtf16Bytes(data) : std::string(data)};
    return ChangeKey(key, [&](RegKeyNode& node, bool& changed) {
        const std::string folded = FoldRegName(name);
        auto it = node.values.find(folded);
        if (it == node.values.end()) {
            // A new value keeps the caller's spelling; an existing one keeps its first spelling,
            // and only its data is replaced.
            node.values.emplace(folded, RegNamedValue{name, value});
            changed = true;
        } else if (!(it->second.data == value)) {
            it->second.data = value;
            changed = true;
        }
        return kErrorSuccess;
    });
}

int32_t DeleteValue(RegKeyHandle key, const std::string& name) {
    if (!IsName(name)) return kErrorInvalidParameter;
    return ChangeKey(key, [&](RegKeyNode& node, bool& changed) {
        if (node.values.erase(FoldRegName(name)) == 0) return kErrorFileNotFound;
        changed = true;
        return kErrorSuccess;
    });
}

int32_t DeleteKey(RegKeyHandle key, const std::string& subKey) {
    if (!IsName(subKey)) return kErrorInvalidParameter;
    const auto levels = SplitSubKey(subKey);
    // An empty path would name the handle's own key, so it is refused.
    if (!levels || levels->empty()) return kErrorInvalidParameter;
    return ChangeKey(key, [&](RegKeyNode& node, bool& changed) {
        RegKeyNode* parent = &node;
        // Walks every level but the last to reach the parent of the key to delete.
        for (size_t i = 0; i + 1 < levels->size(); ++i) {
            parent = parent->Find((*levels)[i]);
            if (parent == nullptr) return kErrorFileNotFound;
        }
        const RegKeyNode* target = parent->Find(levels->back());
        if (target == nullptr) return kErrorFileNotFound;
        // A key that still has subkeys is refused with kErrorAccessDenied; its values alone do not
        // prevent deletion.
        if (!target->subkeys.empty()) return kErrorAccessDenied;
        parent->subkeys.erase(FoldRegName(levels->back()));
        changed = true;
        return kErrorSuccess;
    });
}

int32_t SubkeyAt(RegKeyHandle key, uint32_t index, std::string& name) {
    return ReadKey(key, [&](const RegKeyNode& node) {
        // Each call reloads the store and walks the map up to index, so a loop over indexes can
        // see changes made between calls.
        if (index >= node.subkeys.size()) return kErrorNoMoreItems;
        name = std::next(node.subkeys.begin(), index)->second.name;
        return kErrorSuccess;
    });
}

int32_t ValueAt(RegKeyHandle key, uint32_t index, NamedRegValue& value) {
    return ReadKey(key, [&](const RegKeyNode& node) {
        if (index >= node.values.size()) return kErrorNoMoreItems;
        const RegNamedValue& stored = std::next(node.values.begin(), index)->second;
        value = {stored.name, AnsiValue(stored.data)};
        return kErrorSuccess;
    });
}

// Reads every name from one loaded state of the store, unlike a loop over SubkeyAt.
int32_t SubkeyNames(RegKeyHandle key, std::vector<std::string>& names) {
    return ReadKey(key, [&](const RegKeyNode& node) {
        names.clear();
        names.reserve(node.subkeys.size());
        for (const auto& [folded, subkey] : node.subkeys) names.push_back(subkey.name);
        return kErrorSuccess;
    });
}

int32_t Values(RegKeyHandle key, std::vector<NamedRegValue>& values) {
    return ReadKey(key, [&](const RegKeyNode& node) {
        values.clear();
        values.reserve(node.values.size());
        for (const auto& [folded, stored] : node.values) {
            values.push_back({stored.name, AnsiValue(stored.data)});
        }
        return kErrorSuccess;
    });
}

}  // namespace regkeys

// Hives never enter the table, so they are not counted.
size_t OpenRegKeyCount() {
    return OpenHandles().open.size();
}

}  // namespace platform
