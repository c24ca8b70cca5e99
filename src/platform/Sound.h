#pragma once

#include <functional>

namespace platform {

// Sounds the system's warning beep.
void Beep();

// Calls the observer instead of sounding the beep (tests); an empty function restores it.
void SetBeepObserver(std::function<void()> observer);

}  // namespace platform
