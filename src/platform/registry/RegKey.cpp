/*
 * RegKey owns one handle from the store operations of RegistryKeys.h and forwards each read, write
 * and enumeration to them with that handle. Open and Create return a RegKey whatever the result,
 * so callers test IsOpen or the status code. Reads fold every failure code into std::nullopt,
 * while writes and deletions return the code. HiveKey maps a hive's name to its predefined handle.
 */
#include "platform/registry/RegKey.h"

#include <algorithm>
#include <utility>

#include "platform/registry/RegistryKeys.h"
#include "platform/registry/RegistryText.h"

namespace platform {

RegKey::~RegKey() {
    Close();
}

// Taking the handle through Release leaves `other` holding 0, so its destructor closes nothing.
RegKey::RegKey(RegKey&& other) noexcept : m_hKey(other.Release()) {}

RegKey& RegKey::operator=(RegKey&& other) noexcept {
    // Without this check, Close would close the key's own handle and Release would then hand back
    // 0, leaving the key with no handle.
    if (this != &other) {
        Close();
        m_hKey = other.Release();
    }
    return *this;
}

RegKey RegKey::Open(RegKeyHandle parent, const std::string& path, int32_t* status) {
    RegKeyHandle opened = 0;
    const int32_t rc = regkeys::OpenKey(parent, path, opened);
    if (status != nullptr) *status = rc;
    return RegKey(opened);
}

RegKey RegKey::Create(RegKeyHandle parent, const std::string& path, int32_t* status,
                      bool* created) {
    RegKeyHandle opened = 0;
    bool added = false;
    const int32_t rc = regkeys::CreateKey(parent, path, opened, added);
    if (status != nullptr) *status = rc;
    if (created != nullptr) *created = added;
    return RegKey(opened);
}

RegKeyHandle RegKey::Release() {
    // The old handle is returned and 0 is left behind, so a later Close or the destructor does
    // nothing.
    return std::exchange(m_hKey, 0);
}

void RegKey::Close() {
    // Closing a handle that the store still knows cannot fail; there is nothing to report.
    if (m_hKey != 0) regkeys::CloseKey(Release());
}

std::optional<std::string> RegKey::Text(const std::string& name) const {
    auto value = Value(name);
    if (!value) return std::nullopt;
    std::string& text = value->data;
    // With no NUL, find returns npos and min keeps the whole text; "abc\0" gives "abc", and
    // "ab\0cd" gives "ab".
    text.resize(std::min(text.size(), text.find('\0')));
    return std::move(text);
}

std::optional<RegValue> RegKey::Value(const std::string& name) const {
    RegValue value;
    // Any result code, a missing value or an unreadable key alike, becomes std::nullopt.
    if (regkeys::QueryValue(m_hKey, name, value) != kErrorSuccess) return std::nullopt;
    return value;
}

int32_t RegKey::SetText(const std::string& name, const std::string& text) {
    // "abc" is stored as the four bytes "abc\0".
    return regkeys::SetValue(m_hKey, name, kRegSz, text + '\0');
}

int32_t RegKey::SetValue(const std::string& name, const RegValue& value) {
    return regkeys::SetValue(m_hKey, name, value.type, value.data);
}

int32_t RegKey::DeleteValue(const std::string& name) {
    return regkeys::DeleteValue(m_hKey, name);
}

int32_t RegKey::DeleteSubkey(const std::string& path) {
    return regkeys::DeleteKey(m_hKey, path);
}

std::optional<std::vector<std::string>> RegKey::SubkeyNames() const {
    std::vector<std::string> names;
    if (regkeys::SubkeyNames(m_hKey, names) != kErrorSuccess) return std::nullopt;
    return names;
}

std::optional<std::vector<std::string>> RegKey::ValueNames() const {
    // The names come from Values, so the data of every value is read as well, and either both
    // succeed or both fail.
    const auto values = Values();
    if (!values) return std::nullopt;
    std::vector<std::string> names;
    names.reserve(values->size());
    for (const auto& value : *values) names.push_back(value.name);
    return names;
}

std::optional<std::vector<NamedRegValue>> RegKey::Values() const {
    std::vector<NamedRegValue> values;
    if (regkeys::Values(m_hKey, values) != kErrorSuccess) return std::nullopt;
    return values;
}

RegKeyHandle HiveKey(std::string_view name) {
    // Case and abbreviations are settled by CanonicalHiveName; an unknown name gives 0, the same
    // handle as a key that is not open.
    const std::string hive = CanonicalHiveName(name);
    if (hive == "HKEY_CLASSES_ROOT") return kHkeyClassesRoot;
    if (hive == "HKEY_CURRENT_USER") return kHkeyCurrentUser;
    if (hive == "HKEY_LOCAL_MACHINE") return kHkeyLocalMachine;
    if (hive == "HKEY_USERS") return kHkeyUsers;
    if (hive == "HKEY_CURRENT_CONFIG") return kHkeyCurrentConfig;
    return 0;
}

}  // namespace platform
