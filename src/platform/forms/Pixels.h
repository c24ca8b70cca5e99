#pragma once

// Pictures as plain 32-bit pixels, the same on every system: the toolkit's back ends show them
// (Qt wraps them in a QImage, Win32 in a 32-bit DIB section) and save them (PngEncoder.h).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// A picture of width x height pixels, row by row from the top left, each pixel 0xAARRGGBB:
// alpha in the top byte, then red, green and blue; alpha not premultiplied (0xFF opaque, 0x00
// transparent). In memory on a little-endian machine the bytes of a pixel are blue, green,
// red, alpha: the layout of QImage::Format_ARGB32 and of a top-down 32-bit BI_RGB DIB.
// A valid picture has argb.size() == width * height; an empty one has width == height == 0.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;

    // A picture of the given size with every pixel `argb`.
    static Pixels Filled(int width, int height, uint32_t argb);

    bool Empty() const { return width <= 0 || height <= 0; }
    // The pixel at column x, row y (both within the picture).
    uint32_t At(int x, int y) const {
        return argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)];
    }
};

// The largest width or height that ScalePixels takes and returns.
inline constexpr int kMaxPixelsSide = 32767;

// The picture resized to width x height by taking, for each new pixel, the nearest source
// pixel (no smoothing, so a 16-colour picture keeps its colours): the pixels that Qt's
// QImage::scaled(width, height) gives with Qt::FastTransformation, to the bit. An empty picture
// for a source that is empty or not valid, or a size outside 1 .. kMaxPixelsSide.
Pixels ScalePixels(const Pixels& source, int width, int height);

// Makes every pixel whose red, green and blue equal those of `maskRgb` (alpha ignored on both
// sides) transparent: 0x00000000. The other pixels keep their values.
void MaskPixels(Pixels& pixels, uint32_t maskRgb);

}  // namespace platform
