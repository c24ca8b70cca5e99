#include "platform/system/Sound.h"

#include "platform/system/SoundForTesting.h"
#include "platform/system/SoundInternal.h"

// The part of Beep that is the same on every system: a test's observer hears the beep instead
// of the user. The back end plays the sound (PlaySystemBeep).

namespace platform {

namespace {
std::function<void()>& BeepObserver() {
    static std::function<void()> observer;
    return observer;
}
}  // namespace

void Beep() {
    if (const auto& observer = BeepObserver()) {
        observer();
        return;
    }
    PlaySystemBeep();
}

void SetBeepObserver(std::function<void()> observer) {
    BeepObserver() = std::move(observer);
}

}  // namespace platform
