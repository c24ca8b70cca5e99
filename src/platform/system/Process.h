#pragma once

#include <cstdint>
#include <string>

namespace platform {

// This process's identifier.
int32_t CurrentProcessId();

// The file name of the running executable, without its folder and its extension.
std::string ExecutableName();

// The absolute path of the running executable's file, with no link in it; empty when that
// file is no longer there (removed or replaced since the process started).
std::string ExecutablePath();

}  // namespace platform
