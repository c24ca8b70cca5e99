#include "platform/system/FileLock.h"

#include <windows.h>

#include <algorithm>

#include "platform/system/FileLockForTesting.h"
#include "platform/system/FileLockInternal.h"
#include "platform/system/SystemError.h"
#include "platform/system/Utf16.h"

namespace platform {

namespace {

void SetProblem(std::string* problem, std::string text) {
    if (problem != nullptr) *problem = std::move(text);
}

// Every sharing is allowed: the lock is the byte range below, not the way the file is opened,
// so that readers and the store's own atomic replacement are never kept out by it.
HANDLE OpenLockFile(const std::wstring& path, DWORD access, DWORD disposition) {
    return ::CreateFileW(path.c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Locks the file's first byte exclusively, without waiting; false with the error otherwise.
bool TryLock(HANDLE file, DWORD& error) {
    OVERLAPPED at{};
    if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        return true;
    }
    error = ::GetLastError();
    return false;
}

}  // namespace

bool FileLock::Lock(const std::string& path, std::chrono::milliseconds wait, std::string* problem) {
    Unlock();
    if (path.empty() || path.find('\0') != std::string::npos) {
        SetProblem(problem, SystemErrorText(ERROR_INVALID_NAME));
        return false;
    }
    const std::wstring wide = WideFromUtf8(path);
    // A folder does not open as a file at all; it is refused like any other file that is not a
    // regular one.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetProblem(problem, "not a regular file");
        return false;
    }
    HANDLE file = OpenLockFile(wide, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    // A lock file that is read-only for this user still locks when opened for reading.
    if (file == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
        file = OpenLockFile(wide, GENERIC_READ, OPEN_EXISTING);
    }
    if (file == INVALID_HANDLE_VALUE) {
        SetProblem(problem, SystemErrorText(static_cast<int>(::GetLastError())));
        return false;
    }
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        SetProblem(problem, "not a regular file");
        return false;
    }
    // A lock cannot be waited for with a deadline: try without waiting and sleep between tries,
    // with pauses growing from 1 ms to 25 ms.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    for (int attempt = 1;; ++attempt) {
        DWORD error = 0;
        if (TryLock(file, error)) {
            m_handle = reinterpret_cast<std::intptr_t>(file);
            return true;
        }
        if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            ::CloseHandle(file);
            SetProblem(problem, SystemErrorText(static_cast<int>(error)));
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        if (FileLockRetryHook()) FileLockRetryHook()(attempt);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        ::Sleep(static_cast<DWORD>(std::min(pause, left).count()));
        pause = std::min(pause * 2, std::chrono::milliseconds(25));
    }
    ::CloseHandle(file);
    SetProblem(problem, "the lock was not free within " + DescribeWait(wait));
    return false;
}

void FileLock::Unlock() {
    if (m_handle != kNone) {
        // The system lets go of a closed handle's locks only when it gets to it: unlock first,
        // so that the next locker finds the byte free at once.
        const HANDLE file = reinterpret_cast<HANDLE>(m_handle);
        OVERLAPPED at{};
        ::UnlockFileEx(file, 0, 1, 0, &at);
        ::CloseHandle(file);
    }
    m_handle = kNone;
}

}  // namespace platform
