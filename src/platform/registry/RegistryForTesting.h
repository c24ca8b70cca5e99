#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

// What tests look at in the registry functions and nothing else calls.
namespace platform {

// The number of open key handles (other than the hives); a test of handle leaks expects 0.
size_t OpenRegKeyCount();

// Replaces how long a change of the store waits for another holder of its lock (10 s);
// std::nullopt restores it. The system's registry of Windows takes no lock of ours: there it
// does nothing.
void SetRegistryLockWaitForTesting(std::optional<std::chrono::milliseconds> wait);

}  // namespace platform
