#pragma once

#include <optional>
#include <string>

// Whole-file reads and atomic writes.
namespace platform {

// The file's bytes; std::nullopt when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes the file through a temporary file in the same folder, flushed and then renamed over
// the target: a crash leaves the old file or the new one, never a truncated one. The folder
// must exist. False when the file cannot be written.
bool WriteFileAtomically(const std::string& path, const std::string& content);

// The current working folder.
std::string CurrentFolder();

// The program folder: the folder of the running executable, without a trailing separator.
std::string ProgramFolder();

}  // namespace platform
