#pragma once

#include <chrono>
#include <functional>

#include "platform/system/Events.h"

namespace testing_support {

// Runs the event loop until the condition holds; false when it still does not after
// `limitMs` (a bound against a hang, not a timing assertion).
inline bool LoopUntil(const std::function<bool()>& condition, int limitMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!condition()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        platform::WaitForEvents(static_cast<int>(left.count()));
    }
    return true;
}

}  // namespace testing_support
