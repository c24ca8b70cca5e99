/*
 * Decodes the encoder's files with Qt's image loader, a reader independent of the tests' own. It
 * converts each QImage back with PixelsOf and compares every ARGB value and the presence of an
 * alpha channel.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include "PngTestSupport.h"
#include "platform/forms/BuiltInPixels.h"
#include "platform/forms/PixelsQt.h"
#include "platform/forms/PngEncoder.h"

using platform::Pixels;

// Qt's PNG reader (libpng) takes the encoder's files with every pixel as it was: a reader that
// is not the tests' own. Linux only: the Windows build has no Qt.
TEST(PngEncoder, QtReadsThePicturesBackWithTheirPixels) {
    struct Case {
        const char* what;
        Pixels pixels;
        bool alpha;
    };
    // alpha is expected exactly when some pixel is not fully opaque. The 1x9 picture has alpha
    // because its corner pixel is set to fully transparent.
    const Case cases[] = {
        {"1x1 opaque", Pixels::Filled(1, 1, 0xFF102030u), false},
        {"1x1 half transparent", Pixels::Filled(1, 1, 0x80FF8040u), true},
        {"window 412x261", png_test::WindowLikePicture(412, 261, false), false},
        {"fading window 413x261", png_test::WindowLikePicture(413, 261, true), true},
        {"odd width 7x5", png_test::WindowLikePicture(7, 5, false), false},
        {"odd sizes 1x9", png_test::WindowLikePicture(1, 9, true), true},
        {"icon 34x34",
         platform::TransparentBuiltInPixels(platform::BuiltInImage::Critical, 34, 34,
                                            platform::kBuiltInMaskArgb),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        const auto file = platform::EncodePng(c.pixels, &problem);
        ASSERT_TRUE(file.has_value()) << problem;
        QImage read;
        // fromRawData wraps the encoder's bytes without copying them. The bytes live until the end
        // of the iteration, which is after the load finishes.
        ASSERT_TRUE(read.loadFromData(
            QByteArray::fromRawData(file->data(), static_cast<qsizetype>(file->size())), "PNG"));
        EXPECT_EQ(read.hasAlphaChannel(), c.alpha);
        const Pixels pixels = platform::PixelsOf(read);
        EXPECT_EQ(pixels.width, c.pixels.width);
        EXPECT_EQ(pixels.height, c.pixels.height);
        EXPECT_EQ(pixels.argb, c.pixels.argb);
    }
}
