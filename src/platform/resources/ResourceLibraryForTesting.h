#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// Seams for tests only: production code never calls them.
namespace platform {

// The number of libraries loaded; for tests.
size_t LoadedLibraryCount();

// Makes LoadStringA choose its texts for this language id instead of the user's (tests: the
// user's locale cannot be changed inside a running process on every system); std::nullopt
// gives the user's back.
void SetStringLanguageOverride(std::optional<uint16_t> language);

}  // namespace platform
