#pragma once

#include <cstdint>

// The error numbers that RegEntry raises.
namespace settings::err {

// A key can be neither opened nor created.
inline constexpr int32_t RegistryCreate = 5000;
// A key cannot be opened.
inline constexpr int32_t RegistryOpen = 5001;
// A value cannot be written.
inline constexpr int32_t RegistrySet = 5002;
// A subkey can be opened but not deleted, so a recursive deletion cannot go on.
inline constexpr int32_t RegistryDelete = 5003;

}  // namespace settings::err
