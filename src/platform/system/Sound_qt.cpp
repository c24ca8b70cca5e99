#include "platform/system/Sound.h"

#include <QApplication>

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
    // Only an application with windows can beep; a console run stays silent.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

void SetBeepObserver(std::function<void()> observer) {
    BeepObserver() = std::move(observer);
}

}  // namespace platform
