#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegKey.h"
#include "platform/registry/Registry.h"

// The registry's operations on key handles: the one place where each operation is done, on
// the store of RegistryStore.h (RegistryKeys.cpp, Linux) or on the system's registry
// (RegistryKeys_win.cpp, Windows). The Reg...A functions (Registry.h) and RegKey (RegKey.h) are
// thin over these; only platform/ includes this header. Each returns a result code of
// Registry.h and hands out whole names and values.
namespace platform::regkeys {

int32_t OpenKey(RegKeyHandle parent, const std::string& subKey, RegKeyHandle& opened);
int32_t CreateKey(RegKeyHandle parent, const std::string& subKey, RegKeyHandle& opened,
                  bool& created);
int32_t CloseKey(RegKeyHandle key);

int32_t QueryValue(RegKeyHandle key, const std::string& name, RegValue& value);
int32_t SetValue(RegKeyHandle key, const std::string& name, uint32_t type, std::string_view data);
int32_t DeleteValue(RegKeyHandle key, const std::string& name);
int32_t DeleteKey(RegKeyHandle key, const std::string& subKey);

// One subkey or value by its number in the enumeration order; ERROR_NO_MORE_ITEMS past the end.
int32_t SubkeyAt(RegKeyHandle key, uint32_t index, std::string& name);
int32_t ValueAt(RegKeyHandle key, uint32_t index, NamedRegValue& value);
// All of them, read from one state of the store.
int32_t SubkeyNames(RegKeyHandle key, std::vector<std::string>& names);
int32_t Values(RegKeyHandle key, std::vector<NamedRegValue>& values);

}  // namespace platform::regkeys
