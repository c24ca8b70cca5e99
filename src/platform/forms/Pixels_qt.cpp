/*
 * Copies portable pixels into and out of QImage one row at a time through each image's scanLine,
 * so the image's own line stride is respected. The 0xAARRGGBB words are copied unchanged, matching
 * the layout of Format_ARGB32.
 */
#include <cstring>

#include "platform/forms/PixelsQt.h"

namespace platform {

QImage ImageOf(const Pixels& pixels, QImage::Format format) {
    if (pixels.Empty() || pixels.argb.size() != static_cast<std::size_t>(pixels.width) *
                                                    static_cast<std::size_t>(pixels.height))
        return QImage();
    // With Format_RGB32 the same words are read as opaque, so their alpha bytes have no effect.
    QImage picture(pixels.width, pixels.height, format);
    const auto rowBytes = static_cast<std::size_t>(pixels.width) * sizeof(uint32_t);
    for (int y = 0; y < pixels.height; ++y)
        std::memcpy(
            picture.scanLine(y),
            &pixels.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width)],
            rowBytes);
    return picture;
}

Pixels PixelsOf(const QImage& picture) {
    if (picture.isNull()) return Pixels();
    // Converting first turns any format, premultiplied ones included, into unpremultiplied
    // 0xAARRGGBB words.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    Pixels pixels = Pixels::Filled(argb.width(), argb.height(), 0);
    const auto rowBytes = static_cast<std::size_t>(argb.width()) * sizeof(uint32_t);
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(
            &pixels.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(argb.width())],
            argb.constScanLine(y), rowBytes);
    return pixels;
}

}  // namespace platform
