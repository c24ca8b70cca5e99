#pragma once

#include <cstdint>
#include <functional>

// A seam for tests only: production code never calls it.
namespace platform {

// Replaces the tick source (tests); an empty function restores the system clock.
void SetTickCountSource(std::function<uint32_t()> source);

}  // namespace platform
