// The exclusive file lock of the registry store and its bounded wait.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "TempFolder.h"
#include "platform/FileLock.h"
#include "platform/FileLockForTesting.h"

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
    EXPECT_EQ(problem, "another process has held the lock for 40 ms");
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

TEST(FileLock, WaitsAreWrittenAsPeopleReadThem) {
    EXPECT_EQ(DescribeWait(10s), "10 s");
    EXPECT_EQ(DescribeWait(250ms), "250 ms");
    EXPECT_EQ(DescribeWait(1500ms), "1500 ms");
}
