/*
 * Holds what each system's lock shares: the wording of a wait in messages, and the test hook
 * called before each pause.
 */
#include "platform/system/FileLock.h"

#include "platform/system/FileLockForTesting.h"
#include "platform/system/FileLockInternal.h"

namespace platform {

std::string DescribeWait(std::chrono::milliseconds wait) {
    // 10000 ms gives "10 s", while 1500 ms stays "1500 ms".
    if (wait.count() >= 1000 && wait.count() % 1000 == 0) {
        return std::to_string(wait.count() / 1000) + " s";
    }
    return std::to_string(wait.count()) + " ms";
}

std::function<void(int)>& FileLockRetryHook() {
    static std::function<void(int)> hook;
    return hook;
}

void SetFileLockRetryHookForTesting(std::function<void(int)> hook) {
    FileLockRetryHook() = std::move(hook);
}

}  // namespace platform
