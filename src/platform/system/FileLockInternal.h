#pragma once

#include <functional>

namespace platform {

// The hook that a test set to be called before each pause while FileLock::Lock waits
// (FileLockForTesting.h); empty when none. Kept in FileLock.cpp, called by each system's lock.
std::function<void(int)>& FileLockRetryHook();

}  // namespace platform
