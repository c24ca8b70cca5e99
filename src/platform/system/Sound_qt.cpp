#include <QApplication>

#include "platform/system/SoundInternal.h"

namespace platform {

void PlaySystemBeep() {
    // Only an application with windows can beep; a console run stays silent.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

}  // namespace platform
