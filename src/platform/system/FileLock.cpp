#include "platform/system/FileLock.h"

namespace platform {

std::string DescribeWait(std::chrono::milliseconds wait) {
    if (wait.count() >= 1000 && wait.count() % 1000 == 0) {
        return std::to_string(wait.count() / 1000) + " s";
    }
    return std::to_string(wait.count()) + " ms";
}

}  // namespace platform
