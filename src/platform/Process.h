#pragma once

#include <cstdint>
#include <string>

namespace platform {

// This process's identifier.
int32_t CurrentProcessId();

// The file name of the running executable, without its folder and its extension.
std::string ExecutableName();

}  // namespace platform
