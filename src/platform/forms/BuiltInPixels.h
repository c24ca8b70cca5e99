#pragma once

// The program's own pictures (BuiltInImage) as portable pixels: the same bits on every system.
#include <cstdint>

#include "platform/forms/Images.h"
#include "platform/forms/Pixels.h"

namespace platform {

// The mask colour the pictures are drawn on (opaque purple, RGB 128, 0, 128).
inline constexpr uint32_t kBuiltInMaskArgb = 0xFF800080u;

// The picture at its own size (Images.h) on the mask colour, every pixel opaque and one of
// the standard 16-colour palette.
Pixels BuiltInPixels(BuiltInImage image);

// The picture resized to width x height (ScalePixels) with the pixels of `maskRgb`
// transparent (MaskPixels): what image lists and window icons show. An empty picture for a
// size outside 1 .. kMaxPixelsSide.
Pixels TransparentBuiltInPixels(BuiltInImage image, int width, int height, uint32_t maskRgb);

}  // namespace platform
