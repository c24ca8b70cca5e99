// The file lock on Windows: a lock file with the read-only attribute still locks, and a device
// in its place is refused. FileLockTest.cpp holds what every system does alike.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "TempFolder.h"
#include "platform/system/FileLock.h"
#include "platform/system/Utf16.h"

using namespace platform;
using namespace std::chrono_literals;

// A lock file made read-only (by another user's program, say) opens for reading only; the lock
// on it is still the one lock that every locker shares.
TEST(FileLock, ALockFileWithTheReadOnlyAttributeStillLocks) {
    testing_support::TempFolder folder;
    const std::string path = folder / "store.lock";
    const std::wstring wide = WideFromUtf8(path);
    {
        FileLock creator;
        ASSERT_TRUE(creator.Lock(path, 0ms, nullptr));
    }
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    FileLock holder;
    std::string problem;
    EXPECT_TRUE(holder.Lock(path, 0ms, &problem)) << problem;
    FileLock waiter;
    EXPECT_FALSE(waiter.Lock(path, 0ms, &problem));
    EXPECT_EQ(problem, "the lock was not free within 0 ms");
    holder.Unlock();
    EXPECT_TRUE(waiter.Lock(path, 0ms, &problem)) << problem;
    waiter.Unlock();
    ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FileLock, ADeviceAsTheLockFileIsRefused) {
    FileLock lock;
    std::string problem;
    EXPECT_FALSE(lock.Lock("NUL", 60s, &problem));
    EXPECT_EQ(problem, "not a regular file");
    EXPECT_FALSE(lock.Held());
}
