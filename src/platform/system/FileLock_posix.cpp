#include "platform/system/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/system/FileLockForTesting.h"
#include "platform/system/FileLockInternal.h"
#include "platform/system/SystemError.h"

namespace platform {

namespace {

void SetProblem(std::string* problem, std::string text) {
    if (problem != nullptr) *problem = std::move(text);
}

}  // namespace

bool FileLock::Lock(const std::string& path, std::chrono::milliseconds wait, std::string* problem) {
    Unlock();
    // O_NONBLOCK: a FIFO in the lock file's place must not make the open wait; it is refused
    // below like any file that is not a regular one.
    constexpr int kFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
    // A lock file that another user made (root, say) may not be writable for this one; the
    // lock works on a file opened for reading as well.
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd < 0) {
        SetProblem(problem, SystemErrorText(errno));
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        SetProblem(problem, "not a regular file");
        return false;
    }
    // flock() cannot be waited on with a deadline: try without blocking and sleep between
    // tries, as database engines' busy handlers do.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    for (int attempt = 1;; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_handle = fd;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            SetProblem(problem, SystemErrorText(errno));
            ::close(fd);
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        if (FileLockRetryHook()) FileLockRetryHook()(attempt);
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(25));
    }
    ::close(fd);
    SetProblem(problem, "the lock was not free within " + DescribeWait(wait));
    return false;
}

void FileLock::Unlock() {
    if (m_handle != kNone) ::close(static_cast<int>(m_handle));
    m_handle = kNone;
}

}  // namespace platform
