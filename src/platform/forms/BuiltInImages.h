#pragma once

// The pictures of BuiltInImage as QImages (internal to the Qt toolkit): the portable pixels
// of BuiltInPixels.h.
#include <QImage>

#include "platform/forms/Images.h"

namespace platform {

// The picture on its purple mask colour (RGB 128, 0, 128), without transparency.
QImage DrawBuiltInImage(BuiltInImage image);

// The picture at `size` with the pixels of `mask` transparent, drawn once and kept for the
// process (pictures are drawn at every paint of the boxes that show them).
const QImage& TransparentBuiltInImage(BuiltInImage image, QSize size, QRgb mask);

}  // namespace platform
