#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rules for names and texts that the registry's operations check before they reach the
// store (Linux) or the system's registry (Windows), the same on both, so that a name that one
// system takes the other takes too. Only platform/ includes this header.
namespace platform::regnames {

// Names and texts are UTF-8: anything else has no UTF-16 form to hand to the system, nor a
// text form for the store's file.
bool IsName(std::string_view name);

// The levels of a subkey path that is UTF-8; std::nullopt for an empty level (two "\" in a
// row). One trailing "\" is allowed. An empty path has no levels: the key itself.
std::optional<std::vector<std::string>> SplitSubKey(const std::string& subKey);

// Whether a key of this name (one level) may be created: at most kMaxRegKeyNameLength
// characters and no line break.
bool IsNewKeyName(std::string_view level);

// Whether a value of this name may be written: UTF-8 and no line break.
bool IsValueName(std::string_view name);

// Whether data of this type may be written: text types must be UTF-8, other types are bytes.
bool IsValueData(uint32_t type, std::string_view data);

}  // namespace platform::regnames
