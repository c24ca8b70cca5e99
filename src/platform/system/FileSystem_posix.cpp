/*
 * Builds the Windows-style file calls from POSIX. Paths are made native first, and AttributesOf
 * derives attribute bits from lstat and stat; ListEntries, GetFileAttributes and GetShortPathName
 * all rest on it. A listing reads the folder with readdir, keeps the names that MatchesPattern
 * accepts and that Listed admits under the mask, then sorts them. Matching backtracks over the
 * last star only and counts `?` in UTF-8 characters.
 */
#include "platform/system/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/system/Text.h"

namespace platform {

namespace {

// One UTF-8 character from position i: its length in bytes.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
    // The byte at i counts as one, plus each continuation byte after it. The result is at least 1,
    // so the matcher always advances.
    std::size_t n = 1;
    while (i + n < text.size() && IsUtf8ContinuationByte(text[i + n])) ++n;
    return n;
}

// `*` matches any run of characters and `?` one character; everything else matches itself.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
    // The Windows idiom for every name, so "*.*" also matches names without a dot.
    if (pattern == "*.*") pattern = "*";
    std::size_t n = 0, p = 0;
    // starPattern is the index of the last star seen (npos before any); starName is where that
    // star's run of the name currently ends.
    std::size_t starPattern = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            n += CharacterLength(name, n);
            ++p;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++n;
            ++p;
        } else if (starPattern != std::string_view::npos) {
            // Let the last star take one more character and try again after it.
            p = starPattern + 1;
            // Example: "abbc" against "a*c". The star first takes nothing, and 'b' fails against
            // 'c'. The star then takes "b", then "bb", after which 'c' matches and the pattern
            // ends.
            starName += CharacterLength(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Trailing stars match the empty rest, so "abc" matches "abc*"; any other leftover, as "abc?"
    // against "abc", fails.
    return p == pattern.size();
}

bool HasWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

// The last name of a path, trailing separators ignored.
std::string_view LastName(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    // Example: "dir/sub//" is trimmed to "dir/sub" and gives "sub".
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<uint32_t> AttributesOf(const std::string& native) {
    struct stat link {};
    if (::lstat(native.c_str(), &link) != 0) return std::nullopt;
    uint32_t attributes = 0;
    const std::string_view name = LastName(native);
    // Names beginning with a dot count as hidden, except ".."; "." is excluded by the size check.
    if (name.size() > 1 && name.front() == '.' && name != "..") {
        attributes |= kFileAttributeHidden;
    }
    // lstat describes the link itself. The folder bit comes from the target through stat, so a
    // dangling link gets none, and a link never gets the read-only bit.
    if (S_ISLNK(link.st_mode)) {
        attributes |= kFileAttributeReparsePoint;
        struct stat target {};
        if (::stat(native.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
            attributes |= kFileAttributeDirectory;
        }
    } else {
        if (S_ISDIR(link.st_mode)) attributes |= kFileAttributeDirectory;
        // Only the owner's write bit is read, whoever the running user is.
        if ((link.st_mode & S_IWUSR) == 0) attributes |= kFileAttributeReadonly;
    }
    // Example: a plain file the owner may write has no bit and reports FILE_ATTRIBUTE_NORMAL
    // alone.
    return attributes == 0 ? kFileAttributeNormal : attributes;
}

bool Listed(uint32_t attributes, uint32_t mask) {
    // Plain files always pass; folders, and links to folders, need the folder bit in the mask, and
    // hidden entries need the hidden bit.
    if ((attributes & kFileAttributeDirectory) && !(mask & kFileAttributeDirectory)) {
        return false;
    }
    if ((attributes & kFileAttributeHidden) && !(mask & kFileAttributeHidden)) return false;
    return true;
}

std::string JoinNative(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

}  // namespace

std::string NativePath(std::string_view path) {
    std::string native(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

std::optional<std::vector<std::string>> ListEntries(const std::string& pathOrPattern,
                                                    uint32_t mask) {
    if (pathOrPattern.empty() || pathOrPattern.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const std::string native = NativePath(pathOrPattern);
    const auto slash = native.rfind('/');
    std::string folder = slash == std::string::npos ? "." : native.substr(0, slash);
    if (slash == 0) folder = "/";
    std::string pattern = slash == std::string::npos ? native : native.substr(slash + 1);
    // A trailing separator, as in "logs/", lists the whole folder.
    if (pattern.empty()) pattern = "*";

    std::vector<std::string> names;
    // Without a wildcard no folder is read: the name is looked up directly. A missing entry or
    // parent gives an empty list, and any other lstat error gives nullopt.
    if (!HasWildcard(pattern)) {
        // One name: the entry itself, when it exists and the mask admits it.
        if (const auto attributes = AttributesOf(JoinNative(folder, pattern))) {
            if (Listed(*attributes, mask)) names.push_back(pattern);
        } else if (errno != ENOENT && errno != ENOTDIR) {
            return std::nullopt;
        }
        return names;
    }

    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) {
        // A missing folder lists nothing instead of failing.
        if (errno == ENOENT || errno == ENOTDIR) return names;
        return std::nullopt;
    }
    for (;;) {
        errno = 0;  // readdir tells its end from an error only through errno
        const dirent* entry = ::readdir(dir.get());
        if (!entry) break;
        const std::string_view name = entry->d_name;
        if (!MatchesPattern(name, pattern)) continue;
        std::optional<uint32_t> attributes;
        if (name == "." || name == "..") {
            // These two get the folder bit without a stat, so they appear only when the mask
            // admits folders.
            attributes = kFileAttributeDirectory;
        } else {
            attributes = AttributesOf(JoinNative(folder, name));
        }
        // An entry removed since readdir saw it is simply not listed.
        if (attributes && Listed(*attributes, mask)) names.emplace_back(name);
    }
    // A nonzero errno here means readdir failed rather than reached its end, and the partial list
    // is dropped.
    if (errno != 0) return std::nullopt;
    // Sorted after the loop because readdir returns entries in the file system's own order.
    std::sort(names.begin(), names.end());
    return names;
}

bool AnyFileMatches(const std::string& pathOrPattern) {
    // A failing ListEntries counts as no match.
    const auto names = ListEntries(pathOrPattern);
    return names && !names->empty();
}

std::optional<uint32_t> GetFileAttributes(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    return AttributesOf(NativePath(path));
}

bool SetFileAttributes(const std::string& path, uint32_t attributes) {
    const std::string native = NativePath(path);
    struct stat link {};
    if (native.empty() || ::lstat(native.c_str(), &link) != 0) return false;
    // A link is reported as set without any change, because chmod would follow it to the target.
    if (S_ISLNK(link.st_mode)) return true;
    // Keeps the permission and set-id bits and drops the file-type bits.
    mode_t mode = link.st_mode & 07777;
    if (attributes & kFileAttributeReadonly) {
        // Setting read-only clears every write bit. Clearing it gives back only the owner's, so
        // group and others stay without one.
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    } else {
        mode |= S_IWUSR;
    }
    return ::chmod(native.c_str(), mode) == 0;
}

FolderError CreateDirectory(const std::string& path) {
    const std::string native = NativePath(path);
    if (native.empty() || native.find('\0') != std::string::npos) {
        return FolderError::PathNotFound;
    }
    if (::mkdir(native.c_str(), 0777) == 0) return FolderError::None;
    // Every other failure, a name that already exists included, is reported as AccessDenied.
    return errno == ENOENT || errno == ENOTDIR ? FolderError::PathNotFound
                                               : FolderError::AccessDenied;
}

bool RemoveDirectory(const std::string& path) {
    const std::string native = NativePath(path);
    struct stat link {};
    if (native.empty() || ::lstat(native.c_str(), &link) != 0) return false;
    if (S_ISLNK(link.st_mode)) {
        struct stat target {};
        const bool toFolder = ::stat(native.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
        // A link is removed only when it leads to a folder; a link to a file, or a dangling one,
        // makes the call fail.
        return toFolder && ::unlink(native.c_str()) == 0;
    }
    return ::rmdir(native.c_str()) == 0;
}

bool DeleteFile(const std::string& path) {
    const std::string native = NativePath(path);
    struct stat link {};
    if (native.empty() || ::lstat(native.c_str(), &link) != 0) return false;
    // lstat sees a link to a folder as a link, so it passes this check and only the link is
    // unlinked.
    if (S_ISDIR(link.st_mode)) return false;
    return ::unlink(native.c_str()) == 0;
}

uint32_t GetShortPathName(const std::string& longPath, std::string& buffer, uint32_t bufferSize) {
    // Existence goes through GetFileAttributes, so an empty path or one holding a NUL gives 0 as
    // well.
    if (!GetFileAttributes(longPath)) return 0;
    const auto length = static_cast<uint32_t>(longPath.size());
    // Example: for a 9-byte path, bufferSize 9 returns 10, the size with its NUL; with 10 or more
    // the path is copied and 9 returned.
    if (length + 1 > bufferSize) return length + 1;
    buffer = longPath;
    return length;
}

uint32_t GetTempPath(uint32_t bufferSize, std::string& buffer) {
    const char* tmpdir = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp, so folder is never empty before back() is read.
    std::string folder = tmpdir && *tmpdir ? tmpdir : "/tmp";
    if (folder.back() != '/') folder += '/';
    const auto length = static_cast<uint32_t>(folder.size());
    if (length + 1 > bufferSize) return length + 1;
    buffer = folder;
    return length;
}

}  // namespace platform
