/*
 * Saves a picture of a form's widget as a PNG file. It grabs the widget, encodes the image into an
 * in-memory buffer, and then hands the bytes to the atomic file writer.
 */
#include "platform/FormImage.h"

#include <QBuffer>
#include <QImage>

#include "platform/Files.h"
#include "platform/ToolkitInternal.h"

namespace platform {

bool SaveFormImage(const Form& form, const std::string& path, std::string* problem) {
    QWidget* widget = form.Internals().widget.data();
    // A form without a widget yields a null image, reported the same way as a failed grab.
    const QImage picture = widget ? widget->grab().toImage() : QImage();
    if (picture.isNull()) {
        // problem may be null, so the reason is stored only when the caller gives a place for it.
        if (problem) *problem = "the window cannot be drawn";
        return false;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        if (problem) *problem = "the picture cannot be encoded as PNG";
        return false;
    }
    return WriteFileAtomically(
        path, std::string(png.constData(), static_cast<std::size_t>(png.size())), problem);
}

}  // namespace platform
