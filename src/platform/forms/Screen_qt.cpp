/*
 * Reports the primary screen's size and twips-per-pixel factors through Qt, and sets the mouse
 * pointer through Qt's application-wide override cursor. Each query first checks that the running
 * core application is a GUI one. Without one, it measures as on a 1024 x 768 screen at 96 dpi. The
 * chosen pointer is kept in a static, so GetMousePointer answers even without a GUI. ToPixelsX/Y
 * divide by the same factors that ScreenWidthTwips and ScreenHeightTwips multiply by.
 */
#include "platform/forms/Screen.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "platform/forms/ToolkitInternal.h"

namespace platform {

namespace {

MousePointer& CurrentPointer() {
    static MousePointer pointer = MousePointer::Default;
    return pointer;
}

QScreen* PrimaryScreen() {
    // A plain QCoreApplication, or none, has no screens; qobject_cast of a null instance gives
    // null as well.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
    return QGuiApplication::primaryScreen();
}

// Without a screen, the toolkit measures as on a 1024 x 768 screen at 96 dots per inch.
constexpr double kDefaultWidthPx = 1024, kDefaultHeightPx = 768, kDefaultDpi = 96;

double Dpi(bool x) {
    QScreen* screen = PrimaryScreen();
    if (screen == nullptr) return kDefaultDpi;
    const double dpi = x ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    // A screen reporting zero or negative dpi falls back to 96, so the twips divisions never
    // divide by zero.
    return dpi > 0 ? dpi : kDefaultDpi;
}

}  // namespace

void SetMousePointer(MousePointer pointer) {
    CurrentPointer() = pointer;
    // The choice is stored before this check, so GetMousePointer reflects it even when no cursor
    // can be shown.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return;
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
    // Overrides stack in Qt; the loop above pops every one, so at most one is active. Default sets
    // none, leaving each widget's own cursor.
    if (pointer == MousePointer::ArrowHourglass) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    } else if (pointer == MousePointer::Arrow) {
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
}

MousePointer GetMousePointer() {
    return CurrentPointer();
}

double TwipsPerPixelX() {
    // 1440 twips an inch divided by dots an inch: 96 dpi gives 15 twips a pixel.
    return 1440.0 / Dpi(true);
}

double TwipsPerPixelY() {
    return 1440.0 / Dpi(false);
}

double ScreenWidthTwips() {
    QScreen* screen = PrimaryScreen();
    // For example, 1024 pixels at 15 twips a pixel gives 15360 twips.
    const double px = screen ? screen->geometry().width() : kDefaultWidthPx;
    return px * TwipsPerPixelX();
}

double ScreenHeightTwips() {
    QScreen* screen = PrimaryScreen();
    const double px = screen ? screen->geometry().height() : kDefaultHeightPx;
    return px * TwipsPerPixelY();
}

bool WindowsAvailable() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

bool WindowsOnDisplay() {
    if (!WindowsAvailable()) return false;
    const QString name = QGuiApplication::platformName();
    // Qt's offscreen and minimal platforms draw to no visible display.
    return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}

int ToPixelsX(double twips) {
    // lround rounds to nearest, halves away from zero: 22 twips at 15 a pixel is 1.47, giving 1.
    return static_cast<int>(std::lround(twips / TwipsPerPixelX()));
}

int ToPixelsY(double twips) {
    return static_cast<int>(std::lround(twips / TwipsPerPixelY()));
}

}  // namespace platform
