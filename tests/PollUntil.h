#pragma once

#include <functional>
#include <memory>

#include "LoopUntil.h"
#include "platform/system/Events.h"

namespace testing_support {

// The same for a condition that no event of this process announces (the state of another
// process, a file that another process writes): a timer of the loop wakes it every pollMs to
// look again.
inline bool PollUntil(const std::function<bool()>& condition, int limitMs = 20000,
                      int pollMs = 20) {
    // The timer re-arms itself while the wait lasts; a tick that fires after it only ends.
    const auto waiting = std::make_shared<bool>(true);
    const auto tick = std::make_shared<std::function<void()>>();
    *tick = [waiting, next = std::weak_ptr<std::function<void()>>(tick), pollMs] {
        if (!*waiting) return;
        if (const auto again = next.lock()) platform::PostToLoopAfter(pollMs, *again);
    };
    platform::PostToLoopAfter(pollMs, *tick);
    const bool met = LoopUntil(condition, limitMs);
    *waiting = false;
    return met;
}

}  // namespace testing_support
