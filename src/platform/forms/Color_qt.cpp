/*
 * Maps the form's stored colours to QColors. Fixed 0x00BBGGRR values are split into their
 * channels, and system colour numbers are looked up in the running application's palette, so they
 * follow the desktop theme.
 */
#include "platform/forms/Color.h"

#include <QApplication>
#include <QPalette>

#include "platform/forms/ToolkitInternal.h"

namespace platform {

namespace {

QColor SystemQColor(uint32_t number) {
    // The application palette is read only when a QApplication is running; otherwise a
    // default-constructed QPalette is used.
    const QPalette palette = qobject_cast<QApplication*>(QCoreApplication::instance())
                                 ? QApplication::palette()
                                 : QPalette();
    switch (number) {
        case 0x05:  // window background
            return palette.color(QPalette::Active, QPalette::Base);
        case 0x08:  // window text
            return palette.color(QPalette::Active, QPalette::Text);
        case 0x0F:  // button face
            return palette.color(QPalette::Active, QPalette::Button);
        case 0x10:  // button shadow
            return palette.color(QPalette::Active, QPalette::Dark);
        case 0x11:  // grey text
            return palette.color(QPalette::Disabled, QPalette::ButtonText);
        case 0x12:  // button text
            return palette.color(QPalette::Active, QPalette::ButtonText);
        case 0x14:  // 3D highlight
            return palette.color(QPalette::Active, QPalette::Light);
        case 0x15:  // 3D dark shadow
            return palette.color(QPalette::Active, QPalette::Shadow);
        case 0x16:  // 3D light
            return palette.color(QPalette::Active, QPalette::Midlight);
        // Numbers not listed here get the window colour.
        default:
            return palette.color(QPalette::Active, QPalette::Window);
    }
}

}  // namespace

QColor ToQColor(Color c) {
    // 0x8000000F keeps its low byte 0x0F and yields the palette's Button colour.
    if (IsSystemColor(c)) return SystemQColor(c & 0xFF);
    // 0x00336699 gives red 0x99, green 0x66 and blue 0x33; the top byte is ignored.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace platform
