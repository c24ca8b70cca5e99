/*
 * Measures text for the Qt back end with the same layout that DrawLaidOutText draws.
 */
#include "platform/forms/TextMetrics.h"

#include <QGuiApplication>

#include "platform/forms/TextLayout.h"
#include "platform/forms/ToolkitInternal.h"

namespace platform {

PixelRect MeasureText(const ControlFont& font, const std::string& text, int32_t widthPx,
                      bool wordBreak) {
    PixelRect r;
    // Without a GUI application there are no fonts to measure, so the result is an empty
    // rectangle.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return r;
    const QSize size =
        LaidOutTextSize(ToQFont(font), QString::fromStdString(text), widthPx, wordBreak);
    r.right = size.width();
    r.bottom = size.height();
    return r;
}

}  // namespace platform
