#include "platform/system/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <random>

#include "platform/system/FilesForTesting.h"
#include "platform/system/FilesInternal.h"
#include "platform/system/SystemError.h"
#include "platform/system/Text.h"

namespace platform {

namespace {

// The errno that a test injects at this step; 0 when the step is to run.
int InjectedFault(WriteStep step) {
    const auto& hook = WriteFault();
    return hook ? hook(step) : 0;
}

void SetProblem(std::string* problem, std::string text) {
    if (problem != nullptr) *problem = std::move(text);
}

// Closes a descriptor once, whatever way the scope is left.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    // Closes now and tells whether the close succeeded (a late write error shows here).
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

  private:
    int m_fd;
};

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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

// Removes the temporary files of `name` whose writing process no longer runs: a writer killed
// between creating its temporary file and renaming it leaves one behind.
void RemoveAbandonedTemporaries(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const std::string prefix = TemporaryPrefix(name);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        if (!entryName.starts_with(prefix) || !entryName.ends_with(".tmp")) continue;
        const std::string_view rest = entryName.substr(prefix.size());
        pid_t pid = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (ec != std::errc() || end == rest.data() || *end != '-' || pid <= 0) continue;
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

std::string TemporaryName(const std::string& name) {
    static std::mt19937_64 random{std::random_device{}()};
    char digits[17];
    const auto end = std::to_chars(digits, digits + 16, random() & 0xFFFFFFFFFFFFull, 16).ptr;
    return TemporaryPrefix(name) + std::to_string(::getpid()) + "-" + std::string(digits, end) +
           ".tmp";
}

// Writes all of the bytes, resuming after interruptions and partial writes.
bool WriteAll(int fd, const std::string& content, int& error) {
    if ((error = InjectedFault(WriteStep::Write)) != 0) return false;
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Syncs the folder so that the rename itself is on disk. Folders that cannot be synced on some
// file systems (EINVAL) count as synced.
int SyncFolder(const std::string& folder) {
    if (const int injected = InjectedFault(WriteStep::SyncFolder)) return injected;
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) return errno;
    if (::fsync(dir.Get()) != 0 && errno != EINVAL) return errno;
    return 0;
}

// A file size limit (ulimit -f) makes write() fail with EFBIG, which is reported like a full
// disk, instead of ending the process by its signal. A handler that the program set is kept.
void IgnoreFileSizeSignal() {
    static const bool ignored = [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return false;
        return current.sa_handler == SIG_DFL && ::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    }();
    (void)ignored;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, std::string* problem) {
    auto fail = [problem](std::string why) -> std::optional<std::string> {
        SetProblem(problem, std::move(why));
        return std::nullopt;
    };
    // The path as bytes, as the system names it (it need not be UTF-8).
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) return fail(errno == EISDIR ? "is a folder" : SystemErrorText(errno));
    // A folder opens for reading; its read would fail with a less plain word.
    struct stat info {};
    if (::fstat(fd.Get(), &info) == 0 && S_ISDIR(info.st_mode)) return fail("is a folder");
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(SystemErrorText(errno));
        }
        if (got == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

std::optional<std::string> ReadRegularFile(const std::string& path, ReadFailure* failure,
                                           std::string* problem) {
    auto fail = [&](ReadFailure why, int error) -> std::optional<std::string> {
        if (failure != nullptr) *failure = why;
        SetProblem(problem, why == ReadFailure::NotRegular ? std::string("not a regular file")
                                                           : SystemErrorText(error));
        return std::nullopt;
    };
    if (failure != nullptr) *failure = ReadFailure::None;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        const int error = errno;
        if (error == ENOENT) return fail(ReadFailure::Missing, error);
        // A folder opens read-only on some systems and not on others: refuse it the same way.
        if (error == EISDIR || error == ENXIO) return fail(ReadFailure::NotRegular, error);
        return fail(ReadFailure::Unreadable, error);
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) return fail(ReadFailure::Unreadable, errno);
    if (!S_ISREG(info.st_mode)) return fail(ReadFailure::NotRegular, 0);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(ReadFailure::Unreadable, errno);
        }
        if (got == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}

std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    // As the system does, give up on a chain of more than 40 links (a loop).
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::string target(4096, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return current;
        target.resize(static_cast<std::size_t>(length));
        current = target.front() == '/' ? target : FolderOf(current) + "/" + target;
    }
    return current;
}

bool WriteFileAtomically(const std::string& path, const std::string& content,
                         std::string* problem) {
    IgnoreFileSizeSignal();
    const std::string target = ResolveLinks(path);
    const std::string folder = FolderOf(target);
    const std::string name = NameOf(target);

    mode_t mode = 0666;  // a new file: what the umask allows
    bool replacing = false;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            SetProblem(problem, "not a regular file");
            return false;
        }
        // A file that its owner made read-only is not replaced behind the owner's back: no
        // write permission for this process, or none for anybody, which holds for root too
        // (root passes every access check), as a read-only attribute would.
        if ((existing.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
            SetProblem(problem, "the file is read-only");
            return false;
        }
        mode = existing.st_mode & 07777;
        replacing = true;
    }
    RemoveAbandonedTemporaries(folder, name);

    const std::string temporary = folder + "/" + TemporaryName(name);
    int error = InjectedFault(WriteStep::Create);
    int raw = -1;
    if (error == 0) {
        raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (raw < 0) error = errno;
    }
    if (error != 0) {
        SetProblem(problem, SystemErrorText(error));
        return false;
    }
    FileDescriptor fd(raw);
    auto fail = [&](int why) {
        if (fd.Get() >= 0) fd.Close();
        ::unlink(temporary.c_str());
        SetProblem(problem, SystemErrorText(why));
        return false;
    };
    if (replacing) {
        // The new file keeps the old one's owner and group, so that a run by another user (root,
        // say) does not take the file away from its owner. Only a privileged process can give a
        // file away; for any other the new file is its own, as with any edit that replaces.
        if (::fchown(fd.Get(), existing.st_uid, existing.st_gid) != 0 && errno != EPERM) {
            return fail(errno);
        }
        if (::fchmod(fd.Get(), mode) != 0) return fail(errno);
    }
    if (!WriteAll(fd.Get(), content, error)) return fail(error);
    if ((error = InjectedFault(WriteStep::Sync)) != 0) return fail(error);
    if (::fsync(fd.Get()) != 0) return fail(errno);
    if ((error = InjectedFault(WriteStep::Close)) != 0) return fail(error);
    if (!fd.Close()) return fail(errno);
    if ((error = InjectedFault(WriteStep::Rename)) != 0) return fail(error);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
    // The new file is in place; a folder that cannot be synced leaves its name unsure after a
    // power cut, which the caller must hear about.
    if ((error = SyncFolder(folder)) != 0) {
        SetProblem(problem, "the folder could not be synced: " + SystemErrorText(error));
        return false;
    }
    return true;
}

std::optional<std::string> WorkingFolder(std::string* problem) {
    std::string buffer(PATH_MAX, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno == ERANGE) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        const int error = errno;
        if (problem) {
            // The kernel still names a removed folder, with a mark after the name.
            constexpr std::string_view kRemovedMark = " (deleted)";
            std::string name(PATH_MAX, '\0');
            const ssize_t n = ::readlink("/proc/self/cwd", name.data(), name.size());
            name.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            if (name.size() > kRemovedMark.size() && name.ends_with(kRemovedMark))
                name.resize(name.size() - kRemovedMark.size());
            *problem =
                "the working folder '" + name + "' cannot be entered: " + SystemErrorText(error);
        }
        return std::nullopt;
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

std::string ProgramFolder() {
    if (const auto& folder = ProgramFolderOverride()) return *folder;
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath().toStdString();
}

}  // namespace platform
