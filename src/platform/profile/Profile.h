#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/system/SystemNameMacros.h"

// Private-profile (INI) routines with the semantics of their Windows namesakes.
// Texts are UTF-8, which is this platform's ANSI code page. std::nullopt stands for the
// null pointer that the routines accept in place of a section, a key or a value.
// Files are read in UTF-8, with or without a byte order mark, or in UTF-16 of either byte order
// with its byte order mark, and written back in the encoding and line ends they had; a new file
// is UTF-8 with LF line ends. The layout of the text is ProfileText's.
namespace platform {

// Copies into `buffer` the value of `key` in `section` of `fileName`, or `defaultValue`
// (without its trailing spaces) when the file, the section or the key is missing, cut to
// bufferSize - 1 bytes without splitting a character; returns the number of bytes copied.
// A null section lists the file's section names, and a null key the key names of the
// section, without the names that begin with ";" (comments to the list, still found by their
// names) and without the empty name: each name ends with a NUL and one more NUL ends the
// list. When the list does not fit it is cut to bufferSize - 2 bytes and the count is that
// length. A section that is missing or has no key gives the default, copied as a value. A file
// that cannot be read or decoded reads as an empty one.
uint32_t GetPrivateProfileString(const std::optional<std::string>& section,
                                 const std::optional<std::string>& key,
                                 const std::string& defaultValue, std::string& buffer,
                                 uint32_t bufferSize, const std::string& fileName);

// Writes one value, without its leading blanks; creates the file when it is missing (not its
// folder). A null key deletes the section with all its keys, and a null value deletes the key;
// a deletion never creates the file. A null section writes nothing and fails. A change that
// leaves the text as it was does not touch the file; every other change is atomic. Returns
// false when the file is not a regular file, cannot be read or decoded, is read-only, or
// cannot be written.
bool WritePrivateProfileString(const std::optional<std::string>& section,
                               const std::optional<std::string>& key,
                               const std::optional<std::string>& value,
                               const std::string& fileName);

}  // namespace platform
