#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// An exclusive advisory lock on a file of its own, shared by every process that locks the
// same file: flock() of the whole file on Linux, LockFileEx() of its first byte on Windows.
// Each FileLock opens the file anew, so two of them conflict even in one process.
namespace platform {

class FileLock {
  public:
    FileLock() = default;
    ~FileLock() { Unlock(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock on the file at path (created when missing; it must be a regular file),
    // waiting at most `wait` for another holder to let go. The wait sleeps between tries, with
    // pauses growing from 1 ms to 25 ms, so that it takes no processor time; it does not run
    // the event loop, whose handlers could reach the same lock. On failure *problem says why
    // ("the lock was not free within 10 s", "Is a directory").
    bool Lock(const std::string& path, std::chrono::milliseconds wait, std::string* problem);
    // Lets go of the lock; closing the file is what releases it.
    void Unlock();
    bool Held() const { return m_handle != kNone; }

  private:
    // The open lock file: a descriptor on Linux, a HANDLE's value on Windows; -1 (which is also
    // INVALID_HANDLE_VALUE) when no lock is held.
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t m_handle = kNone;
};

// A wait as a person reads it: "10 s", or "250 ms" below a second.
std::string DescribeWait(std::chrono::milliseconds wait);

}  // namespace platform
