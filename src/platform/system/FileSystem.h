#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/SystemNameMacros.h"

// Directory listings, attributes and folder operations with the meaning of their Windows
// namesakes. Paths may use "\" or "/" as the separator; NativePath turns them into the system's
// own at the operating-system boundary. On Windows these are the system's calls themselves;
// on Linux they are built from POSIX calls, and the attributes are read from what Linux has.
//
// A Win32 source that includes <windows.h> as well includes this header first and #undefs the
// system's macros of the same names (CreateDirectory, DeleteFile, ...), as FileSystem_win.cpp
// does; the attribute constants have the system's values.
namespace platform {

// Attribute bits, with their meaning on Linux after the "|". On Windows each is the file
// system's own attribute (a reparse point may also be a junction), and GetFileAttributes gives
// the others as well (the archive bit, say).
inline constexpr uint32_t kFileAttributeReadonly = 0x01;       // | the owner may not write
inline constexpr uint32_t kFileAttributeHidden = 0x02;         // | the name begins with "."
inline constexpr uint32_t kFileAttributeSystem = 0x04;         // | never set
inline constexpr uint32_t kFileAttributeDirectory = 0x10;      // a folder, or a link to one
inline constexpr uint32_t kFileAttributeNormal = 0x80;         // a file with no other bit
inline constexpr uint32_t kFileAttributeReparsePoint = 0x400;  // a symbolic link

// The path with the system's separator: every "\" turned into "/" on Linux, every "/" into
// "\" on Windows.
std::string NativePath(std::string_view path);

// The names (not paths) of the entries that match a path or a pattern: `*` and `?` may stand
// in its last part, "*.*" matches every name, and a path that ends in a separator lists the
// whole folder. By default only ordinary files are listed; FILE_ATTRIBUTE_DIRECTORY adds
// folders (with "." and ".." when the pattern matches them), FILE_ATTRIBUTE_HIDDEN adds
// hidden entries, FILE_ATTRIBUTE_SYSTEM system ones (Windows). Names come sorted by their
// bytes. The pattern is matched by the system on Windows (its rules, letter case ignored), by
// this module on Linux (letter case counts). A folder that does not exist lists nothing;
// std::nullopt when the path is empty, holds a NUL, or the folder cannot be read.
std::optional<std::vector<std::string>> ListEntries(const std::string& pathOrPattern,
                                                    uint32_t mask = 0);

// Whether an ordinary file matches the path or pattern, as ListEntries finds it.
bool AnyFileMatches(const std::string& pathOrPattern);

// The attribute bits of a file or folder; std::nullopt when it does not exist (a pattern
// included). A link reports the folder bit of its target and FILE_ATTRIBUTE_REPARSE_POINT.
// Linux gives only the bits above, FILE_ATTRIBUTE_NORMAL when none applies; Windows gives the
// file system's attributes as they are.
std::optional<uint32_t> GetFileAttributes(const std::string& path);

// Sets the attributes: 0 or FILE_ATTRIBUTE_NORMAL clears them. On Linux only the read-only bit
// can be set (write permission taken from everybody, or given back to the owner), and a link is
// left alone: it has no permissions of its own. On Windows every settable attribute is set.
bool SetFileAttributes(const std::string& path, uint32_t attributes);

// Why a folder could not be made.
enum class FolderError { None, AccessDenied, PathNotFound };

// Makes one folder; its parent must exist.
FolderError CreateDirectory(const std::string& path);

// Removes an empty folder; a link to a folder is removed as a link.
bool RemoveDirectory(const std::string& path);

// Deletes a file (or a link, never its target). Windows refuses a read-only file, Linux does
// not (the folder's permissions decide there).
bool DeleteFile(const std::string& path);

// The short (8.3) form of an existing path on Windows; Linux has no short names and gives the
// path itself. Returns its length in bytes, the size needed (with the terminating NUL) when the
// buffer is too small, or 0 when the path does not exist.
uint32_t GetShortPathName(const std::string& longPath, std::string& buffer, uint32_t bufferSize);

// The temporary folder with a trailing separator: $TMPDIR else /tmp on Linux, the system's
// choice on Windows (%TMP%, %TEMP%, ...). Returns its length in bytes, or the size needed (with
// the terminating NUL) when the buffer is too small.
uint32_t GetTempPath(uint32_t bufferSize, std::string& buffer);

}  // namespace platform
