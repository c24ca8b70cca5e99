#pragma once

#include <cstdint>
#include <string>

#include "platform/registry/RegistryText.h"  // value types REG_SZ, REG_DWORD, ...

// The registry functions of this platform: on Linux the store of RegistryStore.h, on Windows
// the system's registry. Names are UTF-8 (this platform's ANSI code page); text values are
// converted to UTF-16 in the registry and back, as the ANSI functions convert them. Every call
// reads the current registry (on Linux its current file), so a change made by another process
// is seen at once. These keep the shape of the Windows functions, buffers and all, for the code
// that mirrors them; RegKey.h is the same registry as a C++ interface.
namespace platform {

using RegKeyHandle = uint32_t;

inline constexpr RegKeyHandle HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr RegKeyHandle HKEY_CURRENT_USER = 0x80000001u;
inline constexpr RegKeyHandle HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr RegKeyHandle HKEY_USERS = 0x80000003u;
inline constexpr RegKeyHandle HKEY_CURRENT_CONFIG = 0x80000005u;

inline constexpr uint32_t KEY_READ = 0x20019;
inline constexpr uint32_t KEY_WRITE = 0x20006;
inline constexpr uint32_t REG_OPTION_NON_VOLATILE = 0;
inline constexpr uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr uint32_t REG_OPENED_EXISTING_KEY = 2;

// Result codes.
inline constexpr int32_t ERROR_SUCCESS = 0;
inline constexpr int32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr int32_t ERROR_ACCESS_DENIED = 5;  // also: the store cannot be written
inline constexpr int32_t ERROR_INVALID_HANDLE = 6;
inline constexpr int32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr int32_t ERROR_MORE_DATA = 234;
inline constexpr int32_t ERROR_NO_MORE_ITEMS = 259;
inline constexpr int32_t ERROR_BADDB = 1009;  // the store's file cannot be parsed
inline constexpr int32_t ERROR_KEY_DELETED = 1018;

// Opens a key below an open key; subKey may hold several levels separated by "\", or be
// empty for the key itself.
int32_t RegOpenKeyExA(RegKeyHandle hKey, const std::string& subKey, uint32_t options,
                      uint32_t samDesired, RegKeyHandle* result);
// Opens a key, creating every missing level; *disposition tells which it was (may be null).
int32_t RegCreateKeyExA(RegKeyHandle hKey, const std::string& subKey, uint32_t options,
                        uint32_t samDesired, RegKeyHandle* result, uint32_t* disposition);
int32_t RegCloseKey(RegKeyHandle hKey);

// Reads a value. With data null, *cbData receives the size; with a buffer too small,
// ERROR_MORE_DATA and *cbData receives the size needed. type may be null.
int32_t RegQueryValueExA(RegKeyHandle hKey, const std::string& valueName, uint32_t* type,
                         uint8_t* data, uint32_t* cbData);
int32_t RegSetValueExA(RegKeyHandle hKey, const std::string& valueName, uint32_t type,
                       const uint8_t* data, uint32_t cbData);
int32_t RegDeleteValueA(RegKeyHandle hKey, const std::string& valueName);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some).
int32_t RegDeleteKeyA(RegKeyHandle hKey, const std::string& subKey);

// The name of subkey number index, in case-insensitive alphabetical order. *cchName is the
// buffer size in bytes and receives the name's length; the name must fit with its NUL.
int32_t RegEnumKeyExA(RegKeyHandle hKey, uint32_t index, char* name, uint32_t* cchName);
// Name and data of value number index, in case-insensitive alphabetical order of the names.
int32_t RegEnumValueA(RegKeyHandle hKey, uint32_t index, char* name, uint32_t* cchName,
                      uint32_t* type, uint8_t* data, uint32_t* cbData);

}  // namespace platform
