#include "platform/forms/FormImage.h"

#include <QBuffer>
#include <QImage>

#include "platform/forms/ToolkitInternal.h"
#include "platform/system/Files.h"

namespace platform {

std::optional<std::string> FormImagePng(const Form& form, std::string* problem) {
    QWidget* widget = form.Internals().widget.data();
    const QImage picture = widget ? widget->grab().toImage() : QImage();
    if (picture.isNull()) {
        if (problem) *problem = "the window cannot be drawn";
        return std::nullopt;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) {
        if (problem) *problem = "the picture cannot be encoded as PNG";
        return std::nullopt;
    }
    return std::string(png.constData(), static_cast<std::size_t>(png.size()));
}

bool SaveFormImage(const Form& form, const std::string& path, std::string* problem) {
    const auto png = FormImagePng(form, problem);
    return png && WriteFileAtomically(path, *png, problem);
}

}  // namespace platform
