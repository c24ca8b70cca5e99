// The exclusive file lock of the registry store and its bounded wait, alike on every system;
// FileLockTest_posix.cpp and FileLockTest_win.cpp hold what one system adds.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "TempFolder.h"
#include "platform/system/FileLock.h"
#include "platform/system/FileLockForTesting.h"

using namespace platform;
using namespace std::chrono_literals;

TEST(FileLock, AHeldLockMakesAnotherFailAfterTheWaitAndSaysSo) {
    testing_support::TempFolder folder;
    const std::string path = folder / "store.lock";
    FileLock holder;
    ASSERT_TRUE(holder.Lock(path, 0ms, nullptr));
    // Each FileLock opens the file of its own: a second one conflicts even in one process.
    FileLock waiter;
    int tries = 0;
    SetFileLockRetryHookForTesting([&](int) { ++tries; });
    std::string problem;
    EXPECT_FALSE(waiter.Lock(path, 40ms, &problem));
    SetFileLockRetryHookForTesting({});
    EXPECT_FALSE(waiter.Held());
    EXPECT_EQ(problem, "the lock was not free within 40 ms");
    EXPECT_GE(tries, 1) << "it tried again while waiting";

    holder.Unlock();
    EXPECT_TRUE(waiter.Lock(path, 0ms, &problem));
}

TEST(FileLock, ALockFreedDuringTheWaitIsTaken) {
    testing_support::TempFolder folder;
    const std::string path = folder / "store.lock";
    FileLock holder;
    ASSERT_TRUE(holder.Lock(path, 0ms, nullptr));
    SetFileLockRetryHookForTesting([&](int attempt) {
        if (attempt == 3) holder.Unlock();
    });
    FileLock waiter;
    std::string problem;
    EXPECT_TRUE(waiter.Lock(path, 60s, &problem)) << problem;
    SetFileLockRetryHookForTesting({});
    EXPECT_TRUE(waiter.Held());
}

TEST(FileLock, WaitsAreWrittenAsPeopleReadThem) {
    EXPECT_EQ(DescribeWait(10s), "10 s");
    EXPECT_EQ(DescribeWait(250ms), "250 ms");
    EXPECT_EQ(DescribeWait(1500ms), "1500 ms");
}

// A folder in the lock file's place is refused at once, whatever the wait.
TEST(FileLock, AFolderAsTheLockFileIsRefusedWithoutWaiting) {
    testing_support::TempFolder folder;
    int tries = 0;
    SetFileLockRetryHookForTesting([&](int) { ++tries; });
    FileLock lock;
    std::string problem;
    EXPECT_FALSE(lock.Lock(folder.Folder("dir.lock"), 60s, &problem));
    SetFileLockRetryHookForTesting({});
    EXPECT_FALSE(lock.Held());
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(tries, 0);
}

// Lock files are named in any script.
TEST(FileLock, ALockFileWithANameInAnyScriptLocks) {
    testing_support::TempFolder folder;
    const std::string path = folder /
                             "Gr\xC3\xBC\xC3\x9F"
                             "e-\xE6\x97\xA5\xE6\x9C\xAC.lock";
    FileLock holder;
    std::string problem;
    ASSERT_TRUE(holder.Lock(path, 0ms, &problem)) << problem;
    FileLock waiter;
    EXPECT_FALSE(waiter.Lock(path, 0ms, &problem));
    EXPECT_EQ(problem, "the lock was not free within 0 ms");
    holder.Unlock();
    EXPECT_TRUE(waiter.Lock(path, 0ms, &problem)) << problem;
}
