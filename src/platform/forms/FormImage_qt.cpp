#include "platform/forms/FormImage.h"

#include <QImage>

#include "platform/forms/PixelsQt.h"
#include "platform/forms/PngEncoder.h"
#include "platform/forms/ToolkitInternal.h"
#include "platform/system/Files.h"

namespace platform {

// The window's pixels go through the portable encoder, so that the Win32 toolkit writes the
// same file for the same pixels.
std::optional<std::string> FormImagePng(const Form& form, std::string* problem) {
    QWidget* widget = form.Internals().widget.data();
    const QImage picture = widget ? widget->grab().toImage() : QImage();
    if (picture.isNull()) {
        if (problem) *problem = "the window cannot be drawn";
        return std::nullopt;
    }
    std::string reason;
    std::optional<std::string> png = EncodePng(PixelsOf(picture), &reason);
    if (!png && problem) *problem = "the picture cannot be encoded as PNG: " + reason;
    return png;
}

bool SaveFormImage(const Form& form, const std::string& path, std::string* problem) {
    const auto png = FormImagePng(form, problem);
    return png && WriteFileAtomically(path, *png, problem);
}

}  // namespace platform
