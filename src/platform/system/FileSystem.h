#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Directory listings, attributes and folder operations with the meaning of their Windows
// namesakes. Paths may use "\" or "/" as the separator; each "\" becomes "/" here, at the
// operating-system boundary.
namespace platform {

// Attribute bits.
inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;        // the owner may not write
inline constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;          // the name begins with "."
inline constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x04;          // never set on this platform
inline constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;       // a folder, or a link to one
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;          // a file with no other bit
inline constexpr uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400;  // a symbolic link

// The path with every "\" turned into "/".
std::string NativePath(std::string_view path);

// The names (not paths) of the entries that match a path or a pattern: `*` and `?` may stand
// in its last part, "*.*" matches every name, and a path that ends in a separator lists the
// whole folder. By default only ordinary files are listed; FILE_ATTRIBUTE_DIRECTORY adds
// folders (with "." and ".." when the pattern matches them), FILE_ATTRIBUTE_HIDDEN adds
// hidden entries. Names come sorted. A folder that does not exist lists nothing;
// std::nullopt when the path is empty, holds a NUL, or the folder cannot be read.
std::optional<std::vector<std::string>> ListEntries(const std::string& pathOrPattern,
                                                    uint32_t mask = 0);

// Whether an ordinary file matches the path or pattern, as ListEntries finds it.
bool AnyFileMatches(const std::string& pathOrPattern);

// The attribute bits of a file or folder; std::nullopt when it does not exist (a pattern
// included). A link reports the folder bit of its target and FILE_ATTRIBUTE_REPARSE_POINT.
std::optional<uint32_t> GetFileAttributes(const std::string& path);

// Sets the read-only bit (the only one that can be set here): 0 or FILE_ATTRIBUTE_NORMAL
// gives the owner write permission. A link is left alone: it has no permissions of its own.
bool SetFileAttributes(const std::string& path, uint32_t attributes);

// Why a folder could not be made.
enum class FolderError { None, AccessDenied, PathNotFound };

// Makes one folder; its parent must exist.
FolderError CreateDirectory(const std::string& path);

// Removes an empty folder; a link to a folder is removed as a link.
bool RemoveDirectory(const std::string& path);

// Deletes a file (or a link, never its target).
bool DeleteFile(const std::string& path);

// There are no short names here: copies the path itself into the buffer when it exists.
// Returns its length, the size needed (with the terminating NUL) when the buffer is too
// small, or 0 when the path does not exist.
uint32_t GetShortPathName(const std::string& longPath, std::string& buffer, uint32_t bufferSize);

// The temporary folder, $TMPDIR else /tmp, with a trailing "/". Returns its length, or the
// size needed (with the terminating NUL) when the buffer is too small.
uint32_t GetTempPath(uint32_t bufferSize, std::string& buffer);

}  // namespace platform
