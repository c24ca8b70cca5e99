#pragma once

// The pictures of BuiltInImage, drawn in code (internal to the toolkit).
#include <QImage>

#include "platform/Images.h"

namespace platform {

// The picture on its purple mask colour (RGB 128, 0, 128), without transparency.
QImage DrawBuiltInImage(BuiltInImage image);

}  // namespace platform
