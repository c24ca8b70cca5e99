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

struct Handles {
    std::map<RegKeyHandle, KeyPath> open;
    RegKeyHandle next = 0x100;
};

Handles& OpenHandles() {
    static Handles handles;
    return handles;
}

bool IsHive(RegKeyHandle hKey) {
    return hKey >= HKEY_CLASSES_ROOT && hKey <= HKEY_CURRENT_CONFIG;
}

std::optional<KeyPath> PathOf(RegKeyHandle hKey) {
    switch (hKey) {
        case HKEY_CLASSES_ROOT:
            return KeyPath{"HKEY_CLASSES_ROOT"};
        case HKEY_CURRENT_USER:
            return KeyPath{"HKEY_CURRENT_USER"};
        case HKEY_LOCAL_MACHINE:
            return KeyPath{"HKEY_LOCAL_MACHINE"};
        case HKEY_USERS:
            return KeyPath{"HKEY_USERS"};
        case HKEY_CURRENT_CONFIG:
            return KeyPath{"HKEY_CURRENT_CONFIG"};
        default:
            break;
    }
    const auto& open = OpenHandles().open;
    if (const auto it = open.find(hKey); it != open.end()) return it->second;
    return std::nullopt;
}

int32_t StoreError(StoreStatus status) {
    return status == StoreStatus::Unparsable ? ERROR_BADDB : ERROR_ACCESS_DENIED;
}

// The key of an open handle in a tree being changed; hives always exist.
RegKeyNode* Resolve(RegTree& tree, const KeyPath& path) {
    RegKeyNode* key = &tree.root.FindOrAdd(path.front());
    for (size_t i = 1; i < path.size() && key != nullptr; ++i) key = key->Find(path[i]);
    return key;
}

// The key of an open handle in a tree read from the store; a hive without keys is empty.
const RegKeyNode* Resolve(const RegTree& tree, const KeyPath& path) {
    static const RegKeyNode emptyHive;
    const RegKeyNode* key = tree.root.Find(path.front());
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
    const std::string_view utf16(stored.bytes.data(), stored.bytes.size() / 2 * 2);
    return {stored.type, Utf16BytesToUtf8(utf16)};
}

// Runs a read on the current store; the key of hKey is handed to read().
template <typename Read>
int32_t ReadKey(RegKeyHandle hKey, Read read) {
    const auto path = PathOf(hKey);
    if (!path) return ERROR_INVALID_HANDLE;
    std::shared_ptr<const RegTree> tree;
    if (const StoreStatus status = LoadRegistry(tree); status != StoreStatus::Ok) {
        return StoreError(status);
    }
    const RegKeyNode* key = Resolve(*tree, *path);
    if (key == nullptr) return ERROR_KEY_DELETED;
    return read(*key);
}

// Runs a change on the store under its lock; change() returns a result code and sets
// `changed` when the store must be written.
template <typename Change>
int32_t ChangeKey(RegKeyHandle hKey, Change change) {
    const auto path = PathOf(hKey);
    if (!path) return ERROR_INVALID_HANDLE;
    int32_t result = ERROR_SUCCESS;
    const StoreStatus status = ChangeRegistry([&](RegTree& tree) {
        RegKeyNode* key = Resolve(tree, *path);
        if (key == nullptr) {
            result = ERROR_KEY_DELETED;
            return false;
        }
        bool changed = false;
        result = change(*key, changed);
        return result == ERROR_SUCCESS && changed;
    });
    if (status != StoreStatus::Ok) return StoreError(status);
    return result;
}

}  // namespace

namespace regkeys {

int32_t OpenKey(RegKeyHandle parent, const std::string& subKey, RegKeyHandle& opened) {
    opened = 0;
    if (!IsName(subKey)) return ERROR_INVALID_PARAMETER;
    const auto levels = SplitSubKey(subKey);
    if (!levels) return ERROR_FILE_NOT_FOUND;
    KeyPath path = PathOf(parent).value_or(KeyPath{});
    const int32_t rc = ReadKey(parent, [&](const RegKeyNode& key) {
        const RegKeyNode* node = &key;
        for (const auto& level : *levels) {
            node = node->Find(level);
            if (node == nullptr) return ERROR_FILE_NOT_FOUND;
            path.push_back(node->name);
        }
        return ERROR_SUCCESS;
    });
    if (rc == ERROR_SUCCESS) opened = NewHandle(std::move(path));
    return rc;
}

int32_t CreateKey(RegKeyHandle parent, const std::string& subKey, RegKeyHandle& opened,
                  bool& created) {
    opened = 0;
    created = false;
    if (!IsName(subKey)) return ERROR_INVALID_PARAMETER;
    const auto levels = SplitSubKey(subKey);
    if (!levels) return ERROR_INVALID_PARAMETER;
    for (const auto& level : *levels) {
        if (!regnames::IsNewKeyName(level)) return ERROR_INVALID_PARAMETER;
    }
    KeyPath path = PathOf(parent).value_or(KeyPath{});
    bool added = false;
    const int32_t rc = ChangeKey(parent, [&](RegKeyNode& key, bool& changed) {
        RegKeyNode* node = &key;
        for (const auto& level : *levels) {
            if (RegKeyNode* existing = node->Find(level)) {
                node = existing;
            } else {
                node = &node->FindOrAdd(level);
                added = true;
            }
            path.push_back(node->name);
            if (path.size() - 1 > kMaxRegKeyDepth) return ERROR_INVALID_PARAMETER;
        }
        changed = added;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    opened = NewHandle(std::move(path));
    created = added;
    return ERROR_SUCCESS;
}

int32_t CloseKey(RegKeyHandle key) {
    if (IsHive(key)) return ERROR_SUCCESS;
    return OpenHandles().open.erase(key) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

int32_t QueryValue(RegKeyHandle key, const std::string& name, RegValue& value) {
    if (!IsName(name)) return ERROR_INVALID_PARAMETER;
    return ReadKey(key, [&](const RegKeyNode& node) {
        const auto it = node.values.find(FoldRegName(name));
        if (it == node.values.end()) return ERROR_FILE_NOT_FOUND;
        value = AnsiValue(it->second.data);
        return ERROR_SUCCESS;
    });
}

int32_t SetValue(RegKeyHandle key, const std::string& name, uint32_t type, std::string_view data) {
    if (!regnames::IsValueName(name) || !regnames::IsValueData(type, data)) {
        return ERROR_INVALID_PARAMETER;
    }
    const RegValueData value{type, IsTextType(type) ? Utf8ToUtf16Bytes(data) : std::string(data)};
    return ChangeKey(key, [&](RegKeyNode& node, bool& changed) {
        const std::string folded = FoldRegName(name);
        auto it = node.values.find(folded);
        if (it == node.values.end()) {
            node.values.emplace(folded, RegNamedValue{name, value});
            changed = true;
        } else if (!(it->second.data == value)) {
            it->second.data = value;
            changed = true;
        }
        return ERROR_SUCCESS;
    });
}

int32_t DeleteValue(RegKeyHandle key, const std::string& name) {
    if (!IsName(name)) return ERROR_INVALID_PARAMETER;
    return ChangeKey(key, [&](RegKeyNode& node, bool& changed) {
        if (node.values.erase(FoldRegName(name)) == 0) return ERROR_FILE_NOT_FOUND;
        changed = true;
        return ERROR_SUCCESS;
    });
}

int32_t DeleteKey(RegKeyHandle key, const std::string& subKey) {
    if (!IsName(subKey)) return ERROR_INVALID_PARAMETER;
    const auto levels = SplitSubKey(subKey);
    if (!levels || levels->empty()) return ERROR_INVALID_PARAMETER;
    return ChangeKey(key, [&](RegKeyNode& node, bool& changed) {
        RegKeyNode* parent = &node;
        for (size_t i = 0; i + 1 < levels->size(); ++i) {
            parent = parent->Find((*levels)[i]);
            if (parent == nullptr) return ERROR_FILE_NOT_FOUND;
        }
        const RegKeyNode* target = parent->Find(levels->back());
        if (target == nullptr) return ERROR_FILE_NOT_FOUND;
        if (!target->subkeys.empty()) return ERROR_ACCESS_DENIED;
        parent->subkeys.erase(FoldRegName(levels->back()));
        changed = true;
        return ERROR_SUCCESS;
    });
}

int32_t SubkeyAt(RegKeyHandle key, uint32_t index, std::string& name) {
    return ReadKey(key, [&](const RegKeyNode& node) {
        if (index >= node.subkeys.size()) return ERROR_NO_MORE_ITEMS;
        name = std::next(node.subkeys.begin(), index)->second.name;
        return ERROR_SUCCESS;
    });
}

int32_t ValueAt(RegKeyHandle key, uint32_t index, NamedRegValue& value) {
    return ReadKey(key, [&](const RegKeyNode& node) {
        if (index >= node.values.size()) return ERROR_NO_MORE_ITEMS;
        const RegNamedValue& stored = std::next(node.values.begin(), index)->second;
        value = {stored.name, AnsiValue(stored.data)};
        return ERROR_SUCCESS;
    });
}

int32_t SubkeyNames(RegKeyHandle key, std::vector<std::string>& names) {
    return ReadKey(key, [&](const RegKeyNode& node) {
        names.clear();
        names.reserve(node.subkeys.size());
        for (const auto& [folded, subkey] : node.subkeys) names.push_back(subkey.name);
        return ERROR_SUCCESS;
    });
}

int32_t Values(RegKeyHandle key, std::vector<NamedRegValue>& values) {
    return ReadKey(key, [&](const RegKeyNode& node) {
        values.clear();
        values.reserve(node.values.size());
        for (const auto& [folded, stored] : node.values) {
            values.push_back({stored.name, AnsiValue(stored.data)});
        }
        return ERROR_SUCCESS;
    });
}

}  // namespace regkeys

size_t OpenRegKeyCount() {
    return OpenHandles().open.size();
}

}  // namespace platform
