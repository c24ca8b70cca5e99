#pragma once

#include <functional>

// A seam for tests only: production code never calls it.
namespace platform {

// Calls the observer instead of sounding the beep (tests); an empty function restores it.
void SetBeepObserver(std::function<void()> observer);

}  // namespace platform
