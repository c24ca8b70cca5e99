#pragma once

namespace platform {

// Plays the system's warning sound (Sound_qt.cpp, Sound_win.cpp); Beep calls it when no
// test observes the beeps.
void PlaySystemBeep();

}  // namespace platform
