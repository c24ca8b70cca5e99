/*
 * Implements registry-style ANSI calls over a tree that the registry store keeps in a file. Hive
 * constants name their hive directly; any other handle is a number from a process-wide table that
 * maps it to the key path it opened, with each level spelled as stored. Reads go through ReadKey,
 * which fetches the current tree and walks the path again on each call. Changes go through
 * ChangeKey, which runs under the store's lock and makes the store write only when the change
 * reports one. Text values are kept as UTF-16 bytes and cross the API as UTF-8.
 */
#include "platform/Registry.h"

#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "platform/RegistryStore.h"

namespace platform {

namespace {

// Limit in bytes on each level of a key name; only RegCreateKeyExA checks it.
constexpr size_t kMaxKeyNameLength = 255;
// Keys nest at most this deep below their hive, as in the Windows registry; it also ends a copy
// of a key into its own subtree.
constexpr size_t kMaxKeyDepth = 512;

using KeyPath = std::vector<std::string>;

// Handle numbers come from `next`, which only grows, so a closed handle's number is never handed
// out again; `open` holds the path of every handle not yet closed.
struct Handles {
    std::map<RegKeyHandle, KeyPath> open;
    RegKeyHandle next = 0x100;
};

Handles& OpenHandles() {
    static Handles handles;
    return handles;
}

// Hives map to a one-level path of their name; any other handle must be in the open table, so a
// closed or never-issued handle gives std::nullopt.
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

// The levels of a subkey path; std::nullopt for an empty level (two "\" in a row). One
// trailing "\" is allowed.
std::optional<KeyPath> SplitSubKey(const std::string& subKey) {
    if (subKey.empty()) return KeyPath{};
    KeyPath levels = SplitKeyPath(subKey);
    // With a single level nothing is dropped, so a subkey that splits into one empty level still
    // fails the check below.
    if (levels.size() > 1 && levels.back().empty()) levels.pop_back();
    for (const auto& level : levels) {
        if (level.empty()) return std::nullopt;
    }
    return levels;
}

int32_t StoreError(StoreStatus status) {
    // A parse failure maps to ERROR_BADDB; every other failing status, such as a failed write,
    // maps to ERROR_ACCESS_DENIED.
    return status == StoreStatus::Unparsable ? ERROR_BADDB : ERROR_ACCESS_DENIED;
}

// The key of an open handle in a tree being changed; hives always exist.
RegKeyNode* Resolve(RegTree& tree, const KeyPath& path) {
    // The hive is found or added on the working copy, so a change under a hive absent from the
    // file still works; deeper levels only use Find, so a deleted key gives nullptr.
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

// The bytes that the ANSI functions hand out for a value.
std::string AnsiData(const RegValueData& value) {
    if (!IsTextType(value.type)) return value.bytes;
    // The length is rounded down to whole UTF-16 units: 5 stored bytes give 4, that is 2 units.
    const std::string_view utf16(value.bytes.data(), value.bytes.size() / 2 * 2);
    return Utf16BytesToUtf8(utf16);
}

// With data null this only reports the size. A buffer too small gets nothing copied, *cbData
// becomes the needed size and ERROR_MORE_DATA is returned: a 10-byte value with *cbData 8 sets
// *cbData to 10.
int32_t CopyData(const std::string& bytes, uint8_t* data, uint32_t* cbData) {
    const auto size = static_cast<uint32_t>(bytes.size());
    if (data == nullptr) {
        if (cbData != nullptr) *cbData = size;
        return ERROR_SUCCESS;
    }
    if (cbData == nullptr) return ERROR_INVALID_PARAMETER;
    if (*cbData < size) {
        *cbData = size;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.data(), size);
    *cbData = size;
    return ERROR_SUCCESS;
}

// *cchName counts the terminating null on input but not on output: "Run" needs at least 4 and
// leaves 3. When too small, *cchName is left as it was, unlike CopyData.
int32_t CopyName(const std::string& text, char* name, uint32_t* cchName) {
    if (name == nullptr || cchName == nullptr) return ERROR_INVALID_PARAMETER;
    if (text.size() + 1 > *cchName) return ERROR_MORE_DATA;
    std::memcpy(name, text.c_str(), text.size() + 1);
    *cchName = static_cast<uint32_t>(text.size());
    return ERROR_SUCCESS;
}

// Runs a read on the current store; the key of hKey is handed to read().
template <typename Read>
int32_t ReadKey(RegKeyHandle hKey, Read read) {
    const auto path = PathOf(hKey);
    if (!path) return ERROR_INVALID_HANDLE;
    // The shared pointer keeps the tree alive while read runs, even if the store replaces its
    // cached tree meanwhile.
    std::shared_ptr<const RegTree> tree;
    if (const StoreStatus status = LoadRegistry(tree); status != StoreStatus::Ok) {
        return StoreError(status);
    }
    const RegKeyNode* key = Resolve(*tree, *path);
    // The key is found again by path in this call's tree, so a key removed since the handle was
    // opened gives ERROR_KEY_DELETED while the handle stays open.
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
    // The callback's return value tells the store whether to write: a failed change or one that
    // changed nothing writes nothing, and the edits made to the working copy are dropped.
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
    // A failure of the store itself takes precedence over the result of the change.
    if (status != StoreStatus::Ok) return StoreError(status);
    return result;
}

}  // namespace

int32_t RegOpenKeyExA(RegKeyHandle hKey, const std::string& subKey, uint32_t /*options*/,
                      uint32_t /*samDesired*/, RegKeyHandle* result) {
    // Zeroed first so that every failure leaves 0 in *result.
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = 0;
    const auto levels = SplitSubKey(subKey);
    // An unusable subkey path counts as a missing key here, whereas RegCreateKeyExA calls it an
    // invalid parameter.
    if (!levels) return ERROR_FILE_NOT_FOUND;
    // For an unknown handle the path is empty, but ReadKey then returns ERROR_INVALID_HANDLE
    // before it is used.
    KeyPath opened = PathOf(hKey).value_or(KeyPath{});
    const int32_t rc = ReadKey(hKey, [&](const RegKeyNode& key) {
        const RegKeyNode* node = &key;
        for (const auto& level : *levels) {
            node = node->Find(level);
            if (node == nullptr) return ERROR_FILE_NOT_FOUND;
            // The handle records the stored spelling of each level, not the caller's; an empty
            // subKey opens a second handle to the same key.
            opened.push_back(node->name);
        }
        return ERROR_SUCCESS;
    });
    if (rc == ERROR_SUCCESS) *result = NewHandle(std::move(opened));
    return rc;
}

int32_t RegCreateKeyExA(RegKeyHandle hKey, const std::string& subKey, uint32_t /*options*/,
                        uint32_t /*samDesired*/, RegKeyHandle* result, uint32_t* disposition) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = 0;
    const auto levels = SplitSubKey(subKey);
    if (!levels) return ERROR_INVALID_PARAMETER;
    // Names are checked before the lock is taken, so a bad name never reaches the store.
    for (const auto& level : *levels) {
        if (level.size() > kMaxKeyNameLength || !IsStorableName(level)) {
            return ERROR_INVALID_PARAMETER;
        }
    }
    KeyPath opened = PathOf(hKey).value_or(KeyPath{});
    bool created = false;
    const int32_t rc = ChangeKey(hKey, [&](RegKeyNode& key, bool& changed) {
        RegKeyNode* node = &key;
        for (const auto& level : *levels) {
            if (RegKeyNode* existing = node->Find(level)) {
                node = existing;
            } else {
                node = &node->FindOrAdd(level);
                created = true;
            }
            opened.push_back(node->name);
            // opened holds the hive at index 0, so its size less one is the depth below the hive:
            // the 513th level fails, and because the change fails, the levels already added are
            // not written.
            if (opened.size() - 1 > kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
        }
        // Only a new key makes the store write; opening an existing key through this call leaves
        // the file alone.
        changed = created;
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    *result = NewHandle(std::move(opened));
    if (disposition != nullptr) {
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return ERROR_SUCCESS;
}

int32_t RegCloseKey(RegKeyHandle hKey) {
    // Closing a hive constant always succeeds; a second close of the same handle gives
    // ERROR_INVALID_HANDLE.
    if (hKey >= HKEY_CLASSES_ROOT && hKey <= HKEY_CURRENT_CONFIG) return ERROR_SUCCESS;
    return OpenHandles().open.erase(hKey) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

int32_t RegQueryValueExA(RegKeyHandle hKey, const std::string& valueName, uint32_t* type,
                         uint8_t* data, uint32_t* cbData) {
    return ReadKey(hKey, [&](const RegKeyNode& key) {
        const auto it = key.values.find(FoldRegName(valueName));
        if (it == key.values.end()) return ERROR_FILE_NOT_FOUND;
        // The type is written even when the data copy then reports ERROR_MORE_DATA.
        if (type != nullptr) *type = it->second.data.type;
        return CopyData(AnsiData(it->second.data), data, cbData);
    });
}

int32_t RegSetValueExA(RegKeyHandle hKey, const std::string& valueName, uint32_t type,
                       const uint8_t* data, uint32_t cbData) {
    if (data == nullptr && cbData != 0) return ERROR_INVALID_PARAMETER;
    if (!IsStorableName(valueName)) return ERROR_INVALID_PARAMETER;
    // Null data with cbData 0 stores an empty value.
    std::string bytes(reinterpret_cast<const char*>(data), data == nullptr ? 0 : cbData);
    // Text types arrive as UTF-8 and are stored as UTF-16 bytes, which AnsiData turns back on the
    // way out.
    if (IsTextType(type)) bytes = Utf8ToUtf16Bytes(bytes);
    return ChangeKey(hKey, [&](RegKeyNode& key, bool& changed) {
        const std::string folded = FoldRegName(valueName);
        auto it = key.values.find(folded);
        const RegValueData value{type, bytes};
        // A new value keeps the caller's spelling of its name; an existing one keeps its first
        // spelling and only its data is replaced.
        if (it == key.values.end()) {
            key.values.emplace(folded, RegNamedValue{valueName, value});
            changed = true;
        } else if (!(it->second.data == value)) {
            it->second.data = value;
            changed = true;
        }
        return ERROR_SUCCESS;
    });
}

int32_t RegDeleteValueA(RegKeyHandle hKey, const std::string& valueName) {
    return ChangeKey(hKey, [&](RegKeyNode& key, bool& changed) {
        if (key.values.erase(FoldRegName(valueName)) == 0) return ERROR_FILE_NOT_FOUND;
        changed = true;
        return ERROR_SUCCESS;
    });
}

int32_t RegDeleteKeyA(RegKeyHandle hKey, const std::string& subKey) {
    const auto levels = SplitSubKey(subKey);
    // An empty subKey is refused, so a key cannot delete itself through its own handle.
    if (!levels || levels->empty()) return ERROR_INVALID_PARAMETER;
    return ChangeKey(hKey, [&](RegKeyNode& key, bool& changed) {
        RegKeyNode* parent = &key;
        for (size_t i = 0; i + 1 < levels->size(); ++i) {
            parent = parent->Find((*levels)[i]);
            if (parent == nullptr) return ERROR_FILE_NOT_FOUND;
        }
        const RegKeyNode* target = parent->Find(levels->back());
        if (target == nullptr) return ERROR_FILE_NOT_FOUND;
        // Only a key without subkeys can be deleted; its values go with it.
        if (!target->subkeys.empty()) return ERROR_ACCESS_DENIED;
        parent->subkeys.erase(FoldRegName(levels->back()));
        changed = true;
        return ERROR_SUCCESS;
    });
}

int32_t RegEnumKeyExA(RegKeyHandle hKey, uint32_t index, char* name, uint32_t* cchName) {
    return ReadKey(hKey, [&](const RegKeyNode& key) {
        // Indices follow the container's order of subkeys, and each call reloads the tree, so a
        // change between calls can shift entries; std::next walks from the start each time.
        if (index >= key.subkeys.size()) return ERROR_NO_MORE_ITEMS;
        const auto it = std::next(key.subkeys.begin(), index);
        return CopyName(it->second.name, name, cchName);
    });
}

int32_t RegEnumValueA(RegKeyHandle hKey, uint32_t index, char* name, uint32_t* cchName,
                      uint32_t* type, uint8_t* data, uint32_t* cbData) {
    return ReadKey(hKey, [&](const RegKeyNode& key) {
        if (index >= key.values.size()) return ERROR_NO_MORE_ITEMS;
        const auto it = std::next(key.values.begin(), index);
        // The name is copied first; if its buffer is too small, type and data are not touched.
        if (const int32_t rc = CopyName(it->second.name, name, cchName); rc != ERROR_SUCCESS) {
            return rc;
        }
        if (type != nullptr) *type = it->second.data.type;
        return CopyData(AnsiData(it->second.data), data, cbData);
    });
}

size_t OpenRegKeyCount() {
    // Hive constants never enter the table, so only handles from RegOpenKeyExA and RegCreateKeyExA
    // are counted.
    return OpenHandles().open.size();
}

}  // namespace platform
