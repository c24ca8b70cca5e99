#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/ControlFont.h"

namespace platform {

// A rectangle in pixels, right and bottom exclusive.
struct PixelRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

// The extent of a text drawn in `font` from (0, 0): with wordBreak, lines break between words
// to fit `widthPx` (a word longer than the width stays whole); line ends always break.
// The result's right is the widest line, its bottom the height of all lines.
PixelRect MeasureText(const ControlFont& font, const std::string& text, int32_t widthPx,
                      bool wordBreak);

}  // namespace platform
