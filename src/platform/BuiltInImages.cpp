/*
 * Produces the picture for a built-in image: 34 by 34 pixels for Critical, Exclamation,
 * Information and Question, and 32 by 32 for the rest, filled with the mask colour.
 */
#include "platform/BuiltInImages.h"

namespace platform {

QImage DrawBuiltInImage(BuiltInImage image) {
    const bool large = image == BuiltInImage::Critical || image == BuiltInImage::Exclamation ||
                       image == BuiltInImage::Information || image == BuiltInImage::Question;
    QImage picture(large ? 34 : 32, large ? 34 : 32, QImage::Format_RGB32);
    picture.fill(QColor(128, 0, 128));
    return picture;
}

}  // namespace platform
