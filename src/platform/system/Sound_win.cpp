#include "platform/system/Sound.h"

#include <windows.h>

#include "platform/system/SoundForTesting.h"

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
    // The sound of the user's warning event; the system plays it asynchronously.
    ::MessageBeep(MB_ICONWARNING);
}

void SetBeepObserver(std::function<void()> observer) {
    BeepObserver() = std::move(observer);
}

}  // namespace platform
