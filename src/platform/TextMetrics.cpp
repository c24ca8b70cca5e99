/*
 * Measures text in pixels with Qt's font metrics as a rectangle at the origin; without a
 * QGuiApplication the rectangle stays empty.
 */
#include "platform/TextMetrics.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>

#include "platform/ToolkitInternal.h"

namespace platform {

PixelRect MeasureText(const ControlFont& font, const std::string& text, int32_t widthPx,
                      bool wordBreak) {
    PixelRect r;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return r;
    const QFontMetrics metrics(ToQFont(font));
    const QString s = QString::fromStdString(text);
    if (s.isEmpty()) {
        // Empty text is one line high and zero wide.
        r.bottom = metrics.height();
        return r;
    }
    const int flags = Qt::AlignLeft | Qt::AlignTop | (wordBreak ? Qt::TextWordWrap : 0);
    // Widths below 1 are raised to 1, so wrapping still works.
    const QRect box = metrics.boundingRect(QRect(0, 0, std::max(widthPx, 1), 0), flags, s);
    r.right = box.width();
    r.bottom = box.height();
    return r;
}

}  // namespace platform
