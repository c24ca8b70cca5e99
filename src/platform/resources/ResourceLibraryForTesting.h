#pragma once

#include <cstddef>

// A seam for tests only: production code never calls it.
namespace platform {

// The number of libraries loaded; for tests.
size_t LoadedLibraryCount();

}  // namespace platform
