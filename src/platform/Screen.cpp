/*
 * Shows a busy pointer, or removes every override cursor; without a QGuiApplication nothing
 * happens.
 */
#include "platform/Screen.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

void SetMousePointer(MousePointer pointer) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    if (pointer == MousePointer::ArrowHourglass) {
        // Set only once, so repeated busy calls never stack.
        if (QGuiApplication::overrideCursor() == nullptr) {
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        }
    } else {
        while (QGuiApplication::overrideCursor() != nullptr)
            QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace platform
