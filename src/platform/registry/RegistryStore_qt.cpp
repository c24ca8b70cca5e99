#include "platform/registry/RegistryStore.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/registry/RegistryForTesting.h"
#include "platform/system/FileLock.h"
#include "platform/system/Files.h"
#include "platform/system/Text.h"

namespace platform {

namespace {

std::string& LastProblem() {
    static std::string problem;
    return problem;
}

// Records the problem and says it on standard error, once per problem; `consequence` says
// what it means for the caller ("; nothing was changed").
void Report(const std::string& problem, const char* consequence = "") {
    LastProblem() = problem;
    static std::set<std::string> reported;
    if (reported.insert(problem).second) {
        std::fprintf(stderr, "registry store: %s%s\n", problem.c_str(), consequence);
    }
}

constexpr std::chrono::milliseconds kDefaultLockWait{10000};

std::chrono::milliseconds& LockWait() {
    static std::chrono::milliseconds wait = kDefaultLockWait;
    return wait;
}

// A change that was not made: reported as a problem of the store, with what it means.
void ReportUnchanged(const std::string& problem) {
    Report(problem, "; nothing was changed");
}

// What tells one version of the store's file from another: each write renames a new file
// into place, and an edit in place changes the modification time.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// The file's identity; std::nullopt when it cannot be looked at, with *missing telling
// whether that is because it does not exist.
std::optional<FileIdentity> Identify(const std::string& path, bool* missing = nullptr) {
    struct stat info {};
    const int rc = ::stat(path.c_str(), &info);
    if (missing != nullptr) *missing = rc != 0 && errno == ENOENT;
    if (rc != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// The tree of the file read or written last, and the bytes it was read from.
struct Cache {
    std::string path;
    FileIdentity identity;
    std::shared_ptr<const RegTree> tree;
    std::string bytes;
};

Cache& LastRead() {
    static Cache cache;
    return cache;
}

void Remember(const std::string& path, std::shared_ptr<const RegTree> tree, std::string bytes) {
    const auto identity = Identify(path);
    if (!identity) {
        LastRead() = Cache{};
        return;
    }
    LastRead() = Cache{path, *identity, std::move(tree), std::move(bytes)};
}

// How a load decides that the file is the one read last. Its identity can repeat: a rename
// frees an inode that the next file may get, and modification times advance in steps of a few
// milliseconds, so two versions written in one step by other processes can look alike. That is
// good enough for a read; a change, which writes the tree back, compares the bytes.
enum class Recognize { ByIdentity, ByContents };

StoreStatus LoadFrom(const std::string& path, std::shared_ptr<const RegTree>& tree,
                     Recognize recognize = Recognize::ByIdentity) {
    bool missing = false;
    const auto identity = Identify(path, &missing);
    if (missing) {
        static const auto empty = std::make_shared<const RegTree>();
        tree = empty;  // no file yet: an empty registry
        return StoreStatus::Ok;
    }
    const Cache& cache = LastRead();
    if (recognize == Recognize::ByIdentity && identity && cache.tree && cache.path == path &&
        cache.identity == *identity) {
        tree = cache.tree;
        return StoreStatus::Ok;
    }
    ReadFailure failure = ReadFailure::None;
    std::string problem;
    const auto bytes = ReadRegularFile(path, &failure, &problem);
    if (!bytes && failure == ReadFailure::Missing) {
        static const auto empty = std::make_shared<const RegTree>();
        tree = empty;  // removed since it was looked at
        return StoreStatus::Ok;
    }
    if (!bytes) {
        Report(path + ": the file cannot be read: " + problem);
        return StoreStatus::Unparsable;
    }
    if (cache.tree && cache.path == path && cache.bytes == *bytes) {
        tree = cache.tree;
        if (identity) LastRead().identity = *identity;
        return StoreStatus::Ok;
    }
    const RegParseResult parsed = ParseRegText(*bytes);
    if (!parsed.text) {
        Report(path + ":" + std::to_string(parsed.error.line) + ": " + parsed.error.message);
        return StoreStatus::Unparsable;
    }
    auto loaded = std::make_shared<RegTree>();
    loaded->Apply(*parsed.text);
    tree = loaded;
    if (identity) LastRead() = Cache{path, *identity, tree, *bytes};
    return StoreStatus::Ok;
}

}  // namespace

std::string RegistryFilePath() {
    if (const char* path = std::getenv("JANTREL_REGISTRY"); path != nullptr && *path != '\0') {
        return path;
    }
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0') {
        config = xdg;
    } else {
        config = QDir::homePath().toStdString() + "/.config";
    }
    return config + "/hollerstam/registry.reg";
}

std::string RegistryProblem() {
    return LastProblem();
}

StoreStatus LoadRegistry(std::shared_ptr<const RegTree>& tree) {
    return LoadFrom(RegistryFilePath(), tree);
}

StoreStatus ChangeRegistry(const std::function<bool(RegTree&)>& change) {
    const std::string path = RegistryFilePath();
    const QString folder = QFileInfo(QString::fromStdString(path)).absolutePath();
    if (!QDir().mkpath(folder)) {
        ReportUnchanged(folder.toStdString() + ": the folder cannot be created");
        return StoreStatus::WriteFailed;
    }
    // The lock sits beside the file that the links lead to: writers through a link and through
    // the file's own path take the same lock.
    const std::string lockPath = ResolveLinks(path) + ".lock";
    FileLock lock;
    if (std::string problem; !lock.Lock(lockPath, LockWait(), &problem)) {
        ReportUnchanged(lockPath + ": " + problem);
        return StoreStatus::WriteFailed;
    }
    std::shared_ptr<const RegTree> current;
    if (const StoreStatus status = LoadFrom(path, current, Recognize::ByContents);
        status != StoreStatus::Ok) {
        return status;
    }
    auto tree = std::make_shared<RegTree>(*current);
    if (!change(*tree)) return StoreStatus::Ok;
    std::string text = tree->Export({});
    if (std::string problem; !WriteFileAtomically(path, text, &problem)) {
        ReportUnchanged(path + " cannot be written: " + problem);
        return StoreStatus::WriteFailed;
    }
    Remember(path, std::move(tree), std::move(text));
    return StoreStatus::Ok;
}

void SetRegistryLockWaitForTesting(std::optional<std::chrono::milliseconds> wait) {
    LockWait() = wait.value_or(kDefaultLockWait);
}

}  // namespace platform
