/*
 * Pointer arguments are checked before the store is called, and a null required pointer gives
 * ERROR_INVALID_PARAMETER. Data and names follow different size rules: data is counted in bytes as
 * stored, while a name needs room for its NUL and reports its length without it. A failing store
 * call returns its code with no output written.
 */
#include "platform/registry/Registry.h"

#include <cstring>

#include "platform/registry/RegistryKeys.h"

// Each function hands its call to the operation of RegistryKeys.h and copies the result into
// the caller's buffers.
namespace platform {

namespace {

// A 10-byte value with *cbData 8 gives ERROR_MORE_DATA and sets *cbData to 10; null data and null
// cbData together succeed with nothing written.
int32_t CopyData(const std::string& bytes, uint8_t* data, uint32_t* cbData) {
    const auto size = static_cast<uint32_t>(bytes.size());
    if (data == nullptr) {
        if (cbData != nullptr) *cbData = size;
        return kErrorSuccess;
    }
    if (cbData == nullptr) return kErrorInvalidParameter;
    if (*cbData < size) {
        *cbData = size;
        return kErrorMoreData;
    }
    std::memcpy(data, bytes.data(), size);
    *cbData = size;
    return kErrorSuccess;
}

// For "Run", *cchName must be at least 4, and it comes back as 3. When the buffer is too small,
// *cchName is left as it was, unlike CopyData.
int32_t CopyName(const std::string& text, char* name, uint32_t* cchName) {
    if (name == nullptr || cchName == nullptr) return kErrorInvalidParameter;
    if (text.size() + 1 > *cchName) return kErrorMoreData;
    // c_str copies the terminating NUL with the name.
    std::memcpy(name, text.c_str(), text.size() + 1);
    *cchName = static_cast<uint32_t>(text.size());
    return kErrorSuccess;
}

}  // namespace

// The options and the access mask are ignored; every key is opened the same way.
int32_t RegOpenKeyExA(RegKeyHandle hKey, const std::string& subKey, uint32_t /*options*/,
                      uint32_t /*samDesired*/, RegKeyHandle* result) {
    if (result == nullptr) return kErrorInvalidParameter;
    return regkeys::OpenKey(hKey, subKey, *result);
}

int32_t RegCreateKeyExA(RegKeyHandle hKey, const std::string& subKey, uint32_t /*options*/,
                        uint32_t /*samDesired*/, RegKeyHandle* result, uint32_t* disposition) {
    if (result == nullptr) return kErrorInvalidParameter;
    bool created = false;
    const int32_t rc = regkeys::CreateKey(hKey, subKey, *result, created);
    // On failure *disposition is left untouched.
    if (rc == kErrorSuccess && disposition != nullptr) {
        *disposition = created ? kRegCreatedNewKey : kRegOpenedExistingKey;
    }
    return rc;
}

int32_t RegCloseKey(RegKeyHandle hKey) {
    return regkeys::CloseKey(hKey);
}

int32_t RegQueryValueExA(RegKeyHandle hKey, const std::string& valueName, uint32_t* type,
                         uint8_t* data, uint32_t* cbData) {
    RegValue value;
    if (const int32_t rc = regkeys::QueryValue(hKey, valueName, value); rc != kErrorSuccess) {
        return rc;
    }
    if (type != nullptr) *type = value.type;
    return CopyData(value.data, data, cbData);
}

int32_t RegSetValueExA(RegKeyHandle hKey, const std::string& valueName, uint32_t type,
                       const uint8_t* data, uint32_t cbData) {
    // Null data with size 0 writes an empty value; null data with a nonzero size is refused.
    if (data == nullptr && cbData != 0) return kErrorInvalidParameter;
    const std::string_view bytes(reinterpret_cast<const char*>(data), data == nullptr ? 0 : cbData);
    return regkeys::SetValue(hKey, valueName, type, bytes);
}

int32_t RegDeleteValueA(RegKeyHandle hKey, const std::string& valueName) {
    return regkeys::DeleteValue(hKey, valueName);
}

int32_t RegDeleteKeyA(RegKeyHandle hKey, const std::string& subKey) {
    return regkeys::DeleteKey(hKey, subKey);
}

int32_t RegEnumKeyExA(RegKeyHandle hKey, uint32_t index, char* name, uint32_t* cchName) {
    std::string found;
    if (const int32_t rc = regkeys::SubkeyAt(hKey, index, found); rc != kErrorSuccess) return rc;
    return CopyName(found, name, cchName);
}

int32_t RegEnumValueA(RegKeyHandle hKey, uint32_t index, char* name, uint32_t* cchName,
                      uint32_t* type, uint8_t* data, uint32_t* cbData) {
    NamedRegValue found;
    if (const int32_t rc = regkeys::ValueAt(hKey, index, found); rc != kErrorSuccess) return rc;
    // The name is copied first, so a name buffer that is too small leaves type and data unwritten.
    if (const int32_t rc = CopyName(found.name, name, cchName); rc != kErrorSuccess) return rc;
    if (type != nullptr) *type = found.value.type;
    return CopyData(found.value.data, data, cbData);
}

}  // namespace platform
