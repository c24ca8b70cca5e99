#pragma once

#include <cstddef>

// What tests look at in the registry functions and nothing else calls.
namespace platform {

// The number of open key handles (other than the hives); a test of handle leaks expects 0.
size_t OpenRegKeyCount();

}  // namespace platform
