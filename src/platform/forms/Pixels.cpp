#include "platform/forms/Pixels.h"

#include <algorithm>
#include <cmath>

namespace platform {

Pixels Pixels::Filled(int width, int height, uint32_t argb) {
    Pixels pixels;
    if (width <= 0 || height <= 0) return pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), argb);
    return pixels;
}

namespace {

// The 16.16 fixed-point step through the source for one new pixel, and the source position of
// the first new pixel's centre, as Qt's raster engine computes them for a scaled image
// (qt_scale_image_32): sampling the source at the centres of the new pixels.
struct Steps {
    uint64_t step;
    uint64_t first;
};

Steps StepsFor(int sourceSide, int side) {
    const double scale = static_cast<double>(side) / static_cast<double>(sourceSide);
    const int step = static_cast<int>(65536.0 / scale);
    return Steps{static_cast<uint64_t>(step),
                 static_cast<uint64_t>(std::ceil(0.5 * static_cast<double>(step)) - 1.0)};
}

}  // namespace

Pixels ScalePixels(const Pixels& source, int width, int height) {
    const bool valid = !source.Empty() && source.width <= kMaxPixelsSide &&
                       source.height <= kMaxPixelsSide &&
                       source.argb.size() == static_cast<std::size_t>(source.width) *
                                                 static_cast<std::size_t>(source.height);
    if (!valid || width <= 0 || height <= 0 || width > kMaxPixelsSide || height > kMaxPixelsSide)
        return Pixels();
    Pixels scaled = Pixels::Filled(width, height, 0);
    const Steps across = StepsFor(source.width, width);
    const Steps down = StepsFor(source.height, height);
    // The positions stay inside the source; the bounds only guard against rounding.
    const auto lastX = static_cast<uint64_t>(source.width - 1);
    const auto lastY = static_cast<uint64_t>(source.height - 1);
    uint64_t sourceY = down.first;
    std::size_t at = 0;
    for (int y = 0; y < height; ++y, sourceY += down.step) {
        const auto row = static_cast<std::size_t>(std::min(sourceY >> 16, lastY)) *
                         static_cast<std::size_t>(source.width);
        uint64_t sourceX = across.first;
        for (int x = 0; x < width; ++x, sourceX += across.step)
            scaled.argb[at++] =
                source.argb[row + static_cast<std::size_t>(std::min(sourceX >> 16, lastX))];
    }
    return scaled;
}

void MaskPixels(Pixels& pixels, uint32_t maskRgb) {
    for (uint32_t& pixel : pixels.argb)
        if ((pixel & 0x00FFFFFFu) == (maskRgb & 0x00FFFFFFu)) pixel = 0;
}

}  // namespace platform
