#pragma once

namespace platform {

// Sounds the system's warning beep.
void Beep();

}  // namespace platform
