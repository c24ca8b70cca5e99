#pragma once

// Pixels (Pixels.h) to and from QImage (internal to the Qt toolkit).
#include <QImage>

#include "platform/forms/Pixels.h"

namespace platform {

// A QImage of `format` (Format_ARGB32, or Format_RGB32 for pixels that are all opaque) holding
// a copy of the pixels; a null QImage for an empty picture.
QImage ImageOf(const Pixels& pixels, QImage::Format format);

// The pixels of the picture, converted to unpremultiplied ARGB; an empty picture for a null
// QImage.
Pixels PixelsOf(const QImage& picture);

}  // namespace platform
