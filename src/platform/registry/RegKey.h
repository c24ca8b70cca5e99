#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"

namespace platform {

// A value as the registry's ANSI functions hand it out: its type and its data, text types in
// UTF-8 with the terminating NUL they were written with.
struct RegValue {
    uint32_t type = kRegNone;
    std::string data;
};

struct NamedRegValue {
    std::string name;
    RegValue value;
};

// One open registry key that closes itself. Move-only: exactly one RegKey owns a handle, and
// the handle is closed once, when its owner is destroyed, closed or assigned another key.
// Every read returns the whole name or value, whatever its size.
class RegKey {
  public:
    RegKey() = default;
    ~RegKey();
    RegKey(RegKey&& other) noexcept;
    RegKey& operator=(RegKey&& other) noexcept;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    // Opens the key at path (levels separated by "\", empty for parent itself) below an open
    // key or a hive. On failure the key is not open and *status (when given) holds the result
    // code, ERROR_FILE_NOT_FOUND for a missing key.
    static RegKey Open(RegKeyHandle parent, const std::string& path, int32_t* status = nullptr);
    // Opens the key at path, creating every missing level; *created tells whether one was.
    static RegKey Create(RegKeyHandle parent, const std::string& path, int32_t* status = nullptr,
                         bool* created = nullptr);

    bool IsOpen() const { return m_hKey != 0; }
    explicit operator bool() const { return IsOpen(); }
    // The handle, for calls that take one (0 when not open); the key still owns it.
    RegKeyHandle Handle() const { return m_hKey; }
    // Gives up ownership: the caller closes the returned handle.
    RegKeyHandle Release();
    void Close();

    // The text of a value up to its first NUL, whatever its size; the type is not looked at.
    // std::nullopt when the value is missing or cannot be read.
    std::optional<std::string> Text(const std::string& name) const;
    std::optional<RegValue> Value(const std::string& name) const;
    // Writes a string value (REG_SZ) with its terminating NUL.
    int32_t SetText(const std::string& name, const std::string& text);
    int32_t SetValue(const std::string& name, const RegValue& value);
    int32_t DeleteValue(const std::string& name);
    // Deletes a subkey that has no subkeys of its own.
    int32_t DeleteSubkey(const std::string& path);

    // Names of the direct subkeys, and names and data of the values, in the registry's
    // enumeration order (case-insensitive alphabetical); std::nullopt when the key cannot be
    // read.
    std::optional<std::vector<std::string>> SubkeyNames() const;
    std::optional<std::vector<std::string>> ValueNames() const;
    std::optional<std::vector<NamedRegValue>> Values() const;

  private:
    explicit RegKey(RegKeyHandle hKey) : m_hKey(hKey) {}

    RegKeyHandle m_hKey = 0;
};

// The predefined handle of a hive by its full name or abbreviation, in any case
// ("HKEY_LOCAL_MACHINE", "HKLM"); 0 when the name is not a hive.
RegKeyHandle HiveKey(std::string_view name);

}  // namespace platform
