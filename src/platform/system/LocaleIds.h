#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The locale ids (LCIDs) that Windows assigns to specific locales, by locale name.
namespace platform {

struct LocaleId {
    std::string_view name;  // language[-Script]-REGION, such as "tr-TR" or "sr-Latn-RS"
    int32_t lcid;
};

// Every entry, sorted by name with ASCII letter case ignored.
std::span<const LocaleId> LocaleIds();

// The locale id of a locale name (ASCII letter case ignored); std::nullopt when the name has
// none.
std::optional<int32_t> FindLocaleId(std::string_view name);

}  // namespace platform
