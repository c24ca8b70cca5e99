#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Private-profile (INI file) routines with the semantics of their Windows namesakes.
// Texts are UTF-8, which is this platform's ANSI code page. std::nullopt stands for the
// null pointer that the routines accept in place of a section, a key or a value.
namespace platform {

// Copies into `buffer` the value of `key` in `section` of `fileName`, or `defaultValue`
// when the file, the section or the key is missing, cut to bufferSize - 1 bytes without
// splitting a character; returns the number of bytes copied.
// A null section lists the file's section names, and a null key the key names of the
// section: each name ends with a NUL and one more NUL ends the list. When the list does not
// fit it is cut to bufferSize - 2 bytes and the count is that length.
uint32_t GetPrivateProfileString(const std::optional<std::string>& section,
                                 const std::optional<std::string>& key,
                                 const std::string& defaultValue, std::string& buffer,
                                 uint32_t bufferSize, const std::string& fileName);

// Writes one value; creates the file when it is missing (not its folder). A null key deletes
// the section with all its keys, and a null value deletes the key; a deletion never creates
// the file. Every change is atomic. Returns false when the file cannot be read or written.
bool WritePrivateProfileString(const std::optional<std::string>& section,
                               const std::optional<std::string>& key,
                               const std::optional<std::string>& value,
                               const std::string& fileName);

}  // namespace platform
