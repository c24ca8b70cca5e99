#include "platform/registry/RegistryNames.h"

#include "platform/registry/RegistryText.h"
#include "platform/system/Text.h"

namespace platform::regnames {

bool IsName(std::string_view name) {
    return IsValidUtf8(name);
}

std::optional<std::vector<std::string>> SplitSubKey(const std::string& subKey) {
    if (subKey.empty()) return std::vector<std::string>{};
    std::vector<std::string> levels = SplitKeyPath(subKey);
    if (levels.size() > 1 && levels.back().empty()) levels.pop_back();
    for (const auto& level : levels) {
        if (level.empty()) return std::nullopt;
    }
    return levels;
}

bool IsNewKeyName(std::string_view level) {
    // A line break could not be written to the store's file and read back; the system's
    // registry would take it, but a program must not depend on a name that one system refuses.
    return IsName(level) && Utf16Length(level) <= kMaxRegKeyNameLength && IsStorableName(level);
}

bool IsValueName(std::string_view name) {
    return IsName(name) && IsStorableName(name);
}

bool IsValueData(uint32_t type, std::string_view data) {
    return !IsTextType(type) || IsValidUtf8(data);
}

}  // namespace platform::regnames
