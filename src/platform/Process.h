#pragma once

#include <cstdint>

namespace platform {

// This process's identifier.
int32_t CurrentProcessId();

}  // namespace platform
