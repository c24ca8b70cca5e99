#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cstdint>

#include "LoopUntil.h"

namespace testing_support {

// Waits in the loop until a process (not necessarily a child) has ended; false when it still
// runs after limitMs. The process's pidfd becomes readable when it ends, which wakes the loop.
inline bool WaitForProcessEnd(int32_t pid, int limitMs) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return true;  // no such process any more
    bool ended = false;
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&ended] { ended = true; });
    const bool result = LoopUntil([&ended] { return ended; }, limitMs);
    ::close(fd);
    return result;
}

}  // namespace testing_support
