#include "platform/forms/ControlFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include "platform/forms/ToolkitInternal.h"

namespace platform {

ControlFont DefaultGuiFont() {
    ControlFont font;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        font.name = "Sans Serif";
        return font;
    }
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // The face that the font really resolves to, as the window system reports a face name.
    font.name = QFontInfo(general).family().toStdString();
    font.size = general.pointSizeF() > 0 ? general.pointSizeF() : 8.25;
    return font;
}

QFont ToQFont(const ControlFont& font) {
    QFont f(QString::fromStdString(font.name));
    if (font.size > 0) f.setPointSizeF(font.size);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

}  // namespace platform
