#pragma once

#include <optional>
#include <string>

// A seam for tests only: production code never calls it.
namespace platform {

// Replaces the decimal separator (tests); std::nullopt restores the user's.
void SetDecimalSeparatorOverride(std::optional<std::string> separator);

}  // namespace platform
