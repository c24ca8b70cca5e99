#include "platform/system/Files.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <random>

#include "platform/system/FilesForTesting.h"
#include "platform/system/FilesInternal.h"
#include "platform/system/SystemError.h"
#include "platform/system/Text.h"
#include "platform/system/Utf16.h"

namespace platform {

namespace {

std::function<void(int)>& ReplaceRetryHook() {
    static std::function<void(int)> hook;
    return hook;
}

// The system error that a test injects at this step; 0 when the step is to run.
DWORD InjectedFault(WriteStep step) {
    const auto& hook = WriteFault();
    return hook ? static_cast<DWORD>(hook(step)) : 0;
}

void SetProblem(std::string* problem, std::string text) {
    if (problem != nullptr) *problem = std::move(text);
}

std::string ErrorText(DWORD error) {
    return SystemErrorText(static_cast<int>(error));
}

// Closes a handle once, whatever way the scope is left.
class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle() {
        if (Valid()) ::CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }
    // Closes now and tells whether the close succeeded.
    bool Close() {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }

  private:
    HANDLE m_handle;
};

// A path for the system's wide calls; a NUL inside the name would cut it short, so such a path
// is refused by the callers (HasNul).
std::wstring Wide(const std::string& path) {
    return WideFromUtf8(path);
}

bool HasNul(const std::string& path) {
    return path.find('\0') != std::string::npos;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

std::size_t LastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

std::string FolderOf(const std::string& path) {
    const auto slash = LastSeparator(path);
    if (slash == std::string::npos) {
        // "C:name" is relative to the drive's current folder.
        return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
    }
    // The root keeps its separator ("C:\", "\").
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = LastSeparator(path);
    if (slash == std::string::npos) {
        return path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
    }
    return path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || IsSeparator(folder.back()) || folder.back() == ':') return folder + name;
    return folder + "/" + name;
}

// Temporary files are named ".NAME.PID-RANDOM.tmp" beside their target, as on every system.
// A name is at most 255 bytes (Linux) or 255 UTF-16 units (Windows; never more than its UTF-8
// bytes): a long target name is cut, on a character boundary, so that the temporary name stays
// within 255 bytes with the longest process number and random part (27 bytes after the
// prefix).
std::string TemporaryPrefix(const std::string& name) {
    constexpr std::size_t kMaxNameBytes = 255 - 2 - 27;
    return "." + CutUtf8(name, kMaxNameBytes) + ".";
}

std::string TemporaryName(const std::string& name) {
    static std::mt19937_64 random{std::random_device{}()};
    char digits[17];
    const auto end = std::to_chars(digits, digits + 16, random() & 0xFFFFFFFFFFFFull, 16).ptr;
    return TemporaryPrefix(name) + std::to_string(::GetCurrentProcessId()) + "-" +
           std::string(digits, end) + ".tmp";
}

// Whether the temporary file last written at `written` by the process with this identifier has
// been abandoned: that process has ended (or never ran), or the identifier now belongs to a
// process that started after the file was last written, which cannot be its writer. The
// system gives a freed identifier to the next process at once (Wine gives the first program of
// a session the same one every time), so a killed writer's successor often has its number,
// this process included. A process that cannot be asked (another user's) counts as the writer.
bool Abandoned(DWORD pid, const FILETIME& written) {
    const HANDLE process =
        ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;
    // A process that has ended is signalled (its exit code could be any number).
    bool abandoned = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!abandoned && ::GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        abandoned = ::CompareFileTime(&written, &created) < 0;
    }
    ::CloseHandle(process);
    return abandoned;
}

// Removes the temporary files of `name` whose writer no longer runs: a writer killed between
// creating its temporary file and renaming it leaves one behind. A living writer's file is open
// without delete sharing, so even a mistaken removal would fail.
void RemoveAbandonedTemporaries(const std::string& folder, const std::string& name) {
    const std::string prefix = TemporaryPrefix(name);
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        ::FindFirstFileExW(Wide(Join(folder, prefix + "*.tmp")).c_str(), FindExInfoBasic, &found,
                           FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const std::string entry = Utf8FromWide(found.cFileName);
        if (!entry.starts_with(prefix) || !entry.ends_with(".tmp")) continue;
        const std::string_view rest = std::string_view(entry).substr(prefix.size());
        DWORD pid = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (ec != std::errc() || end == rest.data() || *end != '-' || pid == 0) continue;
        if (!Abandoned(pid, found.ftLastWriteTime)) continue;
        ::DeleteFileW(Wide(Join(folder, entry)).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// Writes all of the bytes, in pieces that a DWORD can count.
bool WriteAll(HANDLE file, const std::string& content, DWORD& error) {
    if ((error = InjectedFault(WriteStep::Write)) != 0) return false;
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, data, piece, &written, nullptr)) {
            error = ::GetLastError();
            return false;
        }
        if (written == 0) {
            error = ERROR_WRITE_FAULT;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Errors that another process's open handle on the target gives while it lasts.
bool IsSharingError(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// Whether another process holds the file open without letting it be replaced: 0 when it opens
// for deletion with every sharing allowed, else the error (ERROR_SHARING_VIOLATION). Wine's
// ReplaceFileW makes an empty "rf....tmp" file (beside the target, or in the root of its drive
// when the path has "/") before it finds the target held, and leaves it there; the target is
// therefore asked first, and ReplaceFileW is called only when nobody holds it.
DWORD HolderError(const std::wstring& target) {
    const HANDLE file = ::CreateFileW(target.c_str(), DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ::GetLastError();
    ::CloseHandle(file);
    return 0;
}

// How long a target that another process holds open is waited for before the write fails.
constexpr DWORD kSharingWaitMs = 2000;

// Puts the complete temporary file in the target's place. An existing target is replaced with
// ReplaceFileW, which gives the new file the old one's attributes; a new one is moved there,
// written through to the disk. A target that another process holds open is tried again for a
// bounded time, sleeping between tries; 0 or the last error. *oldGone tells that the old file
// was removed although the new one did not take its name: the temporary file is then the only
// copy of the data.
DWORD PutInPlace(const std::wstring& temporary, const std::wstring& target, bool replacing,
                 bool* oldGone) {
    *oldGone = false;
    const ULONGLONG deadline = ::GetTickCount64() + kSharingWaitMs;
    DWORD pause = 1;
    for (int attempt = 1;; ++attempt) {
        DWORD error = 0;
        if (replacing) {
            error = HolderError(target);
            if (error != ERROR_SHARING_VIOLATION) {
                if (::ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
                    return 0;
                }
                error = ::GetLastError();
            }
            // The target went away since it was seen: the new file simply moves there. Without
            // a backup name, ERROR_UNABLE_TO_MOVE_REPLACEMENT may mean that ReplaceFileW removed
            // the old file before it failed; the move then puts the new one in its place.
            if (error == ERROR_FILE_NOT_FOUND ||
                (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
                 ::GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES)) {
                *oldGone = error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
                replacing = false;
            }
        }
        if (!replacing) {
            if (::MoveFileExW(temporary.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                *oldGone = false;
                return 0;
            }
            error = ::GetLastError();
        }
        const ULONGLONG now = ::GetTickCount64();
        if (!IsSharingError(error) || now >= deadline) return error;
        if (ReplaceRetryHook()) ReplaceRetryHook()(attempt);
        ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(pause, deadline - now)));
        pause = std::min<DWORD>(pause * 2, 50);
    }
}

// Reads to the end of the file; false with the error when a read fails. The end of a pipe
// whose writer has gone is the end of the data.
bool ReadAll(HANDLE file, std::string& bytes, DWORD& error) {
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            error = ::GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return true;
            return false;
        }
        if (got == 0) return true;
        bytes.append(chunk, got);
    }
}

// Whether the existing file is a file on a disk, not a device ("NUL", "COM1") that the system
// finds under any folder. It is opened for no access at all, which neither reads nor locks it.
bool IsDiskFile(const std::wstring& path) {
    FileHandle file(::CreateFileW(path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return !file.Valid() || ::GetFileType(file.Get()) == FILE_TYPE_DISK;
}

HANDLE OpenForReading(const std::string& path) {
    return ::CreateFileW(Wide(path).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* problem) {
    auto fail = [problem](std::string why) -> std::optional<std::string> {
        SetProblem(problem, std::move(why));
        return std::nullopt;
    };
    if (HasNul(path)) return fail(ErrorText(ERROR_INVALID_NAME));
    // A folder does not open as a file; it is named as such.
    const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return fail("is a folder");
    }
    FileHandle file(OpenForReading(path));
    if (!file.Valid()) return fail(ErrorText(::GetLastError()));
    std::string bytes;
    DWORD error = 0;
    if (!ReadAll(file.Get(), bytes, error)) return fail(ErrorText(error));
    return bytes;
}

std::optional<std::string> ReadRegularFile(const std::string& path, ReadFailure* failure,
                                           std::string* problem) {
    auto fail = [&](ReadFailure why, DWORD error) -> std::optional<std::string> {
        if (failure != nullptr) *failure = why;
        SetProblem(problem, why == ReadFailure::NotRegular ? std::string("not a regular file")
                                                           : ErrorText(error));
        return std::nullopt;
    };
    if (failure != nullptr) *failure = ReadFailure::None;
    if (HasNul(path)) return fail(ReadFailure::Missing, ERROR_INVALID_NAME);
    const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return fail(ReadFailure::NotRegular, 0);
    }
    // Opening a pipe or a device does not wait; what opened is refused below before any read,
    // which could wait.
    FileHandle file(OpenForReading(path));
    if (!file.Valid()) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return fail(ReadFailure::Missing, error);
        }
        if (error == ERROR_PIPE_BUSY || error == ERROR_BAD_PIPE) {
            return fail(ReadFailure::NotRegular, error);
        }
        return fail(ReadFailure::Unreadable, error);
    }
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK) return fail(ReadFailure::NotRegular, 0);
    std::string bytes;
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0) {
        bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    DWORD error = 0;
    if (!ReadAll(file.Get(), bytes, error)) return fail(ReadFailure::Unreadable, error);
    return bytes;
}

namespace {

// The final name of an existing file on a disk, every link on the way followed, as the system
// names it (GetFinalPathNameByHandleW); std::nullopt when it does not open or is a device.
std::optional<std::string> FinalName(const std::wstring& path) {
    // The system follows the whole chain when it opens the link; the handle names the file.
    FileHandle file(::CreateFileW(path.c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid() || ::GetFileType(file.Get()) != FILE_TYPE_DISK) return std::nullopt;
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetFinalPathNameByHandleW(file.Get(), name.data(), static_cast<DWORD>(name.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return std::nullopt;
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(length + 1);
    }
    // The name comes in its long form: "\\?\C:\..." or "\\?\UNC\server\share\...".
    if (name.starts_with(L"\\\\?\\UNC\\")) {
        name = L"\\\\" + name.substr(8);
    } else if (name.starts_with(L"\\\\?\\")) {
        name = name.substr(4);
    }
    return Utf8FromWide(name);
}

// The file that an atomic write replaces: an existing file by its final name, a symbolic link
// followed (a link that leads nowhere is the path itself, as ResolveLinks gives). Wine shows a
// symbolic link of the Unix file system as the file that it leads to, not as a reparse point,
// and its ReplaceFileW given the link would remove the file that the link leads to and put the
// new one in the link's place.
std::string ReplacedFile(const std::string& path) {
    const std::wstring wide = Wide(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return path;
    }
    return FinalName(wide).value_or(path);
}

}  // namespace

std::string ResolveLinks(const std::string& path) {
    if (HasNul(path)) return path;
    const std::wstring wide = Wide(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        return path;
    }
    return FinalName(wide).value_or(path);
}

bool WriteFileAtomically(const std::string& path, const std::string& content,
                         std::string* problem) {
    if (HasNul(path)) {
        SetProblem(problem, ErrorText(ERROR_INVALID_NAME));
        return false;
    }
    const std::string target = ReplacedFile(path);
    const std::string folder = FolderOf(target);
    const std::string name = NameOf(target);
    const std::wstring wideTarget = Wide(target);

    bool replacing = false;
    // The attributes of the file that is replaced: the temporary file is made with them, so that
    // the new file keeps them even where ReplaceFileW does not carry them over (Wine).
    DWORD kept = FILE_ATTRIBUTE_NORMAL;
    const DWORD existing = ::GetFileAttributesW(wideTarget.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES) {
        if (existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE) ||
            !IsDiskFile(wideTarget)) {
            SetProblem(problem, "not a regular file");
            return false;
        }
        // A file that its owner made read-only is not replaced behind the owner's back.
        if (existing & FILE_ATTRIBUTE_READONLY) {
            SetProblem(problem, "the file is read-only");
            return false;
        }
        replacing = true;
        const DWORD carried =
            existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                        FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (carried != 0) kept = carried;
    }
    RemoveAbandonedTemporaries(folder, name);

    const std::wstring temporary = Wide(Join(folder, TemporaryName(name)));
    DWORD error = InjectedFault(WriteStep::Create);
    HANDLE raw = INVALID_HANDLE_VALUE;
    if (error == 0) {
        // No sharing: nobody reads a half-written file, and nobody removes it while it is made.
        raw =
            ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, kept, nullptr);
        if (raw == INVALID_HANDLE_VALUE) error = ::GetLastError();
    }
    if (error != 0) {
        SetProblem(problem, ErrorText(error));
        return false;
    }
    FileHandle file(raw);
    auto fail = [&](DWORD why, std::string prefix = {}) {
        if (file.Valid()) file.Close();
        ::DeleteFileW(temporary.c_str());
        SetProblem(problem, prefix + ErrorText(why));
        return false;
    };
    if (!WriteAll(file.Get(), content, error)) return fail(error);
    if ((error = InjectedFault(WriteStep::Sync)) != 0) return fail(error);
    if (!::FlushFileBuffers(file.Get())) return fail(::GetLastError());
    if ((error = InjectedFault(WriteStep::Close)) != 0) return fail(error);
    if (!file.Close()) return fail(::GetLastError());
    if ((error = InjectedFault(WriteStep::Rename)) != 0) return fail(error);
    bool oldGone = false;
    if ((error = PutInPlace(temporary, wideTarget, replacing, &oldGone)) != 0) {
        if (oldGone) {
            // The temporary file holds the only copy of the data: it stays, and is named.
            SetProblem(problem,
                       "the old file was removed but the new one could not take its "
                       "name; the new contents are in '" +
                           Utf8FromWide(temporary) + "': " + ErrorText(error));
            return false;
        }
        if (IsSharingError(error) && error != ERROR_ACCESS_DENIED) {
            return fail(error, "the file is in use by another process: ");
        }
        return fail(error);
    }
    return true;
}

std::optional<std::string> WorkingFolder(std::string* problem) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) {
            SetProblem(problem,
                       "the working folder cannot be told: " + ErrorText(::GetLastError()));
            return std::nullopt;
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(length);  // the size needed, with the terminating NUL
    }
    return Utf8FromWide(buffer);
}

std::string ProgramFolder() {
    if (const auto& folder = ProgramFolderOverride()) return *folder;
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        // A name that did not fit is cut to the buffer's size.
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    return FolderOf(Utf8FromWide(name));
}

void SetReplaceRetryHookForTesting(std::function<void(int attempt)> hook) {
    ReplaceRetryHook() = std::move(hook);
}

}  // namespace platform
