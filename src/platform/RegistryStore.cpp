/*
 * Keeps the registry tree in one text file and serves it to the registry calls. A load parses the
 * file into a RegTree and remembers it by the file's device, inode, size and modification time, so
 * later loads of an unchanged file share that tree without parsing. A change takes an exclusive
 * lock on a sibling ".lock" file, reloads the file under it, edits a copy of the tree, writes the
 * whole exported tree by atomic replacement and remembers the written tree. Names are matched by
 * their upper-cased form while nodes keep their first spelling.
 */
#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/Files.h"

namespace platform {

namespace {

// Holds the latest problem's message; a later success does not clear it.
std::string& LastProblem() {
    static std::string problem;
    return problem;
}

void Report(const std::string& problem) {
    LastProblem() = problem;
    static std::set<std::string> reported;
    // Each distinct message goes to stderr only the first time it is reported.
    if (reported.insert(problem).second) {
        std::fprintf(stderr, "registry store: %s\n", problem.c_str());
    }
}

// Holds an exclusive advisory lock on the store's lock file for its lifetime. The lock is on a
// file of its own because each write replaces the store's file by a rename.
class StoreLock {
  public:
    explicit StoreLock(const std::string& path) {
        // O_CLOEXEC keeps the lock's descriptor out of child processes; the lock file is created
        // when missing.
        m_fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd < 0) return;
        int rc;
        // flock can be interrupted by a signal, so it is retried; any other failure closes the
        // file and leaves Held() false.
        do {
            rc = ::flock(m_fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~StoreLock() {
        if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool Held() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};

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
    // Only ENOENT counts as missing; a file that exists but cannot be stat'ed gives std::nullopt
    // with *missing false.
    if (missing != nullptr) *missing = rc != 0 && errno == ENOENT;
    if (rc != 0) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// The tree of the file read or written last.
struct Cache {
    std::string path;
    FileIdentity identity;
    std::shared_ptr<const RegTree> tree;
};

Cache& LastRead() {
    static Cache cache;
    return cache;
}

void Remember(const std::string& path, std::shared_ptr<const RegTree> tree) {
    // The new file is stat'ed so the next load reuses the written tree; if that fails the cache is
    // emptied and the next load parses again.
    const auto identity = Identify(path);
    if (!identity) {
        LastRead() = Cache{};
        return;
    }
    LastRead() = Cache{path, *identity, std::move(tree)};
}

StoreStatus LoadFrom(const std::string& path, std::shared_ptr<const RegTree>& tree) {
    bool missing = false;
    const auto identity = Identify(path, &missing);
    if (missing) {
        // A missing file reads as one shared empty tree and leaves the cache as it is.
        static const auto empty = std::make_shared<const RegTree>();
        tree = empty;  // no file yet: an empty registry
        return StoreStatus::Ok;
    }
    const Cache& cache = LastRead();
    // Without an identity the cache is neither used nor filled, so such a file is read and parsed
    // on each load.
    if (identity && cache.tree && cache.path == path && cache.identity == *identity) {
        tree = cache.tree;
        return StoreStatus::Ok;
    }
    const auto bytes = ReadWholeFile(path);
    if (!bytes) {
        Report(path + ": the file cannot be read");
        // An unreadable file is reported as unparsable too.
        return StoreStatus::Unparsable;
    }
    const RegParseResult parsed = ParseRegText(*bytes);
    if (!parsed.text) {
        Report(path + ":" + std::to_string(parsed.error.line) + ": " + parsed.error.message);
        return StoreStatus::Unparsable;
    }
    auto loaded = std::make_shared<RegTree>();
    loaded->Apply(*parsed.text);
    tree = loaded;
    if (identity) LastRead() = Cache{path, *identity, tree};
    return StoreStatus::Ok;
}

// writeSection false leaves out the key's own header; every subkey gets a header with its full
// path joined by "\" and a blank line after its values.
void ExportKey(const RegKeyNode& key, const std::string& path, bool writeSection,
               std::string& out) {
    if (writeSection) {
        out += FormatSectionHeader(path);
        for (const auto& [folded, value] : key.values)
            out += FormatValueLine(value.name, value.data);
        out += "\n";
    }
    for (const auto& [folded, subkey] : key.subkeys) {
        ExportKey(subkey, path + "\\" + subkey.name, true, out);
    }
}

}  // namespace

std::string FoldRegName(const std::string& name) {
    // Qt's upper-casing is not limited to ASCII; "Software" and "SOFTWARE" fold to the same name.
    return QString::fromStdString(name).toUpper().toStdString();
}

RegKeyNode* RegKeyNode::Find(const std::string& subkeyName) {
    const auto it = subkeys.find(FoldRegName(subkeyName));
    return it == subkeys.end() ? nullptr : &it->second;
}

const RegKeyNode* RegKeyNode::Find(const std::string& subkeyName) const {
    const auto it = subkeys.find(FoldRegName(subkeyName));
    return it == subkeys.end() ? nullptr : &it->second;
}

RegKeyNode& RegKeyNode::FindOrAdd(const std::string& subkeyName) {
    auto [it, added] = subkeys.try_emplace(FoldRegName(subkeyName));
    // Only a new node takes the given spelling; an existing one keeps its first.
    if (added) it->second.name = subkeyName;
    return it->second;
}

RegKeyNode* RegTree::Find(const std::vector<std::string>& path) {
    RegKeyNode* key = &root;
    for (const auto& name : path) {
        key = key->Find(name);
        if (key == nullptr) return nullptr;
    }
    return key;
}

const RegKeyNode* RegTree::Find(const std::vector<std::string>& path) const {
    const RegKeyNode* key = &root;
    for (const auto& name : path) {
        key = key->Find(name);
        if (key == nullptr) return nullptr;
    }
    return key;
}

void RegTree::Apply(const RegText& text) {
    for (const auto& section : text.sections) {
        std::vector<std::string> path = SplitKeyPath(section.path);
        if (section.deleteKey) {
            const std::string last = path.back();
            path.pop_back();
            // Deleting a hive empties it but keeps it; deleting a deeper key removes its subtree,
            // and a missing parent makes it a no-op.
            if (path.empty()) {
                if (RegKeyNode* hive = root.Find(last)) *hive = RegKeyNode{hive->name, {}, {}};
            } else if (RegKeyNode* parent = Find(path)) {
                parent->subkeys.erase(FoldRegName(last));
            }
            continue;
        }
        RegKeyNode* key = &root;
        // Other sections create every level of their path; a value without data is removed, and
        // later sections override earlier ones.
        for (const auto& name : path) key = &key->FindOrAdd(name);
        for (const auto& value : section.values) {
            const std::string folded = FoldRegName(value.name);
            if (value.data) {
                key->values[folded] = RegNamedValue{value.name, *value.data};
            } else {
                key->values.erase(folded);
            }
        }
    }
}

std::string RegTree::Export(const std::vector<std::string>& path) const {
    std::string out = RegFileHeader();
    if (path.empty()) {
        for (const auto& [folded, hive] : root.subkeys) {
            // A hive gets a header only when it has values of its own; its subkeys are written
            // either way.
            ExportKey(hive, hive.name, !hive.values.empty(), out);
        }
        return out;
    }
    const RegKeyNode* key = &root;
    std::string full;
    for (const auto& name : path) {
        key = key->Find(name);
        // A missing path exports only the file header.
        if (key == nullptr) return out;
        full += (full.empty() ? "" : "\\") + key->name;
    }
    ExportKey(*key, full, true, out);
    return out;
}

std::string RegistryFilePath() {
    // A non-empty JANTREL_REGISTRY wins; the variables are read on each call, so a change takes
    // effect on the next one.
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
    // The folder is made first because the lock file lives beside the store's file.
    if (!QDir().mkpath(folder)) {
        Report(path + ": the folder cannot be created");
        return StoreStatus::WriteFailed;
    }
    StoreLock lock(path);
    if (!lock.Held()) {
        Report(path + ": the lock file cannot be opened");
        return StoreStatus::WriteFailed;
    }
    std::shared_ptr<const RegTree> current;
    // Loaded again under the lock so that changes by other processes are kept; a file that cannot
    // be parsed is never written over.
    if (const StoreStatus status = LoadFrom(path, current); status != StoreStatus::Ok) {
        return status;
    }
    // The change works on a copy, so trees already handed to readers never change.
    auto tree = std::make_shared<RegTree>(*current);
    if (!change(*tree)) return StoreStatus::Ok;
    if (!WriteFileAtomically(path, tree->Export({}))) {
        Report(path + ": the file cannot be written");
        return StoreStatus::WriteFailed;
    }
    // Remembered while the lock is still held, so the identity is that of the file just written.
    Remember(path, std::move(tree));
    return StoreStatus::Ok;
}

}  // namespace platform
