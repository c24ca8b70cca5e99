// The registry's operations on the system's registry (Windows builds): the wide calls of the
// registry API, UTF-16 names and texts at the boundary, UTF-8 everywhere else. A key handle of
// this platform is a number of this file's handle table, which holds the system's key.
#include "platform/registry/RegistryKeys.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry/RegistryForTesting.h"
#include "platform/registry/RegistryNames.h"
#include "platform/system/SystemError.h"
#include "platform/system/Text.h"
#include "platform/system/Utf16.h"

// The result codes and value types of Registry.h are the system's own numbers, so that the
// system's results are handed on as they are.
static_assert(platform::kErrorSuccess == ERROR_SUCCESS &&
              platform::kErrorFileNotFound == ERROR_FILE_NOT_FOUND &&
              platform::kErrorAccessDenied == ERROR_ACCESS_DENIED &&
              platform::kErrorInvalidHandle == ERROR_INVALID_HANDLE &&
              platform::kErrorInvalidParameter == ERROR_INVALID_PARAMETER &&
              platform::kErrorMoreData == ERROR_MORE_DATA &&
              platform::kErrorNoMoreItems == ERROR_NO_MORE_ITEMS &&
              platform::kErrorKeyDeleted == ERROR_KEY_DELETED);
static_assert(platform::kRegNone == REG_NONE && platform::kRegSz == REG_SZ &&
              platform::kRegExpandSz == REG_EXPAND_SZ && platform::kRegBinary == REG_BINARY &&
              platform::kRegDword == REG_DWORD && platform::kRegMultiSz == REG_MULTI_SZ);
static_assert(platform::kRegCreatedNewKey == REG_CREATED_NEW_KEY);

namespace platform {

namespace {

// The open keys: a handle of this platform for each key the system opened. Numbers are never
// handed out twice while the process runs, so a closed handle stays invalid.
struct KeyEntry {
    HKEY key;
    size_t depth;  // levels below the hive, which the system does not tell
};

struct Handles {
    std::map<RegKeyHandle, KeyEntry> open;
    RegKeyHandle next = 0x100;
};

Handles& OpenHandles() {
    static Handles handles;
    return handles;
}

// A seam of the tests of whole programs (tests/host/run_cases.sh): when the environment
// variable JANTREL_TEST_REGISTRY_KEY names a key under HKEY_CURRENT_USER, this process's
// HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE are its subkeys of those names
// (made when missing), so that each run has a registry of its own, empty unless the test put
// keys there. Without the variable the hives are the system's. A variable that names no key
// the system can make (empty, too long, a backslash first) leaves this process without hives:
// false, and standard error says why, so that a test never writes the user's own keys.
bool RedirectHivesForTesting() {
    const wchar_t* const variable = L"JANTREL_TEST_REGISTRY_KEY";
    const DWORD size = ::GetEnvironmentVariableW(variable, nullptr, 0);
    if (size == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return true;
    std::wstring root(size, L'\0');
    root.resize(::GetEnvironmentVariableW(variable, root.data(), size));
    auto refuse = [&](const std::string& why) {
        const std::string message = "JANTREL_TEST_REGISTRY_KEY '" + Utf8FromWide(root) +
                                    "' cannot be the registry of this process: " + why +
                                    "; every registry call fails\n";
        std::fwrite(message.data(), 1, message.size(), stderr);
        std::fflush(stderr);
        return false;
    };
    if (root.empty()) return refuse("it names no key");
    HKEY rootKey = nullptr;
    LSTATUS rc =
        RegCreateKeyExW(HKEY_CURRENT_USER, root.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &rootKey, nullptr);
    if (rc != ERROR_SUCCESS) return refuse(SystemErrorText(rc));
    const std::pair<HKEY, const wchar_t*> hives[] = {{HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT"},
                                                     {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER"},
                                                     {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"}};
    // Each hive's key is opened before any hive is overridden: the keys stay open for the
    // process's life, as the hives do.
    HKEY opened[std::size(hives)] = {};
    for (size_t i = 0; i < std::size(hives) && rc == ERROR_SUCCESS; ++i) {
        rc = RegCreateKeyExW(rootKey, hives[i].second, 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &opened[i], nullptr);
    }
    for (size_t i = 0; i < std::size(hives) && rc == ERROR_SUCCESS; ++i)
        rc = RegOverridePredefKey(hives[i].first, opened[i]);
    RegCloseKey(rootKey);
    if (rc != ERROR_SUCCESS) return refuse(SystemErrorText(rc));
    return true;
}

// The system's hive for a hive of Registry.h; nullptr for any other number, and for every
// number when JANTREL_TEST_REGISTRY_KEY cannot be taken in place of the hives.
HKEY SystemHive(RegKeyHandle hKey) {
    static const bool usable = RedirectHivesForTesting();
    if (!usable) return nullptr;
    static const HKEY systemHives[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
                                       HKEY_USERS, HKEY_CURRENT_CONFIG};
    static constexpr RegKeyHandle kPlatformHives[] = {
        kHkeyClassesRoot, kHkeyCurrentUser, kHkeyLocalMachine, kHkeyUsers, kHkeyCurrentConfig};
    for (size_t i = 0; i < std::size(kPlatformHives); ++i) {
        if (kPlatformHives[i] == hKey) return systemHives[i];
    }
    return nullptr;
}

// The system's key of a handle and its depth; a null key when the handle is neither a hive
// nor open.
KeyEntry Resolve(RegKeyHandle hKey) {
    if (HKEY hive = SystemHive(hKey)) return {hive, 0};
    const auto& open = OpenHandles().open;
    const auto it = open.find(hKey);
    return it == open.end() ? KeyEntry{nullptr, 0} : it->second;
}

HKEY SystemKey(RegKeyHandle hKey) {
    return Resolve(hKey).key;
}

RegKeyHandle NewHandle(HKEY key, size_t depth) {
    Handles& handles = OpenHandles();
    const RegKeyHandle handle = handles.next++;
    handles.open.emplace(handle, KeyEntry{key, depth});
    return handle;
}

std::wstring Wide(std::string_view utf8) {
    const std::u16string units = Utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

std::string Narrow(const wchar_t* text, size_t length) {
    return Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

// The levels of a checked subkey path, as one path for the system.
std::wstring SystemPath(const std::vector<std::string>& levels) {
    std::string path;
    for (const auto& level : levels) {
        if (!path.empty()) path += '\\';
        path += level;
    }
    return Wide(path);
}

// A value as the ANSI functions hand it out: text types converted to UTF-8 (with the
// terminating NUL they were written with), the data of other types unchanged.
RegValue AnsiValue(DWORD type, std::string bytes) {
    if (!IsTextType(type)) return {type, std::move(bytes)};
    return {type, Utf16BytesToUtf8(std::string_view(bytes.data(), bytes.size() / 2 * 2))};
}

// The order in which names are listed, as the store lists them: each character by its upper
// case, without regard to the user's language; the folded names compare by code point.
std::string SortKey(const std::string& name) {
    std::wstring wide = Wide(name);
    if (wide.empty()) return {};
    std::wstring upper(wide.size(), L'\0');
    const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                                     static_cast<int>(wide.size()), upper.data(),
                                     static_cast<int>(upper.size()), nullptr, nullptr, 0);
    if (length <= 0) return name;
    upper.resize(static_cast<size_t>(length));
    return Narrow(upper.data(), upper.size());
}

template <typename T, typename Name>
void SortByName(std::vector<T>& items, Name name) {
    std::vector<std::pair<std::string, T>> keyed;
    keyed.reserve(items.size());
    for (auto& item : items) keyed.emplace_back(SortKey(name(item)), std::move(item));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    items.clear();
    for (auto& [key, item] : keyed) items.push_back(std::move(item));
}

// Reads a whole value, however large it is and even when it grows between two calls.
LSTATUS ReadValue(HKEY key, const std::wstring& name, DWORD& type, std::string& bytes) {
    DWORD capacity = 256;
    while (true) {
        bytes.resize(capacity);
        DWORD size = capacity;
        const LSTATUS rc = RegQueryValueExW(key, name.c_str(), nullptr, &type,
                                            reinterpret_cast<BYTE*>(bytes.data()), &size);
        if (rc == ERROR_MORE_DATA) {
            capacity = std::max(size, capacity * 2);
            continue;
        }
        if (rc != ERROR_SUCCESS) return rc;
        bytes.resize(size);
        return ERROR_SUCCESS;
    }
}

// The names of a key's subkeys in the system's order.
LSTATUS EnumerateSubkeys(HKEY key, std::vector<std::string>& names) {
    names.clear();
    std::vector<wchar_t> name(256);  // a key name is at most 255 characters
    for (DWORD index = 0;;) {
        DWORD length = static_cast<DWORD>(name.size());
        const LSTATUS rc =
            RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
        if (rc == ERROR_MORE_DATA) {
            name.resize(name.size() * 2);
            continue;
        }
        if (rc != ERROR_SUCCESS) return rc;
        names.push_back(Narrow(name.data(), length));
        ++index;
    }
}

// The names and data of a key's values in the system's order.
LSTATUS EnumerateValues(HKEY key, std::vector<NamedRegValue>& values) {
    values.clear();
    DWORD longestName = 0;
    DWORD largestData = 0;
    if (const LSTATUS rc =
            RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             &longestName, &largestData, nullptr, nullptr);
        rc != ERROR_SUCCESS) {
        return rc;
    }
    std::vector<wchar_t> name(longestName + 1);
    std::string data(largestData, '\0');
    for (DWORD index = 0;;) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = REG_NONE;
        const LSTATUS rc = RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type,
                                         reinterpret_cast<BYTE*>(data.data()), &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
        if (rc == ERROR_MORE_DATA) {
            // A value that grew since the key was measured: the name or the data did not fit.
            name.resize(name.size() * 2);
            data.resize(std::max<size_t>(dataSize, data.size() * 2 + 1));
            continue;
        }
        if (rc != ERROR_SUCCESS) return rc;
        values.push_back(
            {Narrow(name.data(), nameLength), AnsiValue(type, std::string(data.data(), dataSize))});
        ++index;
    }
}

// Opens a key with the rights to read and change it, or to read it only where the system
// grants no more (HKEY_LOCAL_MACHINE for a user who is not an administrator).
LSTATUS OpenSystemKey(HKEY parent, const std::wstring& path, HKEY& opened) {
    LSTATUS rc = RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ | KEY_WRITE, &opened);
    if (rc == ERROR_ACCESS_DENIED) rc = RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &opened);
    return rc;
}

}  // namespace

namespace regkeys {

int32_t OpenKey(RegKeyHandle parent, const std::string& subKey, RegKeyHandle& opened) {
    opened = 0;
    if (!regnames::IsName(subKey)) return ERROR_INVALID_PARAMETER;
    const auto levels = regnames::SplitSubKey(subKey);
    if (!levels) return ERROR_FILE_NOT_FOUND;
    const KeyEntry parentKey = Resolve(parent);
    if (parentKey.key == nullptr) return ERROR_INVALID_HANDLE;
    HKEY key = nullptr;
    const LSTATUS rc = OpenSystemKey(parentKey.key, SystemPath(*levels), key);
    if (rc != ERROR_SUCCESS) return rc;
    opened = NewHandle(key, parentKey.depth + levels->size());
    return ERROR_SUCCESS;
}

int32_t CreateKey(RegKeyHandle parent, const std::string& subKey, RegKeyHandle& opened,
                  bool& created) {
    opened = 0;
    created = false;
    if (!regnames::IsName(subKey)) return ERROR_INVALID_PARAMETER;
    const auto levels = regnames::SplitSubKey(subKey);
    if (!levels) return ERROR_INVALID_PARAMETER;
    for (const auto& level : *levels) {
        if (!regnames::IsNewKeyName(level)) return ERROR_INVALID_PARAMETER;
    }
    const KeyEntry parentKey = Resolve(parent);
    if (parentKey.key == nullptr) return ERROR_INVALID_HANDLE;
    // Keys nest at most kMaxRegKeyDepth levels below their hive, as in the store; Windows keeps
    // the same limit, Wine keeps none.
    const size_t depth = parentKey.depth + levels->size();
    if (depth > kMaxRegKeyDepth) return ERROR_INVALID_PARAMETER;
    const std::wstring path = SystemPath(*levels);
    HKEY key = nullptr;
    DWORD disposition = 0;
    LSTATUS rc = RegCreateKeyExW(parentKey.key, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_READ | KEY_WRITE, nullptr, &key, &disposition);
    if (rc == ERROR_ACCESS_DENIED) {
        // An existing key that this user may only read is opened for reading, as the store
        // opens it; a key that would have to be made stays refused.
        rc = RegCreateKeyExW(parentKey.key, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_READ, nullptr, &key, &disposition);
    }
    if (rc != ERROR_SUCCESS) return rc;
    opened = NewHandle(key, depth);
    created = disposition == REG_CREATED_NEW_KEY;
    return ERROR_SUCCESS;
}

int32_t CloseKey(RegKeyHandle key) {
    if (SystemHive(key) != nullptr) return ERROR_SUCCESS;
    auto& open = OpenHandles().open;
    const auto it = open.find(key);
    if (it == open.end()) return ERROR_INVALID_HANDLE;
    const HKEY systemKey = it->second.key;
    open.erase(it);
    // The handle is gone from the table whatever the system says: it cannot be closed twice.
    ::RegCloseKey(systemKey);
    return ERROR_SUCCESS;
}

int32_t QueryValue(RegKeyHandle key, const std::string& name, RegValue& value) {
    if (!regnames::IsName(name)) return ERROR_INVALID_PARAMETER;
    const HKEY systemKey = SystemKey(key);
    if (systemKey == nullptr) return ERROR_INVALID_HANDLE;
    DWORD type = REG_NONE;
    std::string bytes;
    if (const LSTATUS rc = ReadValue(systemKey, Wide(name), type, bytes); rc != ERROR_SUCCESS) {
        return rc;
    }
    value = AnsiValue(type, std::move(bytes));
    return ERROR_SUCCESS;
}

int32_t SetValue(RegKeyHandle key, const std::string& name, uint32_t type, std::string_view data) {
    if (!regnames::IsValueName(name) || !regnames::IsValueData(type, data)) {
        return ERROR_INVALID_PARAMETER;
    }
    const HKEY systemKey = SystemKey(key);
    if (systemKey == nullptr) return ERROR_INVALID_HANDLE;
    const std::string bytes = IsTextType(type) ? Utf8ToUtf16Bytes(data) : std::string(data);
    if (bytes.size() > MAXDWORD) return ERROR_INVALID_PARAMETER;
    return RegSetValueExW(systemKey, Wide(name).c_str(), 0, type,
                          reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size()));
}

int32_t DeleteValue(RegKeyHandle key, const std::string& name) {
    if (!regnames::IsName(name)) return ERROR_INVALID_PARAMETER;
    const HKEY systemKey = SystemKey(key);
    if (systemKey == nullptr) return ERROR_INVALID_HANDLE;
    return RegDeleteValueW(systemKey, Wide(name).c_str());
}

int32_t DeleteKey(RegKeyHandle key, const std::string& subKey) {
    if (!regnames::IsName(subKey)) return ERROR_INVALID_PARAMETER;
    const auto levels = regnames::SplitSubKey(subKey);
    if (!levels || levels->empty()) return ERROR_INVALID_PARAMETER;
    const HKEY systemKey = SystemKey(key);
    if (systemKey == nullptr) return ERROR_INVALID_HANDLE;
    // The system refuses a key that has subkeys with ERROR_ACCESS_DENIED, as the store does.
    return RegDeleteKeyW(systemKey, SystemPath(*levels).c_str());
}

int32_t SubkeyAt(RegKeyHandle key, uint32_t index, std::string& name) {
    std::vector<std::string> names;
    if (const int32_t rc = SubkeyNames(key, names); rc != ERROR_SUCCESS) return rc;
    if (index >= names.size()) return ERROR_NO_MORE_ITEMS;
    name = std::move(names[index]);
    return ERROR_SUCCESS;
}

int32_t ValueAt(RegKeyHandle key, uint32_t index, NamedRegValue& value) {
    std::vector<NamedRegValue> values;
    if (const int32_t rc = Values(key, values); rc != ERROR_SUCCESS) return rc;
    if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
    value = std::move(values[index]);
    return ERROR_SUCCESS;
}

int32_t SubkeyNames(RegKeyHandle key, std::vector<std::string>& names) {
    const HKEY systemKey = SystemKey(key);
    if (systemKey == nullptr) return ERROR_INVALID_HANDLE;
    if (const LSTATUS rc = EnumerateSubkeys(systemKey, names); rc != ERROR_SUCCESS) return rc;
    SortByName(names, [](const std::string& name) -> const std::string& { return name; });
    return ERROR_SUCCESS;
}

int32_t Values(RegKeyHandle key, std::vector<NamedRegValue>& values) {
    const HKEY systemKey = SystemKey(key);
    if (systemKey == nullptr) return ERROR_INVALID_HANDLE;
    if (const LSTATUS rc = EnumerateValues(systemKey, values); rc != ERROR_SUCCESS) return rc;
    SortByName(values, [](const NamedRegValue& value) -> const std::string& { return value.name; });
    return ERROR_SUCCESS;
}

}  // namespace regkeys

size_t OpenRegKeyCount() {
    return OpenHandles().open.size();
}

void SetRegistryLockWaitForTesting(std::optional<std::chrono::milliseconds> /*wait*/) {
    // The system's registry takes no lock of this program's: nothing waits, nothing to set.
}

}  // namespace platform
