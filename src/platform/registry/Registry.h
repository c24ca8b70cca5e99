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

inline constexpr RegKeyHandle kHkeyClassesRoot = 0x80000000u;
inline constexpr RegKeyHandle kHkeyCurrentUser = 0x80000001u;
inline constexpr RegKeyHandle kHkeyLocalMachine = 0x80000002u;
inline constexpr RegKeyHandle kHkeyUsers = 0x80000003u;
inline constexpr RegKeyHandle kHkeyCurrentConfig = 0x80000005u;

inline constexpr uint32_t kKeyRead = 0x20019;
inline constexpr uint32_t kKeyWrite = 0x20006;
inline constexpr uint32_t kRegOptionNonVolatile = 0;
inline constexpr uint32_t kRegCreatedNewKey = 1;
inline constexpr uint32_t kRegOpenedExistingKey = 2;

// Result codes.
inline constexpr int32_t kErrorSuccess = 0;
inline constexpr int32_t kErrorFileNotFound = 2;
inline constexpr int32_t kErrorAccessDenied = 5;  // also: the store cannot be written
inline constexpr int32_t kErrorInvalidHandle = 6;
inline constexpr int32_t kErrorInvalidParameter = 87;
inline constexpr int32_t kErrorMoreData = 234;
inline constexpr int32_t kErrorNoMoreItems = 259;
inline constexpr int32_t kErrorBaddb = 1009;  // the store's file cannot be parsed
inline constexpr int32_t kErrorKeyDeleted = 1018;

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
