/*
 * Makes QImages of the built-in pictures from their portable pixels, and keeps each transparent
 * variant for reuse across paints.
 */
#include "platform/forms/BuiltInImages.h"

#include <map>
#include <tuple>

#include "platform/forms/BuiltInPixels.h"
#include "platform/forms/PixelsQt.h"

namespace platform {

QImage DrawBuiltInImage(BuiltInImage image) {
    return ImageOf(BuiltInPixels(image), QImage::Format_RGB32);
}

const QImage& TransparentBuiltInImage(BuiltInImage image, QSize size, QRgb mask) {
    static std::map<std::tuple<int, int, int, QRgb>, QImage> pictures;
    const auto key =
        std::make_tuple(static_cast<int>(image), size.width(), size.height(), mask & 0x00FFFFFF);
    auto it = pictures.find(key);
    if (it != pictures.end()) return it->second;
    QImage picture = ImageOf(TransparentBuiltInPixels(image, size.width(), size.height(), mask),
                             QImage::Format_ARGB32);
    return pictures.emplace(key, std::move(picture)).first->second;
}

}  // namespace platform
