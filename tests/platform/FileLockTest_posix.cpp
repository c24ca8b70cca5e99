// The file lock on Linux: a FIFO in the lock file's place, and a lock file that another user
// made read-only (permission bits, fork and setuid are Linux's). FileLockTest.cpp holds what
// every system does alike.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "TempFolder.h"
#include "platform/system/FileLock.h"

using namespace platform;
using namespace std::chrono_literals;

TEST(FileLock, ALockFileThatIsNotARegularFileIsRefusedWithoutWaiting) {
    testing_support::TempFolder folder;
    const std::string fifo = folder / "fifo.lock";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FileLock lock;
    std::string problem;
    EXPECT_FALSE(lock.Lock(fifo, 60s, &problem));
    EXPECT_EQ(problem, "not a regular file");
    EXPECT_FALSE(lock.Lock(folder.Folder("dir.lock"), 60s, &problem));
    EXPECT_FALSE(problem.empty());
}

// A lock file made by another user (root, say) may be read-only for this one: the lock is taken
// on a file opened for reading, and it is still the one lock that every writer shares.
TEST(FileLock, ALockFileThatThisUserCannotWriteStillLocks) {
    testing_support::TempFolder folder;
    const std::string path = folder / "store.lock";
    {
        FileLock creator;
        ASSERT_TRUE(creator.Lock(path, 0ms, nullptr));
    }
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const bool privileged = ::geteuid() == 0;
    if (privileged) {
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    }
    // In a child that is not root (root passes every access check): 0 locked, 1 refused as held,
    // 2 refused otherwise, 3 could not become another user.
    auto lockInChild = [&] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (privileged && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
            FileLock lock;
            std::string problem;
            if (lock.Lock(path, 0ms, &problem)) ::_exit(0);
            ::_exit(problem.find("not free") != std::string::npos ? 1 : 2);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    FileLock holder;
    ASSERT_TRUE(holder.Lock(path, 0ms, nullptr));
    EXPECT_EQ(lockInChild(), 1) << "the parent holds it: one lock for both";
    holder.Unlock();
    EXPECT_EQ(lockInChild(), 0);
}
