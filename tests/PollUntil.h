#pragma once

#include <QTimer>

#include "LoopUntil.h"

namespace testing_support {

// The same for a condition that no event of this process announces (the state of another
// process under /proc): the loop wakes every pollMs to look again.
inline bool PollUntil(const std::function<bool()>& condition, int limitMs = 20000,
                      int pollMs = 20) {
    QTimer poll;
    poll.start(pollMs);
    return LoopUntil(condition, limitMs);
}

}  // namespace testing_support
