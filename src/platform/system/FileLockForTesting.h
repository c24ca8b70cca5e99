#pragma once

#include <functional>

// Seams for tests only: production code never calls them.
namespace platform {

// Called with the number of the failed try before each pause of FileLock::Lock's wait, so that
// a test can let go of a lock while another lock waits for it. An empty hook removes it.
void SetFileLockRetryHookForTesting(std::function<void(int attempt)> hook);

}  // namespace platform
