#pragma once

#include <optional>
#include <string>

// A seam for tests only: production code never calls it.
namespace platform {

// Replaces the program folder (tests); std::nullopt restores the executable's folder.
void SetProgramFolderOverride(std::optional<std::string> folder);

}  // namespace platform
