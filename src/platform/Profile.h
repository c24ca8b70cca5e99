#pragma once

#include <cstdint>
#include <string>

// Private-profile (INI file) routines with the semantics of their Windows namesakes.
// Texts are UTF-8, which is this platform's ANSI code page.
namespace platform {

// Copies the value of `key` in `section` of `fileName`, or `defaultValue` when the file,
// the section or the key is missing, into `buffer` (cut to bufferSize - 1 bytes without
// splitting a character). Returns the number of bytes copied.
uint32_t GetPrivateProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue, std::string& buffer,
                                 uint32_t bufferSize, const std::string& fileName);

// Writes one value; creates the file when it is missing (not its folder). Atomic.
// Returns false when the file cannot be read or written.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& fileName);

}  // namespace platform
